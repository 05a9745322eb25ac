#include "WindowList.h"

#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>

void WindowList::cut()
{
    const QWindowList windows = QGuiApplicationPrivate::window_list;
    for (QWindow *window : windows)
        window->destroy();
    // Assigned, not cleared, so that the array that held the addresses is freed as well.
    QGuiApplicationPrivate::window_list = QWindowList();
    QGuiApplicationPrivate::focus_window = nullptr;
    QGuiApplicationPrivate::currentMouseWindow = nullptr;
    QGuiApplicationPrivate::currentMousePressWindow = nullptr;
    QGuiApplicationPrivate::currentDragWindow = nullptr;
}
