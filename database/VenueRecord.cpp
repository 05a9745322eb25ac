/*
 * Names the detail columns of a venue and reads them from a query row into the record.
 * detailColumns gives the names for a SELECT, and fillDetails takes the values by position,
 * starting at the column where those names begin. Only their order ties the two together: a column
 * added, removed or moved in the templates needs the same change at the same place in fillDetails,
 * or the fields after it take their neighbours' values.
 */
#include "VenueRecord.h"

#include "StoredInt.h"
#include "WallClock.h"

#include <QSqlQuery>
#include <QVariant>

const QStringList &VenueRecord::detailColumnTemplates()
{
    static const QStringList templates = {
        QStringLiteral("%1name"),
        QStringLiteral("%1taxRate"),
        QStringLiteral("%1numberOfCourts"),
        QStringLiteral("%1defaultMessage"),
        QStringLiteral("%1country"),
        QStringLiteral("%1region"),
        QStringLiteral("%1sessionDurationMinutes"),
        QStringLiteral("%1xeroCustomerId"),
        QStringLiteral("%1invoiceLastGeneratedDateTimeUTC"),
        QStringLiteral("%1bookingsURL"),
        QStringLiteral("%1stadiumEmailAddress"),
        QStringLiteral("%1licenseeEmailAddress"),
        QStringLiteral("%1gmtOffsetHours"),
        QStringLiteral("%1bookingSiteUniqueId"),
        QStringLiteral("%1userId"),
        QStringLiteral("%1maxFailedUploadAttemptsBeforeWarning"),
        QStringLiteral("%1emailUsername"),
        QStringLiteral("%1emailPassword"),
        QStringLiteral("%1syncIntervalMinutes"),
        QStringLiteral("%1debugKeywords"),
        QStringLiteral("%1siteNameForXero"),
        QStringLiteral("%1siteCommissionRate"),
        QStringLiteral("%1publicSiteURL"),
        QStringLiteral("%1senderId"),
        QStringLiteral("%1enablePassport"),
        QStringLiteral("%1targetNumPartiesSat"),
        QStringLiteral("%1targetNumPartiesSun"),
        QStringLiteral("%1allowInvoiceLater"),
        QStringLiteral("%1allowUnder21SetupInspectors"),
    };
    return templates;
}

// The prefix must bring its own dot: "v." turns "%1name" into "v.name", and an empty prefix leaves
// "name".
QStringList VenueRecord::detailColumns(const QString &tablePrefix)
{
    QStringList columns;
    for (const QString &columnTemplate : detailColumnTemplates())
        columns.append(columnTemplate.arg(tablePrefix));
    return columns;
}

QStringList VenueRecord::splitDebugKeywords(const QString &text)
{
    // Empty parts keep their place: "a;;;;b" gives "a", "" and "b", and an empty text gives a list
    // of one empty string, not an empty list.
    return text.split(QStringLiteral(";;"), Qt::KeepEmptyParts);
}

void VenueRecord::fillDetails(const QSqlQuery &query, int firstColumn)
{
    // Both readers below advance this one counter, so each field must be read exactly once and in
    // template order. With firstColumn 2, name comes from column 2, taxRate from 3 and the last of
    // the 29 from 30. The query must already stand on a row.
    int column = firstColumn;
    auto next = [&query, &column]() { return query.value(column++); };
    auto nextInt = [&query, &column]() { return Kalvex::StoredInt::of(query, column++); };
    auto secure = [](const QVariant &value) {
        return QCA::SecureArray(value.toString().toUtf8());
    };

    name = next().toString();
    // A NULL becomes 0.0 here, as it becomes an empty text or false in the fields read by toString
    // or toBool, so the record does not show that the column held no value.
    taxRate = next().toDouble();
    numberOfCourts = nextInt();
    defaultMessage = next().toString();
    country = next().toString();
    region = next().toString();
    sessionDurationMinutes = nextInt();
    xeroCustomerId = next().toString();
    // Read as UTC, as the column's name says, so that the stored time is not taken for local time.
    invoiceLastGeneratedDateTimeUTC = Kalvex::WallClock::stored(next(), Kalvex::WallClock::Utc);
    bookingsURL = next().toString();
    stadiumEmailAddress = next().toString();
    licenseeEmailAddress = next().toString();
    gmtOffsetHours = next().toDouble();
    bookingSiteUniqueId = nextInt();
    userId = next().toString();
    maxFailedUploadAttemptsBeforeWarning = nextInt();
    // Both credentials are held as UTF-8 bytes, so code that turns them back into text must decode
    // them as UTF-8.
    emailUsername = secure(next());
    emailPassword = secure(next());
    syncIntervalMinutes = nextInt();
    debugKeywords = splitDebugKeywords(next().toString());
    siteNameForXero = next().toString();
    siteCommissionRate = next().toDouble();
    publicSiteURL = next().toString();
    senderId = next().toString();
    enablePassport = next().toBool();
    targetNumPartiesSat = nextInt();
    targetNumPartiesSun = nextInt();
    allowInvoiceLater = next().toBool();
    allowUnder21SetupInspectors = next().toBool();
}
