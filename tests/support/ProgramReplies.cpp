#include "ProgramReplies.h"

#include "LiveQObjects.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QStringList>
#include <QThread>
#include <QtTest>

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

QString ProgramReplies::callsLeftAfter(int budgetMs)
{
    // Qt Test's wait deletes what was released to be deleted later as it goes.
    if (QTest::qWaitFor([] { return LiveQObjects::objectsOf("QNetworkReply").isEmpty(); },
                        budgetMs))
        return QString();
    QStringList addresses;
    const QList<QObject *> replies = LiveQObjects::objectsOf("QNetworkReply");
    for (QObject *object : replies)
        addresses << addressOf(static_cast<QNetworkReply *>(object));
    return QStringLiteral("%1 network replies of the program were still alive %2 ms on: %3")
        .arg(replies.size())
        .arg(budgetMs)
        .arg(addresses.join(QStringLiteral(", ")));
}

bool ProgramReplies::checkAtEnd()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QObject *> ended;
    QStringList endedAddresses;
    QList<QObject *> waiting;
    QStringList waitingAddresses;
    const QList<QObject *> replies = LiveQObjects::objectsOf("QNetworkReply");
    for (QObject *object : replies) {
        const auto *reply = static_cast<QNetworkReply *>(object);
        if (reply->isFinished()) {
            ended << object;
            endedAddresses << addressOf(reply);
        } else {
            waiting << object;
            waitingAddresses << addressOf(reply);
        }
    }
    // A reply on a worker thread that has ended is never answered or released: whether its
    // call ended or not, it is lost. One on a thread that still runs (which the check of the
    // threads names) may be ending there, so it is counted, not read.
    QList<QObject *> aliveOnEndedThreads;
    QStringList addressesOnEndedThreads;
    QList<QObject *> aliveOnRunningThreads;
    QStringList runningThreadsOfReplies;
    LiveQObjects::visitOnAnyThread("QNetworkReply", [&](QObject *object) {
        if (object->thread() == QThread::currentThread())
            return;
        if (onEndedThread(object)) {
            aliveOnEndedThreads << object;
            addressesOnEndedThreads << addressOf(static_cast<QNetworkReply *>(object));
        } else {
            aliveOnRunningThreads << object;
            runningThreadsOfReplies << QStringLiteral("(not read)");
        }
    });
    if (!ended.isEmpty())
        reportAlive(ended, endedAddresses, "their calls ended, kept by their access manager");
    if (!waiting.isEmpty())
        reportAlive(waiting, waitingAddresses,
                    "their calls never ended, kept waiting for an answer");
    if (!aliveOnEndedThreads.isEmpty())
        reportAlive(aliveOnEndedThreads, addressesOnEndedThreads,
                    "left on worker threads that have ended");
    if (!aliveOnRunningThreads.isEmpty())
        reportAlive(aliveOnRunningThreads, runningThreadsOfReplies,
                    "left on threads that still run");
    return ended.isEmpty() && waiting.isEmpty() && aliveOnEndedThreads.isEmpty()
        && aliveOnRunningThreads.isEmpty();
}
