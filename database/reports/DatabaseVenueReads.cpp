// Single-value reads about a venue: when it was last invoiced and synchronised, and the
// span of its compliance submissions.

#include "Database.h"
#include "ReadFailure.h"

#include "ClockHelpers.h"
#include "WallClock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// Reads the venue given by the caller, where the other two reads here use the object's own
// venueId. The target is written only on success, and lastError is replaced, not appended to.
bool Database::getLastInvoiceDateTimeFromServer(int venueDbId, QDateTime *lastInvoiced)
{
    if (!ensureDbOpen())
        return false;
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                      .arg(QStringLiteral("%1invoiceLastGeneratedDateTimeUTC").arg(QString()),
                           QStringLiteral("Venue"), QStringLiteral("%1venueDbId").arg(QString())));
    query.addBindValue(venueDbId);
    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError getting Venue last invoice date time.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::getLastInvoiceDateTimeFromServer"), __LINE__),
                             withoutConnectionValues(query.lastError().text()));
        return false;
    }
    // The statement ran but found no such venue; this gets its own message because the driver has
    // no error to report.
    if (!query.next()) {
        lastError = QStringLiteral("%1\n%2").arg(
            errorContext(QStringLiteral("Database::getLastInvoiceDateTimeFromServer"), __LINE__),
            TARNCommon::notThereReason(QStringLiteral("The venue %1").arg(venueDbId)));
        return false;
    }
    *lastInvoiced = Kalvex::WallClock::stored(query.value(0), Kalvex::WallClock::Utc);
    return true;
}

// Has no success flag: a failure returns a null QDateTime and, once the database is open, appends
// the reason to lastError. A caller has to check the result before using it.
QDateTime Database::getLastUpdatedFromVenueDateTime()
{
    if (!ensureDbOpen())
        return QDateTime();
    QSqlQuery query(database);
    // The inner arg calls fill each column's table prefix first, so the outer call sees finished
    // names: "Venue." before the selected column, nothing before the one in the WHERE clause.
    query.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
            .arg(QStringLiteral("%1venueLastSuccessfulSynchronisedDateTimeUTC")
                     .arg(QStringLiteral("%1.").arg(QStringLiteral("Venue"))),
                 QStringLiteral("Venue"), QStringLiteral("%1venueDbId").arg(QString())));
    query.addBindValue(venueId);
    if (!query.exec()) {
        lastError += QStringLiteral("%1\nError getting last updated date time.\nError is %2.")
                         .arg(errorContext(QStringLiteral("Database::getLastUpdatedFromVenueDateTime"), __LINE__),
                              withoutConnectionValues(query.lastError().text()));
        return QDateTime();
    }
    // A venue that is not there never synchronised no more than it did: its time is not read.
    if (!query.next()) {
        lastError += QStringLiteral("%1\n%2").arg(
            errorContext(QStringLiteral("Database::getLastUpdatedFromVenueDateTime"), __LINE__),
            TARNCommon::notThereReason(QStringLiteral("The venue %1").arg(venueId)));
        return QDateTime();
    }
    return Kalvex::WallClock::stored(query.value(0), Kalvex::WallClock::Utc);
}

// Gets both ends of the span from one aggregate row. The two dates are written only after that row
// has been read, so a failure leaves the caller's values alone.
bool Database::getMinMaxComplianceSubmissionDates(QDate &earliestDate, QDate &latestDate)
{
    if (!ensureDbOpen())
        return false;
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT MIN(%1), MAX(%2) FROM %3 WHERE %4=?")
                      .arg(QStringLiteral("%1submittedDateTimeUTC").arg(QString()),
                           QStringLiteral("%1submittedDateTimeUTC").arg(QString()),
                           QStringLiteral("ComplianceSubmission"),
                           QStringLiteral("%1venueDbId").arg(QString())));
    query.addBindValue(venueId);
    // MIN and MAX without GROUP BY give one row even when nothing matches. A venue with no
    // submissions therefore does not fail here: it goes on with two NULL values and the method
    // returns true.
    if (!query.exec() || !query.next()) {
        lastError = QStringLiteral("%1\nError getting the first and last compliance submission dates.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::getMinMaxComplianceSubmissionDates"), __LINE__),
                             withoutConnectionValues(query.lastError().text()));
        return false;
    }
    // The time is converted before its date is taken, because the day can differ: 23:30 UTC on 4
    // March is already 5 March on a clock one hour ahead.
    earliestDate = toLocalDateTime(Kalvex::WallClock::stored(query.value(0), Kalvex::WallClock::Utc)).date();
    latestDate = toLocalDateTime(Kalvex::WallClock::stored(query.value(1), Kalvex::WallClock::Utc)).date();
    return true;
}
