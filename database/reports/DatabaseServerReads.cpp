// Order reads answered by the API server rather than the head-office database: the detailed
// orders of a venue and the date of its first order.

#include "Database.h"

#include "ClockHelpers.h"
#include "JsonNumbers.h"
#include "TARNCommonFolders.h"
#include "TARNServer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrlQuery>

namespace {

const QString serverDateTimeFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss");

} // namespace

bool Database::getFromSalesServer(const QString &method, const QString &endpoint,
                                  const QUrlQuery &queryItems, int timeoutMs,
                                  const QString &debugHeading, const QString &whatFailed,
                                  SalesReply shape, QByteArray *reply)
{
    QString callError;
    *reply = TARNServer::instance()->getCall(QStringLiteral("Sales"), endpoint, queryItems,
                                             &callError, timeoutMs);
    // A call error alone decides nothing: the reply does.
    if (!callError.isEmpty())
        appendToLogFile(TARNCommon::desktopLocation(), QStringLiteral("logfile.txt"),
                        errorContext(method, __LINE__), method, callError);

    const QString replyError = shape == SalesReply::List
                                   ? Kalvex::APICall::getListErrorMessage(*reply, callError)
                                   : Kalvex::APICall::getErrorMessage(*reply, callError);
    if (replyError.isEmpty())
        return true;
    qDebug().noquote() << debugHeading;
    qDebug().noquote() << "Call Error: " + callError;
    qDebug().noquote() << replyError;
    lastError = QStringLiteral("%1\nError getting %2.\nError is %3.")
                    .arg(errorContext(method, __LINE__), whatFailed, replyError);
    return false;
}

bool Database::getDetailedOrders(const QDateTime &startUtc, const QDateTime &endUtc,
                                 QList<OrderSummary> &orders)
{
    const int offsetSeconds = utcOffsetSeconds();

    QUrlQuery queryItems;
    if (startUtc.isValid())
        queryItems.addQueryItem(QStringLiteral("fromDateTimeUtc"),
                                startUtc.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    if (endUtc.isValid())
        queryItems.addQueryItem(QStringLiteral("toDateTimeUtc"),
                                endUtc.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));

    QByteArray reply;
    if (!getFromSalesServer(QStringLiteral("Database::getDetailedOrders"),
                            QStringLiteral("detailedOrders/%1").arg(venueId), queryItems, 60000,
                            QStringLiteral("Error getting sales data"),
                            QStringLiteral("DetailedOrders"), SalesReply::List, &reply))
        return false;

    // Rows of one order arrive side by side; each order's sums start from zero, also after
    // rows that carried no usable order id.
    OrderSummary summary;
    const QJsonArray rows = Kalvex::APICall::getResourceArray(reply);
    for (const QJsonValue &rowValue : rows) {
        QCoreApplication::processEvents();
        const QJsonObject row = rowValue.toObject();
        const qint64 orderDbId = Kalvex::jsonWholeNumber(row.value(QStringLiteral("orderDbId")));
        if (orderDbId != summary.orderDbId) {
            if (summary.orderDbId != -1)
                orders.append(summary);
            summary.clear();
            summary.orderDbId = orderDbId;
            summary.setDateTimeUTC(
                QDateTime::fromString(row.value(QStringLiteral("dateTimeUTC")).toString(),
                                      serverDateTimeFormat),
                offsetSeconds);
            summary.message = row.value(QStringLiteral("message")).toString();
        }
        summary.numberOfWristbands += Kalvex::jsonCount(row.value(QStringLiteral("numberWristbands")));
        summary.numberOfPeople += Kalvex::jsonCount(row.value(QStringLiteral("numberPeople")));
        summary.orderTotal += row.value(QStringLiteral("orderTotal")).toDouble();
    }
    if (summary.orderDbId != -1)
        orders.append(summary);
    return true;
}

QDate Database::getFirstOrderDate()
{
    QByteArray reply;
    if (!getFromSalesServer(QStringLiteral("Database::getFirstOrderDate"),
                            QStringLiteral("firstOrderDateUtc/%1").arg(venueId), QUrlQuery(),
                            20000, QStringLiteral("Error getting first order data"),
                            QStringLiteral("First Order Data"), SalesReply::AnyResource, &reply))
        return QDate();
    return QDateTime::fromString(Kalvex::APICall::getResourceString(reply), serverDateTimeFormat)
        .date();
}
