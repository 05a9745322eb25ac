// Order reads on the head-office database: a venue's orders of a period with their lines,
// and its pre-booked orders.

#include "Database.h"

#include "ClockHelpers.h"
#include "IdOut.h"
#include "ReportSqlTemplates.h"
#include "SqlHelpers.h"
#include "StoredInt.h"
#include "WallClock.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace ReportSql;

// Runs the daily orders report and hands it back as an open result in query: on success the
// statement has been executed and the caller steps through its rows. The returned text is
// lastError, so an empty string means success, even when there are no rows. Whatever query held
// before is replaced at once, also when the database can't be opened.
QString Database::getDailyTransactions(const QDateTime &startUtc, const QDateTime &endUtc,
                                      QSqlQuery *query)
{
    // Because lastError is the return value, a message left by an earlier call would make a
    // successful read look like a failure.
    lastError.clear();
    *query = QSqlQuery(database);
    if (!ensureDbOpen())
        return lastError;

    // The venue id goes in first because its placeholder leads the order conditions.
    // getOrdersDateRangeCondition then appends no, one or two times, matching the '?' marks in the
    // text it returns.
    QList<QVariant> boundValues{venueId};
    const QString dateCondition = getOrdersDateRangeCondition(startUtc, endUtc, boundValues);
    // These conditions filter inside the order set as well as outside it, so that the lowest id of
    // a booking is picked among orders that pass. If orders 10 and 12 share a booking and 10 has
    // been replaced, 12 is kept; filtering only outside would pick 10, then drop it and lose the
    // booking.
    const QStringList orderConditions =
        QStringList{QStringLiteral("%1=?").arg(orderColumn(QStringLiteral("venueDbId")))}
        + getOrderFilters(dateCondition);

    const QString orderTime = orderColumn(QStringLiteral("dateTimeUTC"));
    // Each row is one order: the join yields one row per order line, so COUNT(*) counts lines and
    // the price sum is the order's total. The shown time is shifted by the order's own offset, in
    // minutes so that a fraction of an hour counts: 9.5 gives 570 minutes. Sorting stays on the
    // unshifted UTC time, newest first.
    const QString statement = buildSelectStatement(
        {orderColumn(QStringLiteral("orderDbId")),
         aliased(QStringLiteral("DATE_ADD(%1, INTERVAL %2 * 60 MINUTE)")
                     .arg(orderTime, column(QStringLiteral("gmtOffsetHours"))),
                 QStringLiteral("Date/Time Of Order")),
         aliased(column(QStringLiteral("preBooked")), QStringLiteral("Pre Booked?")),
         aliased(column(QStringLiteral("numWristbandsPrinted")), QStringLiteral("Num Bands Printed")),
         aliased(QStringLiteral("COUNT(*)"), QStringLiteral("Number of Items in Order")),
         summed(column(QStringLiteral("price"), QStringLiteral("OrderProduct")),
                QStringLiteral("Total Cost Of Order")),
         aliased(column(QStringLiteral("messagePrinted")), QStringLiteral("Message Printed"))},
        QStringList{getCountedOnceOrdersSource(orderConditions)} + orderProductJoin()
            + productJoin()
            + QStringList{QStringLiteral("Venue"), orderColumn(QStringLiteral("venueDbId")),
                          column(QStringLiteral("venueDbId"), QStringLiteral("Venue"))},
        orderConditions + QStringList{orderCondition}, {orderColumn(QStringLiteral("orderDbId"))},
        {QStringLiteral("%1 DESC").arg(orderTime)});
    // A statement the server refuses to prepare is not run: Qt would run it again with the
    // values written in, and the '?' of a column's title would turn the server's reason (a
    // table that is not there) into a syntax error.
    const bool prepared = query->prepare(statement);
    // The order conditions stand in both halves of the order set and in the outer query.
    addBindValues(*query, boundValues, 3);

    // When prepare failed, exec is skipped by the short circuit and the query's last error is
    // still the one from prepare.
    if (!prepared || !query->exec()) {
        lastError = QStringLiteral("%1\nError getting Daily Orders Data.\nError is %2.\n%3")
                        .arg(errorContext(QStringLiteral("Database::getDailyTransactions"), __LINE__),
                             withoutConnectionValues(query->lastError().text()),
                             executedQueryText(*query));
    }
    return lastError;
}

// Appends one summary per pre-booked order, oldest first, to whatever the caller's list already
// holds. Rows are read only after the statement succeeded, so a false return leaves the list
// untouched.
bool Database::getPreBookedOrders(const QDateTime &startUtc, const QDateTime &endUtc,
                                  QList<OrderSummary> *orders)
{
    if (!ensureDbOpen())
        return false;

    const QString orderTime = orderColumn(QStringLiteral("dateTimeUTC"));

    // Here the date text starts with AND because it is glued onto the preBooked condition below;
    // with neither time valid it stays empty and the period is unlimited. Two times give an
    // inclusive range, while a single one is excluded itself.
    QString dateCondition;
    QList<QVariant> conditionValues{venueId};
    if (startUtc.isValid() && endUtc.isValid()) {
        dateCondition = QStringLiteral(" AND %1 BETWEEN ? AND ? ").arg(orderTime);
        conditionValues << startUtc << endUtc;
    } else if (startUtc.isValid()) {
        dateCondition = QStringLiteral(" AND %1 > ? ").arg(orderTime);
        conditionValues << startUtc;
    } else if (endUtc.isValid()) {
        dateCondition = QStringLiteral(" AND %1 < ? ").arg(orderTime);
        conditionValues << endUtc;
    }
    // The venue's placeholder must stay ahead of the date's, as conditionValues holds the venue id
    // first. With both times there are three values, bound three times over for nine placeholders.
    const QStringList orderConditions = {
        QStringLiteral("%1=?").arg(orderColumn(QStringLiteral("venueDbId"))),
        QStringLiteral("%1=false").arg(column(QStringLiteral("removedByCustomer"))),
        QStringLiteral("%1 IS NULL").arg(column(QStringLiteral("replacedByOrderDbId"))),
        QStringLiteral("%1=true %2").arg(column(QStringLiteral("preBooked")), dateCondition)};

    // The same list is selected and grouped by, so each plain column beside the sums is also a
    // grouping column. Its four fields take result positions 0 to 3 and the sums follow at 4 to 6,
    // which the reading loop relies on.
    const QStringList orderFields = {orderColumn(QStringLiteral("orderDbId")), orderTime,
                                     column(QStringLiteral("messagePrinted")),
                                     column(QStringLiteral("preBookedIsFinalised"))};
    QSqlQuery query = prepareSelectQuery(
        database,
        orderFields
            + QStringList{
                QStringLiteral("SUM(%1)").arg(column(QStringLiteral("numberOfWristbands"),
                                                     QStringLiteral("OrderProduct"))),
                QStringLiteral("SUM(%1)").arg(
                    column(QStringLiteral("numberOfPeople"), QStringLiteral("OrderProduct"))),
                QStringLiteral("SUM(%1)").arg(column(QStringLiteral("price"), QStringLiteral("OrderProduct")))},
        QStringList{getCountedOnceOrdersSource(orderConditions)} + orderProductJoin(),
        orderConditions + QStringList{orderCondition}, orderFields,
        {QStringLiteral("%1 ASC ").arg(orderTime)});
    // The condition group stands three times: twice in the order set, once outside it.
    addBindValues(query, conditionValues, 3);
    qDebug() << executedQueryText(query);

    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError getting Orders.\nError is %2.\n%3")
                        .arg(errorContext(QStringLiteral("Database::getPreBookedOrders"), __LINE__),
                             withoutConnectionValues(query.lastError().text()), executedQueryText(query));
        return false;
    }

    // One offset is read before the loop and applied to each order, unlike the daily report, which
    // uses the offset stored with the order.
    const int offsetSeconds = utcOffsetSeconds();
    while (query.next()) {
        OrderSummary summary;
        summary.orderDbId = query.value(0).toLongLong();
        summary.setDateTimeUTC(Kalvex::WallClock::stored(query.value(1), Kalvex::WallClock::Utc), offsetSeconds);
        summary.message = query.value(2).toString();
        summary.preBookedIsFinalised = query.value(3).toBool();
        summary.numberOfWristbands = Kalvex::StoredInt::of(query, 4);
        summary.numberOfPeople = Kalvex::StoredInt::of(query, 5);
        summary.orderTotal = query.value(6).toDouble();
        orders->append(summary);
    }
    return true;
}

// Reads the lines of a single order through the shared batch reader. The list is emptied first, so
// it is empty after a failure; an order without lines also gives an empty list, but with true.
bool Database::getOrderProducts(qint64 orderDbId, QList<OrderProductDetails> *products)
{
    products->clear();
    QHash<Kalvex::ReadId, QList<OrderProductDetails>> byOrder;
    if (!readOrderProducts(QStringLiteral("Database::getOrderProducts"), {orderDbId}, &byOrder))
        return false;
    *products = byOrder.value(orderDbId);
    return true;
}

bool Database::getOrderProductsOfOrders(const QList<Kalvex::ReadId> &orderDbIds,
                                        QHash<Kalvex::ReadId, QList<OrderProductDetails>> *productsByOrder)
{
    return readOrderProducts(QStringLiteral("Database::getOrderProductsOfOrders"), orderDbIds,
                             productsByOrder);
}

// Fills the hash with the lines of each requested order, keyed by order id. An order for which no
// line of this venue is found gets no entry. The qualified name is that of the calling method, so
// that an error message points there.
bool Database::readOrderProducts(const QString &qualifiedName, const QList<Kalvex::ReadId> &orderDbIds,
                                 QHash<Kalvex::ReadId, QList<OrderProductDetails>> *productsByOrder)
{
    // Each statement names at most this many orders, well within what a server takes.
    const int ordersPerStatement = 500;
    productsByOrder->clear();
    // No ids means success with an empty hash, without opening the database.
    if (orderDbIds.isEmpty())
        return true;
    if (!ensureDbOpen())
        return false;

    const QString lines = QStringLiteral("OrderProduct");
    // Works through the ids in slices: 1200 ids make statements of 500, 500 and 200, as mid()
    // stops at the end of the list.
    for (int first = 0; first < orderDbIds.size(); first += ordersPerStatement) {
        const QList<Kalvex::ReadId> ids = orderDbIds.mid(first, ordersPerStatement);
        // Only placeholders are written into the statement; the ids are bound.
        const QString placeholders = QStringLiteral("?,").repeated(ids.size()).chopped(1);
        // The lines of an order come in the order they were stored.
        QSqlQuery query = prepareSelectQuery(
            database,
            {column(QStringLiteral("numberOfPeople"), lines),
             column(QStringLiteral("numberOfWristbands"), lines), column(QStringLiteral("price"), lines),
             column(QStringLiteral("returningCustomer")), column(QStringLiteral("name")),
             column(QStringLiteral("preBooked")), column(QStringLiteral("orderDbId"), lines)},
            QStringList{lines} + productJoin()
                + QStringList{orderTable, column(QStringLiteral("orderDbId"), lines),
                              orderColumn(QStringLiteral("orderDbId"))},
            {QStringLiteral("%1 IN (%2)")
                 .arg(column(QStringLiteral("orderDbId"), lines), placeholders),
             QStringLiteral("%1=?").arg(column(QStringLiteral("venueDbId"), lines))},
            {column(QStringLiteral("orderProductDbId"), lines)});
        // Values are bound by position: the ids fill the IN list, and the venue id must come last
        // because its condition follows that list.
        for (Kalvex::ReadId id : ids)
            query.addBindValue(Kalvex::IdOut::variant(id));
        query.addBindValue(venueId);
        qDebug() << executedQueryText(query);

        if (!query.exec()) {
            // Lines from earlier slices are dropped too, so the caller never gets part of the
            // orders as if it were the whole.
            productsByOrder->clear();
            lastError = QStringLiteral("%1\nError getting Order Products.\nError is %2.\n%3")
                            .arg(errorContext(qualifiedName, __LINE__),
                                 withoutConnectionValues(query.lastError().text()), executedQueryText(query));
            return false;
        }
        while (query.next()) {
            // The positions follow the select list above, not the order of the fields here.
            // Position 6, the order id, chooses the list to append to, which is created at the
            // order's first line; appending keeps the sorted line order within each order.
            OrderProductDetails product;
            product.name = query.value(4).toString();
            product.numberOfPeople = Kalvex::StoredInt::of(query, 0);
            product.numberOfWristbands = Kalvex::StoredInt::of(query, 1);
            product.price = query.value(2).toDouble();
            product.returningCustomer = query.value(3).toBool();
            product.preBooked = query.value(5).toBool();
            (*productsByOrder)[query.value(6).toLongLong()].append(product);
        }
    }
    return true;
}
