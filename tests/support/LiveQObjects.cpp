#include "LiveQObjects.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>
#include <QThread>
#include <QtCore/private/qhooks_p.h>

namespace {

QMutex objectsLock;
QSet<QObject *> liveObjects;
QHooks::AddQObjectCallback previousAdd = nullptr;
QHooks::RemoveQObjectCallback previousRemove = nullptr;

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void objectAdded(QObject *object)
{
    if (onGuiThread()) {
        QMutexLocker locker(&objectsLock);
        liveObjects.insert(object);
    }
    if (previousAdd)
        previousAdd(object);
}

void objectRemoved(QObject *object)
{
    {
        QMutexLocker locker(&objectsLock);
        liveObjects.remove(object);
    }
    if (previousRemove)
        previousRemove(object);
}

} // namespace

void LiveQObjects::startCounting()
{
    if (qtHookData[QHooks::AddQObject] == reinterpret_cast<quintptr>(&objectAdded))
        return;
    previousAdd = reinterpret_cast<QHooks::AddQObjectCallback>(qtHookData[QHooks::AddQObject]);
    previousRemove =
        reinterpret_cast<QHooks::RemoveQObjectCallback>(qtHookData[QHooks::RemoveQObject]);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&objectRemoved);
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&objectAdded);
}

QMap<QString, int> LiveQObjects::countsOf(const QStringList &classNames)
{
    QMap<QString, int> counts;
    for (const QString &name : classNames)
        counts.insert(name, 0);
    QMutexLocker locker(&objectsLock);
    for (QObject *object : qAsConst(liveObjects)) {
        // Only objects on this thread are asked their class: one on another thread may be in
        // the middle of its destruction there.
        if (object->thread() != QThread::currentThread())
            continue;
        for (const QString &name : classNames) {
            if (object->inherits(name.toLatin1().constData()))
                ++counts[name];
        }
    }
    return counts;
}

QList<QObject *> LiveQObjects::objectsOf(const char *className)
{
    QList<QObject *> found;
    QMutexLocker locker(&objectsLock);
    for (QObject *object : qAsConst(liveObjects)) {
        if (object->thread() == QThread::currentThread() && object->inherits(className))
            found << object;
    }
    return found;
}
