/*
 * Adds tool tips listing an order's product lines to a query model. After a query is set,
 * readOrderLines() must run: it loads all rows, reads the lines of their orders in one call and
 * builds one tip per row. data() then serves the tips by row number, and until that read succeeds
 * it returns a could-not-be-read text instead.
 */
#include "TooltipOrderDataQSqlQueryModel.h"

#include "CustomFormatDelegate.h"
#include "Database.h"
#include "IdIn.h"
#include "ReadFailure.h"

namespace {

// An order's lines as its tool tip shows them, in rich text.
QString toolTipOf(const QList<OrderProductDetails> &lines)
{
    QStringList entries;
    for (const OrderProductDetails &line : lines) {
        // The product's name is escaped so that it shows as named. Every value goes in at
        // once, so that a "%5" in a name is not taken for a marker.
        entries << TooltipOrderDataQSqlQueryModel::tr("%1%2 - %3 %4 customer (%5 wristband(s), %6 person(s))")
                       .arg(line.preBooked ? TooltipOrderDataQSqlQueryModel::tr("<b>Pre booked</b> ") : QString(),
                            line.name.toHtmlEscaped(),
                            Kalvex::CustomFormatDelegate::formatCurrency(line.price, true),
                            line.returningCustomer ? TooltipOrderDataQSqlQueryModel::tr("returning")
                                                   : TooltipOrderDataQSqlQueryModel::tr("new"),
                            QString::number(line.numberOfWristbands),
                            QString::number(line.numberOfPeople));
    }
    return entries.join(QStringLiteral("<BR/><BR/>"));
}

} // namespace

TooltipOrderDataQSqlQueryModel::TooltipOrderDataQSqlQueryModel(Database *database, QObject *parent)
    : Kalvex::StoredTimesSqlQueryModel(parent)
    , database(database)
{
}

TooltipOrderDataQSqlQueryModel::~TooltipOrderDataQSqlQueryModel() = default;

bool TooltipOrderDataQSqlQueryModel::readOrderLines(QString *errorText)
{
    toolTips.clear();
    linesRead = false;
    // The base model can load rows in portions, and rowCount() counts only those loaded, so
    // without this loop orders further down would get no tip.
    while (canFetchMore())
        fetchMore();
    QList<Kalvex::ReadId> orderDbIds;
    // Column 0 must hold the order's id. It is read from QSqlQueryModel directly, past the data()
    // of this class and of its base.
    for (int row = 0; row < rowCount(); ++row)
        orderDbIds << Kalvex::IdIn::fromData(QSqlQueryModel::data(index(row, 0)));
    QHash<Kalvex::ReadId, QList<OrderProductDetails>> linesByOrder;
    database->lastError.clear();
    if (!database->getOrderProductsOfOrders(orderDbIds, &linesByOrder)) {
        *errorText = database->lastError;
        return false;
    }
    // Keeps the row order, since data() looks tips up by row; an order without lines gets an empty
    // tip.
    for (Kalvex::ReadId orderDbId : qAsConst(orderDbIds))
        toolTips << toolTipOf(linesByOrder.value(orderDbId));
    linesRead = true;
    return true;
}

QVariant TooltipOrderDataQSqlQueryModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::ToolTipRole)
        return Kalvex::StoredTimesSqlQueryModel::data(index, role);
    if (!linesRead)
        return TARNCommon::couldNotBeRead(tr("The product lines of this order"));
    return toolTips.value(index.row());
}

// A new query brings other rows, so the old tips would sit on the wrong orders.
void TooltipOrderDataQSqlQueryModel::queryChange()
{
    toolTips.clear();
    linesRead = false;
}
