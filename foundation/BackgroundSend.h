#pragma once

#include "HttpRequestRunner.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QNetworkReply;

namespace Kalvex {

// A message that nobody waits for (an automatic report), posted without blocking: the user
// goes on working while it is on its way. A second copy does no harm and a lost one goes
// unseen: it goes a second time after any failure of the first post, an unknown outcome (a
// time-out, a lost connection, a server error) included, and never more than twice;
// each post ends at its time-out. When the last post is over, the send's done function hears
// how it went and what the send held is released. Sends run on the application's thread, whose
// event loop runs while the program does. The program lets the sends under way finish when it
// ends.
class BackgroundSend : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const SingleDeliveryReply &)>;
    using BeforeRetry = std::function<void(const QString &)>;

    // Posts query to url (method code as the request runner takes it), each post waiting at
    // most timeoutMs; beforeRetry, when given, hears the first post's failure text before the
    // second goes out. Callable from any thread: a worker's send is handed over to the
    // application's thread, and is under way from the moment it is started.
    static void start(const QUrl &url, const QUrlQuery &query, int method, int timeoutMs,
                      const BeforeRetry &beforeRetry, const Done &done);

    // The sends still under way, those handed over by workers included; 0 on other threads
    // than the application's.
    static int pendingCount();
    // Lets events run until every send has ended, or at most maxMs; input made meanwhile is
    // dropped, as in any wait. True when none is left. On the application's thread only.
    static bool finishPending(int maxMs);
    // finishPending with the time that the program gives its sends as it ends.
    static bool finishPendingAtExit();

    ~BackgroundSend() override;

private:
    BackgroundSend(const QUrl &url, const QUrlQuery &query, int method, int timeoutMs,
                   const BeforeRetry &beforeRetry, const Done &done);

    void post();
    void onFinished();
    void onTimeout();
    void finish(const SingleDeliveryReply &outcome);

    QUrl m_url;
    QUrlQuery m_query;
    int m_method;
    int m_timeoutMs;
    BeforeRetry m_beforeRetry;
    Done m_done;
    int m_posts = 0;
    bool m_timedOut = false;
    QNetworkReply *m_reply = nullptr;
    QTimer m_timer;
};

} // namespace Kalvex
