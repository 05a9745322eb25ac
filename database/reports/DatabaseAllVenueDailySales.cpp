// The daily sales of several venues at once: one row per venue that the venue condition
// picks, and a totals statement with the total row, the printers' row and the customer rows.

#include "Database.h"

#include "ReportSqlTemplates.h"
#include "SqlHelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

using namespace ReportSql;

QString Database::getDailySalesQuery(const QDateTime &startUtc, const QDateTime &endUtc,
                                     bool firstFlag, bool fullReport, bool allVenues,
                                     const QString &venueCondition, bool includePrinterBands,
                                     QSqlQuery &dataQuery, QSqlQuery &totalsQuery)
{
    Q_UNUSED(firstFlag)
    lastError.clear();
    if (!allVenues)
        return getDailySalesQuery(startUtc, endUtc, fullReport, includePrinterBands, &dataQuery,
                                  &totalsQuery);

    dataQuery = QSqlQuery(database);
    totalsQuery = QSqlQuery(database);
    if (!ensureDbOpen())
        return lastError;

    QList<QVariant> boundValues;
    const QString dateCondition = getOrdersDateRangeCondition(startUtc, endUtc, boundValues);
    const QStringList orderFilters = getOrderFilters(dateCondition);
    const QString ordersSource = getCountedOnceOrdersSource(orderFilters);
    const QStringList conditions = orderFilters + QStringList{orderCondition};

    const QString venueId = column(QStringLiteral("venueDbId"), QStringLiteral("Venue"));
    const QString venueJoinSuffix =
        venueCondition.isEmpty() ? QString() : QStringLiteral(" AND ") + venueCondition;
    const QStringList ordersJoin =
        QStringList{QStringLiteral("Venue"), ordersSource, venueId,
                    QStringLiteral("%1 %2").arg(orderColumn(QStringLiteral("venueDbId")), venueJoinSuffix)}
        + orderProductJoin();

    const QString wristbands = column(QStringLiteral("numberOfWristbands"), QStringLiteral("OrderProduct"));
    const QString people = column(QStringLiteral("numberOfPeople"), QStringLiteral("OrderProduct"));
    const QString price = column(QStringLiteral("price"), QStringLiteral("OrderProduct"));
    const QString taxRate = column(QStringLiteral("taxRate"));

    QString readingsA;
    QString readingsB;
    const QString printedBands = getPrintedBandsQuery(readingsA, readingsB);

    // One row per venue with orders in the range.
    const QStringList innerColumns = {
        venueId,
        QStringLiteral("SUM(%1) AS %2").arg(wristbands, QStringLiteral("numberOfWristbands")),
        QStringLiteral("SUM(%1) AS %2").arg(people, QStringLiteral("numberOfPeople")),
        QStringLiteral("SUM(%1) AS %2").arg(price, QStringLiteral("price")),
        QStringLiteral("SUM(%1) / (1+(%2/100)) AS %3NoGST").arg(price, taxRate, QStringLiteral("price")),
        QStringLiteral("COUNT(*) AS %1").arg(QStringLiteral("Orders for Stadium").remove(QLatin1Char(' ')))};
    const QString innerAggregate =
        buildSelectStatement(innerColumns, ordersJoin, conditions, {venueId}, {column(QStringLiteral("name"), QStringLiteral("Venue"))});

    const QString orZero = QStringLiteral("COALESCE(%1, 0) AS '%2'");
    const QStringList dataColumns = {
        venueId,
        venueNameLabel(),
        orZero.arg(QStringLiteral("numberOfWristbands"), QStringLiteral("Number Of Wristbands")),
        QStringLiteral("\n\nCOALESCE((%1), 0) AS '%2'\n\n").arg(printedBands, QStringLiteral("Wristbands Dispensed")),
        orZero.arg(QStringLiteral("numberOfPeople"), QStringLiteral("Number Of People")),
        orZero.arg(QStringLiteral("price"), QStringLiteral("Total Price")),
        QStringLiteral("COALESCE(%1NoGst, 0) AS '%2'").arg(QStringLiteral("price"), QStringLiteral("Total Price (ex GST)")),
        orZero.arg(QStringLiteral("OrdersforStadium"), QStringLiteral("Orders for Stadium")),
        QStringLiteral("DATE_ADD(%1, INTERVAL %2 * 60 MINUTE) AS 'Last Synchronised Date Time (Venue Time)'")
            .arg(column(QStringLiteral("venueLastSuccessfulSynchronisedDateTimeUTC")),
                 column(QStringLiteral("gmtOffsetHours")))};
    const QString dataStatement = buildSelectStatement(
        dataColumns,
        {QStringLiteral("Venue"), QStringLiteral("(%1) AS A").arg(innerAggregate), venueId,
         QStringLiteral("A.%1").arg(QStringLiteral("venueDbId"))},
        {venueCondition}, {}, {});

    // Totals: the total row, the printers' row, and one row per returning-customer value.
    // The offset is a whole number from the settings, never text.
    const int offsetSeconds = settings.value(QStringLiteral("TimeDiff_Sec_From_UTC"), 0).toInt();
    const QStringList totalColumns = {
        QStringLiteral("'Total'"),
        summedOrZero(wristbands, QStringLiteral("Number Of Wristbands")),
        summedOrZero(people, QStringLiteral("Number Of People")),
        summedOrZero(price, QStringLiteral("Total Price")),
        QStringLiteral("COALESCE(SUM(%1) / (1+(%2/100)), 0) AS '%3'").arg(price, taxRate, QStringLiteral("Total Price (ex GST)")),
        QStringLiteral("COALESCE(COUNT(*), 0) AS 'Total Orders'"),
        QStringLiteral("DATE_ADD(UTC_TIMESTAMP(), INTERVAL -%1 SECOND) AS 'Date/Time of Query'").arg(offsetSeconds)};
    const QString totalRow = buildSelectStatement(totalColumns, ordersJoin, conditions, {}, {});

    QString printersRow =
        QStringLiteral("\nSELECT 'Total Wristbands Reported by all Printers (10\")', SUM(B2.number2-A2.number1) / 10, "
                       "NULL, NULL, NULL, NULL, NULL FROM (%1) AS A2 LEFT JOIN (%2) AS B2 ON A2.%3=B2.%4 AND "
                       "A2.number2 <> B2.number2 LEFT JOIN %5 ON A2.%6=%7 WHERE A2.number1 <> 0 AND B2.number2 <> 0 ")
            .arg(readingsA, readingsB, QStringLiteral("venueDbId"), QStringLiteral("venueDbId"),
                 QStringLiteral("Venue"), QStringLiteral("venueDbId"), venueId);
    if (!venueCondition.isEmpty())
        printersRow += QStringLiteral(" AND %1 ").arg(venueCondition);

    const QString returning = column(QStringLiteral("returningCustomer"));
    const QStringList customerColumns = {
        QStringLiteral("CONCAT('Total Customers (', IF(%1, 'Returning', 'New'), ')') AS '%2'")
            .arg(returning, QStringLiteral("Product")),
        summedOrZero(wristbands, QStringLiteral("Number Of Wristbands")),
        summedOrZero(people, QStringLiteral("Number Of People")),
        nullAs(QStringLiteral("Total Price")),
        nullAs(QStringLiteral("Total Price (ex GST)")),
        nullAs(QStringLiteral("Orders of Type")),
        QStringLiteral("NULL AS 'Date/Time of Query'")};
    const QString customerRows =
        buildSelectStatement(customerColumns, ordersJoin + productJoin(), conditions, {returning}, {});

    const QString totalsStatement = totalRow + QStringLiteral(" \nUNION ALL ")
                                    + QStringLiteral("\n%1").arg(printersRow)
                                    + QStringLiteral(" \nUNION ALL ") + customerRows;

    QCoreApplication::processEvents();
    // Placeholders in text order: data: printers (4), orders source (4), conditions (2);
    // totals: orders source and conditions (6), readings A and B (4), again 6.
    dataQuery.prepare(dataStatement);
    addBindValues(dataQuery, boundValues, 5);
    totalsQuery.prepare(totalsStatement);
    addBindValues(totalsQuery, boundValues, 8);

    logStatements(dataQuery, totalsQuery);

    QCoreApplication::processEvents();
    if (!dataQuery.exec()) {
        lastError += QStringLiteral("%1\nError getting Daily Sales Data.\nError is %2.")
                         .arg(errorContext(QStringLiteral("Database::getDailySalesQuery"), __LINE__),
                              withoutConnectionValues(dataQuery.lastError().text()));
    }

    QCoreApplication::processEvents();
    if (!totalsQuery.exec()) {
        lastError += QStringLiteral("%1\nError getting Daily Sales Total Data.\nError is %2.")
                         .arg(errorContext(QStringLiteral("Database::getDailySalesQuery"), __LINE__),
                              withoutConnectionValues(totalsQuery.lastError().text()));
    }
    return lastError;
}
