// The main window's staff commands: the staff list of the selected or chosen venues, and the
// setup inspection report of the selected venue for one day.

#include "TARNAdmin.h"
#include "ui_TARNAdmin.h"

#include "BusyScreen.h"
#include "Database.h"
#include "DateSelectorDlg.h"
#include "DialogBusyScreen.h"
#include "FittedMessageBox.h"
#include "ReportPdfOutput.h"
#include "SelectVenueDlg.h"
#include "SetupInspectionReportPrinter.h"
#include "StaffDlg.h"
#include "TARNHtmlReportFormatter.h"


using Kalvex::FittedMessageBox;

using TARNCommon::showBusyScreenText;

void TARNAdmin::on_pushButtonViewStaffDetails_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonViewStaffDetails")) || !venueListRead())
        return;
    int venueId = -1;
    QString venueName;
    if (selectedVenue(&venueId, &venueName) && !makeVenueCurrent(venueId, venueName))
        return;

    // Without a selected venue the user picks the venues to look at; the dialog then shows
    // every venue of that map that has console tables.
    QMap<int, VenueRecord> chosenVenues;
    QMap<int, VenueRecord> *shownVenues = &venues;
    if (venueId == -1) {
        const QList<int> ids = SelectVenueDlg::getVenues(tr("Select Venue(s) To Look At"), &venues);
        // A cancelled choice, or one of no venue, asks for no staff list: an empty one would
        // pass for venues without staff.
        if (ids.isEmpty())
            return;
        for (int id : ids) {
            const auto found = venues.constFind(id);
            if (found != venues.cend())
                chosenVenues.insert(id, found.value());
        }
        shownVenues = &chosenVenues;
    }

    showBusyScreenText(true);
    StaffDlg dialog(shownVenues, venueId, nullptr);
    dialog.setVenueCaption(venueName);
    connectToBusyScreen(&dialog);
    showBusyScreenText(false);
    dialog.exec();
}

void TARNAdmin::on_pushButtonViewSetupInspection_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonViewSetupInspection")))
        return;
    showBusyScreenText(true, tr("Generating Setup Inspection Report...Please Wait"));
    int venueId = -1;
    QString venueName;
    if (!selectedVenue(&venueId, &venueName)) {
        showBusyScreenText(false);
        FittedMessageBox::information(nullptr, tr("No Stadium Selected"),
                                      tr("Need to select a stadium first."));
        return;
    }
    // No report is made for a venue the program could not read.
    if (!venueReadForCommand(venueId, venueName)) {
        showBusyScreenText(false);
        return;
    }

    QDate day;
    {
        Kalvex::DateSelectorDlg dateSelector(tr("Select the inspection date"),
                                             ui->calendarWidgetInvoiceFromDate->selectedDate(),
                                             nullptr);
        if (dateSelector.exec() != QDialog::Accepted) {
            showBusyScreenText(false);
            FittedMessageBox::information(nullptr, tr("Cancelling"), tr("Cancelling generating report."));
            return;
        }
        day = dateSelector.selectedDate();
    }

    const QString path = Kalvex::ReportPdfOutput::temporaryPath(
        QStringLiteral("SetupInspectionReport_%1").arg(venueName));
    bool written = false;
    bool made = false;
    {
        TARNHtmlReportFormatter formatter(QPrinter::Portrait);
        SetupInspectionReportPrinter printer(&formatter);
        written = Kalvex::ReportPdfOutput::printToFile(path, [&](const std::string &file) {
            made = printer.printReport(venueId, venueName, day, file);
        });
    }
    // Closed first, so that a box about a file that could not be written is not covered.
    showBusyScreenText(false);
    // A report with data missing is not made: the printer has told what could not be read.
    if (made)
        Kalvex::ReportPdfOutput::openOrReport(path, written);
}
