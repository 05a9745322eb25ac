#include "APICall.h"

#include "CommandInputGuard.h"
#include "ReplyReader.h"
#include "SignedScriptCalls.h"
#include "WholeText.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <cstdlib>

namespace Kalvex {

namespace {
const int NonceLength = 12;
const qint64 AllowedClockDifferenceSeconds = 60;
// The server times a clock check can read: the first second of year 1 to the last of year 9999.
// Anything outside would overflow the difference to the client's clock.
const qint64 EarliestServerSeconds = -62135596800;
const qint64 LatestServerSeconds = 253402300799;

std::function<qint64()> &clockOverride()
{
    static std::function<qint64()> clock;
    return clock;
}

// The reply parsed as a JSON object; false when it is not one. Every reply of the server is
// an object: an array or a bare value is no reply to any request, and would otherwise read
// as an object without members, that is as success.
[[nodiscard]] bool parseReply(const QByteArray &reply, QJsonObject *object)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

// A change whose outcome is unknown: it failed after it may have arrived, or the server
// took it and answered something that cannot be read. (An empty answer is some endpoints'
// way of saying that it worked; their callers judge it.)
bool changeUnconfirmed(const SingleDeliveryReply &delivery)
{
    if (delivery.failed())
        return delivery.unconfirmed();
    QJsonObject object;
    return !delivery.body.isEmpty() && !parseReply(delivery.body, &object);
}

QString invalidJsonText(const QByteArray &reply)
{
    return QStringLiteral("Invalid Json Response From Server: %1")
        .arg(Kalvex::wholeUtf8Text(reply));
}

// The server's own words in a member of its reply: a text, or an error told as an object with
// its text in its own "message". Words of another form say nothing: the failure is then told
// by the call's status or in the program's words, never by a default.
QString wordsIn(const ReplyValue &member)
{
    const ReplyValue words = member.raw().isObject() ? member[QStringLiteral("message")] : member;
    return words.raw().isString() ? words.text() : QString();
}

} // namespace

APICall::APICall() : QObject(nullptr) {}

QString APICall::scheme() const
{
    return QStringLiteral("https");
}

qint64 APICall::currentUtcSeconds()
{
    if (clockOverride())
        return clockOverride()();
    return QDateTime::currentSecsSinceEpoch();
}

void APICall::setClockForTesting(std::function<qint64()> clock)
{
    clockOverride() = std::move(clock);
}

QByteArray APICall::makeAuthorizationHeader(const QByteArray &body, const QString &schemeWord,
                                            const QString &userName, const QByteArray &key)
{
    return makeAuthorizationHeader(body, schemeWord, userName, key,
                                   TARNCommon::randomString(NonceLength),
                                   currentUtcSeconds());
}

QByteArray APICall::makeAuthorizationHeader(const QByteArray &body, const QString &schemeWord,
                                            const QString &userName, const QByteArray &key,
                                            const QString &nonce, qint64 utcSeconds)
{
    const QString time = QString::number(utcSeconds);
    const QString bodyDigest = QString::fromLatin1(
        QCryptographicHash::hash(body, QCryptographicHash::Sha256).toBase64());
    const QByteArray signedText = (userName + bodyDigest + nonce + time).toUtf8();
    const QString signature = QString::fromLatin1(
        QMessageAuthenticationCode::hash(signedText, key, QCryptographicHash::Sha256).toBase64());

    QString value = schemeWord + QLatin1Char(' ');
    if (!userName.isEmpty())
        value += userName + QLatin1Char(':');
    value += signature + QLatin1Char(':') + nonce + QLatin1Char(':') + time;
    return value.toUtf8();
}

QUrlQuery APICall::jsonToPostQuery(const QJsonObject &object)
{
    // The runner posts this item's fully decoded value; a literal "%" is written as "%25"
    // so that text such as "%41" inside the JSON reaches the server as it was signed.
    QString text = QString::fromUtf8(jsonToBytes(object));
    text.replace(QLatin1Char('%'), QStringLiteral("%25"));
    QUrlQuery query;
    query.addQueryItem(QLatin1String(JsonPostDataField), text);
    return query;
}

QByteArray APICall::jsonToBytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

QJsonObject APICall::stringToJsonObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toLatin1()).object();
}

QString APICall::noMessageText()
{
    return QStringLiteral("The server reported a failure (no message from server).");
}

QString APICall::wrongClockText()
{
    return QStringLiteral("Your system time appears to be wrong.  Please correct it, and try "
                          "again.");
}

QByteArray APICall::runWaitedCall(const QUrl &url, const QUrlQuery &query,
                                  const HttpRawHeaders &rawHeaders, const HttpHeaders &headers,
                                  QString *errorText, int timeoutMs, int method,
                                  bool *unconfirmed)
{
    QSsl::SslProtocol protocol = defaultSslProtocol();
    const RequestEffect effect = method == HttpGet ? RequestEffect::Reads : RequestEffect::Changes;
    QNetworkReply *reply = buildNetworkRequest(url, query, method,
                                               headers, rawHeaders, protocol, nullptr, effect);
    if (!reply)
        return QByteArray();

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(effectiveWaitMs(timeoutMs));
    if (!reply->isFinished()) {
        // The wait lets events through; user input must not start a second command in it.
        const CommandInputGuard oneCommandAtATime;
        loop.exec();
    }

    QByteArray body;
    SingleDeliveryReply delivery;
    if (reply->isFinished()) {
        body = readNetworkReply(reply, &delivery.errorText);
        delivery.body = body;
        delivery.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        delivery.mayHaveArrived = !isFailureBeforeSending(reply->error());
        if (errorText)
            *errorText = delivery.errorText;
    } else {
        reply->abort();
        delivery.timedOut = true;
        // Said here, so that the caller does not take the empty body for a reply.
        if (errorText)
            *errorText = QStringLiteral("Specified timeout reached (%1 ms)").arg(timeoutMs);
    }
    if (unconfirmed)
        *unconfirmed = effect == RequestEffect::Changes && changeUnconfirmed(delivery);
    if (errorText && !errorText->isEmpty())
        qDebug().noquote() << "Error: " + *errorText;

    if (method == HttpGet && errorText && reply->hasRawHeader("DateTimeUTC")) {
        bool readable = false;
        qint64 serverSeconds = reply->rawHeader("DateTimeUTC").toLongLong(&readable);
        // An out-of-range time is as unreadable as text that is no number: both read as 0.
        if (!readable || serverSeconds < EarliestServerSeconds || serverSeconds > LatestServerSeconds)
            serverSeconds = 0;
        const qint64 clientSeconds = currentUtcSeconds();
        const qint64 difference = clientSeconds - serverSeconds;
        if (std::llabs(difference) > AllowedClockDifferenceSeconds) {
            const QString direction =
                difference > 0 ? QStringLiteral("ahead") : QStringLiteral("behind");
            *errorText = QStringLiteral("%1\n\n%2").arg(
                wrongClockText(), QStringLiteral("Your clock is %1 by %2 minute(s)")
                                      .arg(direction)
                                      .arg(std::llabs(difference) / 60));
        }
    }
    reply->deleteLater();
    return body;
}

QByteArray APICall::makeHttpApiGetCall(const QUrl &url, const QUrlQuery &query,
                                       const HttpRawHeaders &rawHeaders,
                                       const HttpHeaders &headers, QString *errorText,
                                       int timeoutMs)
{
    return runWaitedCall(url, query, rawHeaders, headers, errorText, timeoutMs, HttpGet);
}

QByteArray APICall::makeHttpApiDeleteCall(const QUrl &url, const QUrlQuery &query,
                                          const HttpRawHeaders &rawHeaders,
                                          const HttpHeaders &headers, QString *errorText,
                                          int timeoutMs, bool *unconfirmed)
{
    return runWaitedCall(url, query, rawHeaders, headers, errorText, timeoutMs, HttpDelete,
                         unconfirmed);
}

QByteArray APICall::makeHttpApiPostCall(const QUrl &url, const QUrlQuery &query,
                                        const HttpRawHeaders &rawHeaders,
                                        const HttpHeaders &headers, QString *errorText,
                                        int timeoutMs, QObject *receiver, bool *unconfirmed)
{
    qDebug().noquote() << "Calling " + redactedUrlText(url);
    const QUrl &target = url;
    QByteArray result;
    if (receiver) {
        QSsl::SslProtocol protocol = defaultSslProtocol();
        result = runQNetworkRequest(target, query, false, errorText, receiver, timeoutMs, false,
                                    HttpPost, headers, rawHeaders, protocol, nullptr,
                                    RequestEffect::Changes);
    } else {
        const SingleDeliveryReply delivery =
            sendOnce(target, query, HttpPost, timeoutMs, headers, rawHeaders);
        result = delivery.body;
        // A time-out leaves the caller's error text as it was, as every blocking call does.
        if (errorText && !delivery.timedOut)
            *errorText = delivery.errorText;
        if (unconfirmed)
            *unconfirmed = changeUnconfirmed(delivery);
    }
    if (errorText && !errorText->isEmpty())
        qDebug().noquote() << "Error calling " + redactedUrlText(url) + ": " + *errorText;
    return result;
}

QString APICall::getErrorMessage(const QByteArray &reply)
{
    QJsonObject object;
    if (!parseReply(reply, &object))
        return invalidJsonText(reply);
    const QJsonValue success = object.value(QStringLiteral("success"));
    if (!object.contains(QStringLiteral("success")) || success == QJsonValue(true))
        return QString();
    // A failure must never read as success, so a missing message gets a text of its own.
    // A message of blanks alone says nothing either; one of another form is not read.
    const ReplyReader reader(reply);
    const QString message = reader.root()[QStringLiteral("message")].optionalText();
    if (reader.failed())
        return QStringLiteral("The server reported a failure. %1").arg(reader.failure());
    return message.trimmed().isEmpty() ? noMessageText() : message;
}

QString APICall::getErrorMessage(const QByteArray &reply, const QString &callError)
{
    if (callError.isEmpty())
        return getErrorMessage(reply);
    if (reply.isEmpty())
        return QStringLiteral("No reply came from the server:\n%1").arg(callError);
    // A failed call (an HTTP error status among them) is a failure whatever its body says:
    // a body without "success", or with "success" true, is no reply to the request. The
    // server's own words come first where it gave them (a body that is no JSON object is
    // quoted as it came); the call error names the status.
    QJsonObject object;
    const QString message = parseReply(reply, &object) ? serverMessage(reply) : invalidJsonText(reply);
    if (message.isEmpty())
        return callError;
    if (message.contains(callError))
        return message;
    return message + QLatin1Char('\n') + callError;
}

QString APICall::getListErrorMessage(const QByteArray &reply, const QString &callError)
{
    const QString error = getErrorMessage(reply, callError);
    if (!error.isEmpty())
        return error;
    // A reply without its list (or with null for it) says nothing of the rows: it is no empty
    // list, and fails as the reader tells a list that is not there.
    QJsonObject object;
    const QJsonValue resource = parseReply(reply, &object) ? object.value(QStringLiteral("resource")) : QJsonValue();
    if (resource.isArray())
        return QString();
    if (resource.isNull() || resource.isUndefined()) {
        const ReplyReader reader(reply);
        reader.resource().list();
        return reader.failure();
    }
    return notAListText();
}

QString APICall::notAListText()
{
    return QStringLiteral("The server's answer holds no list.");
}

QString APICall::serverMessage(const QByteArray &reply)
{
    QJsonObject object;
    if (!parseReply(reply, &object))
        return QString();
    const ReplyReader reader(reply);
    for (const QString &member : {QStringLiteral("message"), QStringLiteral("error")}) {
        const QString text = wordsIn(reader.root()[member]);
        if (!text.trimmed().isEmpty())
            return text;
    }
    return QString();
}

QString APICall::replyErrorBeside(const QByteArray &reply, const QString &callError)
{
    if (reply.isEmpty() && !callError.isEmpty())
        return QStringLiteral("(no reply)");
    return getErrorMessage(reply);
}

QString APICall::postErrorText(const QString &callError, const QString &serverError)
{
    QStringList parts;
    if (!callError.trimmed().isEmpty())
        parts << QStringLiteral("Post Error: %1").arg(callError);
    if (!serverError.trimmed().isEmpty())
        parts << QStringLiteral("Error from server: %1").arg(serverError);
    // Neither said why: the failure is still told as one.
    return parts.isEmpty() ? noMessageText() : parts.join(QStringLiteral("\n\n"));
}

QString APICall::getMessage(const ReplyReader &reader)
{
    return reader.root()[QStringLiteral("message")].optionalText();
}

QString APICall::getResourceString(const ReplyReader &reader)
{
    return reader.resource().text();
}

} // namespace Kalvex
