// Order reads answered by the API server rather than the head-office database: the detailed
// orders of a venue and the date of its first order.

#include "Database.h"

#include "ClockHelpers.h"
#include "TARNCommonFolders.h"
#include "TARNServer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrlQuery>

#include <cmath>

namespace {

const QString serverDateTimeFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss");

// A whole number from a reply member; anything else (missing, text, fractional) counts as 0.
qint64 wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (std::trunc(number) != number || std::fabs(number) > 9.0e18)
        return 0;
    return static_cast<qint64>(number);
}

} // namespace

void Database::logServerCallError(const QString &context, const QString &method,
                                  const QString &callError)
{
    appendToLogFile(TARNCommon::desktopLocation(),
                    QStringLiteral("logfile.txt"), context, method, callError);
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

    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Sales"), QStringLiteral("detailedOrders/%1").arg(venueId), queryItems,
        &callError, nullptr, 60000);
    if (!callError.isEmpty())
        logServerCallError(errorContext(QStringLiteral("Database::getDetailedOrders"), __LINE__),
                           QStringLiteral("Database::getDetailedOrders"), callError);

    const QString replyError = Kalvex::APICall::getErrorMessage(reply);
    if (!replyError.isEmpty()) {
        qDebug() << "Error getting sales data";
        qDebug() << "Call Error: " + callError;
        qDebug() << replyError;
        lastError = QStringLiteral("%1\nError getting DetailedOrders.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::getDetailedOrders"), __LINE__), replyError);
        return false;
    }

    // Rows of one order arrive side by side; each order's sums start from zero, also after
    // rows that carried no usable order id.
    OrderSummary summary;
    const QJsonArray rows = Kalvex::APICall::getResourceArray(reply);
    for (const QJsonValue &rowValue : rows) {
        QCoreApplication::processEvents();
        const QJsonObject row = rowValue.toObject();
        const qint64 orderDbId = wholeNumber(row.value(QStringLiteral("orderDbId")));
        if (orderDbId != summary.orderDbId) {
            if (summary.orderDbId != -1)
                orders.append(summary);
            summary.clear();
            summary.orderDbId = orderDbId;
            summary.dateTimeUTC = QDateTime::fromString(
                row.value(QStringLiteral("dateTimeUTC")).toString(), serverDateTimeFormat);
            summary.dateTimeLocal = summary.dateTimeUTC.isValid()
                ? summary.dateTimeUTC.addSecs(-offsetSeconds)
                : QDateTime();
            summary.message = row.value(QStringLiteral("message")).toString();
        }
        summary.numberOfWristbands +=
            static_cast<int>(wholeNumber(row.value(QStringLiteral("numberWristbands"))));
        summary.numberOfPeople +=
            static_cast<int>(wholeNumber(row.value(QStringLiteral("numberPeople"))));
        summary.orderTotal += row.value(QStringLiteral("orderTotal")).toDouble();
    }
    if (summary.orderDbId != -1)
        orders.append(summary);
    return true;
}

QDate Database::getFirstOrderDate()
{
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Sales"), QStringLiteral("firstOrderDateUtc/%1").arg(venueId),
        QUrlQuery(), &callError, nullptr, 20000);
    if (!callError.isEmpty())
        logServerCallError(errorContext(QStringLiteral("Database::getFirstOrderDate"), __LINE__),
                           QStringLiteral("Database::getFirstOrderDate"), callError);

    const QString replyError = Kalvex::APICall::getErrorMessage(reply);
    if (!replyError.isEmpty()) {
        qDebug() << "Error getting first order data";
        qDebug() << "Call Error: " + callError;
        qDebug() << replyError;
        lastError = QStringLiteral("%1\nError getting First Order Data.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::getFirstOrderDate"), __LINE__), replyError);
        return QDate();
    }
    return QDateTime::fromString(Kalvex::APICall::getResourceString(reply), serverDateTimeFormat)
        .date();
}
