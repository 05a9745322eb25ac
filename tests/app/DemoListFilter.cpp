/*
 * Reads the filter settings out of the proxy models under a list and tries a text against them
 * without touching the list. The settings are copied, so a filter taken earlier keeps its old
 * expression when the list's own changes.
 */
#include "DemoListFilter.h"

#include "SortFilterProxyModel.h"

#include <QAbstractItemView>
#include <QStandardItemModel>

QMap<QString, DemoListFilter> DemoListFilter::filtersOf(const QAbstractItemView *list)
{
    QMap<QString, DemoListFilter> filters;
    for (const QAbstractItemModel *model = list->model(); model;) {
        const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(model);
        // Proxies without an object name are left out but still walked through; where two share a
        // name, the one nearer the source replaces the other.
        if (proxy && !proxy->objectName().isEmpty()) {
            DemoListFilter filter;
            filter.m_regExp = proxy->filterRegExp();
            filter.m_regularExpression = proxy->filterRegularExpression();
            filter.m_keyColumn = proxy->filterKeyColumn();
            filter.m_role = proxy->filterRole();
            filters.insert(proxy->objectName(), filter);
        }
        const auto *further = qobject_cast<const QAbstractProxyModel *>(model);
        // The walk ends at the first model that is no proxy, or at a proxy without a source.
        model = further ? further->sourceModel() : nullptr;
    }
    return filters;
}

bool DemoListFilter::filters() const
{
    return !m_regExp.isEmpty() || !m_regularExpression.pattern().isEmpty();
}

bool DemoListFilter::passes(const QString &text) const
{
    // One record, the text in the key column (in every column where the filter looks at all).
    QStandardItemModel record(1, qMax(m_keyColumn + 1, 1));
    // Key column 2 gives three columns with the text only in the last; -1 gives one column, which
    // holds it.
    for (int column = 0; column < record.columnCount(); ++column)
        if (m_keyColumn < 0 || column == m_keyColumn)
            record.setData(record.index(0, column), text, m_role);
    // Declared after record, so it is destroyed before the model it reads.
    Kalvex::SortFilterProxyModel proxy(nullptr);
    proxy.setSourceModel(&record);
    proxy.setFilterKeyColumn(m_keyColumn);
    proxy.setFilterRole(m_role);
    if (!m_regExp.isEmpty())
        proxy.setFilterRegExp(m_regExp);
    else
        proxy.setFilterRegularExpression(m_regularExpression);
    // The single row is still there only if the filter accepted it.
    return proxy.rowCount() == 1;
}

QString DemoListFilter::description() const
{
    return QStringLiteral("\"%1\" over column %2")
        .arg(m_regExp.isEmpty() ? m_regularExpression.pattern() : m_regExp.pattern())
        .arg(m_keyColumn);
}
