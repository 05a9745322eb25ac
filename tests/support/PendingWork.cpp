#include "PendingWork.h"

#include "LiveQObjects.h"
#include "ThreadDataOf.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMutexLocker>

void PendingWork::cut()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        const QList<QObject *> objects = LiveQObjects::objectsOf("QObject");
        // A single-shot timer given no context object is a child of the dispatcher, which
        // holds it (and the function it is to call) until the dispatcher itself ends.
        const QObjectList children = dispatcher->children();
        for (QObject *child : children) {
            if (objects.contains(child))
                delete child;
        }
        for (QObject *object : LiveQObjects::objectsOf("QObject")) {
            if (!dispatcher->registeredTimers(object).isEmpty())
                dispatcher->unregisterTimers(object);
        }
    }
    QCoreApplication::removePostedEvents(nullptr);
    // The list keeps its array, whose slots past the end still hold the receivers' addresses.
    QPostEventList &posted = threadDataOf(QThread::currentThread())->postEventList;
    const QMutexLocker locker(&posted.mutex);
    if (posted.isEmpty() && posted.recursion == 0) {
        static_cast<QVector<QPostEvent> &>(posted) = QVector<QPostEvent>();
        posted.startOffset = 0;
        posted.insertionOffset = 0;
    }
}
