#include "RankedSortFilterProxyModel.h"

RankedSortFilterProxyModel::RankedSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

RankedSortFilterProxyModel::~RankedSortFilterProxyModel() = default;

QVariant RankedSortFilterProxyModel::headerData(int section, Qt::Orientation orientation,
                                                int role) const
{
    // The rank is the shown position, never a stored value, so it follows every sort and filter.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}
