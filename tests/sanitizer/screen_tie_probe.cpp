// A test program run as the suite's tests are (TARN_TEST_MAIN, offscreen) under the sanitizer
// settings, that shows the leak check sees an object of the program's tied to a screen: the
// screens are memory Qt keeps until the end, suppressed by the leak rules, and LeakSanitizer
// takes whatever a suppressed block points to for reachable. With TARN_PLANT_LEAK=screen a box
// connects an object of its own to its screen's availableGeometryChanged as it is shown, and
// loses it; the run must fail with a report that reaches tieObjectToScreen and the box's
// showEvent. Without it the box ties nothing and the run must end cleanly.

#include "TestEnvironment.h"

#include <QDialog>
#include <QScreen>
#include <QVariant>
#include <QtCrypto>
#include <QtTest>

#include <cstring>

namespace {

// The object is lost when this returns: only the screen's connection holds its address.
__attribute__((noinline)) void tieObjectToScreen(QScreen *screen)
{
    auto *lost = new QObject;
    lost->setObjectName(QStringLiteral("tied to the screen"));
    auto *lostBytes = new QByteArray(64, 'x');
    lost->setProperty("planted bytes", QVariant::fromValue(static_cast<void *>(lostBytes)));
    QObject::connect(screen, &QScreen::availableGeometryChanged, lost,
                     [lost](const QRect &) { lost->setProperty("seen", true); });
}

// Overwrites the stack below the caller, so that no stale copy of the lost address is left
// there for the leak check to find.
__attribute__((noinline)) void clearStaleStack()
{
    volatile char area[64 * 1024];
    std::memset(const_cast<char *>(area), 0, sizeof area);
}

// A box that follows its screen's free area, as one might that keeps itself on the screen.
class ScreenFollowingBox : public QDialog
{
public:
    explicit ScreenFollowingBox(bool plant)
        : m_plant(plant)
    {
        setWindowTitle(QStringLiteral("screen tie probe"));
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        if (m_plant && !m_planted) {
            m_planted = true;
            tieObjectToScreen(screen());
        }
        // Last, so that the plant is no tail call: its report names this handler.
        QDialog::showEvent(event);
    }

private:
    const bool m_plant;
    bool m_planted = false;
};

} // namespace

class ScreenTieProbe : public QObject
{
    Q_OBJECT

private slots:
    void boxFollowsItsScreen()
    {
        const QByteArray plant = qgetenv("TARN_PLANT_LEAK");
        QVERIFY2(plant.isEmpty() || plant == "screen", "TARN_PLANT_LEAK must be screen");
        {
            ScreenFollowingBox box(plant == "screen");
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            box.close();
        }
        clearStaleStack();
    }
};

TARN_TEST_MAIN(ScreenTieProbe)
#include "screen_tie_probe.moc"
