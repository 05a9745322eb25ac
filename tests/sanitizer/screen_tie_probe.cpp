// A test program run as the suite's tests are (TARN_TEST_MAIN, offscreen) under the sanitizer
// settings, that shows the leak check sees an object of the program's tied to a screen: the
// screens are memory Qt keeps until the end, suppressed by the leak rules, and LeakSanitizer
// takes whatever a suppressed block points to for reachable. With TARN_PLANT_LEAK set a box
// ties an object of its own to its screen as it is shown, and loses it:
//   screen         the object is connected to the screen's availableGeometryChanged,
//   screenFilter   the object is installed as an event filter on the screen,
//   screenContext  the object's signal is connected to a function with the screen as context.
// The run must fail with a report that reaches tieObjectToScreen and the box's showEvent.
// Without it the box ties nothing and the run must end cleanly.

#include "PlantedLeak.h"
#include "StaleStack.h"
#include "TestEnvironment.h"

#include <QDialog>
#include <QScreen>
#include <QVariant>
#include <QtCrypto>
#include <QtTest>


namespace {

// The object is lost when this returns: only the screen's tie holds its address.
__attribute__((noinline)) void tieObjectToScreen(QScreen *screen, const QByteArray &tie)
{
    auto *lost = new QObject;
    markPlantedLeak(lost, QStringLiteral("tied to the screen"));
    if (tie == "screenFilter") {
        screen->installEventFilter(lost);
    } else if (tie == "screenContext") {
        QObject::connect(lost, &QObject::objectNameChanged, screen,
                         [screen](const QString &) { screen->setProperty("seen", true); });
    } else {
        QObject::connect(screen, &QScreen::availableGeometryChanged, lost,
                         [lost](const QRect &) { lost->setProperty("seen", true); });
    }
}

// A box that follows its screen's free area, as one might that keeps itself on the screen.
class ScreenFollowingBox : public QDialog
{
public:
    explicit ScreenFollowingBox(const QByteArray &plant)
        : m_plant(plant)
    {
        setWindowTitle(QStringLiteral("screen tie probe"));
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        if (!m_plant.isEmpty() && !m_planted) {
            m_planted = true;
            tieObjectToScreen(screen(), m_plant);
        }
        // Last, so that the plant is no tail call: its report names this handler.
        QDialog::showEvent(event);
    }

private:
    const QByteArray m_plant;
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
        QVERIFY2(plant.isEmpty() || plant == "screen" || plant == "screenFilter"
                     || plant == "screenContext",
                 "TARN_PLANT_LEAK must be screen, screenFilter or screenContext");
        {
            ScreenFollowingBox box(plant);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            box.close();
        }
        clearStaleStack();
    }
};

TARN_TEST_MAIN(ScreenTieProbe)
#include "screen_tie_probe.moc"
