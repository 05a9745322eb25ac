// The main window's marketing command.

#include "TARNAdmin.h"

#include "CommandReach.h"
#include "Database.h"
#include "ManageMarketingDlg.h"
#include "QtApplication.h"

void TARNAdmin::on_pushButtonManageMarketing_clicked()
{
    // Whether the marketing account is in sight is judged by the venues read.
    if (!commandPermitted(QStringLiteral("pushButtonManageMarketing")) || !venueListRead())
        return;
    const bool accountInSight = CommandReach::isWithinSight(
        db->currentAdminUser(), venues, QString::fromLatin1(CommandReach::MarketingAccountCommands[0]));
    ManageMarketingDlg dialog(db.get(),
                              accountInSight ? ManageMarketingDlg::AccountInSight
                                             : ManageMarketingDlg::AccountOutOfSight,
                              nullptr);
    if (Kalvex::QtApplication *app = Kalvex::QtApplication::instance())
        connect(&dialog, &ManageMarketingDlg::showBusyScreen, app, &Kalvex::QtApplication::showBusyScreen);
    // The dialog's own exec starts its background counts before it shows.
    dialog.exec();
}
