#pragma once

#include "ReadId.h"
#include "SortFilterProxyModel.h"
#include "VenueRecord.h"

#include <QMap>
#include <QMultiMap>
#include <QStandardItemModel>
#include <QWidget>

namespace Ui {
class SelectVenueWidget;
}

// One child entry shown under a venue row (for example a venue note), by its whole id.
struct VenueChildItem
{
    Kalvex::ReadId itemId = 0;
    QString text;
};

// The program's venue picker: a filterable tree of the owner's venues grouped by country group
// and region. It never loads venues itself; the owner hands it a pointer to its venue map.
class SelectVenueWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SelectVenueWidget(QWidget *parent = nullptr);
    ~SelectVenueWidget() override;

    void setVenues(QMap<int, VenueRecord> *venues);
    void populateTree();
    bool getSelectedVenue(int *venueId, QString *venueName) const;
    QList<int> getSelectedVenues() const;
    // The items by the id of the venue each belongs to: an id of no venue of the tree (beyond the
    // venues this administrator sees, or beyond the venue ids there are) lists its items
    // nowhere.
    int setVenueChildItems(const QMultiMap<Kalvex::ReadId, VenueChildItem> &items, const QString &caption);
    // The owner could not read the child items: no row counts them (a count would read as
    // none), every group, region and venue row says instead that they were not read.
    void markVenueChildItemsNotRead(const QString &caption);
    // The owner could not read its venues: the tree says so until venues are set.
    void markVenuesNotRead();

    // In multiple-selection mode a click on a group or region selects everything below it.
    bool multipleSelection = false;

signals:
    void venueSelected(int venueId);
    void venueSelected(const QString &text);
    void itemForVenueSelected(Kalvex::ReadId itemId);

private slots:
    void on_treeViewVenueFilter_clicked(const QModelIndex &index);
    void on_lineEditVenueFilter_textChanged(const QString &text);

private:
    int addChildItems(QStandardItem *parent, const QMultiMap<Kalvex::ReadId, VenueChildItem> &items);
    void markRowsNotRead(QStandardItem *parent);
    void selectBelow(const QModelIndex &proxyIndex);

    Ui::SelectVenueWidget *ui;
    QMap<int, VenueRecord> *venues = nullptr;
    QStandardItemModel itemModel;
    Kalvex::SortFilterProxyModel proxyModel;
    QString childCaption;
};
