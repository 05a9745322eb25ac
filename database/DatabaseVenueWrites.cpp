#include "Database.h"

#include "PasswordHash.h"

#include <QSqlError>

// Adding a venue and writing an edited venue's settings, both with the venue order's
// assignment list.

namespace {

// The lower-case hexadecimal digest; the empty (not NULL) text for an empty password.
QString hexDigestText(const QCA::SecureArray &password)
{
    const QString digest = QString::fromUtf8(hashPassword(password, true).toByteArray());
    return digest.isEmpty() ? QStringLiteral("") : digest;
}

} // namespace

bool Database::createVenue(const QString &name, double taxRate, int numberOfCourts,
                           const QCA::SecureArray &userId, const QCA::SecureArray &password,
                           const QString &defaultMessage, const QString &country,
                           const QString &region, const QString &address,
                           int sessionDurationMinutes, const QString &xeroCustomerId,
                           const QString &bookingsURL, const QString &stadiumEmailAddress,
                           const QString &licenseeEmailAddress, double gmtOffsetHours,
                           int bookingSiteUniqueId, int maxFailedUploadAttemptsBeforeWarning,
                           int syncIntervalMinutes, const QString &debugKeywords,
                           const QString &siteNameForXero, double siteCommissionRate,
                           const QString &nonComplianceNotificationEmails,
                           const QString &nonComplianceNotificationPhones,
                           const QString &publicSiteURL, const QString &senderId,
                           bool enablePassport, int targetNumPartiesSat,
                           int targetNumPartiesSun, bool allowInvoiceLater,
                           bool allowUnder21SetupInspectors)
{
    if (!ensureDbOpen())
        return false;

    QSqlQuery query(database);
    query.prepare(QStringLiteral("INSERT INTO %1 %2, %3=UTC_TIMESTAMP(), %4=true")
                      .arg(QStringLiteral("Venue"), venueUpdateSetClause(true),
                           QStringLiteral("%1createdDateTimeUTC").arg(QString()),
                           QStringLiteral("%1enabled").arg(QString())));
    // An empty password gives an empty digest, stored as the empty text.
    const QString passwordDigest = hexDigestText(password);
    bindVenueValues(query, name, taxRate, numberOfCourts, secureArrayText(userId), &passwordDigest,
                    defaultMessage, country, region, address, sessionDurationMinutes,
                    xeroCustomerId, bookingsURL, stadiumEmailAddress, licenseeEmailAddress,
                    gmtOffsetHours, bookingSiteUniqueId, maxFailedUploadAttemptsBeforeWarning,
                    syncIntervalMinutes, debugKeywords, siteNameForXero, siteCommissionRate,
                    nonComplianceNotificationEmails, nonComplianceNotificationPhones,
                    publicSiteURL, senderId, enablePassport, targetNumPartiesSat,
                    targetNumPartiesSun, allowInvoiceLater, allowUnder21SetupInspectors);
    if (query.exec())
        return true;

    lastError += QStringLiteral("%1\nError adding venue.\nError is %2.")
                     .arg(errorContext(QStringLiteral("Database::createVenue"), __LINE__),
                          driverErrorText(query));
    return false;
}

bool Database::updateVenue(int venueDbId, const QVariant &name, const QVariant &taxRate,
                           const QVariant &numberOfCourts, const QVariant &userId,
                           const QCA::SecureArray &password, const QVariant &defaultMessage,
                           const QVariant &country, const QVariant &region,
                           const QVariant &address, const QVariant &sessionDurationMinutes,
                           const QVariant &xeroCustomerId, const QVariant &bookingsURL,
                           const QVariant &stadiumEmailAddress,
                           const QVariant &licenseeEmailAddress, const QVariant &gmtOffsetHours,
                           const QVariant &bookingSiteUniqueId,
                           const QVariant &maxFailedUploadAttemptsBeforeWarning,
                           const QVariant &syncIntervalMinutes, const QVariant &debugKeywords,
                           const QVariant &siteNameForXero, const QVariant &siteCommissionRate,
                           const QVariant &nonComplianceNotificationEmails,
                           const QVariant &nonComplianceNotificationPhones,
                           const QVariant &publicSiteURL, const QVariant &senderId,
                           const QVariant &enablePassport, const QVariant &targetNumPartiesSat,
                           const QVariant &targetNumPartiesSun, const QVariant &allowInvoiceLater,
                           const QVariant &allowUnder21SetupInspectors)
{
    if (!ensureDbOpen())
        return false;

    // An empty password keeps the stored digest.
    const bool withPassword = !secureArrayText(password).isEmpty();
    const QString passwordDigest = withPassword ? hexDigestText(password) : QString();

    QSqlQuery query(database);
    query.prepare(QStringLiteral("UPDATE %1 %2 WHERE %3=?")
                      .arg(QStringLiteral("Venue"), venueUpdateSetClause(withPassword),
                           QStringLiteral("%1venueDbId").arg(QString())));
    bindVenueValues(query, name, taxRate, numberOfCourts, userId,
                    withPassword ? &passwordDigest : nullptr, defaultMessage, country, region,
                    address, sessionDurationMinutes, xeroCustomerId, bookingsURL,
                    stadiumEmailAddress, licenseeEmailAddress, gmtOffsetHours,
                    bookingSiteUniqueId, maxFailedUploadAttemptsBeforeWarning,
                    syncIntervalMinutes, debugKeywords, siteNameForXero, siteCommissionRate,
                    nonComplianceNotificationEmails, nonComplianceNotificationPhones,
                    publicSiteURL, senderId, enablePassport, targetNumPartiesSat,
                    targetNumPartiesSun, allowInvoiceLater, allowUnder21SetupInspectors);
    query.addBindValue(venueDbId);
    if (query.exec())
        return true;

    // The statement as prepared, with its placeholders: no digest is part of the text.
    lastError += QStringLiteral("%1\nError updating venue.\nError is %2\nQuery is %3.")
                     .arg(errorContext(QStringLiteral("Database::updateVenue"), 5003),
                          driverErrorText(query), query.lastQuery());
    return false;
}

void Database::bindVenueValues(QSqlQuery &query, const QVariant &name, const QVariant &taxRate,
                               const QVariant &numberOfCourts, const QVariant &userId,
                               const QString *passwordDigest, const QVariant &defaultMessage,
                               const QVariant &country, const QVariant &region,
                               const QVariant &address, const QVariant &sessionDurationMinutes,
                               const QVariant &xeroCustomerId, const QVariant &bookingsURL,
                               const QVariant &stadiumEmailAddress,
                               const QVariant &licenseeEmailAddress,
                               const QVariant &gmtOffsetHours, const QVariant &bookingSiteUniqueId,
                               const QVariant &maxFailedUploadAttemptsBeforeWarning,
                               const QVariant &syncIntervalMinutes, const QVariant &debugKeywords,
                               const QVariant &siteNameForXero,
                               const QVariant &siteCommissionRate,
                               const QVariant &nonComplianceNotificationEmails,
                               const QVariant &nonComplianceNotificationPhones,
                               const QVariant &publicSiteURL, const QVariant &senderId,
                               const QVariant &enablePassport,
                               const QVariant &targetNumPartiesSat,
                               const QVariant &targetNumPartiesSun,
                               const QVariant &allowInvoiceLater,
                               const QVariant &allowUnder21SetupInspectors)
{
    // In the order of venueUpdateSetClause.
    query.addBindValue(name);
    query.addBindValue(taxRate);
    query.addBindValue(numberOfCourts);
    query.addBindValue(userId);
    if (passwordDigest)
        query.addBindValue(*passwordDigest);
    query.addBindValue(defaultMessage);
    query.addBindValue(country);
    query.addBindValue(region);
    query.addBindValue(address);
    query.addBindValue(sessionDurationMinutes);
    query.addBindValue(xeroCustomerId);
    query.addBindValue(bookingsURL);
    query.addBindValue(stadiumEmailAddress);
    query.addBindValue(licenseeEmailAddress);
    query.addBindValue(gmtOffsetHours);
    query.addBindValue(bookingSiteUniqueId);
    query.addBindValue(maxFailedUploadAttemptsBeforeWarning);
    query.addBindValue(syncIntervalMinutes);
    query.addBindValue(debugKeywords);
    query.addBindValue(siteNameForXero);
    query.addBindValue(siteCommissionRate);
    query.addBindValue(nonComplianceNotificationEmails);
    query.addBindValue(nonComplianceNotificationPhones);
    query.addBindValue(publicSiteURL);
    query.addBindValue(senderId);
    query.addBindValue(enablePassport);
    query.addBindValue(targetNumPartiesSat);
    query.addBindValue(targetNumPartiesSun);
    query.addBindValue(allowInvoiceLater);
    query.addBindValue(allowUnder21SetupInspectors);
}
