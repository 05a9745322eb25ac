#include "ViewRowsShown.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeView>

namespace Kalvex {

namespace {

int rowHeight(const QAbstractItemView *view)
{
    if (auto *table = qobject_cast<const QTableView *>(view))
        return table->verticalHeader()->defaultSectionSize();
    if (view->model() && view->model()->rowCount(view->rootIndex()) > 0)
        return qMax(view->fontMetrics().height(), view->sizeHintForRow(0));
    // Before its rows come: the style's height of an item with one line of text.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const QSize item = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view);
    return qMax(view->fontMetrics().height(), item.height());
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

int ViewRowsShown::heightFor(const QAbstractItemView *view, int rows, ScrollBarRoom scrollBar)
{
    int height = rows * rowHeight(view) + 2 * view->frameWidth();
    // A header hidden by the form (isHidden) takes no room; one not yet shown with its view does.
    const QHeaderView *header = columnHeader(view);
    if (header && !header->isHidden())
        height += headerHeight(header);
    const Qt::ScrollBarPolicy policy = view->horizontalScrollBarPolicy();
    if (policy == Qt::ScrollBarAlwaysOn
        || (scrollBar == ScrollBarRoom::WhenColumnsOutgrow && policy != Qt::ScrollBarAlwaysOff))
        height += view->horizontalScrollBar()->sizeHint().height();
    return height;
}

void ViewRowsShown::ensure(QAbstractItemView *view, int rows, ScrollBarRoom scrollBar)
{
    const int height = heightFor(view, rows, scrollBar);
    if (view->minimumHeight() < height)
        view->setMinimumHeight(height);
    if (view->maximumHeight() < height)
        view->setMaximumHeight(height);
}

} // namespace Kalvex
