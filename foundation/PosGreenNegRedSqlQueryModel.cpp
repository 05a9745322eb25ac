/*
 * Derives a row's text colour from one column of the query result and repeats column names as tool
 * tips. Each cell of a row looks up the same sign cell, so the whole row gets one colour; other
 * roles, and rows whose sign is zero, go on to the base class.
 */
#include "PosGreenNegRedSqlQueryModel.h"

#include <QColor>

namespace Kalvex {

PosGreenNegRedSqlQueryModel::PosGreenNegRedSqlQueryModel(int signColumn)
    : StoredTimesSqlQueryModel(nullptr)
    , signColumn(signColumn)
{
}

QVariant PosGreenNegRedSqlQueryModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && role == Qt::ForegroundRole) {
        // Text that is not a number reads as 0 and leaves the row uncoloured.
        const double sign =
            QSqlQueryModel::data(this->index(index.row(), signColumn), Qt::DisplayRole).toDouble();
        if (sign > 0)
            return QColor(Qt::darkGreen);
        if (sign < 0)
            return QColor(Qt::red);
    }
    return StoredTimesSqlQueryModel::data(index, role);
}

QVariant PosGreenNegRedSqlQueryModel::headerData(int section, Qt::Orientation orientation,
                                                 int role) const
{
    // Views ask for the tool tip under its own role, so it is answered with the display text.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal)
        return QSqlQueryModel::headerData(section, orientation, Qt::DisplayRole);
    return QSqlQueryModel::headerData(section, orientation, role);
}

} // namespace Kalvex
