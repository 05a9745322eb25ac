/*
 * Renders an item view as text by joining two sources: the header decides which columns appear and
 * in what order, the model supplies the texts. shownListLines picks the columns once and addRows
 * walks the rows recursively with that list. The walk follows the model alone, so rows under a
 * collapsed branch are listed too.
 */
#include "ShownList.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace {

void addRows(const QAbstractItemModel *model, const QModelIndex &parent, const QList<int> &columns,
             const QString &indent, QStringList *lines)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        QStringList cells;
        for (int column : columns)
            cells << model->index(row, column, parent).data().toString();
        *lines << indent + cells.join(QStringLiteral(" | "));
        // Child rows are looked up under column 0, where Qt's tree models keep them, even if that
        // column is hidden or moved.
        const QModelIndex first = model->index(row, 0, parent);
        if (model->hasChildren(first))
            addRows(model, first, columns, indent + QStringLiteral("  "), lines);
    }
}

} // namespace

QStringList shownListLines(QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return {QStringLiteral("no model")};
    const QHeaderView *header = nullptr;
    if (auto *table = qobject_cast<QTableView *>(view))
        header = table->horizontalHeader();
    else if (auto *tree = qobject_cast<QTreeView *>(view))
        header = tree->header();
    QList<int> columns;
    QStringList headers;
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        // With the second column dragged to the front, visual position 0 gives logical column 1.
        const int column = header ? header->logicalIndex(visual) : visual;
        if (column < 0 || (header && header->isSectionHidden(column)))
            continue;
        columns << column;
        headers << model->headerData(column, Qt::Horizontal).toString();
    }
    QStringList lines{QStringLiteral("columns: ") + headers.join(QStringLiteral(" | "))};
    addRows(model, QModelIndex(), columns, QString(), &lines);
    return lines;
}
