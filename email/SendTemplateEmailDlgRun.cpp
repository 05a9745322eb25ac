// The campaign run behind "Go!" of the template e-mail dialog: past bookers from the bookings
// site's export become contacts, the campaign is created, tested and scheduled, logged with
// the scripts host, and summarised to the venue after head office has reviewed the summary.

#include "SendTemplateEmailDlg.h"
#include "ui_SendTemplateEmailDlg.h"

#include "BookingsSite.h"
#include "BusyScreen.h"
#include "CountryContacts.h"
#include "Database.h"
#include "DeploymentConfig.h"
#include "EmailSignatures.h"
#include "FittedMessageBox.h"
#include "HtmlEditorDlg.h"
#include "HttpRequestRunner.h"
#include "MarketingConfigKeys.h"
#include "ReadFailure.h"
#include "SendgridInterface.h"
#include "SignedScriptCalls.h"
#include "UnconfirmedChange.h"
#include "UserChoice.h"
#include "WholeText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTextDocumentFragment>

using Kalvex::FittedMessageBox;

using Kalvex::SendgridInterface;
namespace MarketingConfig = TARNCommon::MarketingConfig;

namespace {
const int ExportTimeoutMs = 30000;
const int CampaignLogTimeoutMs = 120000;
const int MaxCampaignNameLength = 100;
const int FirstYearOfBookings = 2015;
const char *const NotAuthorised = "You are not authorised to view this page";
const char *const PartyPlainUnsubscribe =
    "If you would like to unsubscribe from future party reminders, visit [unsubscribe]";
const char *const GeneralPlainUnsubscribe =
    "If you would like to unsubscribe from future correspondance, visit [unsubscribe]";
} // namespace

QStringList SendTemplateEmailDlg::splitCsvLine(const QString &line)
{
    return CampaignExportReader::splitCsvLine(line);
}

void SendTemplateEmailDlg::appendToLog(const QString &text)
{
    // The one log writer: the file keeps addresses and names, so it is the user's alone, and
    // nothing of the text goes to the debug output.
    SendgridInterface::appendToLog(logPath, text);
}

bool SendTemplateEmailDlg::fetchExport(const QDate &first, const QDate &last, QByteArray *body)
{
    body->clear();
    const DeploymentConfig &config = DeploymentConfig::instance();
    QUrlQuery form;
    const int siteId = database->getVenue().bookingSiteUniqueId;
    // One site is known to the export by a login value instead of its id.
    const QString loginSite = config.value(QLatin1String(MarketingConfig::BookingsLoginSiteId), QStringLiteral("12321"));
    if (QString::number(siteId) == loginSite)
        form.addQueryItem(QStringLiteral("l"),
                          config.value(QLatin1String(MarketingConfig::BookingsLoginValue), QStringLiteral("varek")));
    else
        form.addQueryItem(QStringLiteral("id"), QString::number(siteId));
    form.addQueryItem(QStringLiteral("ds"), first.toString(QStringLiteral("yyyy-MM-dd")));
    form.addQueryItem(QStringLiteral("de"), last.toString(QStringLiteral("yyyy-MM-dd")));
    form.addQueryItem(QStringLiteral("s"), QStringLiteral("31,32,33,34,35"));
    qDebug().noquote() << Kalvex::redactedQueryText(form);
    QCoreApplication::processEvents();

    Kalvex::HttpHeaders headers;
    headers.insert(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    Kalvex::HttpRawHeaders rawHeaders;
    rawHeaders.insert(QByteArrayLiteral("Authorization"),
                      "tarn " + BookingsSite::accessToken(nullptr).toByteArray());
    if (adminExportUrl.isEmpty()) {
        tellExportNotRead(first, last, tr("Bookings Not Read"), adminExportError);
        return false;
    }
    QString callError;
    QSsl::SslProtocol protocol = Kalvex::defaultSslProtocol();
    const QByteArray reply = Kalvex::runQNetworkRequest(adminExportUrl, form, true, &callError, nullptr,
                                                        ExportTimeoutMs, false, Kalvex::HttpPost, headers,
                                                        rawHeaders, protocol);
    if (reply == NotAuthorised) {
        tellExportNotRead(first, last, tr("Page Blocked"),
                          tr("Your IP Address has been blocked from accessing the bookings site...aborting."));
        return false;
    }
    // A failed or timed-out window is a failed read, not a window without bookings: taken as
    // one, it would remind this year's bookers, or leave a year's customers out unnoticed.
    if (callError.isEmpty() && reply == Kalvex::timeoutBody(ExportTimeoutMs))
        callError = Kalvex::wholeUtf8Text(reply);
    if (!callError.isEmpty()) {
        tellExportNotRead(first, last, tr("Bookings Not Read"), callError);
        return false;
    }
    // The site says so where a window holds no bookings; an empty answer is none at all.
    if (reply.trimmed().isEmpty()) {
        tellExportNotRead(first, last, tr("Bookings Not Read"),
                          tr("The bookings site's answer is empty: it is no export of bookings."));
        return false;
    }
    if (reply != "No bookings found")
        *body = reply;
    return true;
}

void SendTemplateEmailDlg::tellExportNotRead(const QDate &first, const QDate &last, const QString &title,
                                             const QString &reason)
{
    const QString firstDay = first.toString(QStringLiteral("dd/MM/yyyy"));
    const QString lastDay = last.toString(QStringLiteral("dd/MM/yyyy"));
    appendToLog(QStringLiteral("\nError getting the bookings from %1 to %2: %3").arg(firstDay, lastDay, reason));
    // Told here, once, and not among the run's errors: the run's closing box would tell it
    // again. The log it opens keeps the failure.
    TARNCommon::showReadFailure(this, title, tr("The bookings from %1 to %2").arg(firstDay, lastDay), reason);
}

bool SendTemplateEmailDlg::readExport(const QDate &first, const QDate &last,
                                      const std::function<void()> &keepPainting, QList<ExportRow> *rows)
{
    rows->clear();
    QByteArray body;
    if (!fetchExport(first, last, &body))
        return false;
    *rows = exportRows(body, keepPainting);
    // An export begins with its header row, bookings or none; a reply without one (a sign-in
    // page, a proxy's page answered as a success) is no export, not a window without bookings.
    if (rows->isEmpty() && !body.trimmed().isEmpty()) {
        tellExportNotRead(first, last, tr("Bookings Not Read"),
                          tr("The bookings site's reply is not an export of bookings: none of its lines has "
                             "the export's %1 columns.")
                              .arg(CampaignExportReader::FieldCount));
        return false;
    }
    return true;
}

QList<SendTemplateEmailDlg::ExportRow> SendTemplateEmailDlg::exportRows(const QByteArray &body,
                                                                       const std::function<void()> &keepPainting)
{
    QList<ExportRow> rows;
    for (const QString &line : CampaignExportReader::lines(body)) {
        ExportRow row{splitCsvLine(line), line};
        keepPainting();
        if (row.fields.size() == CampaignExportReader::FieldCount)
            rows.append(row);
        else if (!line.isEmpty() && line != QLatin1String("\n"))
            appendToLog(QStringLiteral("\nRead data but not 17 columns: %1.").arg(line));
    }
    return rows;
}

bool SendTemplateEmailDlg::runCampaign()
{
    // Long replies are read between event runs, often enough for the busy screen to paint
    // and the window to move, without paying for an event run after each of 50,000 lines.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const auto keepPainting = [&sinceEvents] {
        if (sinceEvents.elapsed() >= 20) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
    };

    // Step 1: remember the choices.
    errors.clear();
    recipientRecords.clear();
    // A choice equal to what the dialog shows without one (the first entry, ten minutes) is
    // kept as no choice: a delay set back to ten is not offered again at the next opening.
    {
        QSettings settings;
        Kalvex::UserChoice::keep(settings, QStringLiteral("SendTemplateFromMonth"), ui->comboBoxFromMonth->currentIndex(), 0);
        Kalvex::UserChoice::keep(settings, QStringLiteral("SendTemplateFromDay"), ui->comboBoxFromDay->currentIndex(), 0);
        Kalvex::UserChoice::keep(settings, QStringLiteral("SendTemplateToMonth"), ui->comboBoxToMonth->currentIndex(), 0);
        Kalvex::UserChoice::keep(settings, QStringLiteral("SendTemplateToDay"), ui->comboBoxToDay->currentIndex(), 0);
        if (Kalvex::UserChoice::keep(settings, QStringLiteral("SendTemplateMinToWait"), ui->spinBoxMinToWait->value(), 10))
            settings.setValue(QStringLiteral("SendTemplateMinToWaitUpdateDateTime"), QDateTime::currentDateTime());
        else
            settings.remove(QStringLiteral("SendTemplateMinToWaitUpdateDateTime"));
    }

    // Step 2: this year's window.
    const int fromMonth = ui->comboBoxFromMonth->currentIndex() + 1;
    const int fromDay = ui->comboBoxFromDay->currentIndex() + 1;
    const int toMonth = ui->comboBoxToMonth->currentIndex() + 1;
    const int toDay = ui->comboBoxToDay->currentIndex() + 1;
    const int currentYear = QDate::currentDate().year();
    fromDate = QDate(currentYear, fromMonth, fromDay);
    toDate = QDate(currentYear, toMonth, toDay);
    if (toDate < fromDate)
        fromDate = fromDate.addYears(-1);

    // The customers are read for the database's current venue and the campaign is logged under
    // this dialog's venue: when choosing the venue failed, the two differ, and the run would
    // mail another venue's customers.
    if (database->venueId != venueDbId) {
        const QString error =
            venueDbId < 0
                ? tr("No venue is chosen.  Choose the venue that the campaign is for.  Nothing has been sent.")
                : tr("Venue %1 could not be made the current venue, so its customers cannot be read.  Choose "
                     "the venue again, or check that it still exists.  Nothing has been sent.")
                      .arg(venueDbId);
        errors.append(error);
        appendToLog(QStringLiteral("\n") + error);
        TARNCommon::showReadFailure(this, tr("Venue Not Chosen"), tr("The venue's customers"), error);
        return false;
    }

    // The bookings site's values: without them no export call can be made.
    QString missingValue;
    const QString bookingsHost = BookingsSite::hostForCountry(database->getVenue().country, &missingValue);
    if (!bookingsHost.isEmpty())
        BookingsSite::accessToken(&missingValue);
    if (!missingValue.isEmpty()) {
        errors.append(missingValue);
        FittedMessageBox::critical(this, tr("Missing Setting"), missingValue);
        return false;
    }

    // Step 3: the campaign's name.
    const bool testMode = ui->groupBoxTestProcess->isChecked();
    QString proposed = QStringLiteral("%1 %2 [%3 to %4] %5")
                           .arg(database->getVenue().userId,
                                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hhmmss")),
                                fromDate.toString(QStringLiteral("MMM dd")), toDate.toString(QStringLiteral("MMM dd")),
                                campaignShortName);
    if (testMode)
        proposed.prepend(QStringLiteral("[test] "));
    QString campaignName = proposed.left(MaxCampaignNameLength);
    for (;;) {
        bool ok = false;
        campaignName = QInputDialog::getText(
            this, tr("Campaign Name"),
            tr("Campaign Name must be <= 100 characters.  Enter desired name") + QString(57, QLatin1Char(' ')),
            QLineEdit::Normal, campaignName, &ok);
        if (!ok) {
            FittedMessageBox::critical(this, tr("Aborting"), tr("Aborting process"));
            return false;
        }
        if (campaignName.size() <= MaxCampaignNameLength)
            break;
    }
    exportReader.clearChildren();
    exportReader.clearBookers();
    exportReader.setCurrentYear(currentYear);
    CampaignExportReader::TestRewrite rewrite;
    rewrite.active = testMode;
    rewrite.toAddressChecked = ui->radioButtonTestToEmailAddress->isChecked();
    rewrite.address = ui->lineEditReplaceDestinationEmailAddressWith->text();
    rewrite.toDomainChecked = ui->radioButtonTestToDomain->isChecked();
    rewrite.domain = ui->lineEditReplaceDomainWith->text();
    exportReader.setTestRewrite(rewrite);
    const auto testingNotSet = [this] {
        FittedMessageBox::critical(this, tr("Testing Not Set"),
                                   tr("You haven't set what to do with email addresses while testing.  Exiting."));
        return false;
    };

    // Step 8: this year's bookers, for party reminders.
    QList<ExportRow> rows;
    if (campaignType == 1) {
        if (!readExport(fromDate.addMonths(-1), toDate.addMonths(1), keepPainting, &rows))
            return false;
        // The first row is the header.
        for (int i = 1; i < rows.size(); ++i) {
            QString address = rows.at(i).fields.at(6);
            if (!exportReader.rewrite(&address))
                return testingNotSet();
            exportReader.addBooker(address);
        }
    }

    // Steps 9 and 10: earlier years, newest first.
    const QCA::SecureArray apiKey = campaignApiKey();
    QStringList recipientIds;
    QStringList dateRanges;
    for (int year = campaignType == 1 ? currentYear - 1 : currentYear; year >= FirstYearOfBookings; --year) {
        const QPair<QDate, QDate> window =
            CampaignExportReader::yearWindow(year, fromMonth, fromDay, toMonth, toDay);
        TARNCommon::showBusyScreenText(
            true, tr("Processing %1...  %2 contacts added so far").arg(year).arg(recipientIds.size()));
        // A window not read stops the run before anything more is sent: the contacts of the
        // years read so far stay stored, as after a campaign cancelled at "Proceed".
        if (!readExport(window.first, window.second, keepPainting, &rows))
            return false;
        QJsonArray batch;
        int ignoredDueToAge = 0;
        // The header is not data; it opens the window's part of the log.
        if (!rows.isEmpty())
            appendToLog(QStringLiteral("\n<Processing for %1 to %2>")
                            .arg(window.first.toString(QStringLiteral("dd/MM/yyyy")),
                                 window.second.toString(QStringLiteral("dd/MM/yyyy"))));
        for (int i = 1; i < rows.size(); ++i) {
            QJsonObject recipient;
            CampaignRecipient record;
            QString logLine;
            switch (exportReader.readRow(rows.at(i).fields, rows.at(i).line, &recipient, &record, &logLine)) {
            case CampaignExportReader::TestingNotSet:
                return testingNotSet();
            case CampaignExportReader::IgnoredDueToAge:
                ++ignoredDueToAge;
                break;
            case CampaignExportReader::Accepted:
                batch.append(recipient);
                recipientRecords.append(record);
                break;
            default:
                break;
            }
            appendToLog(logLine);
        }
        int count = 0;
        if (!batch.isEmpty()) {
            bool contactsUnconfirmed = false;
            const QStringList ids =
                SendgridInterface::addRecipients(batch, apiKey, &errors, logPath, &contactsUnconfirmed);
            if (contactsUnconfirmed)
                campaignGuard().noteUnconfirmed();
            if (ids.isEmpty())
                return true;
            count = ids.size();
            recipientIds += ids;
        }
        QString range = QStringLiteral("Processed %1 email addresses (parents), from %2 to %3")
                            .arg(count)
                            .arg(window.first.toString(), window.second.toString());
        if (ignoredDueToAge > 0)
            range += QStringLiteral(" (%1 ignored due to age)").arg(ignoredDueToAge);
        dateRanges.append(range);
    }

    // Step 11: review.
    if (!errors.isEmpty()) {
        FittedMessageBox::showBox(this, QMessageBox::Critical, tr("Errors"),
                                  tr("The following errors were reported:"), errors.join(QLatin1Char('\n')));
    }
    const QString summary = tr("There were %1 recipients added, for the date ranges:\n  %2")
                                .arg(recipientIds.size())
                                .arg(dateRanges.join(QStringLiteral("\n  ")));
    const auto answer = FittedMessageBox::question(
        this, tr("Proceed"),
        tr("%1\n\nI will now send a test to %2.").arg(summary, ui->lineEditSampleEmailAddress->text()),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    appendToLog(summary);
    if (answer != QMessageBox::Ok)
        return true;

    // Step 12: contents.
    const QString venueName = database->getVenueName();
    const QString siteAddress = database->getVenuePublicSiteURL();
    const bool newZealand = database->getVenue().country == QLatin1String("New Zealand");
    const QString siteRoot = DeploymentConfig::instance().value(
        QLatin1String(newZealand ? MarketingConfig::NewZealandSiteRoot : MarketingConfig::AustraliaSiteRoot));
    QString html;
    QString plainSource;
    const char *plainUnsubscribe = GeneralPlainUnsubscribe;
    switch (campaignType) {
    case 1:
        html = partyReminderHtml(venueName, siteAddress, true);
        plainSource = partyReminderHtml(venueName, siteAddress, false);
        plainUnsubscribe = PartyPlainUnsubscribe;
        break;
    case 3:
        html = schoolHolidayHtml(venueName, siteRoot, regionPagePath(), true);
        plainSource = schoolHolidayHtml(venueName, siteRoot, regionPagePath(), false);
        break;
    case 4:
        html = winterSchoolHolidayHtml(venueName, siteRoot, regionPagePath(), true);
        plainSource = winterSchoolHolidayHtml(venueName, siteRoot, regionPagePath(), false);
        break;
    default:
        html = openingHtml(true);
        plainSource = openingHtml(false);
        break;
    }
    QString plain = QTextDocumentFragment::fromHtml(plainSource).toPlainText();
    plain.replace(QStringLiteral("%%unsubscribe_text%%"), QLatin1String(plainUnsubscribe), Qt::CaseSensitive);

    // Step 13: the campaign.
    const int errorsBefore = errors.size();
    SendgridInterface::CampaignOutcome outcome = SendgridInterface::CampaignOutcome::Failed;
    if (!SendgridInterface::createAndSendCampaign(
            campaignName, campaignShortName, ui->lineEditSampleEmailAddress->text(), recipientIds,
            ui->lineEditEmailSubject->text(), html, plain, apiKey, senderId(), unsubscribeGroupId(),
            ui->spinBoxMinToWait->value(), &errors, logPath, &outcome)) {
        // Some failures of the campaign steps are told in a box only; the run's outcome must
        // still say that the campaign did not go out, or that nobody knows whether it did.
        if (outcome == SendgridInterface::CampaignOutcome::Unconfirmed)
            campaignGuard().noteUnconfirmed();
        // What the gateway made would be made a second time by the next Go.
        if (outcome == SendgridInterface::CampaignOutcome::MadeNotSent)
            campaignGuard().noteMade();
        if (outcome == SendgridInterface::CampaignOutcome::Unconfirmed)
            errors.append(tr("The gateway did not confirm that campaign %1 was scheduled: check its campaign "
                             "list before sending it again.")
                              .arg(campaignName));
        else if (outcome == SendgridInterface::CampaignOutcome::Failed && errors.size() == errorsBefore)
            errors.append(tr("Campaign %1 was not created or sent.").arg(campaignName));
        return true;
    }

    // Steps 14 and 15.
    logCampaign(campaignName, venueDbId, recipientRecords);
    sendSummary(venueName, recipientIds.size(), dateRanges);
    return true;
}

void SendTemplateEmailDlg::logCampaign(const QString &campaignName, int venueDbId,
                                       const QList<CampaignRecipient> &recipients)
{
    QJsonArray recipientArray;
    for (const CampaignRecipient &recipient : recipients) {
        recipientArray.append(QJsonObject{{QStringLiteral("firstName"), recipient.firstName},
                                          {QStringLiteral("surname"), recipient.surname},
                                          {QStringLiteral("email"), recipient.email},
                                          {QStringLiteral("childsName"), recipient.childsName}});
    }
    QJsonObject log{{QStringLiteral("campaignName"), campaignName}, {QStringLiteral("venueDbId"), venueDbId}};
    const QStringList typeNames{QString(), QStringLiteral("Party"), QString(), QStringLiteral("Holidays"),
                                QStringLiteral("Winter Holidays")};
    if (campaignType >= 1 && campaignType < typeNames.size() && !typeNames.at(campaignType).isEmpty())
        log.insert(QStringLiteral("campaignType"), typeNames.at(campaignType));
    log.insert(QStringLiteral("recipients"), recipientArray);

    const QByteArray text = QJsonDocument(log).toJson(QJsonDocument::Indented);
    QUrlQuery form;
    TARNCommon::addFormItem(form, QStringLiteral("data"), QString::fromUtf8(text));
    form.addQueryItem(QStringLiteral("action"), QStringLiteral("logCampaign"));

    // Signed like the other scripts-host posts.
    QString callError;
    const QUrl url = TARNCommon::scriptsHostUrl("db_campaign_support.php", &callError);
    QByteArray reply;
    Kalvex::SingleDeliveryReply delivery;
    if (callError.isEmpty()) {
        delivery = TARNCommon::postSignedOnce(url, form, CampaignLogTimeoutMs);
        reply = delivery.body;
        callError = delivery.errorText;
    }
    if (delivery.unconfirmed()) {
        const QString cause = delivery.failureText();
        errors.append(cause);
        appendToLog(QStringLiteral("\nThe campaign's log in the database was not confirmed: %1").arg(cause));
        campaignGuard().noteUnconfirmed();
        TARNCommon::showUnconfirmedChange(tr("Database Log Not Confirmed"),
                                          tr("The log of campaign %1 (it has been scheduled in Sendgrid)").arg(campaignName),
                                          tr("the campaign log in the database"), cause);
        return;
    }
    const auto logged = [this](int variant, const QString &text) {
        errors.append(text);
        appendToLog(QStringLiteral("\nThere was an error (%1) logging the campaign details in the database: %2")
                        .arg(variant)
                        .arg(text));
    };
    // The log is stored when the host answers with an empty body. Any other answer with a
    // success status does not say whether it was: it is not confirmed, and shown.
    if (callError.isEmpty() && !reply.isEmpty()) {
        const QString answer = Kalvex::wholeUtf8Text(reply);
        logged(2, answer);
        campaignGuard().noteUnconfirmed();
        TARNCommon::showUnconfirmedChange(tr("Database Log Not Confirmed"),
                                          tr("The log of campaign %1 (it has been scheduled in Sendgrid)").arg(campaignName),
                                          tr("the campaign log in the database"),
                                          tr("The scripts host answered:\n%1").arg(answer));
        return;
    }
    // The reason stands in the box's details.
    const auto report = [&](int variant, const QString &text) {
        logged(variant, text);
        FittedMessageBox::showBox(this, QMessageBox::Critical, tr("Database Log Error"),
                                  tr("Error (%1) Logging to Database.  It has been scheduled in Sendgrid though")
                                      .arg(variant),
                                  text);
    };
    if (!callError.isEmpty())
        report(1, callError);
    if (!reply.isEmpty())
        report(2, Kalvex::wholeUtf8Text(reply));
}

void SendTemplateEmailDlg::noteUnsentSummary(const Kalvex::SendgridInterface::SendResult &sent,
                                             const QString &address)
{
    // The campaign itself went out; a summary that did not is told in the run's outcome.
    if (sent.success)
        return;
    const QString reason = sent.message.isEmpty() ? sent.callError : sent.message;
    // A summary of unknown outcome was not posted again; it may still arrive.
    const QString error =
        sent.unconfirmed
            ? tr("The summary e-mail to %1 was not confirmed (%2).  It may arrive all the same: "
                 "check that inbox before you send it again.").arg(address, reason)
            : tr("The summary e-mail to %1 was not sent: %2").arg(address, reason);
    errors.append(error);
    appendToLog(QStringLiteral("\n") + error);
}

void SendTemplateEmailDlg::sendSummary(const QString &venueName, int recipientCount, const QStringList &dateRanges)
{
    const QString country = database->getVenueCountry();
    const SendgridInterface::ContactData manager = countryManagerContact(country);
    const QString html =
        QStringLiteral("Dear %1,<BR/><BR/>We have just done an Vornholm marketing campaign for <span "
                       "style=\"color: #00aeef;\"><b>%2</b></span> to your customers who are on your "
                       "<b><i>%3</i></b>.<BR/><BR/>")
            .arg(venueName.toHtmlEscaped(), campaignAudience.toHtmlEscaped(), campaignListName.toHtmlEscaped())
        + QStringLiteral("A total of <b>%1</b> emails were sent for marketing purposes, for the date "
                         "ranges:<BR/>&nbsp;&nbsp;%2.<BR/><BR/>")
              .arg(recipientCount)
              .arg(dateRanges.join(QStringLiteral("<BR>&nbsp;&nbsp;")))
        + QStringLiteral("If you have any queries, please do not hesitate to call me.<BR/><BR/>Regards,<BR/><BR/>%1<BR/>")
              .arg(manager.emailAddress.toHtmlEscaped())
        + TARNCommon::emailSignatureForCountry(country);

    HtmlEditorDlg editor;
    editor.setHtml(html);
    const QString sample = ui->lineEditSampleEmailAddress->text();
    const bool accepted = editor.exec() == QDialog::Accepted;
    // What goes out is the text the user saw and edited: when it cannot be read back from the
    // editor, no other text goes in its place, and the run's outcome tells it.
    QString reviewed;
    if (!editor.readHtml(&reviewed)) {
        const QString error = tr("The summary e-mail to %1 was not sent: its text could not be read back "
                                 "from the editor.")
                                  .arg(accepted ? venueName : sample);
        errors.append(error);
        appendToLog(QStringLiteral("\n") + error);
        return;
    }
    if (accepted) {
        SendgridInterface::ContactData recipient(database->getVenueEmailAddress(), venueName);
        SendgridInterface::ContactDataList blindCopy{SendgridInterface::ContactData(sample, QString())};
        if (ui->groupBoxTestProcess->isChecked()) {
            recipient = SendgridInterface::ContactData(sample, QStringLiteral("Test Only - %1").arg(sample));
            blindCopy.clear();
        }
        const SendgridInterface::SendResult sent = SendgridInterface::sendEmailMessage(
            summaryEmailApiKey(), manager, recipient, tr("Marketing Email Sent"), reviewed, QStringList(),
            SendgridInterface::ContactDataList(), SendgridInterface::ContactDataList(), blindCopy, true);
        noteUnsentSummary(sent, recipient.emailAddress);
        appendToLog(QStringLiteral("Sending summary to %1 (%2), and BCCing %3")
                        .arg(recipient.name, recipient.emailAddress, sample));
    } else {
        FittedMessageBox::information(this, tr("Sending To You"),
                                      tr("I will NOT send the summary to the stadium, but I'll still send it to %1 for "
                                         "your reference.")
                                          .arg(sample));
        appendToLog(QStringLiteral("Only sending summary to %1").arg(sample));
        const SendgridInterface::SendResult sent = SendgridInterface::sendEmailMessage(
            summaryEmailApiKey(), manager, SendgridInterface::ContactData(sample, QString()), tr("Marketing Email Sent"),
            reviewed, QStringList(), SendgridInterface::ContactDataList(), SendgridInterface::ContactDataList(),
            SendgridInterface::ContactDataList(), true);
        noteUnsentSummary(sent, sample);
    }
}
