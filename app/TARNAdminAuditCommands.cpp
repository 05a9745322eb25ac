// The main window's audit summary commands for Australia, New Zealand and the test venues.

#include "TARNAdmin.h"
#include "ui_TARNAdmin.h"

#include "AuditReportDlg.h"
#include "BusyScreen.h"
#include "CountryCommand.h"
#include "DialogBusyScreen.h"
#include "VisibleVenues.h"

// The permission comes first, so a refused press starts no clean-up and shows no busy text; the
// venues are read before the dialog is built from them.
void TARNAdmin::openAuditSummary(const CountryCommand &member, const QString &objectName)
{
    if (!commandPermitted(objectName))
        return;
    beginCountryReport();
    VisibleVenues visible;
    if (!readVisibleVenues(&visible))
        return;
    // The where fragment and the venue map come from the same read, so both limit the dialog by
    // the same venues.
    AuditReportDlg dialog(db.get(), ui->calendarWidgetInvoiceFromDate->selectedDate(),
                          ui->calendarWidgetInvoiceToDate->selectedDate(),
                          member.whereFragment(visible), venuesOfCountry(visible, member.country()),
                          member.dialogCountry(), nullptr);
    connectToBusyScreen(&dialog);
    // exec() blocks until the dialog closes, so the busy text is lowered before it.
    TARNCommon::showBusyScreenText(false);
    dialog.exec();
}

void TARNAdmin::on_pushButtonGenerateAuditSummaryAU_clicked()
{
    openAuditSummary(CountryCommand::australia(), QStringLiteral("pushButtonGenerateAuditSummaryAU"));
}

void TARNAdmin::on_pushButtonGenerateAuditSummaryNZ_clicked()
{
    openAuditSummary(CountryCommand::newZealand(), QStringLiteral("pushButtonGenerateAuditSummaryNZ"));
}

void TARNAdmin::on_pushButtonGenerateAuditSummaryTesting_clicked()
{
    // The name is what commandPermitted checks, so it must stay that of this slot's button.
    openAuditSummary(CountryCommand::testVenues(),
                     QStringLiteral("pushButtonGenerateAuditSummaryTesting"));
}
