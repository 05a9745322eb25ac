// The main window's booking e-mail settings and compliance submissions commands.

#include "TARNAdmin.h"

#include "ComplianceSubmissionsDlg.h"
#include "Database.h"
#include "EmailDetailsDlg.h"
#include "FittedMessageBox.h"
#include "VisibleVenues.h"

using Kalvex::FittedMessageBox;

void TARNAdmin::on_pushButtonEditVenuePartyEmailDetails_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonEditVenuePartyEmailDetails")))
        return;
    int venueId = -1;
    QString venueName;
    // A region or group row names no venue whose settings could open: the user is told why
    // nothing opens.
    if (!selectedVenue(&venueId, &venueName)) {
        FittedMessageBox::information(nullptr, tr("No Venue Selected"),
                                      tr("Choose a venue in the list (not a country or region) to edit "
                                         "its party e-mail details."));
        return;
    }
    if (!venueReadForCommand(venueId, venueName))
        return;
    // The booking site of the venue as read, not as the list had it.
    EmailDetailsDlg dialog(venueId, venueName, db->getVenue().bookingSiteUniqueId, nullptr);
    // The dialog has told why when its settings did not load.
    if (dialog.settingsLoaded)
        dialog.exec();
}

void TARNAdmin::on_pushButtonViewComplianceForVenue_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonViewComplianceForVenue")))
        return;
    int venueId = -1;
    QString venueName;
    // Without a selected venue the dialog offers every venue; a selected one must be current.
    if (selectedVenue(&venueId, &venueName) && !makeVenueCurrent(venueId, venueName))
        return;
    VisibleVenues visible;
    if (!readVisibleVenues(&visible))
        return;
    ComplianceSubmissionsDlg dialog(db.get(), venueId, visible, nullptr);
    dialog.exec();
}
