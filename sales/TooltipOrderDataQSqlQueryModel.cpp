#include "TooltipOrderDataQSqlQueryModel.h"

#include "CustomFormatDelegate.h"
#include "Database.h"

TooltipOrderDataQSqlQueryModel::TooltipOrderDataQSqlQueryModel(Database *database, QObject *parent)
    : QSqlQueryModel(parent)
    , database(database)
{
}

TooltipOrderDataQSqlQueryModel::~TooltipOrderDataQSqlQueryModel() = default;

QVariant TooltipOrderDataQSqlQueryModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::ToolTipRole)
        return QSqlQueryModel::data(index, role);

    // Read afresh on every request: the tool tip shows the order's lines as they are now.
    const qint64 orderDbId = QSqlQueryModel::data(this->index(index.row(), 0)).toLongLong();
    const QList<OrderProductDetails> lines = database->getOrderProducts(orderDbId);
    QStringList entries;
    for (const OrderProductDetails &line : lines) {
        // The tool tip is rich text: the product's name is escaped so that it shows as named.
        // Every value goes in at once, so that a "%5" in a name is not taken for a marker.
        entries << tr("%1%2 - %3 %4 customer (%5 wristband(s), %6 person(s))")
                       .arg(line.preBooked ? tr("<b>Pre booked</b> ") : QString(),
                            line.name.toHtmlEscaped(),
                            Kalvex::CustomFormatDelegate::formatCurrency(line.price, true),
                            line.returningCustomer ? tr("returning") : tr("new"),
                            QString::number(line.numberOfWristbands),
                            QString::number(line.numberOfPeople));
    }
    return entries.join(QStringLiteral("<BR/><BR/>"));
}
