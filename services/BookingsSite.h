#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QtCrypto>

// The franchise's bookings web site as the deployment configures it (section [bookings]):
// the Australian and New Zealand hosts, the tags that sign its query requests and the access
// token of its admin export. Every reader that calls the site takes its values from here.
namespace BookingsSite {

// Deployment keys of the section.
extern const char *const AustraliaHostKey;
extern const char *const NewZealandHostKey;
extern const char *const QueryTagKey;
extern const char *const DetailsTagKey;
extern const char *const AccessTokenKey;

// The host ("name" or "name:port", no scheme) of the site that serves a country: the New
// Zealand site for exactly "New Zealand", the Australian site for every other country text.
// Empty, with errorText naming the missing key, when that host is not configured.
QString hostForCountry(const QString &country, QString *errorText);

// The tag of the "bookings-query" requests and the tag of the "bookings-details" requests.
// Empty, with errorText naming the missing key, when not configured. Never log them.
QString queryTag(QString *errorText);
QString detailsTag(QString *errorText);

// The admin export's access token; empty, with errorText naming the key, when missing.
QCA::SecureArray accessToken(QString *errorText);

// The request key k that the site checks: the lower-case hexadecimal MD5 digest of the UTF-8
// text "tag:i:f:t".
QString requestKey(const QString &tag, const QString &ids, const QString &from,
                   const QString &to);

// "https://<host>/<path>?i=..&f=..&t=..&k=..", each value an encoded query item (the commas and
// slashes of i, f and t stay as they are, which the site reads). Empty, with errorText saying
// why, when the host is no host name.
QUrl signedQueryUrl(const QString &host, const QString &path, const QString &ids,
                    const QString &from, const QString &to, const QString &key,
                    QString *errorText = nullptr);

// Posts the signed request for path (an empty form body, the values in the address, no retry)
// and waits for the reply. A failure, an error status or a time-out gives an empty result with
// errorText set; the key k never reaches a debug line.
QByteArray postSignedRequest(const QString &host, const QString &path, const QString &tag,
                             const QString &ids, const QString &from, const QString &to,
                             int timeoutMs, QString *errorText);

// The member "sites" of a reply of the site's query requests. A reply that does not parse,
// that reports a failure ("success" false, the site's own "message" given as the reason) or
// that holds no "sites" object gives an empty object with errorText set.
QJsonObject sitesOf(const QByteArray &reply, QString *errorText);

} // namespace BookingsSite
