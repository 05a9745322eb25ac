#include "ProgramReplies.h"

#include "LiveQObjects.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QStringList>
#include <QThread>

#include <cstdio>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

void ProgramReplies::startCounting()
{
    LiveQObjects::startCounting();
}

namespace {

// Whether the object lives on a thread that has ended (or is gone): nothing will answer, release
// or delete it there any more.
bool onEndedThread(const QObject *object)
{
    const QThread *thread = object->thread();
    return !thread || thread->isFinished();
}

// Says which replies are alive, and in the sanitizer build the stack that made each.
void reportAlive(const QList<QObject *> &alive, const QStringList &addresses, const char *kept)
{
    std::fprintf(stderr, "FAIL!  : %d network replies of the program are alive at its end, %s: %s\n",
                 int(alive.size()), kept, qPrintable(addresses.join(QStringLiteral(", "))));
#ifdef __SANITIZE_ADDRESS__
    for (QObject *object : alive)
        __asan_describe_address(object);
#else
    Q_UNUSED(alive)
#endif
    std::fflush(stderr);
}

QString addressOf(const QNetworkReply *reply)
{
    return reply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

} // namespace

bool ProgramReplies::checkAtEnd()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A call still under way is held until its answer or its time-out, and then released: only
    // a reply whose call has ended may no longer be alive.
    QList<QObject *> alive;
    QStringList addresses;
    const QList<QObject *> replies = LiveQObjects::objectsOf("QNetworkReply");
    for (QObject *object : replies) {
        const auto *reply = static_cast<QNetworkReply *>(object);
        if (!reply->isFinished())
            continue;
        alive << object;
        addresses << addressOf(reply);
    }
    // A reply on a worker thread that has ended is never answered or released: whether its
    // call ended or not, it is lost.
    QList<QObject *> aliveOnEndedThreads;
    QStringList addressesOnEndedThreads;
    LiveQObjects::visitOnAnyThread("QNetworkReply", [&](QObject *object) {
        if (object->thread() == QThread::currentThread() || !onEndedThread(object))
            return;
        aliveOnEndedThreads << object;
        addressesOnEndedThreads << addressOf(static_cast<QNetworkReply *>(object));
    });
    if (!alive.isEmpty())
        reportAlive(alive, addresses, "their calls ended, kept by their access manager");
    if (!aliveOnEndedThreads.isEmpty())
        reportAlive(aliveOnEndedThreads, addressesOnEndedThreads,
                    "left on worker threads that have ended");
    return alive.isEmpty() && aliveOnEndedThreads.isEmpty();
}
