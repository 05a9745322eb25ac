// The main window's synchronise log commands, one per country.
#include "TARNAdmin.h"

#include "BusyScreen.h"
#include "SynchroniseLogDlg.h"

void TARNAdmin::showSynchroniseLog(const QString &commandName, const QString &country)
{
    if (!commandPermitted(commandName))
        return;
    TARNCommon::showBusyScreenText(true, tr("Generating Data...Please wait"));
    removeDuplicateEmptyOrders();
    // The dialog reads the console database while it is built, under the busy screen.
    SynchroniseLogDlg dialog(venues, country, nullptr);
    TARNCommon::showBusyScreenText(false);
    dialog.exec();
}

void TARNAdmin::on_pushButtonSynchroniseLogAU_clicked()
{
    showSynchroniseLog(QStringLiteral("pushButtonSynchroniseLogAU"), QStringLiteral("Australia"));
}

void TARNAdmin::on_pushButtonSynchroniseLogNZ_clicked()
{
    showSynchroniseLog(QStringLiteral("pushButtonSynchroniseLogNZ"), QStringLiteral("New Zealand"));
}

void TARNAdmin::on_pushButtonSynchroniseLogTesting_clicked()
{
    showSynchroniseLog(QStringLiteral("pushButtonSynchroniseLogTesting"), QStringLiteral("Test"));
}
