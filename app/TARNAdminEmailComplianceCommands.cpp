// The main window's booking e-mail settings and compliance submissions commands.

#include "TARNAdmin.h"

#include "ComplianceSubmissionsDlg.h"
#include "Database.h"
#include "EmailDetailsDlg.h"
#include "VisibleVenues.h"

void TARNAdmin::on_pushButtonEditVenuePartyEmailDetails_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonEditVenuePartyEmailDetails")))
        return;
    int venueId = -1;
    QString venueName;
    if (!selectedVenue(&venueId, &venueName))
        return;
    EmailDetailsDlg dialog(venueId, venueName, venues.value(venueId).bookingSiteUniqueId, nullptr);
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
