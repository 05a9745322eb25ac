// The main window's marketing command.

#include "TARNAdmin.h"

#include "ManageMarketingDlg.h"
#include "QtApplication.h"

void TARNAdmin::on_pushButtonManageMarketing_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonManageMarketing")))
        return;
    ManageMarketingDlg dialog(db.get(), nullptr);
    if (Kalvex::QtApplication *app = Kalvex::QtApplication::instance())
        connect(&dialog, &ManageMarketingDlg::showBusyScreen, app, &Kalvex::QtApplication::showBusyScreen);
    // The dialog's own exec starts its background counts before it shows.
    dialog.exec();
}
