/*
 * Wraps the venue selection widget in a modal dialog whose window geometry is restored on
 * construction and saved on destruction, cancelled or not. The two static pickers build the dialog
 * on the stack, fill the widget, run it, and read the selection while the dialog still exists.
 */
#include "SelectVenueDlg.h"
#include "ui_SelectVenueDlg.h"

#include "WindowSettings.h"

SelectVenueDlg::SelectVenueDlg(QWidget *parent) : QDialog(parent), ui(new Ui::SelectVenueDlg)
{
    ui->setupUi(this);
    Kalvex::WindowSettings(QStringLiteral("SelectVenueDlg")).restoreWindowGeometry(this);
}

SelectVenueDlg::~SelectVenueDlg()
{
    Kalvex::WindowSettings(QStringLiteral("SelectVenueDlg")).saveWindowGeometry(this);
    delete ui;
}

SelectVenueWidget *SelectVenueDlg::selectVenueWidget() const
{
    return ui->widgetSelectVenueWidget;
}

int SelectVenueDlg::getVenue(const QString &title, QMap<int, VenueRecord> *venues)
{
    SelectVenueDlg dialog;
    dialog.selectVenueWidget()->setVenues(venues);
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    int venueId = -1;
    QString venueName;
    dialog.selectVenueWidget()->getSelectedVenue(&venueId, &venueName);
    return venueId;
}

QList<int> SelectVenueDlg::getVenues(const QString &title, QMap<int, VenueRecord> *venues)
{
    SelectVenueDlg dialog;
    dialog.selectVenueWidget()->setVenues(venues);
    // Has to be set before exec(): it makes a click on a group or region select the venues below
    // it.
    dialog.selectVenueWidget()->multipleSelection = true;
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectVenueWidget()->getSelectedVenues();
}
