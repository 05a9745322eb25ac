// A program run under the suite's sanitizer settings that shows them working: it starts the
// application as the tests do (offscreen platform, a window shown, painted and closed), so the
// objects that Qt keeps until the end are there, and with TARN_PLANT_LEAK set it leaks one
// object of the program's own while Qt delivers one kind of event:
//   timer   a timer's time-out,
//   expose  the window's first Expose event, which the platform plugin queued (seen by an
//           event filter on the window),
//   paint   the widget's first paint event.
// With TARN_PLANT_LEAK=fontconfig it loses a font configuration pattern that it made itself
// while its window is constructed: only Qt's own use of that library, on the X server, is
// suppressed, never the program's.
// Its tests expect a leak report whose stack reaches the function that lost the memory
// (plantLeakedProgramObject or loseFontPattern) and the handler or constructor that called
// it when a leak is planted, and a clean end when none is.

#include "PlantedLeak.h"
#include "SimpleUpdater.h"
#include "StaleStack.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The object is lost when this returns: nothing else holds its address. It derives from
// QObject directly, so its private part is allocated inside QObject's constructor, as that of
// most of the program's own objects is: a rule that matched that frame would hide the leak.
// A byte array is lost with it (only the object holds its address).
__attribute__((noinline)) void plantLeakedProgramObject()
{
    auto *lost = new Kalvex::SimpleUpdater;
    markPlantedLeak(lost, QStringLiteral("planted leak"));
}

// The pattern is lost when this returns, as one would be that the program made and forgot to
// destroy with FcPatternDestroy.
__attribute__((noinline)) void loseFontPattern()
{
    FcPattern *lost = FcPatternCreate();
    FcPatternAddString(lost, FC_FAMILY, reinterpret_cast<const FcChar8 *>("Liberation Sans"));
}

// Plants the leak while the window's first Expose event is delivered.
class ExposePlanter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !m_planted) {
            m_planted = true;
            plantLeakedProgramObject();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_planted = false;
};

// The probe's window: it ends the run once it has been painted, so that every kind of event
// has been delivered before the application quits. It leaks while painting for the plant
// "paint" and loses a font pattern in its constructor for "fontconfig".
class ProbeWindow : public QLabel
{
public:
    explicit ProbeWindow(const QByteArray &plant)
        : QLabel(QStringLiteral("leak probe"))
        , m_plant(plant == "paint")
    {
        if (plant == "fontconfig")
            loseFontPattern();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        if (m_plant)
            plantLeakedProgramObject();
        QTimer::singleShot(0, this, &QWidget::close);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    const bool m_plant;
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    const QByteArray plant = qgetenv("TARN_PLANT_LEAK");
    if (!plant.isEmpty() && plant != "timer" && plant != "expose" && plant != "paint"
        && plant != "fontconfig") {
        std::fprintf(stderr,
                     "leak_probe: TARN_PLANT_LEAK must be timer, expose, paint or fontconfig\n");
        return 2;
    }
    QApplication app(argc, argv);
    ProbeWindow window(plant);
    ExposePlanter exposePlanter;
    if (plant == "expose") {
        window.winId();
        window.windowHandle()->installEventFilter(&exposePlanter);
    }
    window.show();
    // Planted while the event loop delivers a timer, as most of the program's own objects are
    // made: no frame of that delivery may hide it.
    if (plant == "timer")
        QTimer::singleShot(0, &app, &plantLeakedProgramObject);
    // A window that is never painted would leave the expose and paint cases unproven.
    QTimer::singleShot(30000, &app, [] {
        std::fprintf(stderr, "leak_probe: the window was not painted within 30 seconds\n");
        std::_Exit(3);
    });
    app.exec();
    clearStaleStack();
    return 0;
}
