// A program run under the suite's sanitizer settings that shows them working: it starts the
// application as the tests do (offscreen platform, a window shown and closed), so the objects
// that Qt keeps until the end are there, and with TARN_PLANT_LEAK=1 it leaks one object of
// the program's own. Its tests expect a leak report naming plantLeakedProgramObject in the
// second case and a clean end in the first.

#include "SimpleUpdater.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstring>

namespace {

// The object is lost when this returns: nothing else holds its address. It derives from
// QObject directly, so its private part is allocated inside QObject's constructor, as that of
// most of the program's own objects is: a rule that matched that frame would hide the leak.
__attribute__((noinline)) void plantLeakedProgramObject()
{
    auto *lost = new Kalvex::SimpleUpdater;
    lost->setObjectName(QStringLiteral("planted leak"));
}

// Overwrites the stack below the caller, so that no stale copy of the lost address is left
// there for the leak check to find.
__attribute__((noinline)) void clearStaleStack()
{
    volatile char area[64 * 1024];
    std::memset(const_cast<char *>(area), 0, sizeof area);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("leak probe"));
    window.show();
    // Planted while the event loop delivers a timer, as the program's own objects are made:
    // no frame of that delivery may hide it.
    if (qEnvironmentVariableIntValue("TARN_PLANT_LEAK") == 1)
        QTimer::singleShot(0, &app, &plantLeakedProgramObject);
    QTimer::singleShot(0, &window, &QWidget::close);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    clearStaleStack();
    return 0;
}
