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
    const QString orderVenueId = orderColumn(QStringLiteral("venueDbId"));
    const QStringList ordersJoin = getCountedVenueOrderLinesJoin(ordersSource, venueCondition);

    const QString wristbands = column(QStringLiteral("numberOfWristbands"), QStringLiteral("OrderProduct"));
    const QString people = column(QStringLiteral("numberOfPeople"), QStringLiteral("OrderProduct"));
    const QString price = column(QStringLiteral("price"), QStringLiteral("OrderProduct"));
    const QString returning = column(QStringLiteral("returningCustomer"), QStringLiteral("OrderProduct"));
    const QString taxRate = column(QStringLiteral("taxRate"), QStringLiteral("Venue"));

    // The order lines of the range are read once, summed per venue and returning-customer
    // value into a temporary table of a few hundred rows; the venue rows, the total row and
    // the customer rows are all sums of its rows. Reading the lines once for each of them
    // made a year of a few hundred venues cost three times the reading.
    const QString lines = QStringLiteral("DailySalesVenueLines");
    const QStringList linesColumns = {
        QStringLiteral("%1 AS venueDbId").arg(orderVenueId),
        QStringLiteral("%1 AS returningCustomer").arg(returning),
        QStringLiteral("SUM(%1) AS numberOfWristbands").arg(wristbands),
        QStringLiteral("SUM(%1) AS numberOfPeople").arg(people),
        QStringLiteral("SUM(%1) AS price").arg(price),
        QStringLiteral("COUNT(*) AS lineCount")};
    const QString linesStatement =
        QStringLiteral("CREATE TEMPORARY TABLE %1 AS %2")
            .arg(lines, buildSelectStatement(linesColumns, ordersJoin, conditions, {orderVenueId, returning}, {}));
    const auto linesColumn = [&lines](const QString &name) {
        return column(name, lines);
    };
    // Sums of whole numbers and counts read back as whole numbers, as the sums over the
    // order lines themselves did.
    const auto summedLines = [&](const QString &name) {
        return QStringLiteral("SUM(%1)").arg(linesColumn(name));
    };
    const QString lineCount = QStringLiteral("CAST(SUM(%1) AS SIGNED)").arg(linesColumn(QStringLiteral("lineCount")));

    QString readingsA;
    QString readingsB;
    const QString printedBands = getPrintedBandsQuery(readingsA, readingsB);

    // One row per venue with orders in the range.
    const QStringList venueColumns = {
        QStringLiteral("%1 AS venueDbId").arg(linesColumn(QStringLiteral("venueDbId"))),
        QStringLiteral("%1 AS numberOfWristbands").arg(summedLines(QStringLiteral("numberOfWristbands"))),
        QStringLiteral("%1 AS numberOfPeople").arg(summedLines(QStringLiteral("numberOfPeople"))),
        QStringLiteral("%1 AS price").arg(summedLines(QStringLiteral("price"))),
        QStringLiteral("%1 AS OrdersforStadium").arg(lineCount)};
    const QString venueSums =
        buildSelectStatement(venueColumns, {lines}, {}, {linesColumn(QStringLiteral("venueDbId"))}, {});

    const QString orZero = QStringLiteral("COALESCE(%1, 0) AS '%2'");
    const QStringList dataColumns = {
        venueId,
        venueNameLabel(),
        orZero.arg(QStringLiteral("numberOfWristbands"), QStringLiteral("Number Of Wristbands")),
        QStringLiteral("\n\nCOALESCE((%1), 0) AS '%2'\n\n").arg(printedBands, QStringLiteral("Wristbands Dispensed")),
        orZero.arg(QStringLiteral("numberOfPeople"), QStringLiteral("Number Of People")),
        orZero.arg(QStringLiteral("A.price"), QStringLiteral("Total Price")),
        QStringLiteral("COALESCE(A.price / (1+(%1/100)), 0) AS '%2'").arg(taxRate, QStringLiteral("Total Price (ex GST)")),
        orZero.arg(QStringLiteral("OrdersforStadium"), QStringLiteral("Orders for Stadium")),
        QStringLiteral("DATE_ADD(%1, INTERVAL %2 * 60 MINUTE) AS 'Last Synchronised Date Time (Venue Time)'")
            .arg(column(QStringLiteral("venueLastSuccessfulSynchronisedDateTimeUTC")),
                 column(QStringLiteral("gmtOffsetHours")))};
    const QString dataStatement = buildSelectStatement(
        dataColumns,
        {QStringLiteral("Venue"), QStringLiteral("(%1) AS A").arg(venueSums), venueId,
         QStringLiteral("A.%1").arg(QStringLiteral("venueDbId"))},
        {venueCondition}, {}, {});

    // Totals: the total row, the printers' row, and one row per returning-customer value.
    // The offset is a whole number from the settings, never text. The total's price ex GST
    // takes the tax rate of one of the venues, as a sum over all the lines did.
    const int offsetSeconds = settings.value(QStringLiteral("TimeDiff_Sec_From_UTC"), 0).toInt();
    const QStringList totalColumns = {
        QStringLiteral("'Total'"),
        orZero.arg(summedLines(QStringLiteral("numberOfWristbands")), QStringLiteral("Number Of Wristbands")),
        orZero.arg(summedLines(QStringLiteral("numberOfPeople")), QStringLiteral("Number Of People")),
        orZero.arg(summedLines(QStringLiteral("price")), QStringLiteral("Total Price")),
        QStringLiteral("COALESCE(%1 / (1+(%2/100)), 0) AS '%3'")
            .arg(summedLines(QStringLiteral("price")), taxRate, QStringLiteral("Total Price (ex GST)")),
        orZero.arg(lineCount, QStringLiteral("Total Orders")),
        QStringLiteral("DATE_ADD(UTC_TIMESTAMP(), INTERVAL -%1 SECOND) AS 'Date/Time of Query'").arg(offsetSeconds)};
    // An inner join: every row of the table has its venue.
    const QString totalRow = buildSelectStatement(
        totalColumns,
        {QStringLiteral("%1 JOIN Venue ON %2 = %3").arg(lines, linesColumn(QStringLiteral("venueDbId")), venueId)},
        {}, {}, {});

    QString printersRow =
        QStringLiteral("\nSELECT 'Total Wristbands Reported by all Printers (10\")', SUM(B2.number2-A2.number1) / 10, "
                       "NULL, NULL, NULL, NULL, NULL FROM (%1) AS A2 LEFT JOIN (%2) AS B2 ON A2.%3=B2.%4 AND "
                       "A2.number2 <> B2.number2 LEFT JOIN %5 ON A2.%6=%7 WHERE A2.number1 <> 0 AND B2.number2 <> 0 ")
            .arg(readingsA, readingsB, QStringLiteral("venueDbId"), QStringLiteral("venueDbId"),
                 QStringLiteral("Venue"), QStringLiteral("venueDbId"), venueId);
    if (!venueCondition.isEmpty())
        printersRow += QStringLiteral(" AND %1 ").arg(venueCondition);

    const QString linesReturning = linesColumn(QStringLiteral("returningCustomer"));
    const QStringList customerColumns = {
        QStringLiteral("CONCAT('Total Customers (', IF(%1, 'Returning', 'New'), ')') AS '%2'")
            .arg(linesReturning, QStringLiteral("Product")),
        orZero.arg(summedLines(QStringLiteral("numberOfWristbands")), QStringLiteral("Number Of Wristbands")),
        orZero.arg(summedLines(QStringLiteral("numberOfPeople")), QStringLiteral("Number Of People")),
        nullAs(QStringLiteral("Total Price")),
        nullAs(QStringLiteral("Total Price (ex GST)")),
        nullAs(QStringLiteral("Orders of Type")),
        QStringLiteral("NULL AS 'Date/Time of Query'")};
    const QString customerRows = buildSelectStatement(customerColumns, {lines}, {}, {linesReturning}, {});

    const QString totalsStatement = totalRow + QStringLiteral(" \nUNION ALL ")
                                    + QStringLiteral("\n%1").arg(printersRow)
                                    + QStringLiteral(" \nUNION ALL ") + customerRows;

    QCoreApplication::processEvents();
    // Placeholders in text order: lines: orders source (4), conditions (2); data: printers
    // (4); totals: readings A and B (4).
    QSqlQuery linesQuery(database);
    const QString dropLines = QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(lines);
    linesQuery.exec(dropLines);
    linesQuery.prepare(linesStatement);
    addBindValues(linesQuery, boundValues, 3);
    dataQuery.prepare(dataStatement);
    addBindValues(dataQuery, boundValues, 2);
    totalsQuery.prepare(totalsStatement);
    addBindValues(totalsQuery, boundValues, 2);

    qDebug().noquote() << "\nDaily Sales Lines Query";
    qDebug().noquote() << executedQueryText(linesQuery);
    logStatements(dataQuery, totalsQuery);

    QCoreApplication::processEvents();
    readNextStatementCommitted();
    if (!linesQuery.exec()) {
        lastError += QStringLiteral("%1\nError getting Daily Sales Data.\nError is %2.")
                         .arg(errorContext(QStringLiteral("Database::getDailySalesQuery"), __LINE__),
                              withoutConnectionValues(linesQuery.lastError().text()));
        return lastError;
    }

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
    // Both results are held by the client once executed; the sums are not kept.
    linesQuery.exec(dropLines);
    return lastError;
}
