#pragma once

#include <QByteArray>
#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSsl>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QObject;
class QProgressDialog;

// The one place where the program performs HTTP and HTTPS requests: blocking calls that
// wait in a nested event loop with a time-out and optional retry, and asynchronous calls
// that report to a receiver's three kalvexMakeHttpCall*Slot slots. An asynchronous call ends
// at its time-out too; its reply is the receiver's, or released by the runner when no
// receiver is there to take it. The error text of a failed request names the HTTP status
// where the server answered.
namespace Kalvex {

enum HttpMethod { HttpPost = 1, HttpGet = 2, HttpDelete = 3 };

// Whether a request only reads, or may create, send or change something at the server. A
// change reaches the server at most once: neither the runner nor Qt's HTTP layer (which sends
// a request again on a new connection when the first one drops before the reply) repeats it.
enum class RequestEffect { Reads, Changes };

using HttpHeaders = QMap<QNetworkRequest::KnownHeaders, QString>;
using HttpRawHeaders = QMap<QByteArray, QByteArray>;

// Name of the query item whose value is sent as the whole JSON body of a POST.
extern const char *const JsonPostDataField;

QSsl::SslProtocol defaultSslProtocol();

// Storage behind the default protocol argument (always holds defaultSslProtocol()).
QSsl::SslProtocol *defaultSslProtocolStorage();

QByteArray runQNetworkRequest(const QUrl &url, const QUrlQuery &query, bool blocking,
                              QString *errorText, QObject *receiver, int timeoutMs,
                              bool retryOnTimeout, int method,
                              const HttpHeaders &headers = HttpHeaders(),
                              const HttpRawHeaders &rawHeaders = HttpRawHeaders(),
                              QSsl::SslProtocol &protocol = *defaultSslProtocolStorage(),
                              QProgressDialog *progressDialog = nullptr,
                              RequestEffect effect = RequestEffect::Reads);

// Builds and sends the request; the caller owns the reply. Null for an unknown method code.
// A change goes out on a connection of its own with a body that can be read only once, so
// that a dropped connection fails the request instead of sending it again.
QNetworkReply *buildNetworkRequest(const QUrl &url, const QUrlQuery &query, int method,
                                   const HttpHeaders &headers, const HttpRawHeaders &rawHeaders,
                                   QSsl::SslProtocol &protocol,
                                   QProgressDialog *progressDialog = nullptr,
                                   RequestEffect effect = RequestEffect::Reads);

// The body of a finished reply; errorText tells a failed call: a transport error, or any
// status but 2xx (a redirect included), naming the status and the address.
QByteArray readNetworkReply(QNetworkReply *reply, QString *errorText);
// Why a reply that Qt took for a success is none: a status other than 2xx (a redirect, where
// it said where to); empty for a 2xx status or a reply with no status.
QString notSuccessText(const QNetworkReply *reply);

bool isUrlReachable(const QUrl &url);

// What a request sent at most once brought back.
struct [[nodiscard]] SingleDeliveryReply
{
    QByteArray body;         // the reply body, or the time-out text
    QString errorText;       // the transport error; empty on success and on a time-out
    bool timedOut = false;
    // False only when the failure shows that the request never reached the server.
    bool mayHaveArrived = true;
    int httpStatus = 0;      // the reply's HTTP status; 0 when none came

    bool failed() const { return timedOut || !errorText.isEmpty(); }
    // The server refused the request with a client-error status: it did nothing.
    bool refused() const { return httpStatus >= 400 && httpStatus < 500; }
    // Failed in a way that leaves open whether the server did the work: a time-out, a
    // connection lost after the request may have left, or a server or gateway error.
    bool unconfirmed() const { return failed() && mayHaveArrived && !refused(); }
    // What went wrong, for the user: the error text, or the time-out text.
    QString failureText() const;
};

// What the finished reply of a request sent at most once brought back (not a time-out).
SingleDeliveryReply singleDeliveryOf(QNetworkReply *reply);

// A blocking request that reaches the server at most once: neither a time-out nor a dropped
// connection sends it again, so that something it creates, sends or changes is never created,
// sent or changed twice. GET and DELETE are sent this way too where they change something.
SingleDeliveryReply sendOnce(const QUrl &url, const QUrlQuery &query, int method, int timeoutMs,
                             const HttpHeaders &headers = HttpHeaders(),
                             const HttpRawHeaders &rawHeaders = HttpRawHeaders());

// sendOnce, and a second time (waiting secondTimeoutMs) only when the first attempt provably
// never left (refused connection, unknown host, failed TLS handshake). beforeRetry, when
// given, hears the first attempt's failure text before the second goes out.
SingleDeliveryReply sendOnceRetryingUnsent(
    const QUrl &url, const QUrlQuery &query, int method, int firstTimeoutMs, int secondTimeoutMs,
    const std::function<void(const QString &)> &beforeRetry = nullptr,
    const HttpHeaders &headers = HttpHeaders(), const HttpRawHeaders &rawHeaders = HttpRawHeaders());

// Errors that show that a request never left, so nothing reached the server: a refused
// connection, an unknown host, a failed TLS handshake, the same at a proxy.
bool isFailureBeforeSending(QNetworkReply::NetworkError error);

// sendOnce for a form POST.
SingleDeliveryReply postOnce(const QUrl &url, const QUrlQuery &form, int timeoutMs);

// The user's message for a change whose outcome is unknown: what was sent (a phrase such as
// "The new note"), what to check before trying again, and why it is unknown.
QString unconfirmedChangeText(const QString &whatWasSent, const QString &whatToCheck,
                              const QString &cause);

// Tests: every blocking wait of the runner (and of the clients that wait on their own) ends
// after at most this many milliseconds; 0 restores the callers' own time-outs. The time-out
// text still names the caller's time-out.
void setWaitLimitForTesting(int limitMs);
// Tests that are not about time-outs: every such wait lasts at least this many milliseconds, so
// that a call a loaded machine answers late is not told as timed out; 0 restores the callers'
// own time-outs. A wait limit, where one is set, still ends the wait.
void setWaitFloorForTesting(int floorMs);
// The time a wait of timeoutMs really lasts.
int effectiveWaitMs(int timeoutMs);

// The body that a blocking call without retry returns when its time-out is reached.
QByteArray timeoutBody(int timeoutMs);

// The query's text with the values of items that carry secrets left out, for debug lines.
QString redactedQueryText(const QUrlQuery &query);
// The address as text with the values of such items in its query left out.
QString redactedUrlText(const QUrl &url);
// "HTTP status 500 Internal Server Error"; empty when no HTTP answer came.
QString httpStatusText(const QNetworkReply *reply);

} // namespace Kalvex
