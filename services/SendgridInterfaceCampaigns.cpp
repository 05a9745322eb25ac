// Contact lists and campaigns of the e-mail gateway's campaign script: listing and deleting.

#include "IdOut.h"
#include "PrivateFolder.h"
#include "ReplyReader.h"
#include "SendgridCampaignCall.h"
#include "SendgridInterface.h"
#include "WallClock.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace Kalvex {

namespace {
const int ListingFirstTimeoutMs = 120000;
const int ListingSecondTimeoutMs = 20000;
const int DeletionTimeoutMs = 20000;
const int MaxListsDeletedAtOnce = 10;
// No real account has this many pages of campaigns; a gateway that keeps answering full pages
// (or the same page again) is stopped here instead of being asked for ever.
const int MaxCampaignPages = 1000;
const char *const LinkedCampaignMessage =
    "This List is being used in a campaign and cannot be deleted. The campaign(s) using the "
    "List are:";

// The time a list's name carries ("yyyyMMdd hhmmss" as two adjacent parts), as written: on a
// fixed clock (UTC) that skips and repeats no hour, so names compare in the order of their
// times. Undated names count as 1 January 1900.
QDateTime undatedListTime()
{
    return Kalvex::WallClock::at(QDate(1900, 1, 1), QTime(0, 0), Kalvex::WallClock::Utc);
}

QDateTime dateInListName(const QString &name)
{
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    const QStringList parts = name.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (!digitsOnly.match(parts.at(i)).hasMatch()
            || !digitsOnly.match(parts.at(i + 1)).hasMatch())
            continue;
        const QDateTime found = Kalvex::WallClock::parsed(parts.at(i) + QLatin1Char(' ') + parts.at(i + 1),
                                                          QStringLiteral("yyyyMMdd hhmmss"), Kalvex::WallClock::Utc);
        if (found.isValid())
            return found;
    }
    return undatedListTime();
}

bool isDated(const QString &name)
{
    return dateInListName(name) != undatedListTime();
}
} // namespace

void SendgridInterface::appendToLog(const QString &logFilePath, const QString &text)
{
    // The marketing dialog's two workers share one log file.
    static QMutex fileMutex;
    QMutexLocker lock(&fileMutex);
    QFile file;
    // The log keeps recipients' addresses and names for review: readable by the user alone.
    if (!Kalvex::PrivateFolder::openLogForAppend(file, logFilePath)) {
        qWarning().noquote() << QStringLiteral("Could not write to the log file %1").arg(logFilePath);
        return;
    }
    QTextStream out(&file);
    out << text << '\n';
    out.flush();
    file.close();
    // The text itself stays out of the debug stream: it may hold personal data.
}

QJsonArray SendgridInterface::getAllCampaigns(const QCA::SecureArray &apiKey,
                                              const QString &logFilePath, QStringList *errors)
{
    return getAllCampaigns(500, -1, apiKey, logFilePath, errors);
}

QJsonArray SendgridInterface::getAllCampaigns(int numberPerPage, int pageToGet,
                                              const QCA::SecureArray &apiKey,
                                              const QString &logFilePath, QStringList *errors)
{
    const SendgridCampaignCall call(apiKey, errors, logFilePath);
    const auto failed = [&call](const QString &errorText) {
        call.failRead(errorText,
                      QStringLiteral("\nThere was an error getting all Campaigns: ") + errorText,
                      tr("Get Campaigns Error"), tr("The campaigns"),
                      tr("Error getting Campaigns from Sendgrid.  Aborting."));
        return QJsonArray();
    };

    QUrlQuery baseForm;
    baseForm.addQueryItem(QStringLiteral("action"), QStringLiteral("getAllCampaigns"));
    call.addKeyField(baseForm);
    baseForm.addQueryItem(QStringLiteral("numOnPage"), QString::number(numberPerPage));

    QJsonArray campaigns;
    int page = pageToGet < 1 ? 0 : pageToGet;
    for (;;) {
        QUrlQuery form = baseForm;
        form.addQueryItem(QStringLiteral("pageToGet"), QString::number(page));
        const SendgridCampaignCall::Reply reply =
            call.post(form, ListingFirstTimeoutMs, ListingSecondTimeoutMs);
        if (reply.transportFailed)
            return failed(reply.errorText);
        // A page that cannot be read, or that came with the gateway's errors, must not end
        // the listing as if it were the last one, nor pass for part of a whole listing.
        if (!reply.errors().isEmpty())
            return failed(reply.errorMessages().join(QLatin1Char('\n')));
        if (!reply.isJson)
            return failed(reply.unusableText());
        const ReplyReader reader = reply.reader();
        const QJsonArray items = reader.root()[QStringLiteral("response")][QStringLiteral("result")].listAsItCame();
        if (reader.failed())
            return failed(reply.unusableText() + QLatin1Char('\n') + reader.failure());

        for (const QJsonValue &item : items)
            campaigns.append(item);
        // For the debug stream alone, as it came where it can be shown.
        call.debug(QStringLiteral("Called ") + reply.reader().root()[QStringLiteral("url_called")].shownText());
        call.debug(QStringLiteral("got %1 new items, so total is now %2")
                       .arg(items.size())
                       .arg(campaigns.size()));
        if (items.isEmpty()) {
            call.debug(QStringLiteral("ERROR!  Response was:"));
            call.debug(reply.text);
        }
        if (items.size() < numberPerPage || pageToGet != -1)
            break;
        if (++page >= MaxCampaignPages)
            return failed(tr("The gateway still answered full pages after %1 pages; the "
                             "listing was stopped.")
                              .arg(MaxCampaignPages));
    }
    return campaigns;
}

QJsonArray SendgridInterface::getAllContactLists(const QCA::SecureArray &apiKey,
                                                 const QString &logFilePath, QStringList *errors)
{
    bool ok = false;
    return readContactLists(apiKey, logFilePath, errors, &ok);
}

QJsonArray SendgridInterface::readContactLists(const QCA::SecureArray &apiKey,
                                               const QString &logFilePath, QStringList *errors,
                                               bool *ok)
{
    *ok = false;
    const SendgridCampaignCall call(apiKey, errors, logFilePath);
    const auto failed = [&call](const QString &errorText) {
        call.failRead(errorText, QStringLiteral("\nThere was an error getting all lists: ") + errorText,
                      tr("Get Lists Error"), tr("The contact lists"),
                      tr("Error getting lists from Sendgrid.  Aborting."));
        return QJsonArray();
    };

    QUrlQuery form;
    form.addQueryItem(QStringLiteral("action"), QStringLiteral("getAllContactLists"));
    call.addKeyField(form);
    const SendgridCampaignCall::Reply reply =
        call.post(form, ListingFirstTimeoutMs, ListingSecondTimeoutMs);
    if (reply.transportFailed)
        return failed(reply.errorText);
    // Lists that came with the gateway's errors are no complete listing.
    if (!reply.errors().isEmpty())
        return failed(reply.errorMessages().join(QLatin1Char('\n')));
    if (!reply.isJson)
        return failed(reply.unusableText());
    const ReplyReader reader = reply.reader();
    const QJsonArray lists = reader.root()[QStringLiteral("response")][QStringLiteral("lists")].listAsItCame();
    if (reader.failed())
        return failed(reply.unusableText() + QLatin1Char('\n') + reader.failure());

    *ok = true;
    return lists;
}

bool SendgridInterface::deleteCampaign(Kalvex::ReadId campaignId, const QCA::SecureArray &apiKey,
                                       QStringList *errors, const QString &logFilePath)
{
    const SendgridCampaignCall call(apiKey, errors, logFilePath);
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("action"), QStringLiteral("deleteCampaign"));
    form.addQueryItem(QStringLiteral("campaignId"), IdOut::text(campaignId));
    call.addKeyField(form);
    // Posted once: a repeat of a deletion that went through would be refused and read as a
    // failure.
    const SendgridCampaignCall::Reply reply = call.postOnce(form, DeletionTimeoutMs, DeletionTimeoutMs);
    if (reply.transportFailed || reply.unconfirmed) {
        const QString error = reply.transportFailed ? reply.errorText : reply.unusableText();
        call.fail(error,
                  QStringLiteral("\nThere was an error deleting campaign %1: %2")
                      .arg(IdOut::text(campaignId), reply.text),
                  tr("Delete Campaign Error"),
                  SendgridCampaignCall::failureText(
                      reply, tr("Error deleting campaign in Sendgrid.  Aborting."),
                      tr("Deleting campaign %1").arg(IdOut::text(campaignId)), tr("the gateway's campaign list")));
        return false;
    }
    if (reply.responseIsNull())
        return true;

    call.log(QStringLiteral("\nError deleting campaign: %1.").arg(IdOut::text(campaignId)));
    call.critical(tr("Delete Campaign Error"), tr("There was an error...\n%1").arg(reply.text));
    return false;
}

bool SendgridInterface::deleteContactList(Kalvex::ReadId listId, const QString &listName,
                                          const QCA::SecureArray &apiKey, QStringList *errors,
                                          const QString &logFilePath)
{
    const SendgridCampaignCall call(apiKey, errors, logFilePath);
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("action"), QStringLiteral("deleteContactList"));
    form.addQueryItem(QStringLiteral("listId"), Kalvex::IdOut::text(listId));
    call.addKeyField(form);

    for (;;) {
        const SendgridCampaignCall::Reply reply =
            call.postOnce(form, DeletionTimeoutMs, DeletionTimeoutMs);
        if (reply.transportFailed || reply.unconfirmed) {
            const QString error = reply.transportFailed ? reply.errorText : reply.unusableText();
            call.fail(error,
                      QStringLiteral("\nThere was an error deleting list %1 (%2): %3")
                          .arg(listName, Kalvex::IdOut::text(listId), reply.text),
                      tr("Delete List Error"),
                      SendgridCampaignCall::failureText(
                          reply, tr("Error deleting list in Sendgrid.  Aborting."),
                          tr("Deleting list %1").arg(listName),
                          tr("the gateway's contact lists")));
            return false;
        }
        if (reply.responseIsNull())
            return true;

        call.log(QStringLiteral("\nError deleting list: %1 (%2).").arg(listName, Kalvex::IdOut::text(listId)));
        QString linkedMessage;
        for (const QString &message : reply.errorMessages()) {
            if (message.startsWith(QLatin1String(LinkedCampaignMessage))) {
                linkedMessage = message;
                break;
            }
        }
        if (linkedMessage.isEmpty()) {
            call.critical(tr("Delete List Error"), tr("There was an error...\n%1").arg(reply.text));
            return false;
        }

        const QStringList parts = linkedMessage.split(QLatin1Char(':'));
        bool readable = false;
        const qint64 campaignId = parts.value(1).trimmed().toLongLong(&readable);
        const QString campaignName = parts.value(2);
        // A campaign that the message does not name by a readable id cannot be deleted: no
        // other campaign, and no campaign 0, stands in for it.
        if (!readable || campaignId <= 0) {
            call.critical(tr("Delete List Error"),
                          tr("The gateway says the list is linked to a campaign, but gives no campaign id that "
                             "can be read:\n%1").arg(linkedMessage));
            return false;
        }
        // The names come from the server and are shown as rich text.
        const QString shownList = listName.toHtmlEscaped();
        const QString shownCampaign = campaignName.toHtmlEscaped();

        const auto answer = call.question(
            tr("List linked to Campaign"),
            tr("The list <b>%1</b> is linked to campaign <b>%2</b>.\n\nDelete Campaign and list?")
                .arg(shownList, shownCampaign),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            call.information(tr("Trying Next List"),
                             tr("OK, leaving list <b>%1</b>, and campaign <b>%2</b>, and going to next list.")
                                 .arg(shownList, shownCampaign));
            return true;
        }
        if (!deleteCampaign(campaignId, apiKey, errors, logFilePath)) {
            call.critical(tr("Aborting"), tr("Couldn't delete campaign - aborting."));
            return false;
        }
    }
}

bool SendgridInterface::deleteContactListsByName(const QString &nameEnding,
                                                 const QCA::SecureArray &apiKey,
                                                 QStringList *errors, const QString &logFilePath)
{
    const SendgridCampaignCall call(apiKey, errors, logFilePath);
    bool listed = false;
    const QJsonArray lists = readContactLists(apiKey, logFilePath, errors, &listed);
    // The failed listing has been reported; choosing from nothing would only ask in vain.
    if (!listed)
        return false;

    struct Choice
    {
        ReadId id = -1;
        QString name;
    };
    // Every list's name and id, read as the gateway sends them: a list without a name or id
    // fails the listing, so no list stands in for another and none is deleted as list 0.
    const ReplyReader reader = ReplyReader::ofValue(lists, QStringLiteral("getAllContactLists"),
                                                    QStringLiteral("response.lists"));
    QList<Choice> named;
    for (const ReplyValue &list : reader.root().list())
        named.append({list[QStringLiteral("id")].id(), list[QStringLiteral("name")].text()});
    if (reader.failed()) {
        call.failRead(reader.failure(),
                      QStringLiteral("\nThere was an error getting all lists: ") + reader.failure(),
                      tr("Get Lists Error"), tr("The contact lists"),
                      tr("Error getting lists from Sendgrid.  Aborting."));
        return false;
    }
    QList<Choice> choices;
    QSet<int> chosenIndexes;
    const int choiceCount = qMin(int(named.size()), MaxListsDeletedAtOnce);
    for (int round = 0; round < choiceCount; ++round) {
        int bestIndex = -1;
        QDateTime bestTime;
        for (int i = 0; i < named.size(); ++i) {
            const QString name = named.at(i).name;
            if (chosenIndexes.contains(i) || !name.endsWith(nameEnding))
                continue;
            const QDateTime time = dateInListName(name);
            // An undated list always takes the place; a dated one only when strictly older.
            if (bestIndex < 0 || !isDated(name) || time < bestTime) {
                bestIndex = i;
                bestTime = time;
            }
        }
        Choice choice;
        if (bestIndex >= 0) {
            choice = named.at(bestIndex);
            chosenIndexes.insert(bestIndex);
        }
        choices.append(choice);
    }

    // With no list of that kind there is nothing to delete: a question about no names would
    // only lead to the same full list again.
    const bool anyChosen = std::any_of(choices.cbegin(), choices.cend(),
                                       [](const Choice &choice) { return choice.id != -1; });
    if (!anyChosen) {
        call.addError(tr("No contact list's name ends with \"%1\": none was deleted.").arg(nameEnding));
        return false;
    }

    // The question is markup: the names are shown as written, and its line breaks are breaks.
    QStringList shownNames;
    for (const Choice &choice : qAsConst(choices))
        shownNames.append(choice.name.toHtmlEscaped());
    const QString question =
        tr("I am going to delete the lists named:<BR/>  <b>%1</b>.<BR/>Delete and continue process "
           "(<b>Yes</b>) or abort whole process for you to delete manually (<b>Cancel</b>).\n\n\n"
           "LET VAREK KNOW IF THIS HAS DONE THE RIGHT THING OR NOT AS IT'S UNTESTED CODE");
    const auto answer = call.question(tr("Delete List"),
                                      QString(question)
                                          .replace(QLatin1Char('\n'), QStringLiteral("<BR/>"))
                                          .arg(shownNames.join(QStringLiteral("<BR/>  "))),
                                      QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel,
                                      Qt::RichText);
    if (answer != QMessageBox::Yes) {
        call.addError(QStringLiteral("Cancelling at users request"));
        return false;
    }

    for (const Choice &choice : qAsConst(choices)) {
        if (choice.id == -1)
            continue;
        if (!deleteContactList(choice.id, choice.name, apiKey, errors, logFilePath))
            return false;
    }
    return true;
}

} // namespace Kalvex
