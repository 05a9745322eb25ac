/*
 * Finds items by the text they show in column 0 and flattens top-level rows into strings. Both
 * searches pass a predicate to one recursive template, which stops at the first match.
 */
#include "ModelSearch.h"

namespace {

template <typename Matches>
QModelIndex findItem(const QAbstractItemModel *model, const Matches &matches, const QModelIndex &parent)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (matches(index.data().toString()))
            return index;
        // A row's children come before its next sibling: with A holding B, followed by C, the
        // order is A, B, C. Only children of column 0 are searched.
        const QModelIndex below = findItem(model, matches, index);
        if (below.isValid())
            return below;
    }
    return {};
}

} // namespace

QModelIndex findItemText(const QAbstractItemModel *model, const QString &text,
                         const QModelIndex &parent)
{
    return findItem(model, [&text](const QString &shown) { return shown == text; }, parent);
}

QModelIndex findItemTextStart(const QAbstractItemModel *model, const QString &start,
                              const QModelIndex &parent)
{
    return findItem(model, [&start](const QString &shown) { return shown.startsWith(start); }, parent);
}

QStringList rowTexts(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        // An empty cell keeps its place: "a", "" and "c" give "a||c".
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}
