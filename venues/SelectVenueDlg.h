#pragma once

#include "VenueRecord.h"

#include <QDialog>
#include <QMap>

namespace Ui {
class SelectVenueDlg;
}

class SelectVenueWidget;

// A small modal dialog around SelectVenueWidget, with pickers for one or several venues.
class SelectVenueDlg : public QDialog
{
    Q_OBJECT
public:
    explicit SelectVenueDlg(QWidget *parent = nullptr);
    ~SelectVenueDlg() override;

    SelectVenueWidget *selectVenueWidget() const;

    // The chosen venue id, or -1 when cancelled or no venue row is selected.
    static int getVenue(const QString &title, QMap<int, VenueRecord> *venues);
    // The chosen venue ids (a whole group or region may be picked); empty when cancelled.
    static QList<int> getVenues(const QString &title, QMap<int, VenueRecord> *venues);

private:
    Ui::SelectVenueDlg *ui;
};
