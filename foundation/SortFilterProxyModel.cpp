/*
 * Filters and sorts a source model, keeping the relatives of matching rows visible, and makes
 * filter changes cheap on sorted data. Each filter setter goes through changeFilter, which records
 * the current order as ranks, lets the base class take the new setting while visibility is frozen,
 * then rebuilds the whole mapping. During that rebuild filterAcceptsRow applies the new filter and
 * lessThan compares ranks where it can. The ranks hold only while the source model and the sort
 * settings stay the same, so setSourceModel connects the model's change signals to
 * forgetSortRanks.
 */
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
    // Descends depth first and stops at the first match. A row without a match costs a walk
    // through its whole subtree.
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
    // The rebuild below sorts the rows that remain from scratch; with the ranks of the
    // current order that costs a comparison of numbers per step.
    rememberSortRanks();
    // The ranks are taken before this point because they are read from the rows still shown under
    // the old filter. The freeze has to end before invalidate, or the rebuild would not be decided
    // by the new filter.
    m_filterFrozen = true;
    setter();
    m_filterFrozen = false;
    invalidate();
}

void SortFilterProxyModel::setFilterFixedString(const QString &pattern)
{
    // The base class setters are not virtual, so this one and those below merely hide them. A call
    // through a QSortFilterProxyModel pointer bypasses changeFilter and gets Qt's incremental
    // update.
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
        // mapFromSource may have to build a missing mapping, which calls filterAcceptsRow again;
        // the flag ends that recursion.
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
    // Ancestors are tested with the base class's own match, not with this override. If A is shown
    // only because its child B matches, A's other child C stays hidden; if A itself matches, its
    // whole subtree is shown.
    for (QModelIndex ancestor = sourceParent; ancestor.isValid(); ancestor = ancestor.parent()) {
        if (QSortFilterProxyModel::filterAcceptsRow(ancestor.row(), ancestor.parent()))
            return true;
    }
    return false;
}

void SortFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    // Setting the same model again keeps the connections and the ranks as they are.
    if (model == sourceModel())
        return;
    for (const QMetaObject::Connection &connection : qAsConst(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    forgetSortRanks();
    // Connected before the base class connects its own handlers, so that the ranks are gone
    // before the base re-sorts rows for the same change.
    if (model) {
        const auto forget = [this] { forgetSortRanks(); };
        using Model = QAbstractItemModel;
        m_sourceConnections = {
            connect(model, &Model::dataChanged, this, forget),
            connect(model, &Model::rowsAboutToBeInserted, this, forget),
            connect(model, &Model::rowsInserted, this, forget),
            connect(model, &Model::rowsAboutToBeRemoved, this, forget),
            connect(model, &Model::rowsRemoved, this, forget),
            connect(model, &Model::rowsAboutToBeMoved, this, forget),
            connect(model, &Model::rowsMoved, this, forget),
            connect(model, &Model::columnsAboutToBeInserted, this, forget),
            connect(model, &Model::columnsInserted, this, forget),
            connect(model, &Model::columnsAboutToBeRemoved, this, forget),
            connect(model, &Model::columnsRemoved, this, forget),
            connect(model, &Model::columnsAboutToBeMoved, this, forget),
            connect(model, &Model::columnsMoved, this, forget),
            connect(model, &Model::layoutAboutToBeChanged, this, forget),
            connect(model, &Model::layoutChanged, this, forget),
            connect(model, &Model::modelAboutToBeReset, this, forget),
            connect(model, &Model::modelReset, this, forget),
            connect(model, &QObject::destroyed, this, forget),
        };
    }
    QSortFilterProxyModel::setSourceModel(model);
}

void SortFilterProxyModel::forgetSortRanks()
{
    // The default source column of -1 fits no real column, so lessThan falls back to the full
    // comparison.
    m_sortRanks = SortRanks();
}

bool SortFilterProxyModel::sortRanksMatch(int sourceColumn) const
{
    // Ranks repeat the outcome of one particular comparison. If any of these settings has changed
    // since they were taken, they may describe another order.
    return m_sortRanks.sourceColumn == sourceColumn && m_sortRanks.role == sortRole()
        && m_sortRanks.caseSensitivity == sortCaseSensitivity()
        && m_sortRanks.localeAware == isSortLocaleAware()
        && m_sortRanks.function == lessThanFunctions.value(sourceColumn, nullptr);
}

void SortFilterProxyModel::rememberSortRanks()
{
    if (!sourceModel() || sortColumn() < 0)
        return;
    const int shown = rowCount();
    // Fewer than two rows need no comparison, so there is nothing to gain from ranking them.
    if (shown < 2)
        return;
    // Comparison functions and ranks go by source column, which can differ from the proxy's sort
    // column.
    const int sourceColumn = mapToSource(index(0, sortColumn())).column();
    // Ranks that cover more rows are kept. When a filter narrows 1000 rows to 10 and is then
    // cleared, the ranks of the 1000 still serve the rebuild, while ranks of the 10 would leave
    // nearly every pair to a full comparison.
    if (sourceColumn < 0
        || (sortRanksMatch(sourceColumn) && shown <= m_sortRanks.rankedRows))
        return;

    SortRanks ranks;
    ranks.sourceColumn = sourceColumn;
    ranks.role = sortRole();
    ranks.caseSensitivity = sortCaseSensitivity();
    ranks.localeAware = isSortLocaleAware();
    ranks.function = lessThanFunctions.value(sourceColumn, nullptr);
    ranks.rankedRows = shown;
    // Indexed by source row and sized for the unfiltered model, so rows hidden now keep -1.
    ranks.rankOfSourceRow.fill(-1, sourceModel()->rowCount());
    // Read from the smallest to the largest, whichever way the proxy shows them.
    const bool descending = sortOrder() == Qt::DescendingOrder;
    QModelIndex previous;
    int rank = 0;
    for (int step = 0; step < shown; ++step) {
        const int proxyRow = descending ? shown - 1 - step : step;
        const QModelIndex current = mapToSource(index(proxyRow, sortColumn()));
        // Only neighbours are compared. The rank rises when the value does and stays when neither
        // is less: a, a, b gets 0, 0, 1.
        if (previous.isValid()) {
            if (compareSourceRows(previous, current))
                ++rank;
            else if (compareSourceRows(current, previous))
                return; // Not in sorted order (sorting was off when the data changed).
        }
        ranks.rankOfSourceRow[current.row()] = rank;
        previous = current;
    }
    // Stored only after a complete walk, so an early return never leaves half-filled ranks behind.
    m_sortRanks = ranks;
}

bool SortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Ranks are exact for the rows they hold (equal rows share one), so a pair with one
    // unranked row can be compared directly and the order stays the same as without them.
    const int column = left.column();
    // Ranks are indexed by top-level row number alone. A child row 3 would otherwise be given the
    // rank of top-level row 3, so rows below a parent are compared directly.
    if (m_sortRanks.sourceColumn == column && right.column() == column
        && sortRanksMatch(column) && !left.parent().isValid() && !right.parent().isValid()) {
        const QVector<int> &ranks = m_sortRanks.rankOfSourceRow;
        const int leftRank = left.row() < ranks.size() ? ranks.at(left.row()) : -1;
        const int rightRank = right.row() < ranks.size() ? ranks.at(right.row()) : -1;
        if (leftRank >= 0 && rightRank >= 0)
            return leftRank < rightRank;
    }
    return compareSourceRows(left, right);
}

bool SortFilterProxyModel::compareSourceRows(const QModelIndex &left,
                                             const QModelIndex &right) const
{
    // A registered function is written for one column; a pair from two columns, or a column
    // without a function, gets Qt's comparison.
    if (left.column() == right.column()) {
        const LessThan function = lessThanFunctions.value(left.column(), nullptr);
        if (function)
            return function(left, right);
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace Kalvex
