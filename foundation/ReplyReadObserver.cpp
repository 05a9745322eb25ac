/*
 * Holds one hook for the process and a table from body hash to request path, both behind one
 * mutex. An atomic flag lets tell() and noteReply() return early while no hook is set. A reply has
 * to be noted before it is read, or requestPathOf() gives an empty text.
 */
#include "ReplyReadObserver.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

namespace Kalvex {
namespace ReplyReadObserver {

namespace {

struct Observer
{
    QMutex mutex;
    ReplyReadHook hook;
    QHash<QByteArray, QString> requestPaths;
};

Observer &observer()
{
    static Observer instance;
    return instance;
}

// Only set in tests, and read from any thread that reads a reply.
QAtomicInt hookSet(0);

} // namespace

void setHookForTesting(ReplyReadHook hook)
{
    Observer &o = observer();
    QMutexLocker lock(&o.mutex);
    hookSet.storeRelease(hook ? 1 : 0);
    o.hook = std::move(hook);
    o.requestPaths.clear();
}

bool isSet()
{
    return hookSet.loadAcquire() != 0;
}

void tell(const ReplyMemberRead &read)
{
    if (!isSet())
        return;
    // Copied under the lock and called outside it, so a hook may call requestPathOf() without
    // deadlocking.
    ReplyReadHook hook;
    {
        Observer &o = observer();
        QMutexLocker lock(&o.mutex);
        hook = o.hook;
    }
    if (hook)
        hook(read);
}

QByteArray hashOf(const QByteArray &body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex();
}

void noteReply(const QUrl &url, const QByteArray &body)
{
    if (!isSet())
        return;
    Observer &o = observer();
    QMutexLocker lock(&o.mutex);
    o.requestPaths.insert(hashOf(body), url.path());
}

QString requestPathOf(const QByteArray &bodyHash)
{
    Observer &o = observer();
    QMutexLocker lock(&o.mutex);
    return o.requestPaths.value(bodyHash);
}

} // namespace ReplyReadObserver
} // namespace Kalvex
