// Pieces of SQL text shared by the sales report queries of Database: the order-date range
// condition, the counted-once order set, the printed-wristband subquery, and binding one
// list of values for every place where its placeholders stand.

#include "Database.h"

#include "ReportSqlTemplates.h"

#include <QSqlQuery>

using namespace ReportSql;

QString Database::getOrdersDateRangeCondition(const QDateTime &startUtc, const QDateTime &endUtc,
                                              QList<QVariant> &boundValues)
{
    const QString orderDateTime = orderColumn(QStringLiteral("dateTimeUTC"));
    const bool hasStart = startUtc.isValid();
    const bool hasEnd = endUtc.isValid();

    if (hasStart && hasEnd) {
        boundValues << startUtc << endUtc;
        return QStringLiteral("%1 BETWEEN ? AND ? ").arg(orderDateTime);
    }
    if (hasStart) {
        boundValues << startUtc;
        return QStringLiteral("%1 > ? ").arg(orderDateTime);
    }
    if (hasEnd) {
        boundValues << endUtc;
        return QStringLiteral("%1 < ? ").arg(orderDateTime);
    }
    return QStringLiteral("true ");
}

QString Database::getPrintedBandsQuery(QString &readingsA, QString &readingsB)
{
    const QString venueDbId = QStringLiteral("venueDbId");
    const QString inchesPrinted = QStringLiteral("inchesPrinted");
    const QString printerTable = QStringLiteral("NumBandsPrintedFromPrinter");
    const QString dateTimeUTC = QStringLiteral("dateTimeUTC");

    // The highest counter reading before the start, and before the end, per venue.
    const QString beforeStart =
        QStringLiteral("\nSELECT %1, MAX(%2) AS 'number1', 0 AS 'number2' FROM %3 WHERE %4 < ? "
                       "GROUP BY %5")
            .arg(venueDbId, inchesPrinted, printerTable, dateTimeUTC, venueDbId);
    const QString beforeEnd =
        QStringLiteral("\nSELECT %1, 0 as 'number1', MAX(%2) AS 'number2' FROM %3 WHERE %4 < ? "
                       "GROUP BY %5")
            .arg(venueDbId, inchesPrinted, printerTable, dateTimeUTC, venueDbId);

    readingsA = QStringLiteral("\nSELECT * FROM (%1 UNION %2) AS A1").arg(beforeStart, beforeEnd);
    readingsB = QStringLiteral("\nSELECT * FROM (%1 UNION %2) AS B1").arg(beforeStart, beforeEnd);

    return QStringLiteral("\nSELECT (B2.number2-A2.number1)/10 FROM (%1) AS A2 LEFT JOIN (%2) AS B2 "
                          "ON A2.%3=B2.%4 AND A2.number2 <> B2.number2 WHERE A2.number1 <> 0 "
                          "AND B2.number2 <> 0 AND A2.%5=%6")
        .arg(readingsA, readingsB, venueDbId, venueDbId, venueDbId,
             column(QStringLiteral("venueDbId"), QStringLiteral("Venue")));
}

QStringList Database::getOrderFilters(const QString &dateCondition)
{
    return {dateCondition, QStringLiteral("%1=false").arg(column(QStringLiteral("removedByCustomer"))),
            QStringLiteral("%1 IS NULL").arg(column(QStringLiteral("replacedByOrderDbId")))};
}

QString Database::getCountedOnceOrdersSource(const QStringList &orderFilters)
{
    // Orders made from one booking of the bookings site share ordersToAddDbId and count
    // once: of each booking's orders that pass the filters only the one with the lowest id
    // (the first stored) stays; orders taken at the venue all stay. The lowest id is a choice
    // that does not depend on how the server happens to read the rows, so a booking always
    // counts with the same order, its time and its total; a grouped SELECT * would keep
    // whichever row the server picked. This is written as one filtered SELECT
    // rather than a union of a grouped half and an ungrouped half: the server merges it
    // into the outer statement and reads the orders through their keys, where a union
    // would be copied into a temporary table with every column of every order first (a
    // year of orders took seconds that way).
    const QString filters = orderFilters.isEmpty()
                                ? QString()
                                : QStringLiteral(" AND (%1) ").arg(orderFilters.join(QStringLiteral(" AND ")));
    return QStringLiteral("(SELECT * FROM %1 WHERE (%2 IS NULL OR %3 IN (SELECT MIN(%3) FROM %1 "
                          "WHERE %2 IS NOT NULL %4 GROUP BY %2)) %4) AS %1")
        .arg(orderTable, column(QStringLiteral("ordersToAddDbId")), column(QStringLiteral("orderDbId")), filters);
}

QStringList Database::getCountedVenueOrderLinesJoin(const QString &ordersSource, const QString &venueCondition)
{
    // The orders of a range are read in time order from their date key and their lines
    // looked up from there: the lines then come in the order of their own key, where
    // reading the orders venue by venue jumped through the whole line key once per venue
    // (a year of a hundred venues took half as long again that way). STRAIGHT_JOIN keeps
    // the orders first, which the server would otherwise turn round because it
    // underestimates the orders of a long range. The venues that count (those that exist
    // and meet the venue condition) are one small table made first (DISTINCT keeps the
    // server from merging it into the join), so each order is matched against it rather
    // than against a row of Venue.
    const QString countedVenues = QStringLiteral("CountedVenues");
    const QString countedVenuesSource =
        QStringLiteral("(%1) AS %2")
            .arg(buildSelectStatement({QStringLiteral("DISTINCT %1 AS venueDbId")
                                           .arg(column(QStringLiteral("venueDbId"), QStringLiteral("Venue")))},
                                      {QStringLiteral("Venue")}, {venueCondition}, {}, {}),
                 countedVenues);
    return QStringList{QStringLiteral("%1 STRAIGHT_JOIN %2 ON %3 = %4")
                           .arg(ordersSource, countedVenuesSource,
                                column(QStringLiteral("venueDbId"), countedVenues),
                                orderColumn(QStringLiteral("venueDbId")))}
           + orderProductJoin();
}

void Database::readNextStatementCommitted()
{
    // CREATE ... SELECT reads its source with shared locks, as INSERT ... SELECT does, under
    // the default REPEATABLE READ: every line and order key of the range was locked while the
    // lines were summed, holding up the venues' uploads into the range and costing about a
    // sixth of the statement's time. Read committed, the statement reads one snapshot of the
    // committed rows without locking them. Without SESSION the level holds for the next
    // transaction only, which is the next statement; inside a transaction that the caller
    // opened the level cannot change and the statement reads as before.
    QSqlQuery(database).exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
}

void Database::addBindValues(QSqlQuery &query, const QList<QVariant> &values, int times)
{
    for (int i = 0; i < times; ++i) {
        for (const QVariant &value : values)
            query.addBindValue(value);
    }
}
