#include "RowsInView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>

namespace Kalvex {

namespace {

// Room around a row's line of text; the view is measured before it is shown, so this leaves
// some slack.
const int LinePadding = 6;

} // namespace

void RowsInView::keepAtLeast(QAbstractItemView *view, int rows)
{
    const int lineHeight = view->fontMetrics().height() + LinePadding;
    int rowHeight = lineHeight;
    const QHeaderView *header = nullptr;
    if (auto *table = qobject_cast<QTableView *>(view)) {
        rowHeight = qMax(rowHeight, table->verticalHeader()->defaultSectionSize());
        header = table->horizontalHeader();
    } else if (auto *tree = qobject_cast<QTreeView *>(view)) {
        header = tree->header();
    }
    // A header without columns yet measures nothing: it gets at least one line.
    const int headerHeight =
        header && !header->isHidden() ? qMax(header->sizeHint().height(), lineHeight) : 0;
    // Columns wider than the view bring a scroll bar under the rows.
    const int scrollBarHeight = view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
        ? 0
        : view->horizontalScrollBar()->sizeHint().height();
    view->setMinimumHeight(headerHeight + rows * rowHeight + scrollBarHeight
                           + 2 * view->frameWidth());
}

} // namespace Kalvex
