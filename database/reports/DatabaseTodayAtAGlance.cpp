// The figures of the today-at-a-glance panel: entrants today and now, entrants whose session
// ends in the next three half hours, and today's voided wristbands.

#include "Database.h"

#include "ClockHelpers.h"
#include "CountTotal.h"
#include "SqlHelpers.h"
#include "WallClock.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <exception>
#include <limits>

namespace {

// Looked up in the venue's debug keywords by the catch block below; the notice with the collected
// debug text goes out only when the venue has it set.
const QString debugKeyword = QStringLiteral("ExceptionInGetTodayAtAGlanceStatisticsDebugging");

// Writes a time for the error messages only; the queries bind the QDateTime itself. It converts no
// time zone, so a UTC time prints in UTC: 5 March 2024 14:07:09 gives "20240305 140709".
QString stamp(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyyMMdd hhmmss"));
}

} // namespace

// Runs six queries in a fixed order: entrants today, entrants now, the three expiry windows,
// voids. A false return does not mean that nothing was written: figures read before or after a
// failed query are filled, the failed one keeps the caller's value. The times t0 to t3 must
// ascend, because each neighbouring pair becomes the two ends of a BETWEEN, which matches nothing
// when they are reversed.
bool Database::getTodayAtAGlanceStatistics(
    const QDateTime &nowUtc, int &entrantsToday, int &supervisingAdultsToday,
    int &entrantsNow, int &supervisingAdultsNow, const QDateTime &t0, const QDateTime &t1,
    const QDateTime &t2, const QDateTime &t3, int &expiringByT1, int &expiringByT2,
    int &expiringByT3, int &voidsToday)
{
    // A database that cannot be reached gives no figures, and says so.
    if (!ensureDbOpen())
        return false;

    bool result = true;
    // Collects the statements and errors as they come, for the notice in the catch block.
    QString debugText;
    try {
        // Midnight of today on the administrator's clock.
        const QDateTime adminNow = toLocalDateTime(nowUtc);
        // The day starts at the administrator's midnight, while the orders are stored in UTC. With
        // a clock one hour ahead, 23:30 UTC on 4 March is 00:30 on 5 March, so today starts at
        // 23:00 UTC on 4 March.
        const QDateTime startOfToday = localToUtc(
            Kalvex::WallClock::at(adminNow.date(), QTime(0, 0), adminNow.offsetFromUtc()));
        const int sessionMinutes = getVenueSessionDurationMinutes();

        // The table name needs its backticks, since ORDER is a reserved word in SQL.
        const QString orderPrefix = QStringLiteral("%1.").arg(QStringLiteral("`Order`"));
        const QString linePrefix = QStringLiteral("%1.").arg(QStringLiteral("OrderProduct"));
        const QString orderTime = QStringLiteral("%1dateTimeUTC").arg(orderPrefix);
        const QString orderVenue = QStringLiteral("%1venueDbId").arg(orderPrefix);
        // The second sum is people less wristbands: a line for 4 people with 3 wristbands adds 1
        // supervising adult. Orders removed by the customer or replaced by another order are left
        // out. The first arg call fills %1 to %9 together and leaves %10 for the condition in the
        // second call. The text ends inside the WHERE clause, so each query adds its own AND
        // parts.
        const QString baseText =
            QStringLiteral("SELECT SUM(%1), SUM(%2-%3) FROM %4 LEFT JOIN %5 ON %6=%7 WHERE "
                           "%8=false AND %9 IS NULL AND %10 ")
                .arg(QStringLiteral("%1numberOfPeople").arg(linePrefix),
                     QStringLiteral("%1numberOfPeople").arg(linePrefix),
                     QStringLiteral("%1numberOfWristbands").arg(linePrefix),
                     QStringLiteral("`Order`"), QStringLiteral("OrderProduct"),
                     QStringLiteral("%1orderDbId").arg(orderPrefix),
                     QStringLiteral("%1orderDbId").arg(linePrefix),
                     QStringLiteral("%1removedByCustomer").arg(QString()),
                     QStringLiteral("%1replacedByOrderDbId").arg(QString()))
                .arg(orderCondition);
        // The placeholders take the session minutes, the window's start, its end and the venue, in
        // that order. With a 90 minute session, the window 15:00 to 15:30 finds orders made from
        // 13:30 to 14:00, both ends included.
        const QString expiringText =
            baseText
            + QStringLiteral(" AND %1 + INTERVAL ? MINUTE BETWEEN ? AND ? AND %2=? ")
                  .arg(orderTime, orderVenue);

        // Runs one query and reads its first row into up to two figures. A failure adds its
        // message (what failed, the driver's text, the statement and the values that matter)
        // to the error text, and the next query still runs.
        const QString context = errorContext(QStringLiteral("Database::getTodayAtAGlanceStatistics"), __LINE__);
        // Numbers the statements in the debug text, and lets only the first one be written to the
        // debug stream.
        int queryNumber = 0;
        // The second target may be null for a query with a single figure; the first may not.
        // Messages are appended to lastError, so several failed queries in one call are all
        // reported.
        const auto runQuery = [&](const QString &text, const QVariantList &values, int *first,
                                  int *second, const QString &failure,
                                  const QStringList &failureValues) {
            ++queryNumber;
            QSqlQuery query(database);
            query.prepare(text);
            for (const QVariant &value : values)
                query.addBindValue(value);
            // Added before the statement runs, so that if running it throws, the notice still
            // shows which statement it was.
            debugText += (queryNumber == 1 ? QStringLiteral("Calling Query, with ")
                                           : QStringLiteral("Calling Query%1, with ")
                                                 .arg(queryNumber))
                + executedQueryText(query);
            if (!query.exec()) {
                QString message = QStringLiteral("%1\n%2\nError is %3.\n%4")
                                      .arg(context, failure, withoutConnectionValues(query.lastError().text()),
                                           executedQueryText(query));
                for (const QString &value : failureValues)
                    message += QLatin1Char('\n') + value;
                lastError += message;
                debugText += lastError;
                result = false;
                return;
            }
            if (queryNumber == 1)
                qDebug() << executedQueryText(query);
            if (!query.next())
                return;
            // A sum over no rows is NULL: none. A sum beyond what a figure holds is not read,
            // never shown as 0.
            const auto figure = [&query](int column, int *into) {
                const auto value = query.value(column);
                if (value.isNull()) {
                    *into = 0;
                    return true;
                }
                bool ok = false;
                // Read as 64 bits first so that the range can be checked before narrowing:
                // 2147483648 is refused here, where a direct conversion to int could not hold it.
                // A refused figure leaves its target as it was.
                const qlonglong number = value.toLongLong(&ok);
                if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
                    return false;
                *into = int(number);
                return true;
            };
            // The second column is read only after the first succeeded, so a first sum out of
            // range leaves both targets untouched.
            if (!figure(0, first) || (second && !figure(1, second))) {
                // The query itself succeeded here, so there is no driver error to quote and the
                // reason is supplied instead.
                lastError += QStringLiteral("%1\n%2\nError is %3")
                                 .arg(context, failure, Kalvex::CountTotal::overflowText(QStringLiteral("The sum")));
                for (const QString &value : failureValues)
                    lastError += QLatin1Char('\n') + value;
                result = false;
            }
        };
        const QString venue = QString::number(venueId);
        const QString minutes = QString::number(sessionMinutes);

        // Counts orders from the administrator's midnight up to now.
        runQuery(baseText
                     + QStringLiteral(" AND %1 BETWEEN ? AND ? AND %2=?").arg(orderTime, orderVenue),
                 {startOfToday, nowUtc, venueId}, &entrantsToday, &supervisingAdultsToday,
                 QStringLiteral("Error getting number of entrants today."),
                 {stamp(startOfToday), stamp(nowUtc), venue});
        // An order counts while its session has not ended before t0: with 90 minutes and t0 at
        // 15:00, orders from 13:30 up to now are summed. The minutes are bound second here, after
        // t0, unlike in the expiry query.
        runQuery(baseText
                     + QStringLiteral("AND %1 BETWEEN ? - INTERVAL ? MINUTE AND ? AND %2=?")
                           .arg(orderTime, orderVenue),
                 {t0, sessionMinutes, nowUtc, venueId}, &entrantsNow, &supervisingAdultsNow,
                 QStringLiteral("Error getting number of entrants today."),
                 {stamp(t0), minutes, stamp(nowUtc), venue});
        // Four bounds make three neighbouring windows, so the loop must stop at index 2, where
        // window + 1 reaches the last bound.
        const QDateTime windows[] = {t0, t1, t2, t3};
        int *expiring[] = {&expiringByT1, &expiringByT2, &expiringByT3};
        for (int window = 0; window < 3; ++window) {
            // Each figure covers its own window and is no running total: the second pass counts
            // sessions ending from t1 to t2 into expiringByT2.
            runQuery(expiringText,
                     {sessionMinutes, windows[window], windows[window + 1], venueId},
                     expiring[window], nullptr,
                     QStringLiteral("Error getting number of entrants expiring at time %1.")
                         .arg(window + 1),
                     {minutes, stamp(windows[window]), stamp(windows[window + 1]), venue});
        }

        // A void is an order line with a negative number of wristbands. Lines are counted, not
        // wristbands, so one line of -3 adds 1. This statement does not build on baseText, so the
        // filters on removed and replaced orders and orderCondition do not apply to it.
        const QString voidsText = buildSelectStatement(
            {QStringLiteral("COUNT(*)")},
            {QStringLiteral("`Order`"), QStringLiteral("OrderProduct"),
             QStringLiteral("%1orderDbId").arg(orderPrefix),
             QStringLiteral("%1orderDbId").arg(linePrefix)},
            {QStringLiteral("%1 < 0 ").arg(QStringLiteral("%1numberOfWristbands").arg(linePrefix)),
             QStringLiteral("%1 BETWEEN ? AND ? ").arg(orderTime),
             QStringLiteral("%1 = ? ").arg(orderVenue)},
            {}, {});
        // The voids message names no values but still ends in a line break.
        runQuery(voidsText, {startOfToday, nowUtc, venueId}, &voidsToday, nullptr,
                 QStringLiteral("Error getting number of voids."), {QString()});
    } catch (...) {
        if (getVenueDebugKeywords().contains(debugKeyword)) {
            sendNotice(QStringLiteral("Exception caught for %1 in %2")
                           .arg(getVenueName(),
                                errorContext(QStringLiteral("Database::getTodayAtAGlanceStatistics"),
                                             __LINE__)),
                       QStringLiteral("Exception caught (my new debugging).<BR/>Because <b>%1</b> "
                                      "was set in Debug Keywords<BR/>%2")
                           .arg(debugKeyword, debugText));
        }
        return false;
    }
    // False when at least one query failed, even though the others filled their figures.
    return result;
}
