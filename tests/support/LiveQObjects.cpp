#include "LiveQObjects.h"

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>
#include <QThread>
#include <QtCore/private/qhooks_p.h>

namespace {

// The objects alive and their lock, never destroyed: a program may end through exit() (Qt
// Test does so after listing its rows with -datatags) while threads of Qt's own (a network
// access manager's) still make and delete objects, each of which calls the hooks below after
// the static objects of this file would have been destroyed.
struct Objects
{
    QMutex lock;
    QSet<QObject *> live;
};

Objects &objects()
{
    static Objects *const kept = new Objects;
    return *kept;
}

QHooks::AddQObjectCallback previousAdd = nullptr;
QHooks::RemoveQObjectCallback previousRemove = nullptr;

void objectAdded(QObject *object)
{
    {
        Objects &all = objects();
        QMutexLocker locker(&all.lock);
        all.live.insert(object);
    }
    if (previousAdd)
        previousAdd(object);
}

void objectRemoved(QObject *object)
{
    {
        Objects &all = objects();
        QMutexLocker locker(&all.lock);
        all.live.remove(object);
    }
    if (previousRemove)
        previousRemove(object);
}

} // namespace

namespace {

// Whether the object's class is className or derives from it, as QObject::inherits says.
TARN_OBJECTS_OF_ANY_LIBRARY bool inheritsClass(const QObject *object, const char *className)
{
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        if (qstrcmp(meta->className(), className) == 0)
            return true;
    }
    return false;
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

#ifdef __SANITIZE_ADDRESS__
void LiveQObjects::stopCounting()
{
    if (qtHookData[QHooks::AddQObject] != reinterpret_cast<quintptr>(&objectAdded))
        return;
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(previousAdd);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(previousRemove);
    Objects &all = objects();
    QMutexLocker locker(&all.lock);
    // Assigned, not cleared, so that the table that held the addresses is freed as well.
    all.live = QSet<QObject *>();
}
#endif

TARN_OBJECTS_OF_ANY_LIBRARY QMap<QString, int> LiveQObjects::countsOf(const QStringList &classNames)
{
    QMap<QString, int> counts;
    for (const QString &name : classNames)
        counts.insert(name, 0);
    Objects &all = objects();
    QMutexLocker locker(&all.lock);
    for (QObject *object : qAsConst(all.live)) {
        // Only objects on this thread are asked their class: one on another thread may be in
        // the middle of its destruction there.
        if (object->thread() != QThread::currentThread())
            continue;
        for (const QString &name : classNames) {
            if (inheritsClass(object, name.toLatin1().constData()))
                ++counts[name];
        }
    }
    return counts;
}

TARN_OBJECTS_OF_ANY_LIBRARY QList<QObject *> LiveQObjects::objectsOf(const char *className)
{
    QList<QObject *> found;
    Objects &all = objects();
    QMutexLocker locker(&all.lock);
    for (QObject *object : qAsConst(all.live)) {
        if (object->thread() == QThread::currentThread() && inheritsClass(object, className))
            found << object;
    }
    return found;
}

TARN_OBJECTS_OF_ANY_LIBRARY void
LiveQObjects::visitOnAnyThread(const char *className, const std::function<void(QObject *)> &visit)
{
    Objects &all = objects();
    QMutexLocker locker(&all.lock);
    for (QObject *object : qAsConst(all.live)) {
        if (inheritsClass(object, className))
            visit(object);
    }
}
