/*
 * Runs work directly without an application object or on its thread, where a blocking queued call
 * would deadlock, else queues it there and waits.
 */
#include "GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace Kalvex {

void runOnGuiThread(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

} // namespace Kalvex
