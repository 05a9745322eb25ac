#include "SortFilterProxyModel.h"

namespace Kalvex {

SortFilterProxyModel::SortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

bool SortFilterProxyModel::hasAcceptedDescendant(int sourceRow,
                                                 const QModelIndex &sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!row.isValid())
        return false;
    const int childCount = sourceModel()->rowCount(row);
    for (int child = 0; child < childCount; ++child) {
        if (QSortFilterProxyModel::filterAcceptsRow(child, row)
            || hasAcceptedDescendant(child, row))
            return true;
    }
    return false;
}

bool SortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return true;
    if (hasAcceptedDescendant(sourceRow, sourceParent))
        return true;
    for (QModelIndex ancestor = sourceParent; ancestor.isValid(); ancestor = ancestor.parent()) {
        if (QSortFilterProxyModel::filterAcceptsRow(ancestor.row(), ancestor.parent()))
            return true;
    }
    return false;
}

bool SortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (left.column() == right.column()) {
        const LessThan function = lessThanFunctions.value(left.column(), nullptr);
        if (function)
            return function(left, right);
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace Kalvex
