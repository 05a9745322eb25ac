// The daily sales of the current venue: one data row per product name, per order line of a
// postponed-invoice order, per deposit order and per void order, and the totals rows beneath.

#include "Database.h"

#include "ReportSqlTemplates.h"
#include "SqlHelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

using namespace ReportSql;

namespace {

// Builds and runs two SQL statements: the sales rows, and, for the full report, the totals rows.
// Each section is a SELECT over the same set of orders, narrowed by the product tests below, and
// the sections are glued together with UNION ALL. Columns therefore match by position, and
// sections of one statement must have equally many. Placeholders are positional too, so values are
// bound in the order the sections stand in the text. Errors gather in lastError, which is also the
// return value.
QString price()
{
    return column(QStringLiteral("price"), QStringLiteral("OrderProduct"));
}

QString wristbands()
{
    return column(QStringLiteral("numberOfWristbands"), QStringLiteral("OrderProduct"));
}

QString people()
{
    return column(QStringLiteral("numberOfPeople"), QStringLiteral("OrderProduct"));
}

QString productName()
{
    return column(QStringLiteral("name"), QStringLiteral("Product"));
}

QString productPeople()
{
    return column(QStringLiteral("numberOfPeople"), QStringLiteral("Product"));
}

QString orderId()
{
    return orderColumn(QStringLiteral("orderDbId"));
}

// The three classes of order line, by their product: standard, deposit and void.
QStringList standardClass()
{
    // Standard lines pass neither of the other two tests, so in the full report they cannot show
    // up again among the deposits or voids.
    return {QStringLiteral("%1 <> 'Deposit Paid'").arg(productName()),
            QStringLiteral("%1 >= 0").arg(productPeople())};
}

QStringList depositClass()
{
    return {QStringLiteral("%1 = 'Deposit Paid'").arg(productName())};
}

// A void is known by the negative people count of its product, not by a figure on the order line.
QStringList voidClass()
{
    return {QStringLiteral("%1 < 0").arg(productPeople())};
}

// The wristbands the venue's printer reported within the range: the latest counter reading
// before the end minus the latest before the start, ten inches a wristband.
QString printerTotalRow(const QDateTime &fromUtc, const QDateTime &toUtc, int venueId,
                        QList<QVariant> *boundValues)
{
    QStringList columns = {
        QStringLiteral("'Total Wristbands Reported by Printer (10\")' AS '%1'").arg(QStringLiteral("Product"))};
    if (fromUtc.isValid() && toUtc.isValid()) {
        const QString inches = QStringLiteral("inchesPrinted");
        const QString table = QStringLiteral("NumBandsPrintedFromPrinter");
        const QString when = QStringLiteral("dateTimeUTC");
        const QString venue = QStringLiteral("venueDbId");
        // The counter runs on, so a range's use is a difference: 1000 inches before the start and
        // 1500 before the end give (1500 - 1000) / 10 = 50 wristbands. With no reading before the
        // start, 'first' is NULL and so is the result. The first arg() call fills %1 to %9 and the
        // second %10 and %11. The four values must be appended in the order of the question marks:
        // start, venue, end, venue.
        columns << QStringLiteral(
                       "(SELECT (last-first)/10 FROM (SELECT (SELECT %1 FROM %2 WHERE %3 < ? AND %4=? "
                       "ORDER BY %5 DESC LIMIT 1) AS 'first', (SELECT %6 FROM %7 WHERE %8 < ? AND %9=? "
                       "ORDER BY %10 DESC LIMIT 1) as 'last' ) AS A ) AS '%11' ")
                       .arg(inches, table, when, venue, when, inches, table, when, venue)
                       .arg(when, QStringLiteral("Wristbands Dispensed"));
        *boundValues << fromUtc << venueId << toUtc << venueId;
    } else {
        // Without both readings there is no count: a range open at either end shows NULL.
        columns << nullAs(QStringLiteral("Wristbands Dispensed"));
    }
    // Fills the row up to six columns, the width of the other totals rows; UNION ALL refuses
    // sections of different width.
    for (const char *alias : {"Number Of People", "Total Price", "Total Price (ex GST)", "Orders of Type"})
        columns << nullAs(QLatin1String(alias));
    return buildSelectStatement(columns, {}, {}, {}, {});
}

} // namespace

// Both queries are replaced before the connection is checked, so an early return leaves no earlier
// result in them. An empty return value means that what was asked for has run. Without fullReport
// the totals query is neither prepared nor executed.
QString Database::getDailySalesQuery(const QDateTime &fromUtc, const QDateTime &toUtc,
                                     bool fullReport, bool includePrinterBands,
                                     QSqlQuery *dataQuery, QSqlQuery *totalsQuery)
{
    lastError.clear();
    *dataQuery = QSqlQuery(database);
    *totalsQuery = QSqlQuery(database);
    if (!ensureDbOpen())
        return lastError;

    QList<QVariant> dateValues;
    const QString dateCondition = getOrdersDateRangeCondition(fromUtc, toUtc, dateValues);
    QList<QVariant> sectionValues;
    // The venue comes before the dates because its condition is prepended below. The two orders
    // have to change together, or values land on the wrong placeholders.
    sectionValues << venueId << dateValues;

    QStringList orderConditions = getOrderFilters(dateCondition);
    orderConditions.prepend(QStringLiteral("%1=?").arg(orderColumn(QStringLiteral("venueDbId"))));
    // The order conditions go into the order set as well as into the WHERE of each section, which
    // is why their values are bound more than once per SELECT.
    const QString ordersSource = getCountedOnceOrdersSource(orderConditions);

    const QStringList productJoins = orderProductJoin() + productJoin();
    const QStringList venueJoin = {QStringLiteral("Venue"),
                                   column(QStringLiteral("venueDbId"), QStringLiteral("Venue")),
                                   orderColumn(QStringLiteral("venueDbId"))};
    const QStringList tables = QStringList{ordersSource} + productJoins + venueJoin;
    // The deposit section alone joins OrdersToAdd, since its label shows the booking reference
    // kept there.
    const QStringList depositTables =
        QStringList{ordersSource} + productJoins
        + QStringList{QStringLiteral("OrdersToAdd"), orderColumn(QStringLiteral("ordersToAddDbId")),
                      column(QStringLiteral("ordersToAddDbId"), QStringLiteral("OrdersToAdd"))}
        + venueJoin;

    // A section's conditions: its leading one, the order conditions, its classes, and the
    // object's order condition last.
    const auto conditions = [&](const QString &leading, const QStringList &classes) {
        // The leading conditions and the class tests hold literals and no placeholders, so the
        // same bound values fit every section. A new condition with a placeholder would need its
        // value added at the matching place in the bind lists.
        QStringList list;
        if (!leading.isEmpty())
            list << leading;
        list << orderConditions << classes << orderCondition;
        return list;
    };

    const QString venueColumn = column(QStringLiteral("venueDbId"), QStringLiteral("Venue"));
    const QString commissionRate =
        aliased(column(QStringLiteral("productCommissionRate")),
                QStringLiteral("Product Commission Rate"));
    const QString postponeInvoice = column(QStringLiteral("postponeInvoice"));
    const QString zeroDispensed = QStringLiteral("0 AS '%1'").arg(QStringLiteral("Wristbands Dispensed"));
    // Takes the tax out of a price that includes it: a sum of 110 at a taxRate of 10 gives 110 /
    // 1.1 = 100.
    const QString exGstSummed = QStringLiteral("SUM(%1) / (1+(%2/100)) AS '%3'")
                                    .arg(price(), column(QStringLiteral("taxRate")), QStringLiteral("Total Price (ex GST)"));
    // DISTINCT counts an order once even when it has several lines in the group: three lines of
    // one order count as 1.
    const QString orderCount = QStringLiteral("COUNT(DISTINCT %1) AS '%2'")
                                   .arg(orderId(), QStringLiteral("Number of Orders with Product"));
    // The short report has no deposit and void sections, so its product rows leave the class tests
    // out and show those lines under their product names. The full report must apply the standard
    // test here, or the lines would appear twice.
    const QStringList productFilter = fullReport ? standardClass() : QStringList();

    // Summed columns 2 to 8 shared by product, deposit and void lines.
    const auto summedColumns = [&](const QString &label, const QString &rate) {
        // Ten columns, in the same order as postponedColumns further down. A column added to one
        // has to be added to the other at the same place.
        return QStringList{venueColumn,
                           label,
                           summed(wristbands(), QStringLiteral("Number Of Wristbands")),
                           zeroDispensed,
                           summed(people(), QStringLiteral("Number Of People")),
                           summed(price(), QStringLiteral("Total Price")),
                           exGstSummed,
                           orderCount,
                           rate,
                           postponeInvoice};
    };

    // In SQL, NULL <> true is NULL and not true, so orders with no postponeInvoice value need the
    // IS NULL test to be kept. Grouping is by name: two products with the same name share a row.
    const QString productLines = buildSelectStatement(
        summedColumns(aliased(productName(), QStringLiteral("Product")), commissionRate), tables,
        conditions(QStringLiteral("(%1 <> true OR %2 IS NULL)").arg(postponeInvoice, postponeInvoice),
                   productFilter),
        {productName()}, {});

    // These lines are not grouped, so they show the plain values of a single order line, and the
    // order count is a fixed 1.
    const QStringList postponedColumns = {
        venueColumn,
        QStringLiteral("CONCAT('(Invoice Later) ', %1) AS '%2'")
            .arg(column(QStringLiteral("messagePrinted")), QStringLiteral("Product")),
        aliased(wristbands(), QStringLiteral("Number Of Wristbands")),
        zeroDispensed,
        aliased(people(), QStringLiteral("Number Of People")),
        aliased(price(), QStringLiteral("Total Price")),
        QStringLiteral("%1 / (1+(%2/100)) AS '%3'")
            .arg(price(), column(QStringLiteral("taxRate")), QStringLiteral("Total Price (ex GST)")),
        QStringLiteral("1 AS '%1'").arg(QStringLiteral("Number of Orders with Product")),
        commissionRate,
        postponeInvoice};
    // This condition is the exact opposite of the one on the product rows, so an order line falls
    // into one of the two sections and not both.
    const QString postponedLines =
        buildSelectStatement(postponedColumns, tables,
                             conditions(QStringLiteral("%1 = true").arg(postponeInvoice), productFilter),
                             {}, {QStringLiteral("Product")});

    // UNION ALL keeps rows that are alike. A plain UNION would merge two equal postponed lines
    // into one and lose a sale.
    QString dataStatement =
        QStringLiteral("SELECT * FROM (%1 UNION ALL %2) AS A ").arg(productLines, postponedLines);
    // Counts the SELECTs that carry the section values; the binding below depends on it, so it has
    // to grow with each section added.
    int dataSelects = 2;

    if (fullReport) {
        // CONCAT gives NULL when one part is NULL, and COALESCE then falls back to the bare name:
        // a reference of R7 shows "Deposit Paid (R7)", a missing one "Deposit Paid".
        const QString labelTemplate = QStringLiteral("COALESCE(CONCAT(%1, ' (', %2, ')'), %3) AS '%4'");
        const QString bookingReference =
            column(QStringLiteral("bookingReferenceText"), QStringLiteral("OrdersToAdd"));
        // Grouped by order, so several deposit lines of one order become one row. There is no
        // postponeInvoice test here, so deposits of postponed orders are included.
        const QString depositLines = buildSelectStatement(
            summedColumns(labelTemplate.arg(productName(), bookingReference, productName(), QStringLiteral("Product")),
                          commissionRate),
            depositTables, conditions(QString(), depositClass()), {orderId()}, {});
        // The commission rate is the text 'N/A' here, so readers of that column must cope with
        // text beside numbers.
        const QString voidLines = buildSelectStatement(
            summedColumns(labelTemplate.arg(productName(), orderColumn(QStringLiteral("messagePrinted")),
                                            productName(), QStringLiteral("Product")),
                          QStringLiteral("'N/A' AS '%1'").arg(QStringLiteral("Product Commission Rate"))),
            tables, conditions(QString(), voidClass()), {orderId()}, {});
        dataStatement += QStringLiteral(" \nUNION ALL ") + depositLines;
        dataStatement += QStringLiteral(" \nUNION ALL ") + voidLines;
        dataSelects += 2;
    }

    // Totals: standard products, deposits, voids, the grand total, the printer row when
    // asked for, and one row per returning-customer value.
    QString totalsStatement;
    // Stays empty when the printer row is left out or the range is open at one end; binding it
    // then adds nothing, in step with the missing placeholders.
    QList<QVariant> printerValues;
    if (fullReport) {
        // With no GROUP BY, a sum over no lines still returns one row. The COALESCE forms turn its
        // NULL sums into 0, so a day without voids still shows its void row.
        const auto totalColumns = [&](const QString &label) {
            return QStringList{
                label,
                summedOrZero(wristbands(), QStringLiteral("Number Of Wristbands")),
                summedOrZero(people(), QStringLiteral("Number Of People")),
                summedOrZero(price(), QStringLiteral("Total Price")),
                QStringLiteral("COALESCE(SUM(%1) / (1+(%2/100)), 0) AS '%3'")
                    .arg(price(), column(QStringLiteral("taxRate")), QStringLiteral("Total Price (ex GST)")),
                QStringLiteral("COUNT(DISTINCT %1) AS '%2'").arg(orderId(), QStringLiteral("Orders of Type"))};
        };
        const auto labelled = [](const QString &label) {
            return QStringLiteral("'%1' AS '%2'").arg(label, QStringLiteral("Product"));
        };

        QStringList parts;
        parts << buildSelectStatement(totalColumns(labelled(QStringLiteral("Total Standard Products"))),
                                      tables, conditions(QString(), standardClass()), {}, {});
        parts << buildSelectStatement(totalColumns(labelled(QStringLiteral("Total Deposits Received"))),
                                      tables, conditions(QString(), depositClass()), {}, {});
        parts << buildSelectStatement(totalColumns(labelled(QStringLiteral("Total Void Transactions"))),
                                      tables, conditions(QString(), voidClass()), {}, {});
        // Summed from the lines themselves with no class test, not from the three rows above. A
        // line that fits no class, such as one whose product has a NULL people count, still counts
        // here.
        parts << buildSelectStatement(
            totalColumns(QStringLiteral("'GRAND TOTAL' AS '%1'").arg(QStringLiteral("Product"))), tables,
            conditions(QString(), {}), {}, {});

        if (includePrinterBands)
            parts << printerTotalRow(fromUtc, toUtc, venueId, &printerValues);

        const QString returning = column(QStringLiteral("returningCustomer"));
        // IF treats NULL as false, so a customer with no returningCustomer value is labelled
        // 'New'. The NULL columns keep the row six wide.
        const QStringList customerColumns = {
            QStringLiteral("CONCAT('Total Customers (', IF(%1, 'Returning', 'New'), ')') AS '%2'")
                .arg(returning, QStringLiteral("Product")),
            summedOrZero(wristbands(), QStringLiteral("Number Of Wristbands")),
            summedOrZero(people(), QStringLiteral("Number Of People")),
            nullAs(QStringLiteral("Total Price")), nullAs(QStringLiteral("Total Price (ex GST)")),
            nullAs(QStringLiteral("Orders of Type"))};
        parts << buildSelectStatement(customerColumns, tables, conditions(QString(), {}), {returning}, {});

        totalsStatement = parts.join(QStringLiteral(" \nUNION ALL "));
    }

    if (fullReport)
        totalsQuery->prepare(totalsStatement);
    // Waiting events are handled here, so other handlers can run before this method goes on. The
    // statements being built are held in locals and are not touched by that.
    QCoreApplication::processEvents();
    dataQuery->prepare(dataStatement);

    // Each SELECT reads the section values three times: twice in the counted-once order
    // set and once in its own WHERE. The printer row comes between the four total rows and
    // the customer rows.
    addBindValues(*dataQuery, sectionValues, 3 * dataSelects);
    if (fullReport) {
        // Follows the order in which the parts were joined. Moving the printer row or adding a
        // total means changing these three calls as well.
        addBindValues(*totalsQuery, sectionValues, 3 * 4);
        addBindValues(*totalsQuery, printerValues, 1);
        addBindValues(*totalsQuery, sectionValues, 3);
    }

    logStatements(*dataQuery, *totalsQuery);

    QCoreApplication::processEvents();
    // A failure here does not stop the totals, which are still tried below; their message is
    // appended to this one.
    if (!dataQuery->exec()) {
        qDebug().noquote() << dataQuery->executedQuery();
        lastError = QStringLiteral("%1\nError getting Daily Sales Data.\nError is %2.\n%3")
                        .arg(errorContext(QStringLiteral("Database::getDailySalesQuery"), 3309),
                             withoutConnectionValues(dataQuery->lastError().text()), executedQueryText(*dataQuery));
    }

    QCoreApplication::processEvents();
    // fullReport is tested first because the totals query has no statement otherwise, and
    // executing it would report a false error.
    if (fullReport && !totalsQuery->exec()) {
        lastError += QStringLiteral("%1\nError getting Daily Sales Total Data.\nError is %2.\n%3")
                         .arg(errorContext(QStringLiteral("Database::getDailySalesQuery"), 3316),
                              withoutConnectionValues(totalsQuery->lastError().text()), executedQueryText(*totalsQuery));
    }
    return lastError;
}
