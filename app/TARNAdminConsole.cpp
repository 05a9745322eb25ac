// The main window's console management commands.
#include "TARNAdmin.h"

#include "BusyScreen.h"
#include "Database.h"
#include "ManageConsoleDlg.h"

#include <QSet>

void TARNAdmin::on_pushButtonManageConsoleStuffAU_clicked()
{
    openConsoleManagement(QStringLiteral("pushButtonManageConsoleStuffAU"), QStringLiteral("Australia"));
}

void TARNAdmin::on_pushButtonManageConsoleStuffNZ_clicked()
{
    openConsoleManagement(QStringLiteral("pushButtonManageConsoleStuffNZ"), QStringLiteral("New Zealand"));
}

void TARNAdmin::on_pushButtonManageConsoleStuffTest_clicked()
{
    openConsoleManagement(QStringLiteral("pushButtonManageConsoleStuffTest"), QStringLiteral("Test"));
}

void TARNAdmin::on_pushButtonManageConsoleStuff_clicked()
{
    openConsoleManagement(QStringLiteral("pushButtonManageConsoleStuff"), QString());
}

void TARNAdmin::openConsoleManagement(const QString &objectName, const QString &country)
{
    if (!commandPermitted(objectName) || !venueListRead())
        return;
    TARNCommon::showBusyScreenText(true, tr("Loading...Please Wait"));
    const AdminUserRecord admin = db->currentAdminUser();
    // An empty country stands for every venue. For an administrator whose venues all lie in
    // one country, every venue they see is that country's: the server is asked for it alone,
    // since its items name their venue only, and a venue elsewhere may bear the same name.
    QString dialogCountry = country;
    QSet<QString> countries;
    for (const VenueRecord &venue : qAsConst(venues))
        countries.insert(venue.country);
    if (dialogCountry.isEmpty() && !admin.seesEveryVenue() && countries.size() == 1)
        dialogCountry = *countries.cbegin();
    QMap<int, VenueRecord> countryVenues = venues;
    if (!dialogCountry.isEmpty()) {
        for (auto it = countryVenues.begin(); it != countryVenues.end();) {
            if (it.value().country != dialogCountry)
                it = countryVenues.erase(it);
            else
                ++it;
        }
    }
    ManageConsoleDlg dialog(countryVenues, dialogCountry, nullptr);
    // The items a document, a data record or a linked fault may concern are those of every
    // venue the administrator sees (and spares), whichever country the dialog shows.
    dialog.setVisibleVenues(venues);
    // Forced deployment reaches the venues the administrator sees, whatever the dialog's country.
    if (!admin.seesEveryVenue())
        dialog.limitForcedDeploymentTo(venues);
    TARNCommon::showBusyScreenText(false);
    if (dialog.loaded)
        dialog.exec();
}
