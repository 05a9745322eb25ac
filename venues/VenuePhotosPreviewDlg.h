#pragma once

#include "UrlMaker.h"

#include <QDialog>
#include <QList>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace Ui {
class VenuePhotosPreviewDlg;
}

// Shows, for a set of venues and one chosen day, the server's scaled previews of the photos
// taken with the venues' setup inspections, under a heading per venue.
class VenuePhotosPreviewDlg : public QDialog
{
    Q_OBJECT

public:
    explicit VenuePhotosPreviewDlg(const QList<int> &venueIds, QWidget *parent = nullptr);
    ~VenuePhotosPreviewDlg() override;

public slots:
    // Fetches the photos of the day selected in the calendar and rebuilds the list.
    void updateModel();

private slots:
    void on_lineEditFilter_textChanged(const QString &text);

private:
    // The previews asked for: the venues and the chosen day.
    Kalvex::UrlMaker previewsCall() const;

    Ui::VenuePhotosPreviewDlg *ui;
    QStandardItemModel photosModel;
    QSortFilterProxyModel proxyModel;
    QList<int> venueIds;
};
