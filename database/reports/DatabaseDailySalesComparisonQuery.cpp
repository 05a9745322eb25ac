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
    const QString venueJoinCondition =
        venueWhereClause.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(venueWhereClause);

    const QString dateMarker = QStringLiteral("<orderDateCheckString>");
    const QStringList orderFilters = getOrderFilters(dateMarker);
    const QString ordersSource = getCountedOnceOrdersSource(orderFilters);
    const QString venueId = column(QStringLiteral("venueDbId"), QStringLiteral("Venue"));
    const QString wristbands = QStringLiteral("numberOfWristbands");
    const QString price = QStringLiteral("price");

    // One range's sums per venue, in that range's own pair of columns.
    const QString rangeTemplate = buildSelectStatement(
        {venueId, QStringLiteral("<fun1> AS %1_query1").arg(wristbands),
         QStringLiteral("<fun2> AS %1_query1").arg(price), QStringLiteral("<fun3> AS %1_query2").arg(wristbands),
         QStringLiteral("<fun4> AS %1_query2").arg(price)},
        QStringList{QStringLiteral("Venue"), ordersSource, venueId,
                    QStringLiteral("%1 %2").arg(orderColumn(QStringLiteral("venueDbId")), venueJoinCondition)}
            + orderProductJoin(),
        orderFilters + QStringList{orderCondition}, {venueId}, {});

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
        {QStringLiteral("Venue"),
         QStringLiteral("(%1 UNION %2) AS A").arg(rangeSubquery(dateCondition1, true), rangeSubquery(dateCondition2, false)),
         venueId, QStringLiteral("A.%1").arg(QStringLiteral("venueDbId"))},
        {venueWhereClause}, {}, {});

    QString dataStatement = outerTemplate;
    dataStatement.replace(QStringLiteral("<firstColumn>"),
                          QStringLiteral("%1, %2").arg(venueId, venueNameLabel()));
    dataStatement += QStringLiteral(" GROUP BY %1").arg(column(QStringLiteral("name")));
    QString totalsStatement = outerTemplate;
    totalsStatement.replace(QStringLiteral("<firstColumn>"), QStringLiteral("'Total'"));

    QCoreApplication::processEvents();
    // Each range's values stand three times: twice in its order set, once in its WHERE.
    dataQuery->prepare(dataStatement);
    addBindValues(*dataQuery, boundValues1, 3);
    addBindValues(*dataQuery, boundValues2, 3);
    totalsQuery->prepare(totalsStatement);
    addBindValues(*totalsQuery, boundValues1, 3);
    addBindValues(*totalsQuery, boundValues2, 3);

    logStatements(*dataQuery, *totalsQuery);

    QCoreApplication::processEvents();
    if (!dataQuery->exec()) {
        lastError += QStringLiteral("%1\nError getting Daily Sales Comparison Data.\nError is %2.")
                         .arg(errorContext(QStringLiteral("Database::getDailySalesComparisonQuery"), 3449),
                              withoutConnectionValues(dataQuery->lastError().text()));
    }
    QCoreApplication::processEvents();
    if (!totalsQuery->exec()) {
        lastError += QStringLiteral("%1\nError getting Daily Sales Comparison Total Data.\nError is %2.")
                         .arg(errorContext(QStringLiteral("Database::getDailySalesComparisonQuery"), 3454),
                              withoutConnectionValues(totalsQuery->lastError().text()));
    }
    return lastError;
}
