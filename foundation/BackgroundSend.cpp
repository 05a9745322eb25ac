#include "BackgroundSend.h"

#include "CommandInputGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
#include <QNetworkReply>
#include <QThread>

#include <atomic>

namespace Kalvex {

namespace {

// A report lost at the end does less harm than a program that will not end: the sends still
// under way have this long together, at most, to finish once the program is ending.
const int AtExitMs = 10000;
const int MostPosts = 2;

// The sends on the application's thread, used there only.
QList<BackgroundSend *> &pendingSends()
{
    static QList<BackgroundSend *> sends;
    return sends;
}

// Sends that workers handed over, on their way to the application's thread.
std::atomic<int> handedOver{0};

bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void BackgroundSend::start(const QUrl &url, const QUrlQuery &query, int method, int timeoutMs,
                           const BeforeRetry &beforeRetry, const Done &done)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (!onApplicationThread()) {
        ++handedOver;
        QMetaObject::invokeMethod(
            app,
            [url, query, method, timeoutMs, beforeRetry, done] {
                --handedOver;
                start(url, query, method, timeoutMs, beforeRetry, done);
            },
            Qt::QueuedConnection);
        return;
    }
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
    if (!onApplicationThread())
        return 0;
    return pendingSends().size() + handedOver;
}

bool BackgroundSend::finishPending(int maxMs)
{
    if (pendingCount() == 0)
        return true;
    // Nothing on screen says that the program is waiting: input made meanwhile must not start
    // anything.
    const CommandInputGuard noCommandsMeanwhile;
    const QDeadlineTimer deadline(maxMs);
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    QEventLoop loop;
    while (pendingCount() > 0 && !deadline.hasExpired()) {
        wakeUp.start(int(qMax<qint64>(1, deadline.remainingTime())));
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return pendingCount() == 0;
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
