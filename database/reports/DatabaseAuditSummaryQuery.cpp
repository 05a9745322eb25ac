// The point-of-sale side of the audit report: per venue, one row per category (standard
// products, voids, deposits, parties, wristbands dispensed, passport sign-ups).

#include "Database.h"

#include "ReportSqlTemplates.h"
#include "SqlHelpers.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

using namespace ReportSql;

// Puts five grouped SELECTs into one statement, runs it, and leaves the rows in query for the
// caller to read. The return value is lastError, which is empty when the statement ran.
// venueWhereClause must hold a condition, because it is written straight after an AND in the join;
// it goes into the text as it stands, while the dates are bound.
QString Database::getAuditSummaryQuery(const QDateTime &fromUtc, const QDateTime &toUtc,
                                       const QString &venueWhereClause, QSqlQuery *query)
{
    // The message and the query are both reset before the database is checked, so an early return
    // leaves no rows of an earlier report in query. The pointer is used unchecked and must not be
    // null.
    lastError.clear();
    *query = QSqlQuery(database);
    if (!ensureDbOpen())
        return lastError;

    QList<QVariant> dateValues;
    const QString dateCondition = getOrdersDateRangeCondition(fromUtc, toUtc, dateValues);
    QString passportDateCondition = dateCondition;
    // Only the column changes, so the passport condition keeps the same placeholders in the same
    // order and dateValues can be bound to it as well. This relies on the condition spelling the
    // column exactly as orderColumn does.
    passportDateCondition.replace(orderColumn(QStringLiteral("dateTimeUTC")),
                                  column(QStringLiteral("createdDateTimeUTC"), QStringLiteral("PassportUsers")));

    const QStringList orderFilters = getOrderFilters(dateCondition);
    const QString ordersSource = getCountedOnceOrdersSource(orderFilters);

    const QString venueId = column(QStringLiteral("venueDbId"), QStringLiteral("Venue"));
    const QStringList tables =
        QStringList{ordersSource} + orderProductJoin() + productJoin()
        + QStringList{QStringLiteral("%1 %2").arg(QLatin1String(KX_SQL_RIGHT_JOIN), QStringLiteral("Venue")),
                      orderColumn(QStringLiteral("venueDbId")),
                      QStringLiteral("%1 AND %2").arg(venueId, venueWhereClause)};
    const auto conditions = [&](const QString &own) {
        // The venue clause is needed here although the join has it too: a right join keeps the
        // rows of Venue that fail its ON condition, and only the WHERE removes them. Blocks
        // without a condition of their own pass an empty one.
        return orderFilters + QStringList{own, orderCondition, venueWhereClause};
    };

    const QString orderVenueId = orderColumn(QStringLiteral("venueDbId"));
    const QString orderId = orderColumn(QStringLiteral("orderDbId"));
    const QString productName = column(QStringLiteral("name"), QStringLiteral("Product"));
    const QString productPeople = column(QStringLiteral("numberOfPeople"), QStringLiteral("Product"));
    const QString wristbands = column(QStringLiteral("numberOfWristbands"), QStringLiteral("OrderProduct"));
    const QString price = column(QStringLiteral("price"), QStringLiteral("OrderProduct"));
    const QString taxRate = column(QStringLiteral("taxRate"));
    const QString partyItemStatus = column(QStringLiteral("partyItemStatus"));

    // Block 1: standard products and voids, one row each per venue.
    const QString standardOrVoid = QStringLiteral("(%1 >= 0 && %2 <> 'Deposit Paid') || %3 < 0")
                                       .arg(productPeople, productName, productPeople);
    // Grouping by whether numberOfPeople is below 0 splits each venue into a standard row and a
    // void row. A 'Deposit Paid' line with 0 people falls into the standard group but adds 0 to
    // both sums. Prices include tax, so with a taxRate of 10 a sum of 110 becomes 110 / 1.1 = 100.
    const QString standardAndVoids = buildSelectStatement(
        {orderVenueId, venueNameLabel(),
         QStringLiteral("IF (%1 >= 0, '%2', '%3') AS 'Product'")
             .arg(productPeople, QStringLiteral("Total Standard Products"), QStringLiteral("Total Void Transactions")),
         QStringLiteral("COALESCE(SUM(IF (%1, %2, 0)), 0) AS 'Number Of Wristbands'").arg(standardOrVoid, wristbands),
         QStringLiteral("COALESCE(SUM(IF (%1, %2, 0)) / (1+(%3/100)) , 0) AS 'Total Price (ex GST)'")
             .arg(standardOrVoid, price, taxRate)},
        tables, conditions(QString()), {venueId, QStringLiteral("%1 < 0").arg(productPeople)}, {});

    // Block 2: deposits received, and the "Less Deposit" lines that use them up.
    const QString depositLine = QStringLiteral("%1 = 'Deposit Paid' || (%2 = '%3' && %4 >= 0)")
                                    .arg(productName, productName, QStringLiteral("Less Deposit"), productPeople);
    // An order with two deposit lines counts once, since COUNT(DISTINCT) takes its id once and
    // skips the NULLs. The condition is passed in parentheses because AND binds tighter than ||;
    // without them the 'Deposit Paid' half would escape the date and venue conditions. A "Less
    // Deposit" line with numberOfPeople below 0 is not taken here but counts in the void row of
    // block 1.
    const QString deposits = buildSelectStatement(
        {orderVenueId, venueNameLabel(),
         QStringLiteral("IF (%1 = 'Deposit Paid', '%2', %3) AS 'Product'")
             .arg(productName, QStringLiteral("Total Deposits Received"), productName),
         QStringLiteral("COUNT(DISTINCT IF(%1, %2, NULL)) AS 'Orders of Type'").arg(depositLine, orderId),
         QStringLiteral("COALESCE(SUM(IF(%1, %2, 0)) / (1+(%3/100)) , 0) AS 'Total Price (ex GST)'")
             .arg(depositLine, price, taxRate)},
        tables, conditions(QStringLiteral("(%1)").arg(depositLine)),
        {venueId, QStringLiteral("%1 = 'Deposit Paid'").arg(productName)}, {});

    // Block 3: party item lines.
    const QString parties = buildSelectStatement(
        {orderVenueId, venueNameLabel(), QStringLiteral("'%1' AS 'Product'").arg(QStringLiteral("Parties")),
         QStringLiteral("COUNT(*) AS 'Orders of Type'"),
         QStringLiteral("COALESCE(SUM(IF(%1 = '%2', %3, 0)) / (1+(%4/100)) , 0) AS 'Total Price (ex GST)'")
             .arg(partyItemStatus, QStringLiteral("PartyItem"), price, taxRate)},
        tables, conditions(QStringLiteral("%1 = '%2'").arg(partyItemStatus, QStringLiteral("PartyItem"))),
        {venueId}, {});

    // Block 4: wristbands sold beside the wristbands the venue's printers dispensed. The
    // printers need both ends of the range; an open range has no printer count (0).
    QString readingsA;
    // These two only receive what getPrintedBandsQuery hands back; this report uses its return
    // value alone.
    QString readingsB;
    const bool closedRange = fromUtc.isValid() && toUtc.isValid();
    // The NULL has no placeholders, so the binding further down must depend on the same
    // closedRange.
    const QString printedBands = closedRange ? getPrintedBandsQuery(readingsA, readingsB) : QStringLiteral("NULL");
    // The printers' subquery stands in the select list, ahead of the order set, which is why its
    // values are bound before this block's dates.
    const QString wristbandsDispensed = buildSelectStatement(
        {orderVenueId, venueNameLabel(), QStringLiteral("'%1' AS 'Product'").arg(QStringLiteral("Wristbands Dispensed")),
         summedOrZero(wristbands, QStringLiteral("Number Of Wristbands")),
         QStringLiteral("COALESCE((%1), 0) AS '%2'").arg(printedBands, QStringLiteral("Wristbands Dispensed"))},
        tables, conditions(QString()), {venueId}, {});

    // Block 5: passport sign-ups within the range.
    const QString passportSignups = buildSelectStatement(
        {venueId, venueNameLabel(), QStringLiteral("'%1' AS 'Product'").arg(QStringLiteral("Passport Signups")),
         QStringLiteral("COUNT(*) AS 'Orders of Type'"), QStringLiteral("0 AS 'Total Price (ex GST)'")},
        {QStringLiteral("PassportUsers"), QStringLiteral("Venue"),
         column(QStringLiteral("venueDbId"), QStringLiteral("PassportUsers")), venueId},
        {passportDateCondition, venueWhereClause}, {venueId}, {});

    // UNION ALL matches columns by position and takes their names from the first block. The fourth
    // column therefore holds wristbands in blocks 1 and 4 but counts in the others, and the fifth
    // holds the wristbands dispensed in block 4 and a price elsewhere. A new column has to be
    // added to all five blocks at the same place.
    const QString statement =
        QStringList{standardAndVoids, deposits, parties, wristbandsDispensed, passportSignups}.join(
            QStringLiteral(" \nUNION ALL "));

    // Values are bound by position, so changing the order of the blocks, or adding a date
    // condition to one, means changing the calls below as well.
    query->prepare(statement);
    // Blocks 1 to 3: twice in the order set and once in the WHERE list; block 4 first binds
    // the printers' two (start, end) pairs; block 5 its passport date condition.
    addBindValues(*query, dateValues, 3 * 3);
    if (closedRange)
        addBindValues(*query, {fromUtc, toUtc}, 2);
    // For a closed range dateValues holds two values: 9 times 2 for the first three blocks, 4 for
    // the printers and 4 times 2 here make 30.
    addBindValues(*query, dateValues, 3 + 1);

    qDebug().noquote() << "\nAudit Summary Data Query";
    qDebug().noquote() << executedQueryText(*query);

    if (!query->exec()) {
        // The message carries the statement with its values, while the driver's own text is first
        // stripped of the connection's values.
        lastError = QStringLiteral("%1\nError getting Audit Data.\nError is %2.\n%3")
                        .arg(errorContext(QStringLiteral("Database::getAuditSummaryQuery"), 3746),
                             withoutConnectionValues(query->lastError().text()), executedQueryText(*query));
    }
    return lastError;
}
