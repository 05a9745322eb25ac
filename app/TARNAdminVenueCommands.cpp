// The main window's venue commands: add a venue, edit the selected venue, venue notes.
#include "TARNAdmin.h"
#include "ui_TARNAdmin.h"

#include "BusyScreen.h"
#include "Database.h"
#include "QtApplication.h"
#include "VenueDlg.h"
#include "VenueNoteDlg.h"

void TARNAdmin::on_pushButtonAddVenue_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonAddVenue")))
        return;
    // The id -1 stands for a venue that does not exist yet.
    VenueDlg dialog(db.get(), -1, nullptr);
    // The list is reloaded only when the dialog was accepted; cancelling leaves it as it is.
    if (dialog.exec() == QDialog::Accepted)
        populateVenues();
}

void TARNAdmin::on_pushButtonEditVenueDetails_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonEditVenueDetails")))
        return;
    int venueId = -1;
    QString venueName;
    // With no venue selected the command ends without a message.
    if (!ui->widgetSelectVenueWidget->getSelectedVenue(&venueId, &venueName))
        return;
    VenueDlg dialog(db.get(), venueId, nullptr);
    if (dialog.exec() == QDialog::Accepted)
        populateVenues();
}

// The venue list must have been read, because the dialog works from the window's own map and not
// from a fresh read.
void TARNAdmin::on_pushButtonVenueNotes_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonVenueNotes")) || !venueListRead())
        return;
    TARNCommon::showBusyScreenText(true, tr("Loading...Please Wait"));
    VenueNoteDlg dialog(&venues, db->currentAdminUser().adminUserDbId, nullptr);
    if (Kalvex::QtApplication *app = Kalvex::QtApplication::instance())
        connect(&dialog, &VenueNoteDlg::showBusyScreen, app, &Kalvex::QtApplication::showBusyScreen);
    // The busy screen covers only the building of the dialog and is down before the user can work
    // in it.
    TARNCommon::showBusyScreenText(false);
    dialog.exec();
}
