/*
 * Posts two kinds of change to server scripts and tells the user how each ended. Both commands
 * take the same path: build the URL, post only if it is not empty, then sort the result into not
 * confirmed, failed or done. Asking for a console action and sending it are separate steps, so the
 * caller can check the venue in between. Nothing is remembered from one call to the next.
 */
#include "LegacyScriptCommands.h"

#include "BusyScreen.h"
#include "ClockHelpers.h"
#include "ConsoleScriptCall.h"
#include "DeploymentConfig.h"
#include "FittedMessageBox.h"
#include "HttpRequestRunner.h"
#include "ReplyReader.h"
#include "SignedScriptCalls.h"
#include "UnconfirmedChange.h"
#include "UrlMaker.h"
#include "WholeText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

using Kalvex::FittedMessageBox;

const char *const LegacyScriptCommands::StatusHostKey = "legacy/statusHost";

using TARNCommon::showBusyScreenText;

void LegacyScriptCommands::unblockBookingAccess()
{
    showBusyScreenText(true, tr("Unblocking All IP Addresses... Please Wait..."));

    QString errorText;
    QByteArray body;
    const QString host =
        DeploymentConfig::instance().requireValue(QLatin1String(StatusHostKey), &errorText);
    Kalvex::SingleDeliveryReply delivery;
    // A missing or refused host leaves the URL empty: nothing is posted, and errorText keeps the
    // reason for the warning at the end.
    const QUrl url = host.isEmpty() ? QUrl() : Kalvex::UrlMaker("cleanFloodTable.php").onHost(host, &errorText);
    if (!url.isEmpty()) {
        delivery = Kalvex::postOnce(url, QUrlQuery(), FloodTableTimeoutMs);
        body = delivery.body;
        errorText = delivery.errorText;
    }

    // Lowered before the outcome is sorted, so no box opens under the busy screen, whichever
    // branch is taken.
    showBusyScreenText(false);

    // Tested before the plain failure, because a lost answer does not show that the clean-up
    // failed; the warning further down would say it did.
    if (delivery.unconfirmed()) {
        TARNCommon::showUnconfirmedChange(tr("Clean Not Confirmed"),
                                          tr("The clean-up of the blocked addresses"),
                                          tr("whether logging in works again"),
                                          delivery.failureText());
        return;
    }

    // The script answers nothing when it worked and reports its own problems as text.
    if (errorText.isEmpty() && body.isEmpty()) {
        FittedMessageBox::information(nullptr, tr("Cleaned"),
                                      tr("AU and NZ Databases cleaned.  Try logging in again now."));
        return;
    }
    FittedMessageBox::warning(nullptr, tr("Clean Error"),
                              tr("There was an error running the cleanup script.\n%1")
                                  .arg(!errorText.isEmpty() ? errorText : Kalvex::wholeUtf8Text(body)));
}

LegacyScriptCommands::ConsoleBlockAction LegacyScriptCommands::askConsoleBlockAction()
{
    FittedMessageBox question(
        QMessageBox::Question, tr("Change Block Status"),
        tr("Change whether TARN Console is blocked for the venue or not.\n\nIn the event a "
           "Console tablet is stolen, you should block it immediately.  When the customer has a "
           "new tablet, you will need to Unblock in order for them to register the new one (and "
           "the old will continue to no longer work)"),
        QString(), QMessageBox::Cancel, nullptr);
    // Buttons added with a text of their own have no standard button value, so the choice is read
    // by comparing clickedButton() with these pointers, not from the result of exec().
    QPushButton *block = question.addButton(tr("Block"), QMessageBox::YesRole);
    QPushButton *unblock = question.addButton(tr("Unblock"), QMessageBox::NoRole);
    question.exec();

    if (question.clickedButton() == block)
        return ConsoleBlockAction::Block;
    if (question.clickedButton() == unblock)
        return ConsoleBlockAction::Unblock;
    return ConsoleBlockAction::None;
}

void LegacyScriptCommands::changeConsoleBlockStatus(ConsoleBlockAction action, int venueDbId,
                                                    const QString &venueName)
{
    // A cancelled choice ends the command: whatever the list selects, nothing more is said.
    if (action == ConsoleBlockAction::None)
        return;
    // The caller's id stays -1 when no venue is selected, so it must never reach the script as a
    // venue.
    if (venueDbId == -1) {
        FittedMessageBox::critical(nullptr, tr("No Venue Selected"),
                                   tr("You haven't selected any venues."));
        return;
    }

    // Venue 12 with Block becomes {"action": "block", "venueDbId": 12}. The name is left out: it
    // serves only the messages.
    const QJsonObject request{
        {QStringLiteral("venueDbId"), venueDbId},
        {QStringLiteral("action"), action == ConsoleBlockAction::Block ? QStringLiteral("block")
                                                                        : QStringLiteral("unblock")}};
    // The form carries the JSON text exactly; the signed call posts it form-encoded.
    QUrlQuery form;
    TARNCommon::addFormItem(form, QStringLiteral("data"),
                            QString::fromUtf8(QJsonDocument(request).toJson()));

    // Labels the log entry with the window's slot that starts this command; the entry's first part
    // adds the line number in this file.
    const QString method = QStringLiteral("TARNAdmin::on_pushButtonBlockUnblockTARNConsole_clicked");
    QString errorText;
    const QUrl url =
        TARNCommon::legacyApiUrl("changeBlockStatusInVenueCodeForStadium.php",
                                 &errorText);
    QByteArray body;
    Kalvex::SingleDeliveryReply delivery;
    if (!url.isEmpty()) {
        delivery = TARNCommon::postSignedOnce(url, form, ConsoleBlockTimeoutMs);
        body = delivery.body;
        errorText = delivery.errorText;
    }
    // Logged before the outcomes are told apart, so an error text is kept for an unconfirmed call
    // as well as for a failed one.
    if (!errorText.isEmpty()) {
        appendToLogFile(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                        QStringLiteral("logfile.txt"),
                        QStringLiteral("%1->%2").arg(method).arg(__LINE__), method, errorText);
    }

    // A stolen tablet stays usable until the block goes through, so every way of not getting
    // an answer (failure, time-out, an unreadable reply) is told to the user.
    const QJsonDocument reply = QJsonDocument::fromJson(body);
    if (delivery.unconfirmed()) {
        TARNCommon::showUnconfirmedChange(
            tr("Not Confirmed"),
            tr("The %1 of the console of %2")
                .arg(action == ConsoleBlockAction::Block ? tr("block") : tr("unblock"), venueName),
            tr("whether the venue's console is blocked"), delivery.failureText());
        return;
    }
    // A body that is empty or not JSON parses to a null document, and an array such as [1] is no
    // object either, so all of these end here even without a transport error.
    if (!errorText.isEmpty() || !reply.isObject()) {
        QString reason = errorText;
        // The time-out text is not JSON, so it has to be recognised before the last branch, which
        // would present it as an unreadable answer. The wait must be the same constant the post
        // was given.
        if (reason.isEmpty() && body == Kalvex::timeoutBody(ConsoleBlockTimeoutMs))
            reason = Kalvex::wholeUtf8Text(body);
        else if (reason.isEmpty() && body.isEmpty())
            reason = tr("The server gave no answer.");
        else if (reason.isEmpty())
            reason = tr("The server's answer could not be read:\n%1").arg(Kalvex::wholeUtf8Text(body));
        FittedMessageBox::critical(nullptr, tr("Not Updated"),
                                   tr("There was an error for %1.\n\n%2").arg(venueName, reason));
        return;
    }

    // Only true is success; a "success" of another form says neither, and is told as not read.
    const Kalvex::ReplyReader reader(body);
    const Kalvex::ReplyValue success = reader.root()[QStringLiteral("success")];
    // A reply of {"success": false} fails this test and goes on to the box below, which shows the
    // reason replyReason() finds in the object. Where the reader itself failed, its own failure
    // text is shown instead.
    if (success.isPresent() && success.flag()) {
        FittedMessageBox::information(nullptr, tr("Updated"), tr("The requested action was successful."));
        return;
    }
    FittedMessageBox::critical(nullptr, tr("Not Updated"),
                               tr("There was an error for %1.\n\n%2")
                                   .arg(venueName, reader.failed() ? reader.failure()
                                                                   : ConsoleScriptCall::replyReason(reply.object())));
}
