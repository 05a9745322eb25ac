#pragma once

#include <QByteArray>
#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSsl>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

class QObject;
class QProgressDialog;

// The one place where the program performs HTTP and HTTPS requests: blocking calls that
// wait in a nested event loop with a time-out and optional retry, and asynchronous calls
// that report to a receiver's three kalvexMakeHttpCall*Slot slots.
namespace Kalvex {

enum HttpMethod { HttpPost = 1, HttpGet = 2, HttpDelete = 3 };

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
                              QProgressDialog *progressDialog = nullptr);

// Builds and sends the request; the caller owns the reply. Null for an unknown method code.
QNetworkReply *buildNetworkRequest(const QUrl &url, const QUrlQuery &query, int method,
                                   const HttpHeaders &headers, const HttpRawHeaders &rawHeaders,
                                   QSsl::SslProtocol &protocol,
                                   QProgressDialog *progressDialog = nullptr);

QByteArray readNetworkReply(QNetworkReply *reply, QString *errorText);

bool isUrlReachable(const QString &url);

// What a POST sent at most once brought back.
struct SingleDeliveryReply
{
    QByteArray body;         // the reply body, or the time-out text
    QString errorText;       // the transport error; empty on success and on a time-out
    bool timedOut = false;
    // False only when the failure shows that the request never reached the server.
    bool mayHaveArrived = true;
};

// A blocking POST of the form that reaches the server at most once: neither a time-out nor
// a dropped connection sends it again, so that something it creates or sends is never
// created or sent twice.
SingleDeliveryReply postOnce(const QUrl &url, const QUrlQuery &form, int timeoutMs);

// The body that a blocking call without retry returns when its time-out is reached.
QByteArray timeoutBody(int timeoutMs);

// The query's text with the values of items that carry secrets left out, for debug lines.
QString redactedQueryText(const QUrlQuery &query);
// The address as text with the values of such items in its query left out.
QString redactedUrlText(const QUrl &url);

} // namespace Kalvex
