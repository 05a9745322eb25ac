/*
 * Signs posted forms for the gateway's scripts and builds database queries on top of that. A
 * caller's query is first rewritten as a form, the body bytes that form will post are hashed, and
 * an HMAC over that hash, a nonce and the time goes into the Authorization header. Form and header
 * then travel together to the Kalvex request functions, so a form changed after signing would no
 * longer match its signature. Hosts and the signing key come from DeploymentConfig at each call.
 * Failures are told through an error text, alongside an empty or partial result.
 */
#include "SignedScriptCalls.h"

#include "APICall.h"
#include "DeploymentConfig.h"
#include "ReplyReader.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace TARNCommon {

const char *const LegacyApiHostKey = "legacy/apiHost";
const char *const ScriptsHostKey = "legacy/scriptsHost";
const char *const ScriptsKeyKey = "legacy/scriptsKey";

namespace {

// Sent readable in the header and also hashed as the start of the signed text, so both places must
// use the same constant.
const char *const SignatureUser = "rkji svhe - rqc tnyjob vpxk dp wly jkfdkx";
const int NonceLength = 16;

// The caller's items again, each value escaped so that the posted text decodes to it exactly.
QUrlQuery formSafeQuery(const QUrlQuery &query)
{
    QUrlQuery safe;
    // Values are taken out fully decoded because addFormItem escapes them again; in encoded form
    // their percent signs would be escaped a second time.
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        addFormItem(safe, item.first, item.second);
    return safe;
}

// Exactly the bytes that Kalvex::buildNetworkRequest posts for this query.
QByteArray postedBody(const QUrlQuery &query, int method)
{
    // Other methods have no body, so their signature covers the digest of zero bytes.
    if (method != Kalvex::HttpPost)
        return QByteArray();
    const QString jsonField = QLatin1String(Kalvex::JsonPostDataField);
    // With this field present its value alone is the body, unescaped, and the form's other fields
    // do not enter the digest.
    if (query.hasQueryItem(jsonField))
        return query.queryItemValue(jsonField, QUrl::FullyDecoded).toUtf8();
    return query.toString(QUrl::FullyEncoded).toUtf8();
}

QUrl hostUrl(const char *hostKey, const Kalvex::UrlMaker &script, QString *errorText)
{
    const QString host = DeploymentConfig::instance().requireValue(QLatin1String(hostKey),
                                                                   errorText);
    // An empty QUrl is the failure result; callers test the URL before they post.
    if (host.isEmpty())
        return QUrl();
    return script.onHost(host, errorText);
}

} // namespace

void addFormItem(QUrlQuery &form, const QString &name, const QString &value)
{
    Kalvex::UrlMaker::addQueryItem(form, name, value);
}

QString randomString(int length)
{
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString text;
    text.reserve(qMax(0, length));
    // The 62 must equal the alphabet's length (26 + 26 + 10). The remainder is taken while the
    // number is still unsigned, so the index stays within 0 to 61. A length of zero or less gives
    // an empty string.
    for (int i = 0; i < length; ++i)
        text.append(alphabet.at(int(QRandomGenerator::global()->generate() % 62)));
    return text;
}

QByteArray bodyDigest(const QByteArray &formBody)
{
    // Base64 turns the 16 hash bytes into 24 characters of text; it is this text, not the raw
    // hash, that gets signed.
    return QCryptographicHash::hash(formBody, QCryptographicHash::Md5).toBase64();
}

QByteArray scriptsHmacKey()
{
    const QCA::SecureArray configured =
        DeploymentConfig::instance().secureValue(QLatin1String(ScriptsKeyKey));
    // The key is configured as Base64 text. A missing value decodes to an empty array, which the
    // callers take to mean that no key exists.
    return QByteArray::fromBase64(configured.toByteArray());
}

QByteArray signatureHeaderFor(const QByteArray &digest, const QByteArray &hmacKey,
                              const QByteArray &nonce, const QByteArray &timeText)
{
    // The parts are joined without separators in this fixed order. The digest is left out of the
    // header below, so whoever checks the signature has to compute it from the body received.
    const QByteArray signedText = QByteArray(SignatureUser) + digest + nonce + timeText;
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signedText, hmacKey, QCryptographicHash::Sha256)
            .toBase64();
    // Colons divide the four fields. Base64, the alphanumeric nonce and the decimal time contain
    // none, so the header splits unambiguously.
    return QStringLiteral("trn %1:%2:%3:%4")
        .arg(QLatin1String(SignatureUser), QLatin1String(signature), QLatin1String(nonce),
             QLatin1String(timeText))
        .toLatin1();
}

QByteArray makeSignatureHeader(const QByteArray &digest)
{
    const QByteArray key = scriptsHmacKey();
    if (key.isEmpty())
        return QByteArray();
    // Time and nonce are each made once and passed on, since the header must show the very values
    // that were signed.
    const QByteArray timeText = QByteArray::number(QDateTime::currentSecsSinceEpoch());
    const QByteArray nonce = randomString(NonceLength).toLatin1();
    return signatureHeaderFor(digest, key, nonce, timeText);
}

QUrl legacyApiUrl(const Kalvex::UrlMaker &script, QString *errorText)
{
    return hostUrl(LegacyApiHostKey, script, errorText);
}

QUrl scriptsHostUrl(const Kalvex::UrlMaker &script, QString *errorText)
{
    return hostUrl(ScriptsHostKey, script, errorText);
}

namespace {

// The form as it is posted and the raw headers with the signature over it; false, with the
// error text set, when the signing key is missing (an unsigned request would only be refused).
bool signRequest(const QUrlQuery &query, int method, const Kalvex::HttpRawHeaders &rawHeaders,
                 QUrlQuery *form, Kalvex::HttpRawHeaders *signedHeaders, QString *errorText)
{
    // Checked first because makeSignatureHeader reports a missing key merely as an empty value,
    // which would be posted as a blank Authorization header. On this path form and signedHeaders
    // stay untouched.
    if (scriptsHmacKey().isEmpty()) {
        if (errorText)
            *errorText = DeploymentConfig::missingValueText(QLatin1String(ScriptsKeyKey));
        return false;
    }
    *form = formSafeQuery(query);
    *signedHeaders = rawHeaders;
    // The digest is taken from the rewritten form, not from the caller's query: the two can be
    // escaped differently, and the form is what gets posted.
    signedHeaders->insert(QByteArrayLiteral("Authorization"),
                          makeSignatureHeader(bodyDigest(postedBody(*form, method))));
    return true;
}

} // namespace

QByteArray runSignedQNetworkRequest(const QUrl &url, const QUrlQuery &query, bool blocking,
                                    QString *errorText, QObject *receiver, int timeoutMs,
                                    bool retryOnTimeout, int method,
                                    const Kalvex::HttpHeaders &headers,
                                    const Kalvex::HttpRawHeaders &rawHeaders,
                                    QSsl::SslProtocol &protocol,
                                    QProgressDialog *progressDialog)
{
    QUrlQuery form;
    Kalvex::HttpRawHeaders signedHeaders;
    if (!signRequest(query, method, rawHeaders, &form, &signedHeaders, errorText))
        return QByteArray();
    // Nonce and time are already fixed here, once per call, even when retryOnTimeout is set.
    return Kalvex::runQNetworkRequest(url, form, blocking, errorText, receiver, timeoutMs,
                                      retryOnTimeout, method, headers, signedHeaders, protocol,
                                      progressDialog);
}

QByteArray makeSignedHttpCall(const QUrl &url, const QUrlQuery &query, QString *errorText,
                              int timeoutMs, int method, QProgressDialog *progressDialog)
{
    // The call below takes the protocol by non-const reference, so it needs a variable; whatever
    // is written to it is dropped.
    QSsl::SslProtocol protocol = Kalvex::defaultSslProtocol();
    return runSignedQNetworkRequest(url, query, true, errorText, nullptr, timeoutMs, false,
                                    method, Kalvex::HttpHeaders(), Kalvex::HttpRawHeaders(),
                                    protocol, progressDialog);
}

Kalvex::SingleDeliveryReply postSignedOnce(const QUrl &url, const QUrlQuery &query,
                                           int timeoutMs)
{
    Kalvex::SingleDeliveryReply result;
    QUrlQuery form;
    Kalvex::HttpRawHeaders signedHeaders;
    if (!signRequest(query, Kalvex::HttpPost, Kalvex::HttpRawHeaders(), &form, &signedHeaders,
                     &result.errorText)) {
        // Nothing has been sent yet, so the caller may rule out that the request took effect.
        result.mayHaveArrived = false;
        return result;
    }
    return Kalvex::sendOnce(url, form, Kalvex::HttpPost, timeoutMs, Kalvex::HttpHeaders(),
                            signedHeaders);
}

QJsonObject runDatabaseQuery(const QString &sql, const QJsonArray &boundValues,
                             const QString &databaseName, QString *errorText, int timeoutMs)
{
    // Kept apart from errorText, which may be null: a failed call must be noticed even when the
    // caller wants no text.
    QString callError;
    const QUrl url = scriptsHostUrl("runDatabaseQuery.php", &callError);
    if (!url.isValid() || url.isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("Error running query - %1").arg(callError);
        return QJsonObject();
    }

    const QJsonObject request{{QStringLiteral("queryString"), sql},
                              {QStringLiteral("queryParams"), boundValues},
                              {QStringLiteral("database"), databaseName}};
    QUrlQuery form;
    addFormItem(form, QStringLiteral("data"), QString::fromUtf8(QJsonDocument(request).toJson()));

    const QByteArray body = makeSignedHttpCall(url, form, &callError, timeoutMs,
                                               Kalvex::HttpPost, nullptr);
    // Text left over from an earlier call would otherwise block the check of the results at the
    // end, which runs on an empty errorText.
    if (errorText)
        errorText->clear();
    if (!callError.isEmpty()) {
        qDebug().noquote() << callError;
        if (errorText)
            *errorText = QStringLiteral("Error running query - %1").arg(callError);
        return QJsonObject();
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (errorText)
            *errorText = QStringLiteral("Error parsing json - %1").arg(parseError.errorString());
        return QJsonObject();
    }
    // A reply without an object or without a status is no answer to the statement; taking it
    // for success would show an empty result as if the server had found nothing.
    if (!document.isObject()) {
        if (errorText)
            *errorText = QStringLiteral("Error parsing json - %1")
                             .arg(QStringLiteral("the reply is not a JSON object"));
        return QJsonObject();
    }

    const QJsonObject reply = document.object();
    const QJsonValue status = reply.value(QStringLiteral("status"));
    // A status other than OK still returns the reply, so callers have to look at errorText. A
    // status of "no such table" becomes the error text unchanged, while a blank one yields "the
    // reply carries no status".
    if (status != QJsonValue(QStringLiteral("OK")) && errorText) {
        // A status of another form names no error of the database's, and is not read as none.
        const Kalvex::ReplyReader reader(body);
        const QString statusText = reader.root()[QStringLiteral("status")].optionalText();
        *errorText = reader.failed()                    ? QStringLiteral("Error running query - %1").arg(reader.failure())
                     : !statusText.trimmed().isEmpty() ? statusText
                                                       : QStringLiteral("Error running query - %1")
                                                             .arg(QStringLiteral("the reply carries no status"));
    }
    // Rows told as anything but a list would pass for none found.
    const QJsonValue results = reply.value(QStringLiteral("results"));
    // Missing or null results are accepted, as a reply without rows. An error already taken from
    // the status is kept rather than overwritten.
    if (errorText && errorText->isEmpty() && !results.isArray() && !results.isUndefined() && !results.isNull())
        *errorText = Kalvex::APICall::notAListText();
    return reply;
}

} // namespace TARNCommon
