// Order reads on the head-office database: a venue's orders of a period with their lines,
// and its pre-booked orders.

#include "Database.h"

#include "ClockHelpers.h"
#include "SqlHelpers.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QString Database::ordersSourceTable(const QString &orderConditions)
{
    // Orders that came from one booking share its ordersToAddDbId and count once; every
    // order taken at the venue counts by itself. The union keeps the name `Order`.
    const QString table = QStringLiteral("`Order`");
    const QString bookingId = QStringLiteral("%1ordersToAddDbId").arg(QString());
    const QString conditions = QStringLiteral(" AND (%1) ").arg(orderConditions);
    return QStringLiteral("((SELECT * FROM %1 WHERE %2 IS NOT NULL %3 GROUP BY %4) UNION ALL "
                          "(SELECT * FROM %5 WHERE %6 IS NULL %7) ) AS %8")
        .arg(table, bookingId, conditions, bookingId, table, bookingId, conditions, table);
}

bool Database::getPreBookedOrders(const QDateTime &startUtc, const QDateTime &endUtc,
                                  QList<OrderSummary> *orders)
{
    if (!ensureDbOpen())
        return false;

    const QString orderPrefix = QStringLiteral("%1.").arg(QStringLiteral("`Order`"));
    const QString orderTime = QStringLiteral("%1dateTimeUTC").arg(orderPrefix);

    QString dateCondition;
    QVariantList dateValues;
    if (startUtc.isValid() && endUtc.isValid()) {
        dateCondition = QStringLiteral(" AND %1 BETWEEN ? AND ? ").arg(orderTime);
        dateValues << startUtc << endUtc;
    } else if (startUtc.isValid()) {
        dateCondition = QStringLiteral(" AND %1 > ? ").arg(orderTime);
        dateValues << startUtc;
    } else if (endUtc.isValid()) {
        dateCondition = QStringLiteral(" AND %1 < ? ").arg(orderTime);
        dateValues << endUtc;
    }

    const QStringList orderConditions = {
        QStringLiteral("%1=?").arg(QStringLiteral("%1venueDbId").arg(orderPrefix)),
        QStringLiteral("%1=false").arg(QStringLiteral("%1removedByCustomer").arg(QString())),
        QStringLiteral("%1 IS NULL").arg(QStringLiteral("%1replacedByOrderDbId").arg(QString())),
        QStringLiteral("%1=true %2")
            .arg(QStringLiteral("%1preBooked").arg(QString()), dateCondition)};
    const QVariantList conditionValues = QVariantList{venueId} + dateValues;

    const QString linePrefix = QStringLiteral("%1.").arg(QStringLiteral("OrderProduct"));
    QSqlQuery query = prepareSelectQuery(
        database,
        {QStringLiteral("%1orderDbId").arg(orderPrefix), orderTime,
         QStringLiteral("%1messagePrinted").arg(QString()),
         QStringLiteral("%1preBookedIsFinalised").arg(QString()),
         QStringLiteral("SUM(%1)").arg(QStringLiteral("%1numberOfWristbands").arg(linePrefix)),
         QStringLiteral("SUM(%1)").arg(QStringLiteral("%1numberOfPeople").arg(linePrefix)),
         QStringLiteral("SUM(%1)").arg(QStringLiteral("%1price").arg(linePrefix))},
        {ordersSourceTable(orderConditions.join(QStringLiteral(" AND "))),
         QStringLiteral("OrderProduct"), QStringLiteral("%1orderDbId").arg(orderPrefix),
         QStringLiteral("%1orderDbId").arg(linePrefix)},
        orderConditions + QStringList{orderCondition},
        {QStringLiteral("%1orderDbId").arg(orderPrefix), orderTime,
         QStringLiteral("%1messagePrinted").arg(QString()),
         QStringLiteral("%1preBookedIsFinalised").arg(QString())},
        {QStringLiteral("%1 ASC ").arg(orderTime)});
    // The condition group stands three times: both halves of the union and the outer query.
    for (int place = 0; place < 3; ++place) {
        for (const QVariant &value : conditionValues)
            query.addBindValue(value);
    }
    qDebug() << executedQueryText(query);

    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError getting Orders.\nError is %2.\n%3")
                        .arg(errorContext(QStringLiteral("Database::getPreBookedOrders"), __LINE__),
                             withoutConnectionValues(query.lastError().text()), executedQueryText(query));
        return false;
    }

    const int offsetSeconds = utcOffsetSeconds();
    while (query.next()) {
        OrderSummary summary;
        summary.orderDbId = query.value(0).toLongLong();
        summary.dateTimeUTC = query.value(1).toDateTime();
        summary.dateTimeLocal = summary.dateTimeUTC.isValid()
            ? summary.dateTimeUTC.addSecs(-offsetSeconds)
            : QDateTime();
        summary.message = query.value(2).toString();
        summary.preBookedIsFinalised = query.value(3).toBool();
        summary.numberOfWristbands = query.value(4).toInt();
        summary.numberOfPeople = query.value(5).toInt();
        summary.orderTotal = query.value(6).toDouble();
        orders->append(summary);
    }
    return true;
}

QList<OrderProductDetails> Database::getOrderProducts(qint64 orderDbId)
{
    QList<OrderProductDetails> products;
    if (!ensureDbOpen())
        return products;

    const QString linePrefix = QStringLiteral("%1.").arg(QStringLiteral("OrderProduct"));
    const QString orderPrefix = QStringLiteral("%1.").arg(QStringLiteral("`Order`"));
    QSqlQuery query = prepareSelectQuery(
        database,
        {QStringLiteral("%1numberOfPeople").arg(linePrefix),
         QStringLiteral("%1numberOfWristbands").arg(linePrefix),
         QStringLiteral("%1price").arg(linePrefix),
         QStringLiteral("%1returningCustomer").arg(QString()),
         QStringLiteral("%1name").arg(QString()), QStringLiteral("%1preBooked").arg(QString())},
        {QStringLiteral("OrderProduct"), QStringLiteral("Product"),
         QStringLiteral("%1venueProductDbId").arg(linePrefix),
         QStringLiteral("%1venueProductDbId").arg(QStringLiteral("Product.")),
         QStringLiteral("`Order`"), QStringLiteral("%1orderDbId").arg(linePrefix),
         QStringLiteral("%1orderDbId").arg(orderPrefix)},
        {QStringLiteral("%1=?").arg(QStringLiteral("%1orderDbId").arg(linePrefix)),
         QStringLiteral("%1=?").arg(QStringLiteral("%1venueDbId").arg(linePrefix))},
        {});
    query.addBindValue(orderDbId);
    query.addBindValue(venueId);
    qDebug() << executedQueryText(query);

    if (!query.exec())
        return products;
    while (query.next()) {
        OrderProductDetails product;
        product.name = query.value(4).toString();
        product.numberOfPeople = query.value(0).toInt();
        product.numberOfWristbands = query.value(1).toInt();
        product.price = query.value(2).toDouble();
        product.returningCustomer = query.value(3).toBool();
        product.preBooked = query.value(5).toBool();
        products.append(product);
    }
    return products;
}
