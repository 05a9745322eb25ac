// The main window's commission invoice commands.
#include "TARNAdmin.h"
#include "ui_TARNAdmin.h"

#include "BusyScreen.h"
#include "CommissionInvoiceRun.h"
#include "Database.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"


using Kalvex::FittedMessageBox;

// The country text decides which venues are invoiced, because generateCountryInvoices compares it
// with each venue's country. Monday is the weekday handed on for the default due date.
void TARNAdmin::on_pushButtonGenerateAUInvoices_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonGenerateAUInvoices")))
        return;
    generateCountryInvoices(QStringLiteral("Australia"), tr("Generating AU Invoices...Please Wait"),
                            InvoicingRegion::australia(), Qt::Monday);
}

// This works like the Australian command with New Zealand's region settings, but the default due
// date is worked out from a Friday.
void TARNAdmin::on_pushButtonGenerateNZInvoices_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonGenerateNZInvoices")))
        return;
    generateCountryInvoices(QStringLiteral("New Zealand"),
                            tr("Generating NZ Invoices...Please Wait"),
                            InvoicingRegion::newZealand(), Qt::Friday);
}

// The venue is looked up by its id in a fresh read of the list, so the run starts from stored
// values and not from the row on screen.
void TARNAdmin::on_pushButtonGenerateSelectedVenueInvoice_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonGenerateSelectedVenueInvoice")))
        return;
    QMap<int, VenueRecord> visible;
    if (!loadVenuesForInvoicing(tr("Generating Invoice...Please Wait"), visible))
        return;
    int venueId = -1;
    QString venueName;
    ui->widgetSelectVenueWidget->getSelectedVenue(&venueId, &venueName);
    QMap<int, VenueRecord> runVenues;
    // An id that the fresh read does not hold leaves the map empty, so it ends in the same message
    // as no selection at all.
    if (visible.contains(venueId))
        runVenues.insert(venueId, visible.value(venueId));
    if (runVenues.size() != 1) {
        // Every early way out after loadVenuesForInvoicing has succeeded must close the busy
        // screen itself.
        TARNCommon::showBusyScreenText(false);
        FittedMessageBox::critical(nullptr, tr("No Venues Selected"),
                                   tr("You didn't select a venue to generate an invoice for"));
        return;
    }

    // A venue of another country (such as Test) keeps the settings of the last run.
    const QString country = runVenues.first().country;
    if (country == QLatin1String("New Zealand"))
        setInvoicingRegion(InvoicingRegion::newZealand());
    else if (country == QLatin1String("Australia"))
        setInvoicingRegion(InvoicingRegion::australia());
    QDate dueDate = CommissionInvoiceRun::defaultDueDate(QDate::currentDate(), Qt::Monday);
    generateCommissionInvoices(&runVenues, &dueDate);
}

// On true the busy screen is still up and covers the work that follows. On false it has been
// closed and the user has been told, so callers simply return.
bool TARNAdmin::loadVenuesForInvoicing(const QString &busyText, QMap<int, VenueRecord> &visible)
{
    TARNCommon::showBusyScreenText(true, busyText);
    removeDuplicateEmptyOrders();
    if (db->getVenues(visible))
        return true;
    // A run needs each venue's last invoice as stored now; the list on screen may be old.
    TARNCommon::showBusyScreenText(false);
    TARNCommon::showReadFailure(this, tr("Venues Not Read"), tr("The venues to invoice"),
                                db->lastError);
    return false;
}

// The map is keyed by database id and may end up empty when no venue matches; it is passed on to
// the run even then.
void TARNAdmin::generateCountryInvoices(const QString &country, const QString &busyText,
                                        const InvoicingRegion &region, Qt::DayOfWeek dueWeekday)
{
    QMap<int, VenueRecord> visible;
    if (!loadVenuesForInvoicing(busyText, visible))
        return;
    QMap<int, VenueRecord> runVenues;
    for (const VenueRecord &venue : visible) {
        // The match is exact and case-sensitive, so "australia" would not be taken for
        // "Australia".
        if (venue.country == country)
            runVenues.insert(venue.venueDbId, venue);
    }
    // The region has to be set before generateCommissionInvoices, which takes its settings from
    // the window's members and not from a parameter.
    setInvoicingRegion(region);
    QDate dueDate = CommissionInvoiceRun::defaultDueDate(QDate::currentDate(), dueWeekday);
    generateCommissionInvoices(&runVenues, &dueDate);
}

// The four values stay in the window until the next call, and generateCommissionInvoices reads
// them from there.
void TARNAdmin::setInvoicingRegion(const InvoicingRegion &region)
{
    invoiceEndpoint = region.endpoint;
    invoiceTaxType = region.taxType;
    invoiceBrandingThemeId = region.brandingThemeId;
    invoiceTrackingName = region.trackingName;
}

void TARNAdmin::generateCommissionInvoices(QMap<int, VenueRecord> *runVenues,
                                           QDate *defaultDueDate)
{
    const bool testServer = ui->checkBoxRunOnTestServer->isChecked();
    // The sandbox values overwrite the members themselves, so they outlast this run until
    // setInvoicingRegion is called again.
    if (testServer) {
        // The sandbox keeps the region's tracking name.
        const InvoicingRegion sandbox = InvoicingRegion::sandbox(invoiceTrackingName);
        invoiceEndpoint = sandbox.endpoint;
        invoiceBrandingThemeId = sandbox.brandingThemeId;
        invoiceTaxType = sandbox.taxType;
    }

    CommissionInvoiceRun::Settings settings;
    settings.venues = *runVenues;
    settings.firstDay = ui->calendarWidgetInvoiceFromDate->selectedDate();
    settings.lastDay = ui->calendarWidgetInvoiceToDate->selectedDate();
    settings.defaultDueDate = *defaultDueDate;
    // The values are given by position, so their order has to match the one InvoicingRegion
    // expects.
    settings.region = {invoiceEndpoint, invoiceTaxType, invoiceBrandingThemeId, invoiceTrackingName};
    settings.testServer = testServer;
    settings.startedFrom = this;

    CommissionInvoiceRun run(db.get(), settings);
    // The callback lets the run refresh the window's venue list, and it must be set before the run
    // starts.
    run.reloadVenues = [this] { populateVenues(); };
    run.run();
}
