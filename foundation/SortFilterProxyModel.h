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

    // The filter setters rebuild the proxy in one layout change instead of Qt's row-by-row
    // update, which grows with the square of the row count once the rows are sorted.
    // Selection, current row and expanded branches stay on the rows that remain.
    void setFilterFixedString(const QString &pattern);
    void setFilterWildcard(const QString &pattern);
    void setFilterRegExp(const QString &pattern);
    void setFilterRegExp(const QRegExp &regExp);
    void setFilterRegularExpression(const QString &pattern);
    void setFilterRegularExpression(const QRegularExpression &regularExpression);
    void setFilterKeyColumn(int column);
    void setFilterCaseSensitivity(Qt::CaseSensitivity sensitivity);
    void setFilterRole(int role);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool hasAcceptedDescendant(int sourceRow, const QModelIndex &sourceParent) const;
    // Runs a setter of the base class with every row keeping its current visibility (so the
    // base's incremental update finds nothing to move), then rebuilds the mapping at once.
    template<typename Setter>
    void changeFilter(Setter setter);

    bool m_filterFrozen = false;
    mutable bool m_frozenLookup = false;
};

} // namespace Kalvex
