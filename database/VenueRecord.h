#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtCrypto>

class QSqlQuery;

// One venue's row of the Venue table, carried by value through the program (maps of them
// are keyed by venueDbId). A fresh record has zeros, empty texts and a null date-time.
struct VenueRecord
{
    int venueDbId = 0;
    QString name;
    double taxRate = 0;
    int numberOfCourts = 0;
    QString defaultMessage;
    QString country;
    QString region;
    int sessionDurationMinutes = 0;
    QString xeroCustomerId;
    QDateTime invoiceLastGeneratedDateTimeUTC;
    QString bookingsURL;
    QString stadiumEmailAddress;
    QString licenseeEmailAddress;
    double gmtOffsetHours = 0;
    int bookingSiteUniqueId = 0;
    QString userId;
    int maxFailedUploadAttemptsBeforeWarning = 0;
    QCA::SecureArray emailUsername;
    QCA::SecureArray emailPassword;
    int syncIntervalMinutes = 0;
    QStringList debugKeywords;
    QString siteNameForXero;
    double siteCommissionRate = 0;
    QString publicSiteURL;
    QString senderId;
    bool enablePassport = false;
    QString xeroSandboxCustomerId;
    int targetNumPartiesSat = 0;
    int targetNumPartiesSun = 0;
    bool allowInvoiceLater = false;
    bool allowUnder21SetupInspectors = false;

    // The 29 column templates ("%1name" ... "%1allowUnder21SetupInspectors") that every
    // venue read selects in this order, after an optional venueDbId and before an optional
    // xeroSandboxCustomerId.
    static const QStringList &detailColumnTemplates();
    // The templates filled with a table prefix ("" or "Venue.").
    static QStringList detailColumns(const QString &tablePrefix = QString());

    // Fills every field but venueDbId and xeroSandboxCustomerId from the current row of
    // query, whose columns firstColumn onwards are detailColumns(). NULL gives the empty
    // text, 0, false or a null date-time.
    void fillDetails(const QSqlQuery &query, int firstColumn);

    // The column text split at every ";;", empty parts kept ("" gives one empty keyword).
    static QStringList splitDebugKeywords(const QString &text);
};
