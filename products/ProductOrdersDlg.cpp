#include "ProductOrdersDlg.h"
#include "ui_ProductOrdersDlg.h"

#include "IdIn.h"
#include "IdOut.h"
#include "JsonStandardItemModel.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "SortFilterProxyModel.h"
#include "TARNServer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QUrlQuery>

namespace {

const int OrderIdColumn = 0;
const int OrderedDateColumn = 2;

// Orders whose details call is waiting: the view may ask for a tool tip again while the
// call runs its nested event loop, and that request must not start a second call.
QSet<Kalvex::ReadId> &ordersBeingFetched()
{
    static QSet<Kalvex::ReadId> orders;
    return orders;
}

// Orders whose details could not be read, told in a box once: a later hover over such an
// order asks again, and a failure again is said in the tool tip only, until the details are
// read or the orders are read again (Go).
QSet<Kalvex::ReadId> &orderDetailsNotRead()
{
    static QSet<Kalvex::ReadId> orders;
    return orders;
}

QString orderDetailsWhat()
{
    return QCoreApplication::translate("ProductOrdersDlg", "The details of the product order");
}

} // namespace

ProductOrdersDlg::ProductOrdersDlg(QString country, const VisibleVenues &visible, QWidget *parent)
    : QDialog(parent),
      country(country),
      visible(visible),
      ui(new Ui::ProductOrdersDlg),
      model(new Kalvex::JsonStandardItemModel()),
      proxy(new Kalvex::SortFilterProxyModel(this))
{
    ui->setupUi(this);
    model->setParent(this);
    ui->labelCountry->setText(country);

    ui->treeViewProductOrders->setModel(proxy);
    proxy->setFilterKeyColumn(-1);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy->setSourceModel(model);

    model->formatters.insert(OrderedDateColumn, &ProductOrdersDlg::formatOrderedDate);
    model->formatters.insert(Kalvex::CustomFormatStandardItemModel::AllColumns,
                             &ProductOrdersDlg::showOrderDetails);
    proxy->lessThanFunctions.insert(OrderedDateColumn, &ProductOrdersDlg::orderedDateLessThan);
}

ProductOrdersDlg::~ProductOrdersDlg() = default;

QHash<Kalvex::ReadId, QString> &ProductOrdersDlg::orderDetailsCache()
{
    static QHash<Kalvex::ReadId, QString> cache;
    return cache;
}

QString ProductOrdersDlg::dateFormat()
{
    return QStringLiteral("ddd MMM d yyyy");
}

void ProductOrdersDlg::on_pushButtonGo_clicked()
{
    const Kalvex::UrlMaker call =
        Kalvex::UrlMaker("ordersForCountry")
            .segment(country)
            .query(QStringLiteral("fromDateyyyyMMdd"),
                   ui->calendarWidgetFrom->selectedDate().toString(QStringLiteral("yyyyMMdd")))
            .query(QStringLiteral("toDateyyyyMMdd"),
                   ui->calendarWidgetTo->selectedDate().toString(QStringLiteral("yyyyMMdd")));

    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(QStringLiteral("Orders"), call, &callError, 30000);
    QString errorMessage = Kalvex::APICall::getListErrorMessage(reply, callError);
    if (errorMessage.isEmpty()) {
        // The table shows each order as it came, so each is first read in the service's form:
        // an order without its id (by which its details are asked) or with a date of another
        // form is not read, never an order 0 or an empty date.
        const Kalvex::ReplyReader reader(reply);
        const Kalvex::ReplyValue list = reader.resource();
        for (const Kalvex::ReplyValue &order : list.list()) {
            order[QStringLiteral("venueName")].text();
            order[QStringLiteral("orderedDateTimeUtc")].date();
            order[QStringLiteral("orderedByStaffName")].shownText();
            order[QStringLiteral("extraInformation")].shownText();
        }
        model->clear();
        const bool filled =
            !reader.failed()
            && model->populateFromReply(list,
                                        {QStringLiteral("orderDbId"), QStringLiteral("venueName"),
                                         QStringLiteral("orderedDateTimeUtc"), QStringLiteral("orderedByStaffName"),
                                         QStringLiteral("extraInformation")},
                                        {visible.nameFilter(QStringLiteral("venueName"), country)},
                                        {{QStringLiteral("orderDbId"), Kalvex::JsonStandardItemModel::Required::Id}});
        if (!filled) {
            errorMessage = reader.failure();
            model->clear();
        }
    }
    if (!errorMessage.isEmpty()) {
        qDebug() << "Error getting ProductOrders";
        qDebug() << "Call Error: " << callError;
        qDebug() << errorMessage;
        // The orders of the range asked for were not read: those of an earlier range must not
        // stand under its dates, nor details kept of earlier reads stand for a fresh read.
        orderDetailsCache().clear();
        TARNCommon::showReadFailure(this, tr("Error Getting Information"), tr("The product orders"),
                                    tr("Sorry - I couldn't get Product Order Information.  Please "
                                       "try again.\n\n%1")
                                        .arg(errorMessage),
                                    {ui->treeViewProductOrders});
        return;
    }

    TARNCommon::clearNotReadMark(ui->treeViewProductOrders);
    orderDetailsNotRead().clear();
    model->setHorizontalHeaderLabels({tr("orderdbid"), tr("Venue"), tr("Date/Time Ordered"),
                                      tr("Ordered By"), tr("Extra Information")});
    ui->treeViewProductOrders->hideColumn(OrderIdColumn);
    // Venue, date and name are short: each column as wide as its heading and values, so that
    // the last one keeps the rest of the width for the extra information.
    for (int column = OrderIdColumn + 1; column < model->columnCount() - 1; ++column)
        ui->treeViewProductOrders->resizeColumnToContents(column);
}

QVariant ProductOrdersDlg::formatOrderedDate(const QVariant &value, const QModelIndex &index,
                                             int role, bool *handled)
{
    if (role != Qt::DisplayRole)
        return value;
    *handled = true;
    if (index.column() != OrderedDateColumn)
        return value;
    QDate date = value.toDate();
    if (!date.isValid()) // "yyyy-MM-dd hh:mm:ss" and the like: the date is the first ten
        date = QDate::fromString(value.toString().left(10), Qt::ISODate);
    return QLocale().toString(date, dateFormat());
}

bool ProductOrdersDlg::orderedDateLessThan(const QModelIndex &left, const QModelIndex &right)
{
    const QLocale locale;
    return locale.toDate(left.data(Qt::DisplayRole).toString(), dateFormat())
           < locale.toDate(right.data(Qt::DisplayRole).toString(), dateFormat());
}

QVariant ProductOrdersDlg::showOrderDetails(const QVariant &value, const QModelIndex &index,
                                            int role, bool *handled)
{
    if (role != Qt::ToolTipRole)
        return value;
    *handled = true;

    const Kalvex::ReadId orderId = Kalvex::IdIn::fromData(index.sibling(index.row(), OrderIdColumn).data());
    QHash<Kalvex::ReadId, QString> &cache = orderDetailsCache();
    const auto cached = cache.constFind(orderId);
    if (cached != cache.constEnd())
        return cached.value();
    if (ordersBeingFetched().contains(orderId))
        return QString();

    ordersBeingFetched().insert(orderId);
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Orders"), Kalvex::UrlMaker("orderDetails").segment(orderId), &callError, 10000);
    ordersBeingFetched().remove(orderId);

    const QString errorMessage = Kalvex::APICall::getErrorMessage(reply, callError);
    // The order as the server sends it: items told as anything but a list, or a quantity that
    // is no count, are not read, never an empty order or a quantity cut to 32 bits.
    const Kalvex::ReplyReader reader(reply);
    const Kalvex::ReplyValue order = reader.resource();
    const bool orderThere = errorMessage.isEmpty() && order.isPresent() && !order.object().keys().isEmpty();
    QString html;
    if (orderThere) {
        const QVector<Kalvex::ReplyValue> items = order[QStringLiteral("items")].list();
        // Names come from the server: escaped so that they show as written.
        for (int i = 0; i < items.size(); ++i) {
            const Kalvex::ReplyValue &item = items.at(i);
            if (i == 0)
                html += QStringLiteral("<b>Order for %1</b><br/>")
                            .arg(order[QStringLiteral("venueName")].text().toHtmlEscaped());
            else
                html += QStringLiteral("<br/>");
            html += QStringLiteral("%1: %2 (%3)")
                        .arg(item[QStringLiteral("categoryName")].text().toHtmlEscaped(),
                             item[QStringLiteral("productName")].text().toHtmlEscaped())
                        .arg(item[QStringLiteral("quantity")].count());
        }
        if (items.isEmpty())
            html = tr("Empty Order");
    }
    // A reply without the order named is no order: its details would read "Empty Order".
    const QString failure = !errorMessage.isEmpty() ? errorMessage
                            : reader.failed()       ? reader.failure()
                            : !orderThere ? TARNCommon::notThereReason(tr("The product order %1").arg(Kalvex::IdOut::text(orderId)))
                                          : QString();
    if (!failure.isEmpty()) {
        qDebug() << "Error getting detailed ProductOrder";
        qDebug() << "Call Error: " << callError;
        qDebug() << failure;
        // What was kept of earlier reads goes with a failed one: a read that works again
        // shows what the service says then, as a fresh window does.
        cache.clear();
        const QString notRead = TARNCommon::couldNotBeRead(orderDetailsWhat());
        if (orderDetailsNotRead().contains(orderId))
            return notRead;
        orderDetailsNotRead().insert(orderId);
        TARNCommon::showReadFailure(nullptr, tr("Error Getting Information"), orderDetailsWhat(),
                                    tr("Sorry - I couldn't get details for the Product Order.  "
                                       "Please try again.\n\n%1")
                                        .arg(failure));
        return notRead;
    }
    orderDetailsNotRead().remove(orderId);
    cache.insert(orderId, html);
    return html;
}
