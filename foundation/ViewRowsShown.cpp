#include "ViewRowsShown.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTreeView>

namespace Kalvex {

namespace {

int rowHeight(const QAbstractItemView *view)
{
    if (auto *table = qobject_cast<const QTableView *>(view))
        return table->verticalHeader()->defaultSectionSize();
    int height = view->fontMetrics().height();
    if (view->model() && view->model()->rowCount(view->rootIndex()) > 0)
        height = qMax(height, view->sizeHintForRow(0));
    return height;
}

const QHeaderView *columnHeader(const QAbstractItemView *view)
{
    if (auto *table = qobject_cast<const QTableView *>(view))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<const QTreeView *>(view))
        return tree->header();
    return nullptr;
}

// The header's height for one line of text, also while its model has no columns yet.
int headerHeight(const QHeaderView *header)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    option.text = QStringLiteral("Xg");
    const QSize section =
        header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
    return qMax(header->sizeHint().height(), section.height());
}

} // namespace

int ViewRowsShown::heightFor(const QAbstractItemView *view, int rows)
{
    int height = rows * rowHeight(view) + 2 * view->frameWidth();
    // A header hidden by the form (isHidden) takes no room; one not yet shown with its view does.
    const QHeaderView *header = columnHeader(view);
    if (header && !header->isHidden())
        height += headerHeight(header);
    if (view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        height += view->horizontalScrollBar()->sizeHint().height();
    return height;
}

void ViewRowsShown::ensure(QAbstractItemView *view, int rows)
{
    const int height = heightFor(view, rows);
    if (view->minimumHeight() < height)
        view->setMinimumHeight(height);
    if (view->maximumHeight() < height)
        view->setMaximumHeight(height);
}

} // namespace Kalvex
