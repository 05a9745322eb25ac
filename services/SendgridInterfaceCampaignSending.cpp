// Campaign sending through the e-mail gateway's campaign script: recipients, list, campaign,
// test send and the scheduled send.

#include "HttpRequestRunner.h"
#include "IdOut.h"
#include "SendgridCampaignCall.h"
#include "SendgridInterface.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>

namespace Kalvex {

namespace {
const int RecipientBatchSize = 500;
const int StepTimeoutMs = 20000;
const int CreateCampaignFirstTimeoutMs = 40000;
const char *const DuplicatedEmailMessage = "Email duplicated in request.";
const char *const ListLimitMessage =
    "Your list could not be created because you've reached your limit";

int recipientPauseStepMs = 100;

// One second before each batch, in steps that keep the interface painting.
void pauseBeforeBatch()
{
    for (int step = 0; step < 10; ++step) {
        QThread::msleep(recipientPauseStepMs);
        QCoreApplication::processEvents();
    }
}

} // namespace

void SendgridInterface::setRecipientPauseStepMsForTesting(int stepMs)
{
    recipientPauseStepMs = stepMs;
}

namespace {

// The reply's "id" when it has a usable one: a record's id, in its whole width.
bool replyId(const SendgridCampaignCall::Reply &reply, Kalvex::ReadId *id)
{
    const ReplyReader reader = reply.reader();
    *id = reader.root()[QStringLiteral("response")][QStringLiteral("id")].id();
    return reply.isJson && !reader.failed();
}
// The gateway made what was posted (its answer is an object naming no error) but did not give
// the id the run goes on with: told as made, never as a failure the user would make good by
// running the campaign again.
void madeWithoutId(const SendgridCampaignCall &call, SendgridInterface::CampaignOutcome *outcome,
                   const QString &title, const QString &text, const QString &failureLine,
                   const SendgridCampaignCall::Reply &reply)
{
    if (outcome)
        *outcome = SendgridInterface::CampaignOutcome::MadeNotSent;
    call.addError(text);
    call.log(failureLine + reply.unusableText());
    call.warning(title, text + QStringLiteral("\n\n") + reply.unusableText());
}
} // namespace

QStringList SendgridInterface::errorLines(const QVector<ReplyValue> &errors)
{
    QStringList lines;
    for (const ReplyValue &error : errors) {
        // An error told as a text is its own line.
        if (!error.raw().isObject()) {
            lines.append(SendgridCampaignCall::Reply::errorTextOf(error));
            continue;
        }
        // Each member as it came: a text, a number's digits, a list or an object as its JSON.
        for (const QString &key : error.keys()) {
            const ReplyValue member = error[key];
            const QJsonValue value = member.raw();
            const QString text = value.isArray() || value.isObject() ? SendgridCampaignCall::Reply::errorTextOf(member)
                                                                     : member.shownText();
            lines.append(QStringLiteral("%1: %2").arg(key, text));
        }
    }
    return lines;
}

QStringList SendgridInterface::addRecipients(const QJsonArray &recipients,
                                             const QCA::SecureArray &apiKey, QStringList *errors,
                                             const QString &logFilePath, bool *unconfirmed)
{
    QStringList ids;
    if (recipients.size() > RecipientBatchSize) {
        for (int start = 0; start < recipients.size(); start += RecipientBatchSize) {
            QJsonArray batch;
            for (int i = start; i < qMin(start + RecipientBatchSize, int(recipients.size())); ++i)
                batch.append(recipients.at(i));
            ids += addRecipients(batch, apiKey, errors, logFilePath, unconfirmed);
        }
        ids.removeDuplicates();
        return ids;
    }

    pauseBeforeBatch();
    const SendgridCampaignCall call(apiKey, errors, logFilePath);
    QUrlQuery form;
    SendgridCampaignCall::addDataField(form, QJsonDocument(recipients));
    form.addQueryItem(QStringLiteral("action"), QStringLiteral("addRecipients"));
    call.addKeyField(form);
    const SendgridCampaignCall::Reply reply = call.postOnce(form, StepTimeoutMs, StepTimeoutMs);
    const QString failureLine =
        QStringLiteral("\nThere was an error creating contacts in the CALL to the batch just processed: ");
    const QString storedWhat = tr("Storing a batch of %1 contacts").arg(recipients.size());
    const QString storedCheck = tr("the gateway's contacts");
    const auto mayHaveBeenStored = [unconfirmed]() {
        if (unconfirmed)
            *unconfirmed = true;
    };
    if (reply.transportFailed) {
        if (reply.unconfirmed)
            mayHaveBeenStored();
        call.fail(reply.errorText, failureLine + reply.errorText, tr("Add Contact Error"),
                  SendgridCampaignCall::failureText(reply, tr("Error adding contacts.  Aborting."),
                                                    storedWhat, storedCheck));
        return ids;
    }
    call.log(QStringLiteral("\n") + reply.text);
    if (!reply.isJson) {
        // Without a readable reply nobody knows which contacts were stored.
        if (reply.unconfirmed)
            mayHaveBeenStored();
        call.fail(reply.unusableText(), failureLine + reply.unusableText(), tr("Add Contact Error"),
                  SendgridCampaignCall::failureText(reply, tr("Error adding contacts.  Aborting."),
                                                    storedWhat, storedCheck));
        return ids;
    }

    const QStringList messages = reply.errorMessages();
    for (const QString &message : messages) {
        if (message != QLatin1String(DuplicatedEmailMessage))
            call.addError(message);
    }
    // Each stored contact's id as the gateway gives it: a text of its own, or a whole number
    // whose digits are kept. A reply without the list, or with an element that is no id (null,
    // a fraction, true, an empty text), does not say which contacts were stored: the batch is
    // not confirmed, and no contact is dropped without a word.
    const ReplyReader reader = reply.reader();
    for (const ReplyValue &id : reader.root()[QStringLiteral("response")][QStringLiteral("persisted_recipients")].list()) {
        const QString text = id.idText();
        if (reader.failed())
            break;
        ids.append(text);
    }
    if (reader.failed()) {
        ids.clear();
        mayHaveBeenStored();
        const QString error = unconfirmedChangeText(storedWhat, storedCheck, reader.failure());
        call.fail(error, failureLine + reader.failure(), tr("Add Contact Error"), error);
        return ids;
    }
    if (ids.isEmpty()) {
        // A batch that stored nobody has failed, whatever else the reply said; a reply that
        // named no error is quoted, so that the user sees what came back.
        const QString storedNone =
            tr("The e-mail gateway stored no contact of this batch of %1.").arg(recipients.size());
        const QString error = messages.isEmpty() ? storedNone + QLatin1Char(' ') + tr("Its reply was: %1").arg(reply.text)
                                                 : storedNone;
        // The reply itself is in the log already.
        call.fail(error, failureLine + storedNone, tr("Add Contact Error"), tr("Error adding contacts.  Aborting."));
        return ids;
    }
    ids.removeDuplicates();
    return ids;
}

bool SendgridInterface::createAndSendCampaign(
    const QString &campaignName, const QString &listNameEnding, const QString &testAddress,
    const QStringList &recipientIds, const QString &subject, const QString &htmlContent,
    const QString &plainContent, const QCA::SecureArray &apiKey, const QString &senderId,
    const QString &suppressionGroupId, int delayMinutes, QStringList *errors,
    const QString &logFilePath, CampaignOutcome *outcome)
{
    if (outcome)
        *outcome = CampaignOutcome::Failed;
    const SendgridCampaignCall call(apiKey, errors, logFilePath);

    // The list.
    QUrlQuery listForm;
    SendgridCampaignCall::addDataField(listForm, QJsonDocument(QJsonObject{{QStringLiteral("name"), campaignName}}));
    listForm.addQueryItem(QStringLiteral("action"), QStringLiteral("addList"));
    call.addKeyField(listForm);
    const SendgridCampaignCall::Reply listReply = call.postOnce(listForm, StepTimeoutMs, StepTimeoutMs);
    const QString listFailureLine =
        QStringLiteral("\nThere was an error creating the list in the CALL to the batch just processed: ");
    const QString listWhat = tr("Creating the list %1").arg(campaignName);
    const QString listCheck = tr("the gateway's contact lists");
    if (listReply.transportFailed) {
        call.fail(listReply.errorText, listFailureLine + listReply.errorText, tr("Add List Error"),
                  SendgridCampaignCall::failureText(listReply, tr("Error adding list.  Aborting."),
                                                    listWhat, listCheck));
        return false;
    }
    call.log(QStringLiteral("\n") + listReply.text);
    Kalvex::ReadId listId = 0;
    if (listReply.errors().isEmpty()) {
        // No list may be filled or used under an id the reply did not give.
        if (!replyId(listReply, &listId) && listReply.isJson) {
            madeWithoutId(call, outcome, tr("List Id Not Read"),
                          tr("The list %1 was created, but the gateway's answer did not give its id, so "
                             "no contacts were put in it and no campaign was made or sent.  Find it "
                             "among the gateway's contact lists.")
                              .arg(campaignName),
                          listFailureLine, listReply);
            return false;
        }
        if (!replyId(listReply, &listId)) {
            call.fail(listReply.unusableText(), listFailureLine + listReply.unusableText(),
                      tr("Add List Error"),
                      SendgridCampaignCall::failureText(listReply, tr("Error adding list.  Aborting."),
                                                        listWhat, listCheck));
            return false;
        }
    } else {
        for (const QString &message : listReply.errorMessages()) {
            if (!message.startsWith(QLatin1String(ListLimitMessage))) {
                call.addError(message);
                continue;
            }
            call.critical(tr("Too Many Lists"),
                          tr("There were too many lists.  I'm going to remove the oldest one, and try again"));
            if (!deleteContactListsByName(listNameEnding, apiKey, errors, logFilePath))
                return false;
            return createAndSendCampaign(campaignName, listNameEnding, testAddress, recipientIds,
                                         subject, htmlContent, plainContent, apiKey, senderId,
                                         suppressionGroupId, delayMinutes, errors, logFilePath,
                                         outcome);
        }
        return false;
    }

    // The recipients into the list.
    QJsonArray idArray;
    for (const QString &id : recipientIds)
        idArray.append(id);
    QUrlQuery addForm;
    SendgridCampaignCall::addDataField(addForm, QJsonDocument(idArray));
    addForm.addQueryItem(QStringLiteral("listId"), Kalvex::IdOut::text(listId));
    addForm.addQueryItem(QStringLiteral("action"), QStringLiteral("addToList"));
    call.addKeyField(addForm);
    const SendgridCampaignCall::Reply addReply = call.postOnce(addForm, StepTimeoutMs, StepTimeoutMs);
    const QString addWhat = tr("Adding the contacts to the list %1").arg(campaignName);
    const QString addCheck = tr("that list's contacts at the gateway");
    if (addReply.transportFailed) {
        call.fail(addReply.errorText,
                  QStringLiteral("\nThere was an error adding contacts to the list in the CALL to the batch just processed: ")
                      + addReply.errorText,
                  tr("Add Contact To List Error"),
                  SendgridCampaignCall::failureText(addReply, tr("Error adding contacts to list.  Aborting."),
                                                    addWhat, addCheck));
        return false;
    }
    call.log(QStringLiteral("\n") + addReply.text);
    if (!addReply.isJson || !addReply.responseIsNull()) {
        call.log(QStringLiteral("\nError adding contacts to list: ") + addReply.text);
        call.critical(tr("Add Contacts To List Error"),
                      SendgridCampaignCall::failureText(addReply, tr("There was an error...\n%1").arg(addReply.text),
                                                        addWhat, addCheck));
        return false;
    }

    // The campaign.
    QJsonObject campaign;
    campaign.insert(QStringLiteral("title"), campaignName);
    campaign.insert(QStringLiteral("subject"), subject);
    campaign.insert(QStringLiteral("sender_id"), senderId);
    campaign.insert(QStringLiteral("list_ids"), QJsonArray{Kalvex::IdOut::text(listId)});
    campaign.insert(QStringLiteral("suppression_group_id"), suppressionGroupId);
    campaign.insert(QStringLiteral("html_content"), htmlContent);
    campaign.insert(QStringLiteral("plain_content"), plainContent);
    QUrlQuery campaignForm;
    SendgridCampaignCall::addDataField(campaignForm, QJsonDocument(campaign));
    campaignForm.addQueryItem(QStringLiteral("action"), QStringLiteral("createCampaign"));
    call.addKeyField(campaignForm);
    // Creating a campaign may take long. Posting it again after a time-out could make a
    // second campaign, so the one post waits as long as a post and its repeat after a
    // time-out would have waited together.
    const SendgridCampaignCall::Reply campaignReply =
        call.postOnce(campaignForm, CreateCampaignFirstTimeoutMs * 11, StepTimeoutMs);
    const QString campaignFailureLine =
        QStringLiteral("\nThere was an error adding the campaign in the CALL to the batch just processed: ");
    const QString campaignWhat = tr("Creating the campaign %1").arg(campaignName);
    const QString campaignCheck = tr("the gateway's campaign list (nothing has been sent)");
    if (campaignReply.transportFailed) {
        call.fail(campaignReply.errorText, campaignFailureLine + campaignReply.errorText,
                  tr("Add Campaign Error"),
                  SendgridCampaignCall::failureText(campaignReply, tr("Error adding campaign.  Aborting."),
                                                    campaignWhat, campaignCheck));
        return false;
    }
    call.log(QStringLiteral("\n") + campaignReply.text);
    const auto reportErrors = [&call](const SendgridCampaignCall::Reply &reply, const QString &title,
                                      const QString &text) {
        const QString lines = errorLines(reply.errors()).join(QLatin1Char('\n'));
        call.addError(lines);
        call.critical(title, text.arg(lines));
    };
    if (campaignReply.hasErrors()) {
        reportErrors(campaignReply, tr("Add Campaign Error"),
                     tr("Error adding campaign.  Error returned was:\n%1"));
        return false;
    }
    Kalvex::ReadId campaignId = 0;
    if (!replyId(campaignReply, &campaignId) && campaignReply.isJson) {
        madeWithoutId(call, outcome, tr("Campaign Id Not Read"),
                      tr("The campaign %1 was created, but the gateway's answer did not give its id, so "
                         "nothing was sent, not even the test.  Find it in the gateway's campaign list.")
                          .arg(campaignName),
                      campaignFailureLine, campaignReply);
        return false;
    }
    if (!replyId(campaignReply, &campaignId)) {
        call.fail(campaignReply.unusableText(), campaignFailureLine + campaignReply.unusableText(),
                  tr("Add Campaign Error"),
                  SendgridCampaignCall::failureText(campaignReply, tr("Error adding campaign.  Aborting."),
                                                    campaignWhat, campaignCheck));
        return false;
    }
    call.debug(QStringLiteral("campaign id: %1").arg(Kalvex::IdOut::text(campaignId)));

    // The two sends share their failure handling. A transport failure before the post left
    // or an error the gateway names is a plain failure. A reply that cannot be read (a
    // time-out among them) or a failure after the post may have reached the gateway leaves
    // the outcome unknown: the gateway may have done it all the same.
    enum class SendStep { Done, Failed, Unconfirmed };
    const auto sendStep = [&](const QUrlQuery &form, const QString &debugPrefix,
                              const QString &errorsTitle, const QString &errorsText,
                              SendgridCampaignCall::Reply *reply) {
        const QString failureLine = QStringLiteral(
            "\nThere was an error sending the campaign in the CALL to the batch just processed: ");
        *reply = call.postOnce(form, StepTimeoutMs, StepTimeoutMs);
        if (reply->unconfirmed)
            return SendStep::Unconfirmed;
        if (reply->transportFailed) {
            call.fail(reply->errorText, failureLine + reply->errorText, tr("Send Campaign Error"),
                      tr("Error sending campaign.  Aborting."));
            return SendStep::Failed;
        }
        call.log(QStringLiteral("\n") + reply->text);
        if (!debugPrefix.isEmpty())
            call.debug(debugPrefix + reply->text);
        if (reply->hasErrors()) {
            reportErrors(*reply, errorsTitle, errorsText);
            return SendStep::Failed;
        }
        return reply->isJson ? SendStep::Done : SendStep::Unconfirmed;
    };

    // The test send. Unconfirmed, it may still arrive: the user's inbox is the check, so the
    // run says so and goes on to the question whether it arrived.
    QUrlQuery testForm;
    testForm.addQueryItem(QStringLiteral("action"), QStringLiteral("sendTestCampaign"));
    testForm.addQueryItem(QStringLiteral("campaignId"), Kalvex::IdOut::text(campaignId));
    SendgridCampaignCall::addDataField(testForm, QJsonDocument(QJsonObject{{QStringLiteral("to"), testAddress}}));
    call.addKeyField(testForm);
    SendgridCampaignCall::Reply testReply;
    const SendStep testStep =
        sendStep(testForm, QStringLiteral("Response from test: "), tr("Send Test Campaign Error"),
                 tr("Error sending a test campaign.  Error returned was:\n%1"), &testReply);
    if (testStep == SendStep::Failed)
        return false;

    if (testStep == SendStep::Unconfirmed) {
        call.log(QStringLiteral("\nThe test send was not confirmed: ") + testReply.unusableText());
        call.information(tr("Test Send Not Confirmed"),
                         tr("The gateway did not confirm the test send to %1 (%2).  It may still "
                            "arrive: check that inbox before you answer the next question.")
                             .arg(testAddress, testReply.unusableText()));
    }
    const auto answer = call.question(
        tr("Test OK"),
        tr("A test has just been sent to %1.  If you are happy and want to proceed, press YES.  "
           "Otherwise press NO.\n\nIt may take a few minutes for the test to be received.")
            .arg(testAddress),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        if (outcome)
            *outcome = CampaignOutcome::Declined;
        call.information(tr("Aborting"), tr("Aborting at your request."));
        call.log(QStringLiteral("\nAborting because user cancelled after sending test."));
        return false;
    }

    // The scheduled send, posted once: after an unconfirmed send a second post could mail
    // every customer twice.
    QUrlQuery sendForm;
    sendForm.addQueryItem(QStringLiteral("action"), QStringLiteral("sendCampaign"));
    sendForm.addQueryItem(QStringLiteral("campaignId"), Kalvex::IdOut::text(campaignId));
    sendForm.addQueryItem(QStringLiteral("delayMinutes"), QString::number(delayMinutes));
    call.addKeyField(sendForm);
    SendgridCampaignCall::addDataField(sendForm, QJsonDocument(QJsonObject()));
    SendgridCampaignCall::Reply sendReply;
    const SendStep sendResult = sendStep(sendForm, QString(), tr("Send Campaign Error"),
                                         tr("Error sending campaign.  Error returned was:\n%1"),
                                         &sendReply);
    if (sendResult == SendStep::Failed)
        return false;
    if (sendResult == SendStep::Unconfirmed) {
        if (outcome)
            *outcome = CampaignOutcome::Unconfirmed;
        call.log(QStringLiteral("\nThe campaign send was not confirmed: ") + sendReply.unusableText());
        call.warning(tr("Campaign Send Not Confirmed"),
                     tr("The gateway did not confirm that campaign %1 was scheduled (%2).  It may "
                        "have gone out: check the gateway's campaign list before you send it "
                        "again.")
                         .arg(campaignName, sendReply.unusableText()));
        return false;
    }
    // For the debug stream alone: a status of another form is shown as it came, where it can be.
    const QString status = sendReply.response()[QStringLiteral("status")].shownText();
    call.debug(QStringLiteral("sendCampaign: ") + sendReply.text);
    call.debug(QStringLiteral("status: ") + status);
    if (outcome)
        *outcome = CampaignOutcome::Scheduled;
    return true;
}

} // namespace Kalvex
