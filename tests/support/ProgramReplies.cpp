#include "ProgramReplies.h"

#include "LiveQObjects.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QStringList>

#include <cstdio>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

void ProgramReplies::startCounting()
{
    LiveQObjects::startCounting();
}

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
        addresses << reply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    }
    if (alive.isEmpty())
        return true;
    std::fprintf(stderr,
                 "FAIL!  : %d network replies of the program are alive at its end, their calls "
                 "ended, kept by their access manager: %s\n",
                 int(alive.size()), qPrintable(addresses.join(QStringLiteral(", "))));
#ifdef __SANITIZE_ADDRESS__
    for (QObject *object : alive)
        __asan_describe_address(object);
#endif
    std::fflush(stderr);
    return false;
}
