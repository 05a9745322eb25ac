/*
 * Fetches the daily sales between two local date-times and copies them into CommissionSalesRow
 * values. The bounds go to the database as UTC, and the result is read by column name, so the
 * order of the columns does not matter. reader() wraps the same call as a function object that
 * already carries its Database.
 */
#include "CommissionSalesQuery.h"

#include "ClockHelpers.h"
#include "Database.h"

#include <QSqlError>
#include <QSqlRecord>

bool CommissionSalesQuery::read(Database *db, const QDateTime &fromLocal,
                                const QDateTime &toLocal, QList<CommissionSalesRow> *rows,
                                QString *errorText)
{
    // Emptied before the query, so a failed read leaves no rows from an earlier one.
    rows->clear();
    QSqlQuery dataQuery;
    QSqlQuery totalsQuery;
    QCoreApplication::processEvents();
    const QString error = db->getDailySalesQuery(toUtcDateTime(fromLocal), toUtcDateTime(toLocal),
                                                 false, true, &dataQuery, &totalsQuery);
    QCoreApplication::processEvents();
    // Either sign is a failure: a returned text or an inactive query. An active query without rows
    // still returns true, with an empty list.
    if (!error.isEmpty() || !dataQuery.isActive()) {
        // The database's whole text (its method and line, the driver's message and the
        // statement) tells what failed; the driver's message alone is the fall-back.
        const QString text = error.trimmed().isEmpty() ? dataQuery.lastError().text().trimmed()
                                                       : error.trimmed();
        *errorText = db->withoutConnectionValues(text);
        return false;
    }

    const QSqlRecord columns = dataQuery.record();
    const int product = columns.indexOf(QStringLiteral("Product"));
    const int totalPrice = columns.indexOf(QStringLiteral("Total Price"));
    const int totalPriceExGst = columns.indexOf(QStringLiteral("Total Price (ex GST)"));
    const int commissionRate = columns.indexOf(QStringLiteral("Product Commission Rate"));
    while (dataQuery.next()) {
        CommissionSalesRow row;
        row.product = dataQuery.value(product).toString();
        row.totalPrice = dataQuery.value(totalPrice).toDouble();
        row.totalPriceExGst = dataQuery.value(totalPriceExGst).toDouble();
        if (!dataQuery.isNull(commissionRate))
            row.productCommissionRate = dataQuery.value(commissionRate).toDouble();
        rows->append(row);
    }
    return true;
}

CommissionInvoiceBuilder::SalesReader CommissionSalesQuery::reader(Database *db)
{
    // The lambda holds the bare pointer, so db must outlive the returned reader.
    return [db](const QDateTime &fromLocal, const QDateTime &toLocal,
                QList<CommissionSalesRow> *rows, QString *errorText) {
        return read(db, fromLocal, toLocal, rows, errorText);
    };
}
