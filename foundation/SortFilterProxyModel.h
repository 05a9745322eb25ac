#pragma once

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QSortFilterProxyModel>
#include <QVector>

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

    void setSourceModel(QAbstractItemModel *model) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // Where each top-level source row stood in the proxy's last sorted order, so that the
    // re-sort after a filter change compares two numbers instead of reading both cells again.
    // Rows that compare equal share a rank; -1 marks a row that was not shown (and so not
    // ranked). Valid only for the comparison settings it was taken with, and dropped on any
    // change of the source model.
    struct SortRanks
    {
        int sourceColumn = -1;
        int role = Qt::DisplayRole;
        Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
        bool localeAware = false;
        LessThan function = nullptr;
        int rankedRows = 0;
        QVector<int> rankOfSourceRow;
    };

    // The comparison itself, without the ranks.
    bool compareSourceRows(const QModelIndex &left, const QModelIndex &right) const;
    bool sortRanksMatch(int sourceColumn) const;
    // Takes the ranks from the rows the proxy shows now, when they are in sorted order and
    // cover more rows than the ranks already held.
    void rememberSortRanks();
    void forgetSortRanks();

    bool hasAcceptedDescendant(int sourceRow, const QModelIndex &sourceParent) const;
    // Runs a setter of the base class with every row keeping its current visibility (so the
    // base's incremental update finds nothing to move), then rebuilds the mapping at once.
    template<typename Setter>
    void changeFilter(Setter setter);

    bool m_filterFrozen = false;
    mutable bool m_frozenLookup = false;
    SortRanks m_sortRanks;
    QList<QMetaObject::Connection> m_sourceConnections;
};

} // namespace Kalvex
