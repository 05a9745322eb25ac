#include "BackgroundSend.h"

#include "CommandInputGuard.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
#include <QNetworkReply>

namespace Kalvex {

namespace {

// A report lost at the end does less harm than a program that will not end: each send has
// this long, at most, to finish once the program is ending.
const int AtExitMs = 10000;
const int MostPosts = 2;

QList<BackgroundSend *> &pendingSends()
{
    thread_local QList<BackgroundSend *> sends;
    return sends;
}

} // namespace

void BackgroundSend::start(const QUrl &url, const QUrlQuery &query, int method, int timeoutMs,
                           const BeforeRetry &beforeRetry, const Done &done)
{
    // It releases itself once its last post is over.
    new BackgroundSend(url, query, method, timeoutMs, beforeRetry, done);
}

BackgroundSend::BackgroundSend(const QUrl &url, const QUrlQuery &query, int method,
                               int timeoutMs, const BeforeRetry &beforeRetry, const Done &done)
    : m_url(url)
    , m_query(query)
    , m_method(method)
    , m_timeoutMs(timeoutMs)
    , m_beforeRetry(beforeRetry)
    , m_done(done)
{
    pendingSends().append(this);
    m_timer.setSingleShot(true);
    // A coarse timer may fire a little early; each post gets its whole time-out.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &BackgroundSend::onTimeout);
    post();
}

BackgroundSend::~BackgroundSend()
{
    // Gone with its reply when the program ended before the post was over.
    pendingSends().removeAll(this);
}

int BackgroundSend::pendingCount()
{
    return pendingSends().size();
}

bool BackgroundSend::finishPending(int maxMs)
{
    if (pendingSends().isEmpty())
        return true;
    // Nothing on screen says that the program is waiting: input made meanwhile must not start
    // anything.
    const CommandInputGuard noCommandsMeanwhile;
    const QDeadlineTimer deadline(maxMs);
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    QEventLoop loop;
    while (!pendingSends().isEmpty() && !deadline.hasExpired()) {
        wakeUp.start(int(qMax<qint64>(1, deadline.remainingTime())));
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return pendingSends().isEmpty();
}

bool BackgroundSend::finishPendingAtExit()
{
    return finishPending(AtExitMs);
}

void BackgroundSend::post()
{
    ++m_posts;
    m_timedOut = false;
    QSsl::SslProtocol protocol = defaultSslProtocol();
    QNetworkReply *reply = buildNetworkRequest(m_url, m_query, m_method, HttpHeaders(),
                                               HttpRawHeaders(), protocol, nullptr,
                                               RequestEffect::Changes);
    if (!reply) {
        SingleDeliveryReply unsent;
        unsent.errorText = QStringLiteral("Unknown request method %1").arg(m_method);
        unsent.mayHaveArrived = false;
        finish(unsent);
        return;
    }
    m_reply = reply;
    // With the reply: when the program ends first, the reply's manager takes both along.
    setParent(reply);
    connect(reply, &QNetworkReply::finished, this, &BackgroundSend::onFinished);
    m_timer.start(effectiveWaitMs(m_timeoutMs));
}

void BackgroundSend::onTimeout()
{
    if (!m_reply || m_reply->isFinished())
        return;
    m_timedOut = true;
    // Aborting finishes the reply at once.
    m_reply->abort();
}

void BackgroundSend::onFinished()
{
    m_timer.stop();
    QNetworkReply *reply = m_reply;
    SingleDeliveryReply outcome;
    if (m_timedOut) {
        outcome.timedOut = true;
        outcome.body = timeoutBody(m_timeoutMs);
    } else {
        outcome = singleDeliveryOf(reply);
    }
    if (outcome.failed() && m_posts < MostPosts) {
        if (m_beforeRetry)
            m_beforeRetry(outcome.failureText());
        setParent(nullptr);
        reply->deleteLater();
        post();
        return;
    }
    finish(outcome);
}

void BackgroundSend::finish(const SingleDeliveryReply &outcome)
{
    pendingSends().removeAll(this);
    m_reply = nullptr;
    if (m_done)
        m_done(outcome);
    // The reply, once there was one, takes this along.
    if (QObject *reply = parent())
        reply->deleteLater();
    else
        deleteLater();
}

} // namespace Kalvex
