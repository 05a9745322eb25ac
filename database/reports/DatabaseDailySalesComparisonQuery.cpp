// Sales of two date ranges side by side for a group of venues: a row per venue name and a
// totals row, with the wristbands, takings, their differences and the change in per cent.

#include "Database.h"

#include "ReportSqlTemplates.h"
#include "SqlHelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

using namespace ReportSql;

QString Database::getDailySalesComparisonQuery(const QDateTime &fromUtc1, const QDateTime &toUtc1,
                                               const QDateTime &fromUtc2, const QDateTime &toUtc2,
                                               const QString &venueWhereClause,
                                               QSqlQuery *dataQuery, QSqlQuery *totalsQuery)
{
    lastError.clear();
    *dataQuery = QSqlQuery(database);
    *totalsQuery = QSqlQuery(database);
    if (!ensureDbOpen())
        return lastError;

    QList<QVariant> boundValues1;
    QList<QVariant> boundValues2;
    const QString dateCondition1 = getOrdersDateRangeCondition(fromUtc1, toUtc1, boundValues1);
    const QString dateCondition2 = getOrdersDateRangeCondition(fromUtc2, toUtc2, boundValues2);

    const QString dateMarker = QStringLiteral("<orderDateCheckString>");
    const QStringList orderFilters = getOrderFilters(dateMarker);
    const QString ordersSource = getCountedOnceOrdersSource(orderFilters);
    const QString venueId = column(QStringLiteral("venueDbId"), QStringLiteral("Venue"));
    const QString orderVenueId = orderColumn(QStringLiteral("venueDbId"));
    const QString wristbands = QStringLiteral("numberOfWristbands");
    const QString price = QStringLiteral("price");

    // One range's sums per venue, in that range's own pair of columns. Each range's lines
    // are read once, in time order from the orders' date key, into a temporary table of a
    // few rows per venue; the venue rows and the totals row are both sums of its rows.
    // Reading the lines once for each statement, venue by venue, cost twice the reading
    // and more.
    const QString rangeTemplate = buildSelectStatement(
        {QStringLiteral("%1 AS venueDbId").arg(orderVenueId), QStringLiteral("<fun1> AS %1_query1").arg(wristbands),
         QStringLiteral("<fun2> AS %1_query1").arg(price), QStringLiteral("<fun3> AS %1_query2").arg(wristbands),
         QStringLiteral("<fun4> AS %1_query2").arg(price)},
        getCountedVenueOrderLinesJoin(ordersSource, venueWhereClause), orderFilters + QStringList{orderCondition},
        {orderVenueId}, {});

    const QString sumWristbands =
        QStringLiteral("SUM(%1)").arg(column(wristbands, QStringLiteral("OrderProduct")));
    const QString sumPrice = QStringLiteral("SUM(%1)").arg(column(price, QStringLiteral("OrderProduct")));
    const QString zero = QStringLiteral("0");
    const auto rangeSubquery = [&](const QString &dateCondition, bool first) {
        QString text = rangeTemplate;
        text.replace(dateMarker, dateCondition);
        text.replace(QStringLiteral("<fun1>"), first ? sumWristbands : zero);
        text.replace(QStringLiteral("<fun2>"), first ? sumPrice : zero);
        text.replace(QStringLiteral("<fun3>"), first ? zero : sumWristbands);
        text.replace(QStringLiteral("<fun4>"), first ? zero : sumPrice);
        return text;
    };
    // Ranges that overlap count their common lines in both, as two separate reads do.
    const QString lines = QStringLiteral("DailySalesComparisonLines");
    const QString linesStatement =
        QStringLiteral("CREATE TEMPORARY TABLE %1 AS %2 UNION ALL %3")
            .arg(lines, rangeSubquery(dateCondition1, true), rangeSubquery(dateCondition2, false));

    const QString priceDifference =
        QStringLiteral("COALESCE(SUM(%1_query1), 0) - COALESCE(SUM(%2_query2), 0)").arg(price, price);
    const QString outerTemplate = buildSelectStatement(
        {QStringLiteral("<firstColumn>"),
         QStringLiteral("COALESCE(SUM(%1_query1), 0) AS '%2'").arg(wristbands, QStringLiteral("Num Wristbands Date Range 1")),
         QStringLiteral("COALESCE(SUM(%1_query2), 0) AS '%2'").arg(wristbands, QStringLiteral("Num Wristbands Date Range 2")),
         QStringLiteral("COALESCE(SUM(%1_query1), 0) - COALESCE(SUM(%2_query2), 0) AS '%3'")
             .arg(wristbands, wristbands, QStringLiteral("Num Wristbands (Difference)")),
         QStringLiteral("COALESCE(SUM(%1_query1), 0) AS '%2'").arg(price, QStringLiteral("Total Price Date Range 1")),
         QStringLiteral("COALESCE(SUM(%1_query2), 0) AS '%2'").arg(price, QStringLiteral("Total Price Date Range 2")),
         QStringLiteral("%1 AS '%2'").arg(priceDifference, QStringLiteral("Total Price (Difference)")),
         QStringLiteral("COALESCE(%1, 0) / COALESCE(SUM(%2_query2), 0) * 100 AS '%3'")
             .arg(priceDifference, price, QStringLiteral("Total Price Diff %"))},
        {QStringLiteral("Venue"), QStringLiteral("%1 AS A").arg(lines), venueId,
         QStringLiteral("A.%1").arg(QStringLiteral("venueDbId"))},
        {venueWhereClause}, {}, {});

    QString dataStatement = outerTemplate;
    dataStatement.replace(QStringLiteral("<firstColumn>"),
                          QStringLiteral("%1, %2").arg(venueId, venueNameLabel()));
    dataStatement += QStringLiteral(" GROUP BY %1").arg(column(QStringLiteral("name")));
    QString totalsStatement = outerTemplate;
    totalsStatement.replace(QStringLiteral("<firstColumn>"), QStringLiteral("'Total'"));

    QCoreApplication::processEvents();
    // Each range's values stand three times: twice in its order set, once in its WHERE.
    QSqlQuery linesQuery(database);
    const QString dropLines = QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(lines);
    linesQuery.exec(dropLines);
    linesQuery.prepare(linesStatement);
    addBindValues(linesQuery, boundValues1, 3);
    addBindValues(linesQuery, boundValues2, 3);
    dataQuery->prepare(dataStatement);
    totalsQuery->prepare(totalsStatement);

    qDebug().noquote() << "\nDaily Sales Comparison Lines Query";
    qDebug().noquote() << executedQueryText(linesQuery);
    logStatements(*dataQuery, *totalsQuery);

    const QString dataFailure = QStringLiteral("%1\nError getting Daily Sales Comparison Data.\nError is %2.");
    const QString totalsFailure = QStringLiteral("%1\nError getting Daily Sales Comparison Total Data.\nError is %2.");
    const QString dataContext = errorContext(QStringLiteral("Database::getDailySalesComparisonQuery"), 3449);
    const QString totalsContext = errorContext(QStringLiteral("Database::getDailySalesComparisonQuery"), 3454);

    QCoreApplication::processEvents();
    readNextStatementCommitted();
    if (!linesQuery.exec()) {
        // Neither statement has its lines to read: both fail with the reason.
        const QString reason = withoutConnectionValues(linesQuery.lastError().text());
        lastError += dataFailure.arg(dataContext, reason);
        lastError += totalsFailure.arg(totalsContext, reason);
        return lastError;
    }
    QCoreApplication::processEvents();
    if (!dataQuery->exec())
        lastError += dataFailure.arg(dataContext, withoutConnectionValues(dataQuery->lastError().text()));
    QCoreApplication::processEvents();
    if (!totalsQuery->exec())
        lastError += totalsFailure.arg(totalsContext, withoutConnectionValues(totalsQuery->lastError().text()));
    // Both results are held by the client once executed; the sums are not kept.
    linesQuery.exec(dropLines);
    return lastError;
}
