/*
 * Builds, signs, sends and reads the bookings site's requests, in free functions that keep no
 * state between calls. Hosts, tags and token are looked up in DeploymentConfig on each call.
 * postSignedRequest makes the key with requestKey, places it in the address through signedQueryUrl
 * and posts; the bytes it returns are what sitesOf takes. Both of these gather their reason in a
 * local text and copy it to errorText only on failure. Neither clears errorText on success, so a
 * caller that tests it must pass in an empty string.
 */
#include "BookingsSite.h"

#include "APICall.h"
#include "DeploymentConfig.h"
#include "HttpRequestRunner.h"
#include "ReplyReader.h"
#include "UrlMaker.h"
#include "WholeText.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>

namespace BookingsSite {

const char *const AustraliaHostKey = "bookings/australiaHost";
const char *const NewZealandHostKey = "bookings/newZealandHost";
const char *const QueryTagKey = "bookings/queryTag";
const char *const DetailsTagKey = "bookings/detailsTag";
const char *const AccessTokenKey = "bookings/accessToken";

QString hostForCountry(const QString &country, QString *errorText)
{
    // The comparison respects case, unlike countryManagerContact: "new zealand" gets the
    // Australian host here.
    const char *key = country == QLatin1String("New Zealand") ? NewZealandHostKey
                                                              : AustraliaHostKey;
    return DeploymentConfig::instance().requireValue(QLatin1String(key), errorText);
}

QString queryTag(QString *errorText)
{
    return DeploymentConfig::instance().requireValue(QLatin1String(QueryTagKey), errorText);
}

QString detailsTag(QString *errorText)
{
    return DeploymentConfig::instance().requireValue(QLatin1String(DetailsTagKey), errorText);
}

QCA::SecureArray accessToken(QString *errorText)
{
    return DeploymentConfig::instance().requireSecureValue(QLatin1String(AccessTokenKey),
                                                           errorText);
}

QString requestKey(const QString &tag, const QString &ids, const QString &from,
                   const QString &to)
{
    // Order and separators are part of what is digested: tag "T", ids "4,7", from "a" and to "b"
    // give "T:4,7:a:b". An empty value keeps its colon, so without ids the text is "T::a:b".
    const QString signedText = QStringList{tag, ids, from, to}.join(QLatin1Char(':'));
    return QString::fromLatin1(
        QCryptographicHash::hash(signedText.toUtf8(), QCryptographicHash::Md5).toHex());
}

QUrl signedQueryUrl(const QString &host, const QString &path, const QString &ids,
                    const QString &from, const QString &to, const QString &key, QString *errorText)
{
    return Kalvex::UrlMaker()
        .segment(path)
        .query(QStringLiteral("i"), ids)
        .query(QStringLiteral("f"), from)
        .query(QStringLiteral("t"), to)
        .query(QStringLiteral("k"), key)
        .onHost(host, errorText);
}

QByteArray postSignedRequest(const QString &host, const QString &path, const QString &tag,
                             const QString &ids, const QString &from, const QString &to,
                             int timeoutMs, QString *errorText)
{
    QString failure;
    // The key is made from the same ids, from and to that go into the address, so change them
    // together. The tag enters the digest only and is not sent.
    const QUrl url = signedQueryUrl(host, path, ids, from, to, requestKey(tag, ids, from, to), &failure);
    QByteArray reply;
    // An empty address means that the host was refused: nothing is posted, and the reason already
    // in failure goes to the caller.
    if (!url.isEmpty())
        reply = Kalvex::runQNetworkRequest(url, QUrlQuery(), true, &failure, nullptr, timeoutMs, false,
                                           Kalvex::HttpPost);
    // A time-out returns its own text as the body and leaves the error text alone; it is a
    // failure like any other, not a site without bookings.
    if (failure.isEmpty() && reply == Kalvex::timeoutBody(timeoutMs))
        failure = Kalvex::wholeUtf8Text(reply);
    if (!failure.isEmpty()) {
        if (errorText)
            *errorText = failure;
        return QByteArray();
    }
    return reply;
}

QJsonObject sitesOf(const QByteArray &reply, QString *errorText)
{
    QString failure;
    QJsonParseError parseError;
    // The parsed document is dropped; this pass only finds out whether the bytes are JSON, so that
    // a broken reply is reported with the parser's reason before anything looks for a message in
    // it.
    QJsonDocument::fromJson(reply, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        failure = QCoreApplication::translate("BookingsSite", "The reply is not readable: %1.")
                      .arg(parseError.errorString());
    else
        // The site's own words on a failure say more than any text of ours.
        failure = Kalvex::APICall::getErrorMessage(reply);
    QJsonObject sites;
    if (failure.isEmpty()) {
        const Kalvex::ReplyReader reader(reply);
        const Kalvex::ReplyValue sitesValue = reader.root()[QStringLiteral("sites")];
        sites = sitesValue.objectAsItCame();
        // The raw value only chooses the wording: an absent or null member gets the plain text
        // below, any other failure keeps the reader's own.
        const QJsonValue given = sitesValue.raw();
        if (reader.failed())
            failure = given.isUndefined() || given.isNull()
                          ? QCoreApplication::translate("BookingsSite", "The reply holds no sites.")
                          : reader.failure();
    }
    if (!failure.isEmpty()) {
        if (errorText)
            *errorText = failure;
        return QJsonObject();
    }
    // A failure returns an empty object as well, so only errorText tells it from a sites object
    // without members.
    return sites;
}

} // namespace BookingsSite
