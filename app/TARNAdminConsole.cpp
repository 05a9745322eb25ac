// The main window's console management commands.
#include "TARNAdmin.h"

#include "BusyScreen.h"
#include "ManageConsoleDlg.h"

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
    if (!commandPermitted(objectName))
        return;
    TARNCommon::showBusyScreenText(true, tr("Loading...Please Wait"));
    // An empty country stands for every venue.
    QMap<int, VenueRecord> countryVenues = venues;
    if (!country.isEmpty()) {
        for (auto it = countryVenues.begin(); it != countryVenues.end();) {
            if (it.value().country != country)
                it = countryVenues.erase(it);
            else
                ++it;
        }
    }
    ManageConsoleDlg dialog(countryVenues, country, nullptr);
    TARNCommon::showBusyScreenText(false);
    if (dialog.loaded)
        dialog.exec();
}
