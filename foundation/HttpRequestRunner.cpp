#include "HttpRequestRunner.h"

#include "AsyncCallDelivery.h"
#include "CommandInputGuard.h"
#include "ReachabilityWait.h"
#include "ReplyReadObserver.h"
#include "RequestAccessManagers.h"
#include "SingleReadBody.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProgressDialog>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUuid>

#include <atomic>

namespace Kalvex {

const char *const JsonPostDataField = "Kalvex_RunQNetworkRequest_JsonPostData_Field";

namespace {

std::atomic<int> waitLimitMs{0};
std::atomic<int> waitFloorMs{0};
std::atomic<int> reachabilityWaitMs{ReachabilityWaitMs};

bool callerGaveContentType(const HttpHeaders &headers, const HttpRawHeaders &rawHeaders)
{
    return headers.contains(QNetworkRequest::ContentTypeHeader)
           || rawHeaders.contains(QByteArrayLiteral("content-type"));
}

bool isSecretItem(const QString &name)
{
    static const QStringList secretNames = {QStringLiteral("apikey"), QStringLiteral("data"),
                                            QStringLiteral("queryParams"),
                                            QStringLiteral("password"),
                                            QStringLiteral("Authorization"),
                                            // the bookings site's request key (a digest
                                            // over its shared tag)
                                            QStringLiteral("k")};
    return secretNames.contains(name, Qt::CaseInsensitive);
}

void applyVerifiedTls(QNetworkRequest &request, QSsl::SslProtocol protocol)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(protocol);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(config);
}

} // namespace

QSsl::SslProtocol defaultSslProtocol()
{
    return QSsl::TlsV1_2OrLater;
}

QSsl::SslProtocol *defaultSslProtocolStorage()
{
    thread_local QSsl::SslProtocol protocol = QSsl::TlsV1_2OrLater;
    protocol = QSsl::TlsV1_2OrLater;
    return &protocol;
}

QByteArray timeoutBody(int timeoutMs)
{
    return QStringLiteral("%1 (%2 ms)")
        .arg(QStringLiteral("Specified timeout reached"))
        .arg(timeoutMs)
        .toLatin1();
}

namespace {

// The query as it may be shown: the values of secret items left out.
QUrlQuery redactedQuery(const QUrlQuery &query)
{
    QUrlQuery shown;
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        shown.addQueryItem(item.first, isSecretItem(item.first) ? QString() : item.second);
    return shown;
}

} // namespace

QString redactedQueryText(const QUrlQuery &query)
{
    return redactedQuery(query).toString();
}

QString redactedUrlText(const QUrl &url)
{
    // Blanks stay encoded: an address with a blank in its path ("New Zealand") would read as
    // an address and some words, and only its first part would be taken for the address.
    QUrl shown = url;
    if (url.hasQuery())
        shown.setQuery(redactedQuery(QUrlQuery(url)));
    return shown.toString(QUrl::EncodeSpaces);
}

namespace {

void logCall(const QUrl &url, const QUrlQuery &query)
{
    qDebug().noquote() << "Calling " + redactedUrlText(url);
    qDebug().noquote() << "  with " + redactedQueryText(query);
    qDebug().noquote() << "done.";
}


// The request and, for a POST, its body, as every call builds them.
QNetworkRequest prepareRequest(const QUrl &url, const QUrlQuery &query, int method,
                               const HttpHeaders &headers, const HttpRawHeaders &rawHeaders,
                               QSsl::SslProtocol protocol, QByteArray *postBody)
{
    QUrl requestUrl = url;
    if (method == HttpGet || method == HttpDelete)
        requestUrl.setQuery(query);

    QNetworkRequest request(requestUrl);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setHeader(it.key(), QVariant(it.value()));
    for (auto it = rawHeaders.cbegin(); it != rawHeaders.cend(); ++it)
        request.setRawHeader(it.key(), it.value());

    const bool contentTypeGiven = callerGaveContentType(headers, rawHeaders);
    if (!contentTypeGiven)
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));

    if (requestUrl.scheme() == QLatin1String("https"))
        applyVerifiedTls(request, protocol);

    if (method == HttpPost) {
        if (query.hasQueryItem(QLatin1String(JsonPostDataField))) {
            if (!contentTypeGiven)
                request.setHeader(QNetworkRequest::ContentTypeHeader,
                                  QStringLiteral("application/json"));
            *postBody =
                query.queryItemValue(QLatin1String(JsonPostDataField), QUrl::FullyDecoded).toUtf8();
        } else {
            *postBody = query.toString(QUrl::FullyEncoded).toUtf8();
        }
    }
    return request;
}

const char *verbOf(int method)
{
    switch (method) {
    case HttpPost:
        return "POST";
    case HttpGet:
        return "GET";
    default:
        return "DELETE";
    }
}

// Sends a change at most once. Qt sends a request again on a new connection when the first
// one drops before the reply, which it can only do by rewinding the body: a body read once,
// streamed as it is, makes such a drop a failure instead. GET and DELETE carry an empty body
// of that kind for the same reason. The connection is one of its own: one kept open from an
// earlier call may have been closed by the server meanwhile, which Qt would only find out by
// losing this request on it.
QNetworkReply *sendChange(QNetworkRequest request, int method, const QByteArray &body)
{
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    QNetworkAccessManager *manager = RequestAccessManagers::ownForOneRequest();
    auto *source = new SingleReadBody(body);
    QNetworkReply *reply = method == HttpPost
                               ? manager->post(request, source)
                               : manager->sendCustomRequest(request, verbOf(method), source);
    source->setParent(reply);
    // The manager owns the reply; it goes when the reply's owner releases the reply.
    RequestAccessManagers::releaseWithReply(manager, reply);
    return reply;
}

} // namespace

QNetworkReply *buildNetworkRequest(const QUrl &url, const QUrlQuery &query, int method,
                                   const HttpHeaders &headers, const HttpRawHeaders &rawHeaders,
                                   QSsl::SslProtocol &protocol, QProgressDialog *progressDialog,
                                   RequestEffect effect)
{
    logCall(url, query);
    if (method != HttpPost && method != HttpGet && method != HttpDelete) {
        qWarning() << "Kalvex::buildNetworkRequest - unknown request method" << method;
        return nullptr;
    }

    QByteArray postBody;
    const QNetworkRequest request =
        prepareRequest(url, query, method, headers, rawHeaders, protocol, &postBody);

    QNetworkReply *reply = nullptr;
    if (effect == RequestEffect::Changes) {
        reply = sendChange(request, method, postBody);
    } else {
        QNetworkAccessManager *manager = RequestAccessManagers::forCurrentThread();
        switch (method) {
        case HttpPost:
            reply = manager->post(request, postBody);
            break;
        case HttpGet:
            reply = manager->get(request);
            break;
        case HttpDelete:
            reply = manager->deleteResource(request);
            break;
        }
    }

    if (progressDialog) {
        QPointer<QProgressDialog> dialog(progressDialog);
        QObject::connect(
            reply, &QNetworkReply::downloadProgress, reply,
            [dialog](qint64 received, qint64 total) {
                qDebug().noquote()
                    << QStringLiteral("Downloaded %1 of %2").arg(received).arg(total);
                if (!dialog)
                    return;
                dialog->setValue(int(received));
                if (total != -1)
                    dialog->setMaximum(int(total));
            },
            Qt::DirectConnection);
    }
    return reply;
}

QString notSuccessText(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Only HTTP has a status; a reply of another scheme that came without error is whole.
    if (!status.isValid())
        return QString();
    const int code = status.toInt();
    if (code >= 200 && code < 300)
        return QString();
    const QString shownUrl = redactedUrlText(reply->url());
    const bool redirected = code >= 300 && code < 400;
    QString text = QStringLiteral("error code: %1\nerror text: %2")
                       .arg(httpStatusText(reply),
                            redirected ? QCoreApplication::translate(
                                "Kalvex::RequestRunner",
                                "The server sent the request on to another address instead of answering it.")
                                       : QCoreApplication::translate(
                                           "Kalvex::RequestRunner",
                                           "The server's answer is not one that ends a request well."));
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (redirected && target.isValid())
        text += QStringLiteral("\nsent on to: %1").arg(redactedUrlText(reply->url().resolved(target)));
    text += QStringLiteral("\nrequest was: %1").arg(shownUrl);
    return text;
}

QByteArray readNetworkReply(QNetworkReply *reply, QString *errorText)
{
    if (errorText)
        errorText->clear();
    const QByteArray body = reply->readAll();
    ReplyReadObserver::noteReply(reply->url(), body);
    if (reply->error() == QNetworkReply::NoError && errorText) {
        // Qt follows no redirect and takes any status below 400 for success; a call ends well
        // only with a 2xx status. A redirect (a proxy, a lapsed sign-in) answered nothing of
        // what was asked, whatever its body.
        *errorText = notSuccessText(reply);
        return body;
    }
    if (reply->error() != QNetworkReply::NoError && errorText) {
        // Error texts reach message boxes and logs: the address goes in without its secrets,
        // also where Qt's own error text quotes it.
        const QString shownUrl = redactedUrlText(reply->url());
        QString replyError = reply->errorString();
        replyError.replace(reply->url().toString(), shownUrl);
        replyError.replace(reply->url().toDisplayString(), shownUrl);
        const QString status = httpStatusText(reply);
        switch (reply->error()) {
        case QNetworkReply::ContentNotFoundError:
            *errorText = QStringLiteral("Error - could not find %1").arg(shownUrl);
            if (!status.isEmpty())
                *errorText += QStringLiteral(" (%1)").arg(status);
            break;
        case QNetworkReply::HostNotFoundError:
            *errorText = QStringLiteral("Error - could not find server.  Are you on the internet?");
            break;
        case QNetworkReply::ContentReSendError:
            // A change's connection closed before its answer, and a change is not sent again:
            // Qt's text for that is only "Unknown error".
            replyError = QCoreApplication::translate(
                "Kalvex::RequestRunner", "The connection closed before the server answered.");
            Q_FALLTHROUGH();
        default:
            // Where the server answered, its status says what went wrong; Qt's number for the
            // error would only mislead (401 is its number for any status 500).
            *errorText = QStringLiteral("error code: %1\nerror text: %2\nrequest was: %3")
                             .arg(status.isEmpty() ? QString::number(int(reply->error())) : status,
                                  replyError, shownUrl);
            break;
        }
    }
    return body;
}

namespace {

// Waits in a nested event loop until the reply finishes or timeoutMs pass; false on a
// time-out, after which the reply is aborted.
[[nodiscard]] bool waitForReply(QNetworkReply *reply, int timeoutMs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(effectiveWaitMs(timeoutMs));
    if (!reply->isFinished()) {
        // The wait lets events through; user input must not start a second command in it.
        const CommandInputGuard oneCommandAtATime;
        loop.exec();
    }
    if (reply->isFinished())
        return true;
    reply->abort();
    return false;
}

QByteArray runBlocking(QNetworkReply *reply, QString *errorText, int timeoutMs, bool *timedOut)
{
    *timedOut = !waitForReply(reply, timeoutMs);
    QByteArray body;
    if (!*timedOut)
        body = readNetworkReply(reply, errorText);
    reply->deleteLater();
    return body;
}

} // namespace

QByteArray runQNetworkRequest(const QUrl &url, const QUrlQuery &query, bool blocking,
                              QString *errorText, QObject *receiver, int timeoutMs,
                              bool retryOnTimeout, int method, const HttpHeaders &headers,
                              const HttpRawHeaders &rawHeaders, QSsl::SslProtocol &protocol,
                              QProgressDialog *progressDialog, RequestEffect effect)
{
    QNetworkReply *reply = buildNetworkRequest(url, query, method, headers, rawHeaders, protocol,
                                               progressDialog, effect);
    if (!reply) {
        if (errorText)
            *errorText = QStringLiteral("Kalvex::runQNetworkRequest->%1\nUnknown request method %2")
                             .arg(__LINE__)
                             .arg(method);
        return QByteArray();
    }

    if (!blocking) {
        const QUuid callId = QUuid::createUuid();
        if (!receiver)
            qDebug().noquote() << "There is no receiver set up, but we are not blocking.  "
                                  "The reply is released when the call ends.";
        // The call ends at its time-out however long the server takes, so that what it
        // holds is released even when nobody waits for it.
        AsyncCallDelivery::watch(reply, receiver, callId, effectiveWaitMs(timeoutMs));
        return callId.toByteArray(QUuid::WithoutBraces);
    }

    bool timedOut = false;
    const QByteArray body = runBlocking(reply, errorText, timeoutMs, &timedOut);
    if (!timedOut)
        return body;
    // A change that timed out may have arrived: it is never sent again.
    if (retryOnTimeout && effect == RequestEffect::Reads)
        return runQNetworkRequest(url, query, true, errorText, receiver, timeoutMs * 10, false,
                                  method, headers, rawHeaders, protocol, progressDialog);
    return timeoutBody(timeoutMs);
}

bool isFailureBeforeSending(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

QString SingleDeliveryReply::failureText() const
{
    return errorText.isEmpty() ? QString::fromLatin1(body) : errorText;
}

SingleDeliveryReply sendOnce(const QUrl &url, const QUrlQuery &query, int method, int timeoutMs,
                             const HttpHeaders &headers, const HttpRawHeaders &rawHeaders)
{
    SingleDeliveryReply result;
    QSsl::SslProtocol protocol = defaultSslProtocol();
    QNetworkReply *reply = buildNetworkRequest(url, query, method, headers, rawHeaders, protocol,
                                               nullptr, RequestEffect::Changes);
    if (!reply) {
        result.errorText = QStringLiteral("Kalvex::sendOnce->%1\nUnknown request method %2")
                               .arg(__LINE__)
                               .arg(method);
        result.mayHaveArrived = false;
        return result;
    }
    const bool answered = waitForReply(reply, timeoutMs);
    // Released later, so it can still be read here.
    reply->deleteLater();
    // As with every blocking call, a time-out comes back as the time-out text with no error.
    if (!answered) {
        result.timedOut = true;
        result.body = timeoutBody(timeoutMs);
        return result;
    }
    return singleDeliveryOf(reply);
}

SingleDeliveryReply singleDeliveryOf(QNetworkReply *reply)
{
    SingleDeliveryReply result;
    result.body = readNetworkReply(reply, &result.errorText);
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.mayHaveArrived = !isFailureBeforeSending(reply->error());
    return result;
}

SingleDeliveryReply sendOnceRetryingUnsent(const QUrl &url, const QUrlQuery &query, int method,
                                           int firstTimeoutMs, int secondTimeoutMs,
                                           const std::function<void(const QString &)> &beforeRetry,
                                           const HttpHeaders &headers,
                                           const HttpRawHeaders &rawHeaders)
{
    const SingleDeliveryReply first = sendOnce(url, query, method, firstTimeoutMs, headers, rawHeaders);
    if (!first.failed() || first.mayHaveArrived)
        return first;
    if (beforeRetry)
        beforeRetry(first.failureText());
    return sendOnce(url, query, method, secondTimeoutMs, headers, rawHeaders);
}

SingleDeliveryReply postOnce(const QUrl &url, const QUrlQuery &form, int timeoutMs)
{
    return sendOnce(url, form, HttpPost, timeoutMs);
}

QString unconfirmedChangeText(const QString &whatWasSent, const QString &whatToCheck,
                              const QString &cause)
{
    return QCoreApplication::translate(
               "Kalvex::RequestRunner",
               "%1 was not confirmed: no answer said whether it arrived, so it may have been "
               "done all the same.  Check %2 before you try again.\n\n%3")
        .arg(whatWasSent, whatToCheck, cause);
}

void setWaitLimitForTesting(int limitMs)
{
    waitLimitMs = qMax(0, limitMs);
}

void setWaitFloorForTesting(int floorMs)
{
    waitFloorMs = qMax(0, floorMs);
}

int effectiveWaitMs(int timeoutMs)
{
    const int limit = waitLimitMs;
    const int wait = qMax(int(waitFloorMs), timeoutMs);
    return limit > 0 ? qMin(limit, wait) : wait;
}

void setReachabilityWaitForTesting(int waitMs)
{
    reachabilityWaitMs = waitMs > 0 ? waitMs : ReachabilityWaitMs;
}

bool isUrlReachable(const QUrl &target)
{
    QNetworkRequest request(target);
    if (target.scheme() == QLatin1String("https"))
        applyVerifiedTls(request, QSsl::TlsV1_2OrLater);

    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    QNetworkReply *reply = manager.get(request);
    timer.start(reachabilityWaitMs);
    {
        const CommandInputGuard oneCommandAtATime;
        loop.exec();
    }
    const bool reachable = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
    return reachable;
}

QString httpStatusText(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return QString();
    QString text = QStringLiteral("HTTP status %1").arg(status.toInt());
    const QString reason =
        QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute)
                                .toByteArray())
            .trimmed();
    if (!reason.isEmpty())
        text += QLatin1Char(' ') + reason;
    return text;
}

} // namespace Kalvex
