/*
 * Shows the venues as a filterable tree of country, region and venue, and reports the choice
 * through signals or through the selection getters. Each change of content rebuilds the source
 * model from the venue map given to setVenues, then lays child items or not-read marks over the
 * fresh tree. Rows are told apart by their cells: groups and regions have one, child items two
 * (text, id), venues three (text, id, plain name). The view, its selection and clicks deal in
 * proxy indexes, while the building code works on source items.
 */
#include "SelectVenueWidget.h"
#include "ui_SelectVenueWidget.h"

#include "IdIn.h"
#include "IdOut.h"
#include "ReadFailure.h"
#include "ReadIdMetaType.h"
#include "StoredInt.h"
#include "VenueDlg.h"

#include <QItemSelectionModel>

SelectVenueWidget::SelectVenueWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::SelectVenueWidget), proxyModel(this)
{
    Kalvex::registerReadIdMetaType();
    ui->setupUi(this);
    proxyModel.setSourceModel(&itemModel);
    // Column -1 makes the filter look at every column, the hidden ones too, so typing 12 also
    // finds the venue whose id is 12.
    proxyModel.setFilterKeyColumn(-1);
    proxyModel.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxyModel.setDynamicSortFilter(true);
    proxyModel.sort(0, Qt::AscendingOrder);
    ui->treeViewVenueFilter->setModel(&proxyModel);
    ui->treeViewVenueFilter->sortByColumn(0, Qt::AscendingOrder);
}

SelectVenueWidget::~SelectVenueWidget()
{
    // The view is a child widget and goes only with the QWidget base, after the member models are
    // destroyed; detaching it here keeps it from still being attached while they go.
    ui->treeViewVenueFilter->setModel(nullptr);
    delete ui;
}

// The map is kept by pointer and read again at each rebuild, so it must outlive this widget's use
// of it. Null is accepted and gives a tree without venues.
void SelectVenueWidget::setVenues(QMap<int, VenueRecord> *venueMap)
{
    venues = venueMap;
    TARNCommon::clearNotReadMark(ui->treeViewVenueFilter);
    populateTree();
}

void SelectVenueWidget::markVenuesNotRead()
{
    TARNCommon::markNotRead(ui->treeViewVenueFilter, tr("The venues"));
}

void SelectVenueWidget::populateTree()
{
    itemModel.clear();
    QMap<QString, QStandardItem *> regionRows;
    // The group is part of the key because two countries may each have a region of the same name:
    // "A::North" and "B::North" stay separate rows.
    auto regionKey = [](const QString &group, const QString &region) {
        return QStringLiteral("%1::%2").arg(group, region);
    };

    const QMultiMap<QString, QString> regions = VenueDlg::getCountryRegionMap();
    QStandardItem *groupRow = nullptr;
    QString previousGroup;
    // The map iterates in key order, so the regions of one group are adjacent and comparing with
    // the previous key is enough to create one row per group.
    for (auto it = regions.cbegin(); it != regions.cend(); ++it) {
        if (!groupRow || it.key() != previousGroup) {
            groupRow = new QStandardItem(it.key());
            itemModel.appendRow(groupRow);
            previousGroup = it.key();
        }
        auto *regionRow = new QStandardItem(it.value());
        groupRow->appendRow(regionRow);
        regionRows.insert(regionKey(it.key(), it.value()), regionRow);
    }

    if (venues) {
        for (auto venue = venues->cbegin(); venue != venues->cend(); ++venue) {
            const VenueRecord &record = venue.value();
            const QString key = regionKey(record.country, record.region);
            QStandardItem *regionRow = regionRows.value(key);
            // A venue may name a country or region the map lacks. An existing country row is
            // reused and gains only the region; otherwise both are created, so the venue is still
            // listed.
            if (!regionRow) {
                QStandardItem *countryRow = nullptr;
                for (int row = 0; row < itemModel.rowCount(); ++row) {
                    if (itemModel.item(row, 0)->text() == record.country) {
                        countryRow = itemModel.item(row, 0);
                        break;
                    }
                }
                if (!countryRow) {
                    countryRow = new QStandardItem(record.country);
                    itemModel.appendRow(countryRow);
                }
                regionRow = new QStandardItem(record.region);
                countryRow->appendRow(regionRow);
                regionRows.insert(key, regionRow);
            }
            // A venue "Arena" with user id "u7" and id 12 becomes the cells "Arena (u7)", "12" and
            // "Arena". The third cell must stay exclusive to venues, since the getters and the
            // click handler recognise a venue by it.
            regionRow->appendRow({new QStandardItem(QStringLiteral("%1 (%2)").arg(record.name, record.userId)),
                                  new QStandardItem(QString::number(record.venueDbId)),
                                  new QStandardItem(record.name)});
        }
    }

    // Walking the collected pointers instead of row numbers means a removal cannot make the loop
    // skip a row. removeRow deletes the item, so regionRows must not be used after this. Group
    // rows stay even when their last region goes.
    for (QStandardItem *regionRow : qAsConst(regionRows)) {
        if (!regionRow->hasChildren())
            regionRow->parent()->removeRow(regionRow->row());
    }

    ui->treeViewVenueFilter->setColumnHidden(1, true);
    ui->treeViewVenueFilter->setColumnHidden(2, true);
}

// With several venues selected the last one in the selection wins. When none is, the id is -1, the
// result false, and venueName keeps whatever the caller had in it.
bool SelectVenueWidget::getSelectedVenue(int *venueId, QString *venueName) const
{
    *venueId = -1;
    const QModelIndexList selected = ui->treeViewVenueFilter->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        const QModelIndex idIndex = index.sibling(index.row(), 1);
        const QModelIndex nameIndex = index.sibling(index.row(), 2);
        if (idIndex.isValid() && nameIndex.isValid()) {
            *venueId = Kalvex::StoredInt::ofCell(idIndex);
            *venueName = nameIndex.data().toString();
        }
    }
    return *venueId != -1;
}

QList<int> SelectVenueWidget::getSelectedVenues() const
{
    QList<int> ids;
    const QModelIndexList selected = ui->treeViewVenueFilter->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        // A selected row contributes several indexes; taking only its id cell yields each venue
        // once. This relies on whole rows being selected.
        if (index.column() != 1)
            continue;
        // A child item also has an id in column 1, but of the item, not of a venue; the absent
        // third cell keeps it out.
        if (proxyModel.index(index.row(), 2, index.parent()).isValid())
            ids.append(Kalvex::StoredInt::ofCell(index));
    }
    return ids;
}

// Returns how many items found their venue in the tree; items of other venues are dropped and not
// counted. Rebuilding first removes the children and counts of an earlier call, which would
// otherwise pile up. The caption follows the number directly, so it brings its own space: " notes"
// gives "(3 notes)".
int SelectVenueWidget::setVenueChildItems(const QMultiMap<Kalvex::ReadId, VenueChildItem> &items,
                                          const QString &caption)
{
    childCaption = caption;
    populateTree();
    return addChildItems(nullptr, items);
}

// Works depth first, with a null parent standing for the top level. Venues with 2 and 1 items make
// their region and its group both read 3. A region without items shows 0, whereas a venue without
// items keeps its plain text.
int SelectVenueWidget::addChildItems(QStandardItem *parent,
                                     const QMultiMap<Kalvex::ReadId, VenueChildItem> &items)
{
    int total = 0;
    const int rows = parent ? parent->rowCount() : itemModel.rowCount();
    for (int row = 0; row < rows; ++row) {
        QStandardItem *item = parent ? parent->child(row, 0) : itemModel.item(row, 0);
        QStandardItem *idItem = parent ? parent->child(row, 1) : itemModel.item(row, 1);
        // Descends before this row gets its own children, so the items appended below are never
        // themselves searched for venues.
        if (item->hasChildren())
            total += addChildItems(item, items);
        if (!idItem)
            continue;
        const Kalvex::ReadId venueId = Kalvex::IdIn::fromText(idItem->text());
        int added = 0;
        // constFind lands on the first entry of the venue's key and equal keys are adjacent, so
        // the loop ends at the first other key.
        for (auto it = items.constFind(venueId); it != items.cend() && it.key() == venueId; ++it) {
            auto *childText = new QStandardItem(it.value().text);
            QFont font = childText->font();
            font.setItalic(true);
            childText->setFont(font);
            item->appendRow({childText, new QStandardItem(Kalvex::IdOut::text(it.value().itemId))});
            ++added;
        }
        if (added > 0) {
            item->setText(QStringLiteral("%1 (%2%3)").arg(item->text(), QString::number(added), childCaption));
            total += added;
        }
    }
    if (parent)
        parent->setText(QStringLiteral("%1 (%2%3)").arg(parent->text(), QString::number(total), childCaption));
    return total;
}

void SelectVenueWidget::markVenueChildItemsNotRead(const QString &caption)
{
    // Rebuilding drops earlier children and counts, which would otherwise stand beside the mark as
    // if they were current.
    childCaption = caption;
    populateTree();
    markRowsNotRead(nullptr);
}

// Marks rows at every depth, venues included; the recursion ends at rows without children. The
// caption is trimmed because here it opens the mark instead of following a number.
void SelectVenueWidget::markRowsNotRead(QStandardItem *parent)
{
    const QString mark = QStringLiteral("%1: %2").arg(childCaption.trimmed(), TARNCommon::notReadText());
    const int rows = parent ? parent->rowCount() : itemModel.rowCount();
    for (int row = 0; row < rows; ++row) {
        QStandardItem *item = parent ? parent->child(row, 0) : itemModel.item(row, 0);
        markRowsNotRead(item);
        item->setText(QStringLiteral("%1 (%2)").arg(item->text(), mark));
    }
}

// Connected by its name through setupUi, so renaming the slot or the tree view breaks the
// connection without a compile error.
void SelectVenueWidget::on_treeViewVenueFilter_clicked(const QModelIndex &index)
{
    if (index.isValid()) {
        if (!multipleSelection) {
            emit venueSelected(Kalvex::StoredInt::ofCell(index.sibling(index.row(), 1)));
            emit venueSelected(index.sibling(index.row(), 0).data().toString());
        } else {
            selectBelow(index.sibling(index.row(), 0));
        }
    }
    // An id cell without a name cell means a child item was clicked; this is reported in both
    // selection modes. An invalid index has no valid siblings and so emits nothing.
    const QModelIndex idIndex = index.sibling(index.row(), 1);
    if (!index.sibling(index.row(), 2).isValid() && idIndex.isValid())
        emit itemForVenueSelected(Kalvex::IdIn::fromData(idIndex.data()));
}

void SelectVenueWidget::on_lineEditVenueFilter_textChanged(const QString &text)
{
    // A plain wildcard search anywhere in the text; the file-name form of wildcards would stop
    // "*" at a "/" and lose venues whose names contain one.
    proxyModel.setFilterWildcard(text);
    // Matches under collapsed rows would otherwise stay out of view.
    ui->treeViewVenueFilter->expandAll();
}

// Needs a valid column 0 index, as that cell holds the children. Adds to the selection without
// clearing it.
void SelectVenueWidget::selectBelow(const QModelIndex &proxyIndex)
{
    QItemSelectionModel *selection = ui->treeViewVenueFilter->selectionModel();
    // The count comes from the source and is used for proxy rows, so it may be too high under a
    // filter: with 5 children and 2 shown, rows 0 and 1 are selected and 2 to 4 are invalid and
    // skipped. Filtered-out venues are thus not picked.
    const int children = itemModel.itemFromIndex(proxyModel.mapToSource(proxyIndex))->rowCount();
    for (int i = 0; i < children; ++i) {
        const QModelIndex child = proxyModel.index(i, 0, proxyIndex);
        if (!child.isValid())
            continue;
        // The Rows flag brings the id cell into the selection, which getSelectedVenues depends on.
        selection->select(child, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selectBelow(child);
    }
}
