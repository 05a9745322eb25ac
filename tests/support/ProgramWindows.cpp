/*
 * Finds windows that outlive the widgets of the program. lost() gathers the native windows of the
 * live widgets, then keeps each window that neither is one of these nor lies inside one.
 * checkAtEnd() turns that list into a failure message and a false result.
 */
#include "ProgramWindows.h"

#include "LiveQObjects.h"

#include <QApplication>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <cstdio>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The windows of the widgets alive now (of any library, the web engine's too): their widget
// answers for them.
TARN_OBJECTS_OF_ANY_LIBRARY QSet<const QWindow *> windowsOfLiveWidgets()
{
    QSet<const QWindow *> held;
    // Under a plain QGuiApplication there are no widgets, so no window is held and each one counts
    // as lost.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return held;
    const QWidgetList widgets = QApplication::allWidgets();
    for (const QWidget *widget : widgets) {
        // A widget without a native window of its own has a null handle and adds nothing.
        if (const QWindow *window = widget->windowHandle())
            held.insert(window);
    }
    return held;
}

// Whether the window or one of the windows it lies in belongs to a live widget.
TARN_OBJECTS_OF_ANY_LIBRARY bool heldByAWidget(const QWindow *window, const QSet<const QWindow *> &held)
{
    // The climb starts at the window itself, so a window embedded in a widget's window counts as
    // held through its parent.
    for (; window; window = window->parent()) {
        if (held.contains(window))
            return true;
    }
    return false;
}

} // namespace

TARN_OBJECTS_OF_ANY_LIBRARY QList<QWindow *> ProgramWindows::lost()
{
    // Deletions come before both lists are taken: a window released with deleteLater() is not
    // lost, and no pointer gathered below is left dangling by them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QSet<const QWindow *> held = windowsOfLiveWidgets();
    QList<QWindow *> lost;
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow *window : windows) {
        if (!heldByAWidget(window, held))
            lost << window;
    }
    return lost;
}

TARN_OBJECTS_OF_ANY_LIBRARY bool ProgramWindows::checkAtEnd()
{
    // Without a GUI application there are no windows to look for.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    const QList<QWindow *> windows = lost();
    if (windows.isEmpty())
        return true;
    QStringList names;
    for (const QWindow *window : windows)
        names << QStringLiteral("%1 \"%2\" (%3)")
                     .arg(QLatin1String(window->metaObject()->className()), window->objectName(),
                          window->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    std::fprintf(stderr,
                 "FAIL!  : %d windows of the program are alive at its end, held by no widget: %s\n",
                 int(windows.size()), qPrintable(names.join(QStringLiteral(", "))));
#ifdef __SANITIZE_ADDRESS__
    for (QWindow *window : windows)
        __asan_describe_address(window);
#endif
    std::fflush(stderr);
    return false;
}
