/*
 * Draws a table header whose labels form a tree: a second model holds the cells, and each leaf,
 * counted depth first, heads one section of the view. setModel() fetches that tree from the
 * table's model; sizing and painting then look up a section's leaf and follow its ancestors,
 * adding their heights or drawing them from the top down. A cell above several leaves spans their
 * sections and is drawn again for each one painted. Where no leaf is found, sizing and painting
 * fall back to QHeaderView's flat header.
 */
#include "HierarchicalHeaderView.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPointer>

// Walks the header model: top-level cells are the items of row 0 at the root, a cell's
// children the items of row 0 beneath it, one per column.
class HierarchicalHeaderView::Private
{
public:
    // A null header model or a cell without rows gives an empty list, which callers take as the
    // mark of a leaf.
    QModelIndexList children(const QModelIndex &cell) const
    {
        QModelIndexList result;
        if (!headerModel || headerModel->rowCount(cell) == 0)
            return result;
        const int columns = headerModel->columnCount(cell);
        for (int column = 0; column < columns; ++column)
            result.append(headerModel->index(0, column, cell));
        return result;
    }

    // The leaf that heads the section, or an invalid index when there is none.
    QModelIndex leafOfSection(int section) const
    {
        // Starts at -1 because findLeaf() raises it before comparing, so the first leaf is section
        // 0.
        int counter = -1;
        if (!headerModel)
            return QModelIndex();
        return findLeaf(QModelIndex(), section, &counter);
    }

    // Lists leaves in the order findLeaf() counts them, so the leaves of one cell head consecutive
    // logical sections. A cell that is itself a leaf gives an empty list, not itself; the
    // recursion here and paintSection() rely on that.
    QModelIndexList leavesUnder(const QModelIndex &cell) const
    {
        QModelIndexList leaves;
        for (const QModelIndex &child : children(cell)) {
            const QModelIndexList below = leavesUnder(child);
            if (below.isEmpty())
                leaves.append(child);
            else
                leaves += below;
        }
        return leaves;
    }

    // The cells from the leaf's top-level ancestor down to the leaf.
    static QModelIndexList chainDownTo(const QModelIndex &leaf)
    {
        QModelIndexList chain;
        for (QModelIndex cell = leaf; cell.isValid(); cell = cell.parent())
            chain.prepend(cell);
        return chain;
    }

    // Not owned; it turns null when the header model is destroyed, and lookups then find no leaf.
    QPointer<QAbstractItemModel> headerModel;

private:
    // Goes depth first, with one counter shared by the whole recursion. For a cell over two
    // leaves, followed by a childless cell, sections 0 and 1 are the two leaves and section 2 is
    // the childless cell; section 3 gives an invalid index.
    QModelIndex findLeaf(const QModelIndex &cell, int section, int *counter) const
    {
        for (const QModelIndex &child : children(cell)) {
            if (children(child).isEmpty()) {
                if (++*counter == section)
                    return child;
            } else {
                const QModelIndex found = findLeaf(child, section, counter);
                if (found.isValid())
                    return found;
            }
        }
        return QModelIndex();
    }
};

HierarchicalHeaderView::HierarchicalHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
    , d(new Private)
{
    setSectionsClickable(true);
    connect(this, &QHeaderView::sectionResized, this, &HierarchicalHeaderView::on_sectionResized);
}

HierarchicalHeaderView::~HierarchicalHeaderView()
{
    delete d;
}

void HierarchicalHeaderView::setModel(QAbstractItemModel *model)
{
    // Cleared first, so that a table model carrying no header tree does not keep the previous one.
    // The new tree is in place before the base call, so that whatever that call asks for already
    // uses it.
    d->headerModel.clear();
    if (model) {
        const QVariant carried = model->data(QModelIndex(), HeaderModelRole);
        if (carried.isValid())
            d->headerModel = qobject_cast<QAbstractItemModel *>(carried.value<QObject *>());
    }
    QHeaderView::setModel(model);
    const int columns = model ? model->columnCount() : 0;
    if (columns > 0)
        initializeSections(0, columns - 1);
}

QStyleOptionHeader HierarchicalHeaderView::sectionStyleOption(int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    if (window()->isActiveWindow())
        option.state |= QStyle::State_Active;
    option.textAlignment = Qt::AlignCenter;
    option.iconAlignment = Qt::AlignVCenter;
    option.section = logicalIndex;

    const int visual = visualIndex(logicalIndex);
    if (count() == 1)
        option.position = QStyleOptionHeader::OnlyOneSection;
    else if (visual == 0)
        option.position = QStyleOptionHeader::Beginning;
    else if (visual == count() - 1)
        option.position = QStyleOptionHeader::End;
    else
        option.position = QStyleOptionHeader::Middle;

    QItemSelectionModel *selection = selectionModel();
    if (sectionsClickable() && highlightSections() && selection) {
        // One selected cell in the column is enough for State_On; State_Sunken needs the whole
        // column selected.
        if (selection->columnIntersectsSelection(logicalIndex, rootIndex()))
            option.state |= QStyle::State_On;
        if (selection->isColumnSelected(logicalIndex, rootIndex()))
            option.state |= QStyle::State_Sunken;
    }
    if (selection) {
        // Takes visual positions, since neighbours are what stands side by side; past either end
        // nothing counts as selected. The parameter logicalIndex hides the method of that name,
        // hence the qualified call.
        const auto selectedAt = [&](int visualPosition) {
            return visualPosition >= 0 && visualPosition < count()
                && selection->isColumnSelected(QHeaderView::logicalIndex(visualPosition), rootIndex());
        };
        const bool previous = selectedAt(visual - 1);
        const bool next = selectedAt(visual + 1);
        if (previous && next)
            option.selectedPosition = QStyleOptionHeader::NextAndPreviousAreSelected;
        else if (previous)
            option.selectedPosition = QStyleOptionHeader::PreviousIsSelected;
        else if (next)
            option.selectedPosition = QStyleOptionHeader::NextIsSelected;
        else
            option.selectedPosition = QStyleOptionHeader::NotAdjacent;
    }
    // As in QHeaderView, ascending order is shown with SortDown.
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        option.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder
            ? QStyleOptionHeader::SortDown
            : QStyleOptionHeader::SortUp;
    return option;
}

QSize HierarchicalHeaderView::cellSize(const QModelIndex &cell,
                                       const QStyleOptionHeader &sectionOption) const
{
    QSize size;
    // A hint only sets a minimum: without one, size stays at (-1, -1) and the measured size wins.
    const auto hint = cell.data(Qt::SizeHintRole);
    if (hint.isValid())
        size = hint.toSize();

    QFont cellFont = font();
    const auto fontData = cell.data(Qt::FontRole);
    if (fontData.isValid() && fontData.canConvert<QFont>())
        cellFont = fontData.value<QFont>();
    // Measured in bold, as QHeaderView does, so that a label the style draws bold still fits.
    cellFont.setBold(true);
    const QFontMetrics metrics(cellFont);

    QSize textSize = metrics.size(0, cell.data(Qt::DisplayRole).toString());
    // A cell with HeaderModelRole set is painted with its label turned, so the text's width
    // becomes height.
    if (cell.data(HeaderModelRole).isValid())
        textSize.transpose();

    // The style's margins and sort arrow, without the height it gives an empty text.
    QStyleOptionHeader option = sectionOption;
    option.fontMetrics = metrics;
    const QSize decorations = style()->sizeFromContents(QStyle::CT_HeaderSection, &option,
                                                        QSize(), this);
    const QSize emptyText = metrics.size(0, QString());
    // An empty text still measures one line high, and decorations includes that line. With text 60
    // by 14, decorations 8 by 18 and emptyText 0 by 14, the cell needs 68 by 18.
    return size.expandedTo(textSize + decorations - emptyText);
}

QSize HierarchicalHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    const QModelIndex leaf = d->leafOfSection(logicalIndex);
    if (!leaf.isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const QStyleOptionHeader option = sectionStyleOption(logicalIndex);
    QSize size = cellSize(leaf, option);
    // The leaf alone sets the width; ancestors add only height. A leaf 20 high under one ancestor
    // 24 high gives 44.
    for (QModelIndex ancestor = leaf.parent(); ancestor.isValid(); ancestor = ancestor.parent())
        size.rheight() += cellSize(ancestor, option).height();
    return size;
}

void HierarchicalHeaderView::paintCell(QPainter *painter, const QModelIndex &cell,
                                       const QRect &cellRect, QStyleOptionHeader option) const
{
    const auto foreground = cell.data(Qt::ForegroundRole);
    if (foreground.canConvert<QBrush>())
        option.palette.setBrush(QPalette::ButtonText, foreground.value<QBrush>());
    const auto background = cell.data(Qt::BackgroundRole);
    if (background.canConvert<QBrush>()) {
        // Both roles are set, so that the colour shows whichever of them the style fills with.
        option.palette.setBrush(QPalette::Button, background.value<QBrush>());
        option.palette.setBrush(QPalette::Window, background.value<QBrush>());
    }
    option.text = cell.data(Qt::DisplayRole).toString();
    option.rect = cellRect;

    // Keeps the turn below from carrying over to the next cell.
    painter->save();
    if (cell.data(HeaderModelRole).isValid()) {
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        painter->rotate(-90);
        QRect turned(0, 0, cellRect.height(), cellRect.width());
        // After the turn a point (x, y) lands at (y, -x). A cell centred on (50, 20) is therefore
        // placed at (-20, 50), which lands on (50, 20) again.
        turned.moveCenter(QPoint(-cellRect.center().y(), cellRect.center().x()));
        option.rect = turned;
        style()->drawControl(QStyle::CE_HeaderLabel, &option, painter, this);
    } else {
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
    }
    painter->restore();
}

void HierarchicalHeaderView::paintSection(QPainter *painter, const QRect &rect,
                                          int logicalIndex) const
{
    const QModelIndex leaf = rect.isValid() ? d->leafOfSection(logicalIndex) : QModelIndex();
    if (!leaf.isValid()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }

    const QPointF brushOrigin = painter->brushOrigin();
    const QStyleOptionHeader sectionOption = sectionStyleOption(logicalIndex);
    const QModelIndexList chain = Private::chainDownTo(leaf);
    int top = rect.top();
    for (const QModelIndex &cell : chain) {
        const bool isLeaf = cell == leaf;
        QStyleOptionHeader option = sectionOption;
        // The selection state is that of one section, so a cell spanning several does not show it.
        if (!isLeaf)
            option.state &= ~(QStyle::State_Sunken | QStyle::State_On);

        // The leaf takes all the height left, so branches of unequal depth end at the same bottom
        // edge: in a header 60 high, a leaf under one ancestor of 20 gets 40.
        const int height = isLeaf ? rect.top() + rect.height() - top
                                  : cellSize(cell, sectionOption).height();
        int width = sectionSize(logicalIndex);
        int left = rect.left();
        const QModelIndexList leaves = d->leavesUnder(cell);
        if (!leaves.isEmpty()) {
            // The cell spans its leaves' sections, starting at its first leaf's section.
            const int position = leaves.indexOf(leaf);
            // Painting section 4, the second of three leaves with widths 40, 50 and 60, gives
            // position 1 and firstSection 3; the cell is 150 wide and starts 40 left of this
            // section.
            const int firstSection = logicalIndex - position;
            width = 0;
            for (int i = 0; i < leaves.size(); ++i)
                width += sectionSize(firstSection + i);
            for (int i = 0; i < position; ++i)
                left -= sectionSize(firstSection + i);
        }
        paintCell(painter, cell, QRect(left, top, width, height), option);
        top += height;
    }
    painter->setBrushOrigin(brushOrigin);
}

void HierarchicalHeaderView::on_sectionResized(int logicalIndex)
{
    if (isSectionHidden(logicalIndex))
        return;
    const QModelIndex leaf = d->leafOfSection(logicalIndex);
    if (!leaf.isValid())
        return;
    const QModelIndex topCell = Private::chainDownTo(leaf).constFirst();
    // A top-level cell that is itself the leaf has no leaves under it, so this is -1 and the loop
    // does not run. For the third leaf it is 2, and the two sections before are updated.
    const int earlierLeaves = d->leavesUnder(topCell).indexOf(leaf);
    // Every earlier leaf of the same top-level cell heads a section whose spanning cells
    // changed width.
    int section = logicalIndex;
    for (int i = earlierLeaves; i > 0; --i) {
        --section;
        const int width = viewport()->width();
        const int height = viewport()->height();
        const int position = sectionViewportPosition(section);
        // The area runs from the section to the viewport's far edge in reading direction, as a
        // resize also shifts the sections that follow.
        const QRect changed = isRightToLeft()
            ? QRect(0, 0, position + sectionSize(section), height)
            : QRect(position, 0, width - position, height);
        viewport()->update(changed);
    }
}
