#include "CommissionInvoiceRun.h"

#include "BusyScreen.h"
#include "ClockHelpers.h"
#include "CommissionSalesQuery.h"
#include "CommissionVariationDlg.h"
#include "Database.h"
#include "DateSelectorDlg.h"
#include "DraftInvoiceSubmission.h"
#include "FittedMessageBox.h"
#include "NumberText.h"
#include "ReadFailure.h"
#include "ReadFailureGathering.h"
#include "VerifyStadiumCommissionsDlg.h"

#include <QJsonArray>

#include <algorithm>
#include <memory>

using Kalvex::FittedMessageBox;

namespace {

using TARNCommon::showBusyScreenText;

// Whether two stored date-times are the same to the second (two unset ones are).
bool sameSecond(const QDateTime &a, const QDateTime &b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || a.toSecsSinceEpoch() == b.toSecsSinceEpoch();
}

} // namespace

CommissionInvoiceRun::CommissionInvoiceRun(Database *database, const Settings &runSettings)
    : salesReader(CommissionSalesQuery::reader(database)), db(database), settings(runSettings)
{
}

QDate CommissionInvoiceRun::defaultDueDate(const QDate &today, int weekday)
{
    QDate due = today.addDays(1);
    while (due.dayOfWeek() != weekday)
        due = due.addDays(1);
    return due;
}

QStringList CommissionInvoiceRun::verificationLines(
    const QMap<int, VenueRecord> &venues, const QMultiMap<int, CommissionVariation> &variations)
{
    QStringList lines;
    for (const VenueRecord &venue : venues) {
        lines.append(QStringLiteral("%1 @ %2%").arg(venue.name,
                                                    Kalvex::numberText(venue.siteCommissionRate)));
        // values() lists the most recently recorded first.
        for (const CommissionVariation &variation : variations.values(venue.venueDbId)) {
            if (variation.commissionPercent < venue.siteCommissionRate)
                lines.append(QStringLiteral("        %1 @ %2% (%3)")
                                 .arg(variation.date.toString(Qt::TextDate),
                                      Kalvex::numberText(variation.commissionPercent),
                                      variation.reason));
        }
    }
    return lines;
}

bool CommissionInvoiceRun::sandboxInUse() const
{
    return settings.testServer || InvoicingRegion::isSandboxEndpoint(settings.region.endpoint);
}

void CommissionInvoiceRun::finish(const QString &firstWords)
{
    showBusyScreenText(false);
    // A venue passed over was told of as it happened (or, on the test server, not at all for
    // a venue without a customer): the closing box names each, so the run does not read as
    // done for every venue.
    const QString passedOver = skipped.isEmpty()
        ? QString()
        : tr("No invoice was made for %1.").arg(skipped.join(QStringLiteral(", ")));
    if (runErrorText.isEmpty() && passedOver.isEmpty())
        FittedMessageBox::information(nullptr, tr("Complete"), firstWords + QStringLiteral("!"));
    else if (runErrorText.isEmpty())
        FittedMessageBox::warning(nullptr, tr("Complete"),
                                  firstWords + QStringLiteral(".\n\n%1").arg(passedOver));
    else
        FittedMessageBox::warning(nullptr, tr("Complete"),
                                  firstWords + QStringLiteral(" with errors.\n\n%1").arg(runErrorText)
                                      + (passedOver.isEmpty() ? QString() : QStringLiteral("\n\n") + passedOver));
}

void CommissionInvoiceRun::run()
{
    invoiced.clear();
    declined.clear();
    stamped.clear();
    skipped.clear();
    runErrorText.clear();

    // Without its endpoint, user and key the run could only fail at the very end.
    QString configError = DraftInvoiceSubmission::configurationError(settings.region.endpoint);
    if (configError.isEmpty() && settings.region.brandingThemeId.isEmpty())
        configError = tr("No invoice branding theme is set for this run. Check the deployment "
                         "values invoicing/australiaBrandingThemeId, "
                         "invoicing/newZealandBrandingThemeId and invoicing/sandboxBrandingThemeId.");
    if (!configError.isEmpty()) {
        showBusyScreenText(false);
        FittedMessageBox::critical(nullptr, tr("Invoicing Not Configured"), configError);
        return;
    }

    // A run whose venues were all left out has nothing to ask about.
    const bool hadVenues = !settings.venues.isEmpty();
    leaveOutInvoicedEarlier();
    if (hadVenues && settings.venues.isEmpty()) {
        finish(tr("No invoices created"));
        return;
    }

    QMultiMap<int, CommissionVariation> variations;
    if (FittedMessageBox::question(nullptr, tr("Variations"),
                                   tr("Are there any commission variations (such as public holidays) "
                                      "for the period?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes) {
        auto dialog = std::make_unique<CommissionVariationDlg>(settings.venues, settings.firstDay,
                                                               settings.lastDay, nullptr);
        dialog->exec();
        // Whichever way it closed, what it still holds applies.
        variations = dialog->variations;
    }

    Kalvex::DateSelectorDlg dueDateDialog(tr("Select the due date"), settings.defaultDueDate,
                                          nullptr);
    if (dueDateDialog.exec() != QDialog::Accepted) {
        showBusyScreenText(false);
        FittedMessageBox::information(nullptr, tr("Cancelling"), tr("Cancelling creating invoices."));
        return;
    }
    const QDate dueDate = dueDateDialog.selectedDate();

    VerifyStadiumCommissionsDlg verify(verificationLines(settings.venues, variations), nullptr);
    if (verify.exec() != QDialog::Accepted) {
        showBusyScreenText(false);
        FittedMessageBox::information(nullptr, tr("Cancelled"), tr("Cancelled - no invoices created"));
        return;
    }

    QJsonArray invoices;
    int number = 0;
    {
        // The venues whose last invoice date or sales could not be read are told in one box,
        // once every venue has been visited (or the run is stopped).
        TARNCommon::ReadFailureGathering salesFailures;
        for (const VenueRecord &venue : qAsConst(settings.venues)) {
            ++number;
            switch (visitVenue(venue, number, variations, dueDate, &invoices)) {
            case VenueOutcome::Invoiced:
                invoiced.append(venue.venueDbId);
                break;
            case VenueOutcome::Declined:
                declined.append(venue.venueDbId);
                break;
            case VenueOutcome::Skipped:
                skipped.append(venue.name);
                break;
            case VenueOutcome::StopRun:
                showBusyScreenText(false);
                salesFailures.tell();
                if (reloadVenues)
                    reloadVenues();
                return;
            }
        }
    }

    if (invoices.isEmpty()) {
        finish(tr("No invoices created"));
        stampVenues(declined, {});
        return;
    }

    showBusyScreenText(true, tr("Generating Invoices...Please Wait"));
    DraftInvoiceSubmission submission(settings.region.endpoint);
    if (prepareSubmission)
        prepareSubmission(submission);
    const bool accepted = submission.submit(QJsonObject{{QStringLiteral("invoices"), invoices}},
                                            &runErrorText);
    if (!accepted && submission.unconfirmed()) {
        for (int venueId : qAsConst(invoiced))
            invoiceGuard(settings.venues.value(venueId)).noteUnconfirmed();
    }
    finish(tr("Process Complete"));

    // Only venues whose invoices the interface confirmed count as invoiced; the others keep
    // their last-invoice time so that their commission is not skipped next time. A declined
    // venue had nothing to invoice for the period, so stamping it loses nothing, and leaving
    // it would ask the same question on every later run.
    QList<int> toStamp = declined;
    if (accepted)
        toStamp += invoiced;
    stampVenues(toStamp, accepted ? invoiced : QList<int>());
}

UnconfirmedChangeGuard CommissionInvoiceRun::invoiceGuard(const VenueRecord &venue) const
{
    return UnconfirmedChangeGuard(
        settings.startedFrom,
        QStringLiteral("createNewDraftCustomerInvoices@%1/%2").arg(settings.region.endpoint).arg(venue.venueDbId),
        tr("The commission invoice of %1").arg(venue.name),
        tr("the invoicing system's draft invoices and the venue's last invoice date"));
}

void CommissionInvoiceRun::leaveOutInvoicedEarlier()
{
    for (auto venue = settings.venues.begin(); venue != settings.venues.end();) {
        if (invoiceGuard(venue.value()).refused()) {
            skipped.append(venue.value().name);
            venue = settings.venues.erase(venue);
        } else {
            ++venue;
        }
    }
}

void CommissionInvoiceRun::stampVenues(QList<int> venueIds, const QList<int> &invoicedIds)
{
    // Test runs leave the live records alone.
    if (venueIds.isEmpty() || sandboxInUse())
        return;
    std::sort(venueIds.begin(), venueIds.end());
    WriteOutcome outcome = db->setLastInvoiceDateTimeUTC(venueIds, toUtcDateTime(QDateTime::currentDateTime()));
    // The invoices are made: trying again saves the stamp alone, where a new run would make
    // them a second time.
    while (outcome.isKnown() && !outcome.isStored()
           && FittedMessageBox::showBox(nullptr, QMessageBox::Critical, tr("Invoice Date Not Saved"),
                                        tr("The invoices were created, but the venues' last invoice "
                                           "date could not be saved.  Retry saves the date alone; "
                                           "the invoices are not sent again."),
                                        outcome.text, QMessageBox::Retry | QMessageBox::Cancel,
                                        QMessageBox::Retry)
                  == QMessageBox::Retry)
        outcome = db->setLastInvoiceDateTimeUTC(venueIds, toUtcDateTime(QDateTime::currentDateTime()));
    if (outcome.isStored()) {
        stamped = venueIds;
        return;
    }
    // Left unsaid, the next run would start from the old date and invoice these venues for
    // the same days again.
    for (int venueId : invoicedIds)
        invoiceGuard(settings.venues.value(venueId)).noteMade();
    if (!outcome.isKnown()) {
        // Its answer lost and the venues not readable: told as it stands, never as not saved,
        // which would have the user stamp (or invoice) again.
        FittedMessageBox::showBox(nullptr, QMessageBox::Warning, tr("Invoice Date Not Confirmed"),
                                  tr("The invoices were created, and the venues' last invoice date "
                                     "may have been saved: the connection to the database was lost "
                                     "before it answered.  Check the venues' last invoice date "
                                     "before the next run."),
                                  outcome.text);
    }
}

CommissionInvoiceRun::VenueOutcome
CommissionInvoiceRun::visitVenue(const VenueRecord &venue, int number,
                                 const QMultiMap<int, CommissionVariation> &variations,
                                 const QDate &dueDate, QJsonArray *invoices)
{
    showBusyScreenText(true, tr("Generating Invoice for %1 (%2 of %3)...Please Wait")
                                 .arg(venue.name, QString::number(number),
                                      QString::number(settings.venues.size())));
    QCoreApplication::processEvents();
    // A date that could not be read is neither changed nor unchanged: the venue gets no
    // invoice, and the box of the failed reads says so (a venue never invoiced reads as a
    // null date). The run's closing box does not tell it again.
    QDateTime lastOnServer;
    db->lastError.clear();
    const bool lastInvoiceRead = db->getLastInvoiceDateTimeFromServer(venue.venueDbId, &lastOnServer);
    QCoreApplication::processEvents();
    if (!lastInvoiceRead) {
        TARNCommon::showReadFailure(nullptr, tr("TARN Admin"),
                                    tr("The last invoice date of %1").arg(venue.name),
                                    tr("Invoice NOT generated.\n%1").arg(db->lastError.trimmed()));
        return VenueOutcome::Skipped;
    }
    if (!sameSecond(lastOnServer, venue.invoiceLastGeneratedDateTimeUTC)) {
        const auto answer = FittedMessageBox::critical(
            nullptr, tr("TARN Admin"),
            tr("The last invoice generated Date for %1 has changed on the server since you "
               "started.\nInvoice NOT generated.\nDo you want to continue trying with other "
               "stadiums?")
                .arg(venue.name),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        return answer == QMessageBox::Yes ? VenueOutcome::Skipped : VenueOutcome::StopRun;
    }

    const bool sandbox = sandboxInUse();
    const QString customerId = sandbox ? venue.xeroSandboxCustomerId : venue.xeroCustomerId;
    if (customerId.isEmpty()) {
        if (!settings.testServer)
            FittedMessageBox::information(nullptr, tr("Customer Not Set Up"),
                                          tr("No Xero Customer Id for venue %1 - not processing")
                                              .arg(venue.name));
        return VenueOutcome::Skipped;
    }

    CommissionInvoiceBuilder::Inputs inputs;
    inputs.venue = venue;
    inputs.variations = variations.values(venue.venueDbId);
    inputs.firstDay = settings.firstDay;
    inputs.lastDay = settings.lastDay;
    inputs.dueDate = dueDate;
    inputs.customerId = customerId;
    inputs.taxType = settings.region.taxType;
    inputs.brandingThemeId = settings.region.brandingThemeId;
    inputs.trackingName = settings.region.trackingName;
    CommissionInvoiceBuilder builder(inputs);

    // The sales queries read the current venue: if it cannot be made current they would read
    // the previous venue's sales.
    QString salesError;
    bool built = false;
    db->lastError.clear();
    if (db->setVenueId(venue.venueDbId))
        built = builder.build(salesReader, &salesError);
    else
        salesError = db->lastError.trimmed().isEmpty() ? tr("The venue could not be loaded.")
                                                       : db->lastError.trimmed();
    if (!built) {
        TARNCommon::showReadFailure(nullptr, tr("Exec Error - Sales Query"),
                                    tr("The sales of %1").arg(venue.name),
                                    tr("%1\nInvoice NOT generated.").arg(salesError));
        return VenueOutcome::Skipped;
    }

    if (!builder.anythingToInvoice()) {
        const auto answer = FittedMessageBox::warning(
            nullptr, tr("Nothing To Invoice"),
            tr("There was nothing to invoice for %1.  Do you want an invoice of $0 generated?")
                .arg(venue.name),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::No)
            return VenueOutcome::Declined;
    }

    invoices->append(builder.invoice());
    return VenueOutcome::Invoiced;
}
