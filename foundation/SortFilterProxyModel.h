#pragma once

#include <QMap>
#include <QSortFilterProxyModel>

namespace Kalvex {

// A filtering and sorting proxy for tables and trees: a tree row stays visible when it, one
// of its descendants or one of its ancestors matches the filter, and chosen columns sort with
// comparison functions that the owner registers per column.
class SortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    // True when the left source index sorts before the right one.
    using LessThan = bool (*)(const QModelIndex &left, const QModelIndex &right);

    explicit SortFilterProxyModel(QObject *parent);

    // Source column to its comparison; assigning an entry replaces that column's function.
    QMap<int, LessThan> lessThanFunctions;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool hasAcceptedDescendant(int sourceRow, const QModelIndex &sourceParent) const;
};

} // namespace Kalvex
