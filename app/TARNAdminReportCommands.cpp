// The main window's country report commands: daily sales, sales comparison and party audit
// for Australia, New Zealand and the test venues.

#include "TARNAdmin.h"
#include "ui_TARNAdmin.h"

#include "BusyScreen.h"
#include "CountryCommand.h"
#include "DailySalesComparisonDlg.h"
#include "DailySalesDlg.h"
#include "Database.h"
#include "DialogBusyScreen.h"
#include "PartyAuditDlg.h"
#include "QtApplication.h"
#include "ReadFailure.h"
#include "VisibleVenues.h"

using TARNCommon::showBusyScreenText;

namespace {

// Connects a dialog's busy signal to the application's busy screen, closes the command's
// busy screen and runs the dialog.
template<typename Dialog>
void runWithBusyScreen(Dialog &dialog)
{
    // The signal is connected before exec, so that the dialog can raise the busy screen again
    // while it runs.
    connectToBusyScreen(&dialog);
    showBusyScreenText(false);
    dialog.exec();
}

// The result is null when there is no application object, and the report dialogs are then built
// with a null mailer. The mailer belongs to the application, so callers must not delete it.
Kalvex::SendgridInterface *applicationMailer()
{
    Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
    return app ? &app->sendgridInterface : nullptr;
}

} // namespace

// From here on the busy screen is up, and each report has to bring it down: readVisibleVenues does
// so when the read fails, runWithBusyScreen when the dialog is ready.
void TARNAdmin::beginCountryReport()
{
    showBusyScreenText(true, tr("Generating Data...Please wait"));
    removeDuplicateEmptyOrders();
}

// On false the caller's venues are left as they were, the busy screen is closed and the failure
// has been shown, so the caller only has to return.
bool TARNAdmin::readVisibleVenues(VisibleVenues *visible)
{
    // Read afresh, so that a report also takes the venues added since the list was loaded.
    QMap<int, VenueRecord> fresh;
    if (db->getVenues(fresh)) {
        *visible = VisibleVenues(fresh);
        return true;
    }
    showBusyScreenText(false);
    TARNCommon::showReadFailure(this, tr("Venues Not Read"), tr("The venues"),
                                TARNCommon::databaseLookupFailureReason(db->lastError));
    return false;
}

// The country is compared exactly, and the result is empty when no venue matches. The ids stay the
// keys of the new map.
QMap<int, VenueRecord> TARNAdmin::venuesOfCountry(const VisibleVenues &visible,
                                                  const QString &country)
{
    QMap<int, VenueRecord> ofCountry;
    for (auto it = visible.venues().cbegin(); it != visible.venues().cend(); ++it) {
        if (it.value().country == country)
            ofCountry.insert(it.key(), it.value());
    }
    return ofCountry;
}

// The three open methods share one order: permission, busy screen, fresh venues, dialog. The
// object name is what the permission is checked against, so it must be that of the button clicked.
void TARNAdmin::openDailySales(const CountryCommand &member, const QString &objectName)
{
    if (!commandPermitted(objectName))
        return;
    beginCountryReport();
    VisibleVenues visible;
    if (!readVisibleVenues(&visible))
        return;
    // The range comes from the same two calendars that set the first and last day of an invoice
    // run.
    DailySalesDlg dialog(db.get(), ui->calendarWidgetInvoiceFromDate->selectedDate(),
                         ui->calendarWidgetInvoiceToDate->selectedDate(), applicationMailer(), nullptr);
    dialog.setGlobalMode(true);
    dialog.setVenueWhereClause(member.whereFragment(visible));
    dialog.initialise(true, member.dialogCountry());
    runWithBusyScreen(dialog);
}

void TARNAdmin::openSalesComparison(const CountryCommand &member, const QString &objectName)
{
    if (!commandPermitted(objectName))
        return;
    beginCountryReport();
    VisibleVenues visible;
    if (!readVisibleVenues(&visible))
        return;
    // Over a leap day the earlier range shifts by a date: 1 March 2024 less 365 days is 2 March
    // 2023. As 365 is 52 weeks and one day, the weekdays also differ by one.
    const QDate from = ui->calendarWidgetInvoiceFromDate->selectedDate();
    const QDate to = ui->calendarWidgetInvoiceToDate->selectedDate();
    // The second range lies exactly 365 days earlier, not one calendar year.
    DailySalesComparisonDlg dialog(db.get(), from, to, from.addDays(-365), to.addDays(-365),
                                   applicationMailer(), nullptr);
    // The comparison uses its own fragment, not the whereFragment that the other two reports take.
    dialog.setVenueWhereClause(member.comparisonFragment(visible));
    dialog.setGlobalMode(true, member.dialogCountry());
    runWithBusyScreen(dialog);
}

// The dialog gets the venues in two forms, a query fragment and a map of the country's venues,
// both built from the same read so that they agree.
void TARNAdmin::openPartyAudit(const CountryCommand &member, const QString &objectName)
{
    if (!commandPermitted(objectName))
        return;
    beginCountryReport();
    VisibleVenues visible;
    if (!readVisibleVenues(&visible))
        return;
    PartyAuditDlg dialog(db.get(), ui->calendarWidgetInvoiceFromDate->selectedDate(),
                         ui->calendarWidgetInvoiceToDate->selectedDate(),
                         member.whereFragment(visible), venuesOfCountry(visible, member.country()),
                         member.dialogCountry(), nullptr);
    runWithBusyScreen(dialog);
}

// The slot name follows Qt's pattern of object name and signal, so renaming the button means
// changing the slot and the string with it.
void TARNAdmin::on_pushButtonGenerateSalesSummaryAU_clicked()
{
    openDailySales(CountryCommand::australia(), QStringLiteral("pushButtonGenerateSalesSummaryAU"));
}

void TARNAdmin::on_pushButtonGenerateSalesSummaryNZ_clicked()
{
    openDailySales(CountryCommand::newZealand(), QStringLiteral("pushButtonGenerateSalesSummaryNZ"));
}

void TARNAdmin::on_pushButtonGenerateSalesSummaryTesting_clicked()
{
    openDailySales(CountryCommand::testVenues(),
                   QStringLiteral("pushButtonGenerateSalesSummaryTesting"));
}

void TARNAdmin::on_pushButtonGenerateSalesSummaryComparisonAU_clicked()
{
    openSalesComparison(CountryCommand::australia(),
                        QStringLiteral("pushButtonGenerateSalesSummaryComparisonAU"));
}

void TARNAdmin::on_pushButtonGenerateSalesSummaryComparisonNZ_clicked()
{
    openSalesComparison(CountryCommand::newZealand(),
                        QStringLiteral("pushButtonGenerateSalesSummaryComparisonNZ"));
}

void TARNAdmin::on_pushButtonGenerateSalesSummaryComparisonTesting_clicked()
{
    openSalesComparison(CountryCommand::testVenues(),
                        QStringLiteral("pushButtonGenerateSalesSummaryComparisonTesting"));
}

void TARNAdmin::on_pushButtonPartyAuditAU_clicked()
{
    openPartyAudit(CountryCommand::australia(), QStringLiteral("pushButtonPartyAuditAU"));
}

void TARNAdmin::on_pushButtonPartyAuditNZ_clicked()
{
    openPartyAudit(CountryCommand::newZealand(), QStringLiteral("pushButtonPartyAuditNZ"));
}

void TARNAdmin::on_pushButtonPartyAuditTesting_clicked()
{
    openPartyAudit(CountryCommand::testVenues(), QStringLiteral("pushButtonPartyAuditTesting"));
}
