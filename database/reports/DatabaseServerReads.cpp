// Order reads answered by the API server rather than the head-office database: the detailed
// orders of a venue and the date of its first order.

#include "Database.h"

#include "ClockHelpers.h"
#include "CountTotal.h"
#include "IdOut.h"
#include "ReplyReader.h"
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

bool Database::getFromSalesServer(const QString &method, const Kalvex::UrlMaker &endpoint, int timeoutMs,
                                  const QString &debugHeading, const QString &whatFailed,
                                  SalesReply shape, QByteArray *reply)
{
    QString callError;
    *reply = TARNServer::instance()->getCall(QStringLiteral("Sales"), endpoint, &callError, timeoutMs);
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

    Kalvex::UrlMaker endpoint("detailedOrders");
    endpoint.segment(venueId);
    if (startUtc.isValid())
        endpoint.query(QStringLiteral("fromDateTimeUtc"), startUtc.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    if (endUtc.isValid())
        endpoint.query(QStringLiteral("toDateTimeUtc"), endUtc.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));

    QByteArray reply;
    if (!getFromSalesServer(QStringLiteral("Database::getDetailedOrders"),
                            endpoint, 60000,
                            QStringLiteral("Error getting sales data"),
                            QStringLiteral("DetailedOrders"), SalesReply::List, &reply))
        return false;

    // Rows of one order arrive side by side; each order's sums start from zero. Every value is
    // read as the server sends it: a row whose figures do not read (or a reply without its
    // list of rows) fails the whole read, so no order is plotted as $0.00 or left out.
    OrderSummary summary;
    QList<OrderSummary> read;
    const Kalvex::ReplyReader reader(reply);
    for (const Kalvex::ReplyValue &row : reader.resource().list()) {
        QCoreApplication::processEvents();
        const Kalvex::ReadId orderDbId = row[QStringLiteral("orderDbId")].id();
        if (orderDbId != summary.orderDbId) {
            if (summary.orderDbId != -1)
                read.append(summary);
            summary.clear();
            summary.orderDbId = orderDbId;
            summary.setDateTimeUTC(row[QStringLiteral("dateTimeUTC")].dateTime(serverDateTimeFormat, Kalvex::WallClock::Utc), offsetSeconds);
            summary.message = row[QStringLiteral("message")].optionalText();
        }
        // An order's lines may take wristbands and people off (a refund): whole numbers, signed;
        // an order whose sums pass what 64 bits hold is not read, never summed round to the
        // other sign.
        const Kalvex::CountTotal wristbands =
            Kalvex::CountTotal(summary.numberOfWristbands).add(row[QStringLiteral("numberWristbands")].wholeNumber());
        const Kalvex::CountTotal people =
            Kalvex::CountTotal(summary.numberOfPeople).add(row[QStringLiteral("numberPeople")].wholeNumber());
        if (!wristbands.exact())
            reader.fail(Kalvex::CountTotal::overflowText(QStringLiteral("The wristbands of order %1").arg(Kalvex::IdOut::text(orderDbId))));
        if (!people.exact())
            reader.fail(Kalvex::CountTotal::overflowText(QStringLiteral("The people of order %1").arg(Kalvex::IdOut::text(orderDbId))));
        summary.numberOfWristbands = wristbands.value();
        summary.numberOfPeople = people.value();
        summary.orderTotal += row[QStringLiteral("orderTotal")].number();
        if (reader.failed())
            break;
    }
    if (summary.orderDbId != -1)
        read.append(summary);
    if (reader.failed()) {
        lastError = QStringLiteral("%1\nError getting DetailedOrders.\nError is %2")
                        .arg(errorContext(QStringLiteral("Database::getDetailedOrders"), __LINE__), reader.failure());
        return false;
    }
    orders.append(read);
    return true;
}

QDate Database::getFirstOrderDate()
{
    QByteArray reply;
    if (!getFromSalesServer(QStringLiteral("Database::getFirstOrderDate"),
                            Kalvex::UrlMaker("firstOrderDateUtc").segment(venueId), 20000, QStringLiteral("Error getting first order data"),
                            QStringLiteral("First Order Data"), SalesReply::AnyResource, &reply))
        return QDate();
    // A venue without orders has none, which the server tells with null. A reply that does not
    // carry the date says nothing of the orders, and a date in another form is not read: neither
    // is taken for "no orders" (which would offer the current year alone).
    const Kalvex::ReplyReader reader(reply);
    const Kalvex::ReplyValue resource = reader.resource();
    std::optional<QDateTime> first;
    if (!resource.saysNone() && !reader.failed())
        first = resource.dateTime(serverDateTimeFormat, Kalvex::WallClock::Utc);
    if (reader.failed()) {
        lastError = QStringLiteral("%1\nError getting First Order Data.\nError is %2")
                        .arg(errorContext(QStringLiteral("Database::getFirstOrderDate"), __LINE__), reader.failure());
        return QDate();
    }
    return first ? first->date() : QDate();
}
