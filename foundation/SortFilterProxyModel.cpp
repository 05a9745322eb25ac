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

template<typename Setter>
void SortFilterProxyModel::changeFilter(Setter setter)
{
    m_filterFrozen = true;
    setter();
    m_filterFrozen = false;
    invalidate();
}

void SortFilterProxyModel::setFilterFixedString(const QString &pattern)
{
    changeFilter([&] { QSortFilterProxyModel::setFilterFixedString(pattern); });
}

void SortFilterProxyModel::setFilterWildcard(const QString &pattern)
{
    changeFilter([&] { QSortFilterProxyModel::setFilterWildcard(pattern); });
}

void SortFilterProxyModel::setFilterRegExp(const QString &pattern)
{
    changeFilter([&] { QSortFilterProxyModel::setFilterRegExp(pattern); });
}

void SortFilterProxyModel::setFilterRegExp(const QRegExp &regExp)
{
    changeFilter([&] { QSortFilterProxyModel::setFilterRegExp(regExp); });
}

void SortFilterProxyModel::setFilterRegularExpression(const QString &pattern)
{
    changeFilter([&] { QSortFilterProxyModel::setFilterRegularExpression(pattern); });
}

void SortFilterProxyModel::setFilterRegularExpression(
    const QRegularExpression &regularExpression)
{
    changeFilter([&] { QSortFilterProxyModel::setFilterRegularExpression(regularExpression); });
}

void SortFilterProxyModel::setFilterKeyColumn(int column)
{
    changeFilter([&] { QSortFilterProxyModel::setFilterKeyColumn(column); });
}

void SortFilterProxyModel::setFilterCaseSensitivity(Qt::CaseSensitivity sensitivity)
{
    changeFilter([&] { QSortFilterProxyModel::setFilterCaseSensitivity(sensitivity); });
}

void SortFilterProxyModel::setFilterRole(int role)
{
    changeFilter([&] { QSortFilterProxyModel::setFilterRole(role); });
}

bool SortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_filterFrozen) {
        // A branch the proxy maps for the first time during the freeze is mapped empty; the
        // rebuild right after maps it with the new filter.
        if (m_frozenLookup)
            return false;
        m_frozenLookup = true;
        const bool visible =
            mapFromSource(sourceModel()->index(sourceRow, 0, sourceParent)).isValid();
        m_frozenLookup = false;
        return visible;
    }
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
