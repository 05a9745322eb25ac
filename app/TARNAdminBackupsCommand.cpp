// The main window's backups command: the backups browser over the venues that keep backups.
#include "TARNAdmin.h"

#include "BackupsDlg.h"

void TARNAdmin::on_pushButtonManageVenueBackups_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonManageVenueBackups")) || !venueListRead())
        return;
    // Archived, test and unallocated venues keep no backups of their own.
    static const QStringList countriesWithoutBackups = {
        QStringLiteral("Archived"), QStringLiteral("Test"), QStringLiteral("Z AU Unallocated"),
        QStringLiteral("Z NZ Unallocated")};
    QMap<int, VenueRecord> venuesWithBackups = venues;
    for (auto venue = venuesWithBackups.begin(); venue != venuesWithBackups.end();) {
        if (countriesWithoutBackups.contains(venue->country))
            venue = venuesWithBackups.erase(venue);
        else
            ++venue;
    }
    BackupsDlg dialog(venuesWithBackups, nullptr);
    dialog.exec();
}
