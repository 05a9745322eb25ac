#pragma once

#include "HttpRequestRunner.h"
#include "UrlMaker.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

class QProgressDialog;

// Calls of the older PHP scripts on the legacy API host and of the remote SQL script on the
// scripts host, every request signed with the "trn" Authorization header.
namespace TARNCommon {

// Deployment configuration keys of the two hosts and the scripts' shared signing key.
extern const char *const LegacyApiHostKey;
extern const char *const ScriptsHostKey;
extern const char *const ScriptsKeyKey;

// Adds a form item whose value reaches the script unchanged: QUrlQuery would otherwise take
// "%xx" in the value for an escape and post "+" bare, which a form decoder reads as a blank.
void addFormItem(QUrlQuery &form, const QString &name, const QString &value);

// Random text of the given length over A-Z, a-z and 0-9.
QString randomString(int length);

// Base64 MD5 digest of a form body, the digest that the signature covers.
QByteArray bodyDigest(const QByteArray &formBody);

// The Authorization value for a body digest, signed with the configured scripts key, a fresh
// 16-character nonce and the current UTC seconds. Empty when the key is not configured.
QByteArray makeSignatureHeader(const QByteArray &bodyDigest);

// The same value for a given HMAC key (the decoded scripts key), nonce and time text, so that
// the signature of fixed inputs can be checked.
QByteArray signatureHeaderFor(const QByteArray &bodyDigest, const QByteArray &hmacKey,
                              const QByteArray &nonce, const QByteArray &timeText);

// The HMAC key of the configured scripts key (its text read as Base64); empty when missing.
QByteArray scriptsHmacKey();

// "https://<legacy API host>/<script>" and "https://<scripts host>/<script>", the script with
// its query items where it has any; an empty URL and an error naming the missing configuration
// key when the host is not configured (or why the URL is refused).
QUrl legacyApiUrl(const Kalvex::UrlMaker &script, QString *errorText);
QUrl scriptsHostUrl(const Kalvex::UrlMaker &script, QString *errorText);

// Kalvex::runQNetworkRequest with the "trn" Authorization header added over the form body.
QByteArray runSignedQNetworkRequest(const QUrl &url, const QUrlQuery &query, bool blocking,
                                    QString *errorText, QObject *receiver, int timeoutMs,
                                    bool retryOnTimeout, int method,
                                    const Kalvex::HttpHeaders &headers = Kalvex::HttpHeaders(),
                                    const Kalvex::HttpRawHeaders &rawHeaders =
                                        Kalvex::HttpRawHeaders(),
                                    QSsl::SslProtocol &protocol =
                                        *Kalvex::defaultSslProtocolStorage(),
                                    QProgressDialog *progressDialog = nullptr);

// A blocking signed call of one legacy script, without retry, for scripts that only read.
QByteArray makeSignedHttpCall(const QUrl &url, const QUrlQuery &query, QString *errorText,
                              int timeoutMs, int method, QProgressDialog *progressDialog);

// A blocking signed form post to a script that creates, sends or changes something: it
// reaches the script at most once (Kalvex::sendOnce), and the reply says whether its outcome
// is unknown. A missing signing key fails it before anything is sent.
[[nodiscard]] Kalvex::SingleDeliveryReply postSignedOnce(const QUrl &url, const QUrlQuery &query,
                                           int timeoutMs);

// Runs one parameterised statement ("?" placeholders, values bound in order) on a server
// database through runDatabaseQuery.php. Returns the reply object, empty on failure; the
// error text is set on failure and when the server's "status" is not "OK".
// The call waits at most timeoutMs for the reply.
[[nodiscard]] QJsonObject runDatabaseQuery(const QString &sql, const QJsonArray &boundValues,
                             const QString &databaseName, QString *errorText = nullptr,
                             int timeoutMs = 20000);

} // namespace TARNCommon
