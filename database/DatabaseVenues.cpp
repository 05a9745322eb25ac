#include "Database.h"

#include "DatabaseTransaction.h"
#include "SqlHelpers.h"
#include "VisibleVenues.h"

#include <QSqlError>

// The venue list, one venue's whole row, and the writes shared by all venues: the venue
// order's assignment list, the daylight-saving shifts and the invoice stamp.

bool Database::getVenues(QMap<int, VenueRecord> &venues)
{
    if (!ensureDbOpen())
        return false;

    const QString country = QStringLiteral("%1country").arg(QString());
    QString condition;
    QVariantList values;
    auto joinCondition = [&condition]() {
        condition += condition.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    };
    if (!adminUser.canAddEditAdminUsers) {
        condition = QStringLiteral(" WHERE %1 <> ?").arg(country);
        values.append(QStringLiteral("Test"));
    }
    if (!adminUser.venueCountryFilterString.isEmpty()) {
        joinCondition();
        condition += QStringLiteral("%1 = ? ").arg(country);
        values.append(adminUser.venueCountryFilterString);
    }
    if (!adminUser.venueFilterString.isEmpty()) {
        joinCondition();
        condition += QStringLiteral("%1 = ? ").arg(QStringLiteral("%1name").arg(QString()));
        values.append(adminUser.venueFilterString);
    }

    const QString statement =
        QStringLiteral("SELECT %1, %2, xeroSandboxCustomerId FROM %3 %4")
            .arg(QStringLiteral("%1venueDbId").arg(QString()),
                 VenueRecord::detailColumns().join(QStringLiteral(", ")),
                 QStringLiteral("Venue"), condition);
    QSqlQuery query(database);
    query.prepare(statement);
    for (const QVariant &value : qAsConst(values))
        query.addBindValue(value);
    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError getting Venues.\nError is %2.\nQuery is %3.")
                        .arg(errorContext(QStringLiteral("Database::getVenues"), __LINE__),
                             driverErrorText(query), executedQueryText(query));
        return false;
    }

    const int xeroSandboxColumn = 1 + VenueRecord::detailColumnTemplates().size();
    while (query.next()) {
        VenueRecord venue;
        venue.venueDbId = query.value(0).toInt();
        venue.fillDetails(query, 1);
        venue.xeroSandboxCustomerId = query.value(xeroSandboxColumn).toString();
        venues.insert(venue.venueDbId, venue);
    }
    return true;
}

QSqlRecord Database::getVenueRecord(int id)
{
    if (!ensureDbOpen())
        return QSqlRecord();

    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2=?")
                      .arg(QStringLiteral("Venue"), QStringLiteral("%1venueDbId").arg(QString())));
    query.addBindValue(id);
    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError getting Venue.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::getVenueRecord"), __LINE__),
                             driverErrorText(query));
        return QSqlRecord();
    }
    if (!query.next()) {
        lastError = QStringLiteral("%1\nCould not find Venue with id %2.")
                        .arg(errorContext(QStringLiteral("Database::getVenueRecord"), __LINE__))
                        .arg(id);
        return QSqlRecord();
    }
    return query.record();
}

QString Database::venueUpdateSetClause(bool withPassword)
{
    // The venue order; the fifth entry is the optional password assignment, which in both
    // forms leaves two blanks before the defaultMessage assignment.
    const QStringList columnTemplates = {
        QStringLiteral("%1name"),
        QStringLiteral("%1taxRate"),
        QStringLiteral("%1numberOfCourts"),
        QStringLiteral("%1userId"),
        withPassword ? QStringLiteral("%1=?, ").arg(QStringLiteral("%1password")) : QString(),
        QStringLiteral("%1defaultMessage"),
        QStringLiteral("%1country"),
        QStringLiteral("%1region"),
        QStringLiteral("%1address"),
        QStringLiteral("%1sessionDurationMinutes"),
        QStringLiteral("%1xeroCustomerId"),
        QStringLiteral("%1bookingsURL"),
        QStringLiteral("%1stadiumEmailAddress"),
        QStringLiteral("%1licenseeEmailAddress"),
        QStringLiteral("%1gmtOffsetHours"),
        QStringLiteral("%1bookingSiteUniqueId"),
        QStringLiteral("%1maxFailedUploadAttemptsBeforeWarning"),
        QStringLiteral("%1syncIntervalMinutes"),
        QStringLiteral("%1debugKeywords"),
        QStringLiteral("%1siteNameForXero"),
        QStringLiteral("%1siteCommissionRate"),
        QStringLiteral("%1nonComplianceNotificationEmails"),
        QStringLiteral("%1nonComplianceNotificationPhones"),
        QStringLiteral("%1publicSiteURL"),
        QStringLiteral("%1senderId"),
        QStringLiteral("%1enablePassport"),
        QStringLiteral("%1targetNumPartiesSat"),
        QStringLiteral("%1targetNumPartiesSun"),
        QStringLiteral("%1allowInvoiceLater"),
        QStringLiteral("%1allowUnder21SetupInspectors"),
    };
    QString clause = QStringLiteral(
        "SET %1=?, %2=?, %3=?, %4=?, %5 %6=?, %7=?, %8=?, %9=?, %10=?, %11=?, %12=?, %13=?, "
        "%14=?, %15=?, %16=?, %17=?, %18=?, %19=?, %20=?, %21=?, %22=?, %23=?, %24=?, %25=?, "
        "%26=?, %27=?, %28=?, %29=?, %30=? ");
    // One placeholder at a time: a filled text holds no "%" of its own, and the column
    // templates take the empty table prefix.
    for (const QString &columnTemplate : columnTemplates)
        clause = clause.arg(columnTemplate.isEmpty() ? columnTemplate : columnTemplate.arg(QString()));
    return clause;
}

bool Database::adjustGmtOffsetForCountries(const QStringList &countries, int hours)
{
    return adjustGmtOffset(QStringLiteral("%1country"), countries, hours);
}

bool Database::adjustGmtOffsetForRegions(const QStringList &regions, int hours)
{
    return adjustGmtOffset(QStringLiteral("%1region"), regions, hours);
}

bool Database::adjustGmtOffset(const QString &columnTemplate, const QStringList &names,
                               int hours)
{
    if (!ensureDbOpen())
        return false;
    lastError.clear();
    if (names.isEmpty())
        return true;
    return runGmtOffsetShift(columnTemplate, names, hours);
}

bool Database::adjustGmtOffsetForRegionsAndCountries(const QStringList &regions,
                                                     const QStringList &countries, int hours,
                                                     const VisibleVenues &within,
                                                     GmtShiftStep *failedStep)
{
    const auto fail = [failedStep](GmtShiftStep step) {
        if (failedStep)
            *failedStep = step;
        return false;
    };
    if (failedStep)
        *failedStep = GmtShiftStep::None;
    // Nothing ticked is nothing to do, even with the connection down.
    if (regions.isEmpty() && countries.isEmpty()) {
        lastError.clear();
        return true;
    }
    // A failure before either shift belongs to the first shift that would have run.
    const GmtShiftStep firstStep =
        regions.isEmpty() ? GmtShiftStep::Countries : GmtShiftStep::Regions;
    if (!ensureDbOpen())
        return fail(firstStep);
    lastError.clear();

    // Half a daylight-saving change would leave venues an hour apart from their neighbours,
    // and pressing the button again would move the first half twice.
    DatabaseTransaction transaction(database);
    if (!transaction.isActive()) {
        lastError = QStringLiteral("%1\nError starting the time-zone change.\n\n%2")
                        .arg(errorContext(QStringLiteral("Database::adjustGmtOffsetForRegionsAndCountries"),
                                          __LINE__),
                             withoutConnectionValues(transaction.driverErrorText()));
        return fail(firstStep);
    }
    if (!regions.isEmpty()
        && !runGmtOffsetShift(QStringLiteral("%1region"), regions, hours, &transaction, &within))
        return fail(GmtShiftStep::Regions);
    if (!countries.isEmpty()
        && !runGmtOffsetShift(QStringLiteral("%1country"), countries, hours, &transaction, &within))
        return fail(GmtShiftStep::Countries);
    if (!transaction.commit()) {
        lastError = QStringLiteral("%1\nError saving the time-zone change.\n\n%2")
                        .arg(errorContext(QStringLiteral("Database::adjustGmtOffsetForRegionsAndCountries"),
                                          __LINE__),
                             withoutConnectionValues(transaction.driverErrorText()));
        return fail(countries.isEmpty() ? GmtShiftStep::Regions : GmtShiftStep::Countries);
    }
    return true;
}

bool Database::runGmtOffsetShift(const QString &columnTemplate, const QStringList &names,
                                 int hours, DatabaseTransaction *transaction,
                                 const VisibleVenues *within)
{
    QStringList placeholders;
    for (int i = 0; i < names.size(); ++i)
        placeholders.append(QStringLiteral("?"));
    const QString offset = QStringLiteral("%1gmtOffsetHours").arg(QString());
    // The hours are the program's own integer, the visible venues' ids integers too; the names
    // are bound.
    QString condition = QStringLiteral("%1 IN (%2)").arg(columnTemplate.arg(QString()),
                                                         placeholders.join(QStringLiteral(", ")));
    if (within)
        condition = within->bound(condition, QStringLiteral("%1venueDbId").arg(QString()));
    const QString statement = QStringLiteral("UPDATE %1 SET %2 = %3 + %4 WHERE %5")
                                  .arg(QStringLiteral("Venue"), offset, offset,
                                       QString::number(hours), condition);
    QSqlQuery query(database);
    query.prepare(statement);
    for (const QString &name : names)
        query.addBindValue(name);
    if (!(transaction ? transaction->exec(query) : query.exec())) {
        lastError = QStringLiteral("Error running %1\n\n%2")
                        .arg(executedQueryText(query),
                             withoutConnectionValues(transaction ? transaction->failureText(query)
                                                                 : query.lastError().text()));
        return false;
    }
    return true;
}

void Database::setLastInvoiceDateTimeUTC(const QList<int> &venueIds, const QDateTime &dateTime)
{
    if (venueIds.isEmpty() || !ensureDbOpen())
        return;

    // The ids are integers, so their decimal texts are all that enters the statement.
    QStringList idTexts;
    for (int id : venueIds)
        idTexts.append(QString::number(id));
    const QString joinedIds = idTexts.join(QStringLiteral(", "));

    QSqlQuery query(database);
    query.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE %3 IN (%4)")
                      .arg(QStringLiteral("Venue"),
                           QStringLiteral("%1invoiceLastGeneratedDateTimeUTC").arg(QString()),
                           QStringLiteral("%1venueDbId").arg(QString()), joinedIds));
    query.addBindValue(dateTime);
    if (!query.exec()) {
        lastError =
            QStringLiteral("%1\nError setting last invoice date time for venues %2.\n\n%3")
                .arg(errorContext(QStringLiteral("Database::setLastInvoiceDateTimeUTC"), __LINE__),
                     joinedIds, driverErrorText(query));
    }
}
