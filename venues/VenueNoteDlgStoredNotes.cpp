// The stored-notes half of the venue notes dialog: the note rows under each venue, a stored
// note shown read-only, its attachments opened, and the note sent again.
#include "VenueNoteDlg.h"
#include "ui_VenueNoteDlg.h"

#include "BusyScreen.h"
#include "FittedMessageBox.h"
#include "IdOut.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "TARNServer.h"
#include "TempFileOpener.h"
#include "VenueIdRange.h"

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProgressDialog>
#include <QUrlQuery>

using Kalvex::FittedMessageBox;

namespace {

const int LookupTimeoutMs = 20000;
const char *const ServerDateTimeFormat = "yyyy-MM-ddThh:mm:ss";
// The name an attachment gets when the server's name leaves nothing usable.
const char *const FallbackAttachmentName = "attachment";

void writeFailure(const char *title, const QString &callError, const QString &message)
{
    qDebug().noquote() << title;
    qDebug().noquote() << QStringLiteral("Call Error: ") + callError;
    qDebug().noquote() << message;
}

// The last part of a name from the server, as a plain file name of the temporary folder.
QString attachmentFileName(const QString &serverName)
{
    QString name = serverName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    return Kalvex::TempFileOpener::cleanFileName(name, QLatin1String(FallbackAttachmentName));
}

// The day a note is dated: a date the user chose, which the server sends as a time without a
// zone; it is that day whatever this computer's clock skips or repeats.
QDate noteDay(const Kalvex::ReplyValue &note)
{
    return note[QStringLiteral("noteDate")].dateTime(QLatin1String(ServerDateTimeFormat), Kalvex::WallClock::Utc).date();
}

} // namespace

void VenueNoteDlg::loadNotesSummary()
{
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Notes"), "getAllNotesSummary", &callError, LookupTimeoutMs);
    const QString message = Kalvex::APICall::getListErrorMessage(reply, callError);
    if (!message.isEmpty()) {
        writeFailure("Error getting Note", callError, message);
        // The venues stay to be written to; their note counts would read as none.
        ui->widgetSelectVenueWidget->markVenueChildItemsNotRead(tr(" Venue Note(s)"));
        TARNCommon::showReadFailure(this, tr("Notes Not Read"), tr("The stored notes"), message);
        return;
    }
    // Each note's id, date, summary and venues as the server sends them: a note of another form
    // is not listed under today's date or under no venue, the list is not read.
    QMultiMap<Kalvex::ReadId, VenueChildItem> noteRows;
    const Kalvex::ReplyReader reader(reply);
    for (const Kalvex::ReplyValue &note : reader.resource().list()) {
        VenueChildItem row;
        row.itemId = note[QStringLiteral("noteDbId")].id();
        row.text = QStringLiteral("%1 - %2").arg(
            noteDay(note).toString(QStringLiteral("yyyy-MM-dd")),
            note[QStringLiteral("summary")].text());
        for (const Kalvex::ReplyValue &venueId : note[QStringLiteral("venues")].list())
            noteRows.insert(venueId.id(), row);
    }
    if (reader.failed()) {
        ui->widgetSelectVenueWidget->markVenueChildItemsNotRead(tr(" Venue Note(s)"));
        TARNCommon::showReadFailure(this, tr("Notes Not Read"), tr("The stored notes"), reader.failure());
        return;
    }
    ui->widgetSelectVenueWidget->setVenueChildItems(noteRows, tr(" Venue Note(s)"));
}

void VenueNoteDlg::updateFromNote(Kalvex::ReadId noteDbId)
{
    if (ui->pushButtonAddNoteToDatabase->isVisible() && noteChanged) {
        const QMessageBox::StandardButton answer = FittedMessageBox::question(
            nullptr, tr("Save Changes"),
            tr("Would you like to save your changes before loading this note?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes && !saveNote()) {
            FittedMessageBox::critical(nullptr, tr("Not Saved"),
                                       tr("Note not saved, so I'm not populating with the selected "
                                          "note."));
            return;
        }
    }

    emit showBusyScreen(true);
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Notes"), Kalvex::UrlMaker().segment(noteDbId).query(QStringLiteral("noteDbId"), noteDbId),
        &callError, LookupTimeoutMs);
    const QString message = Kalvex::APICall::getErrorMessage(reply, callError);
    emit showBusyScreen(false);
    if (!message.isEmpty())
        writeFailure("Error getting Note", callError, message);
    // The note as the server sends it: a date in another form, or recipients or attachments told
    // as anything but lists (or not told at all), are not read, never today's date or a note
    // without recipients.
    struct StoredAttachment
    {
        Kalvex::ReadId id;
        QString name;
        qint64 sizeBytes;
    };
    struct Contact
    {
        Kalvex::ReadId venueId;
        QString venueName, name, email;
    };
    const Kalvex::ReplyReader reader(reply);
    const Kalvex::ReplyValue note = reader.resource();
    const bool noteThere = message.isEmpty() && note.isPresent() && !note.object().keys().isEmpty();
    QDate noteDate;
    QString noteType, summary, details;
    bool emailed = false;
    QList<StoredAttachment> attachments;
    QList<Contact> contacts;
    if (noteThere) {
        noteDate = noteDay(note);
        noteType = note[QStringLiteral("noteType")].text();
        summary = note[QStringLiteral("summary")].text();
        details = note[QStringLiteral("details")].text();
        emailed = note[QStringLiteral("recipientsEmailed")].flag();
        for (const Kalvex::ReplyValue &attachment : note[QStringLiteral("noteAttachments")].list())
            attachments.append({attachment[QStringLiteral("noteAttachmentDbId")].id(),
                                attachment[QStringLiteral("attachmentName")].text(),
                                attachment[QStringLiteral("attachmentSizeBytes")].count()});
        for (const Kalvex::ReplyValue &contact : note[QStringLiteral("noteContacts")].list())
            contacts.append({contact[QStringLiteral("venueDbId")].id(), contact[QStringLiteral("venueName")].text(),
                             contact[QStringLiteral("name")].text(), contact[QStringLiteral("email")].text()});
    }
    // A reply without the note named is no note: an empty one would show today's date.
    const QString failure = !message.isEmpty() ? TARNCommon::apiReadFailureReason(reply, callError)
                            : reader.failed() ? reader.failure()
                            : !noteThere ? TARNCommon::notThereReason(tr("The note %1").arg(Kalvex::IdOut::text(noteDbId)))
                                         : QString();
    if (!failure.isEmpty()) {
        // Nothing of the note shown before stays, as if it were this one; resending now
        // would send that one.
        ui->pushButtonResendNote->hide();
        ui->comboBoxNoteType->setCurrentIndex(-1);
        {
            const QSignalBlocker blocker(ui->checkBoxEmailRecipients);
            ui->checkBoxEmailRecipients->setChecked(false);
        }
        ui->frameAttachments->clear();
        TARNCommon::showReadFailure(this, tr("Note Not Read"), tr("The note"), failure, storedNoteViews());
        recipientsOutOfSight = 0;
    } else {
        clearStoredNoteMarks();
        resetRecipientModel();
        ui->dateEditNoteDate->setDate(noteDate);
        ui->comboBoxNoteType->setCurrentIndex(
            ui->comboBoxNoteType->findText(noteType, Qt::MatchExactly | Qt::MatchCaseSensitive));
        ui->lineEditSummary->setText(summary);
        ui->textEditDetails->setText(details);

        // Showing a stored note must not append the signature or look up the sender.
        {
            const QSignalBlocker blocker(ui->checkBoxEmailRecipients);
            ui->checkBoxEmailRecipients->setChecked(emailed);
        }
        ui->pushButtonResendNote->setVisible(emailed);

        ui->frameAttachments->clear();
        for (const StoredAttachment &attachment : qAsConst(attachments))
            ui->frameAttachments->addStoredAttachment(attachment.id, attachment.name, attachment.sizeBytes);
        recipientsOutOfSight = 0;
        for (const Contact &contact : qAsConst(contacts)) {
            // A note can go to venues beyond the administrator's sight: their contacts are not
            // shown, and the note is not sent to them again at his word. Venue ids are whole
            // numbers of 32 bits: an id beyond them is no venue here.
            if (!isVenueOf(*venues, contact.venueId)) {
                ++recipientsOutOfSight;
                continue;
            }
            recipientModel.appendRow({new QStandardItem(Kalvex::IdOut::text(contact.venueId)),
                                      new QStandardItem(contact.venueName), new QStandardItem(contact.name),
                                      new QStandardItem(contact.email)});
        }
        updateRecipientCount();
    }
    setEditable(false);
    currentNoteDbId = noteDbId;
}

void VenueNoteDlg::openAttachmentDbId(Kalvex::ReadId noteAttachmentDbId, QString, qlonglong sizeBytes)
{
    emit showBusyScreen(true);
    if (QProgressDialog *busy = TARNCommon::busyDialog()) {
        busy->setMaximum(int(qMin<qlonglong>(sizeBytes, std::numeric_limits<int>::max())));
        busy->setLabelText(tr("Downloading..."));
    }

    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Notes"),
        Kalvex::UrlMaker("getNoteAttachment").query(QStringLiteral("noteAttachmentDbId"), noteAttachmentDbId),
        &callError, LookupTimeoutMs);
    const QString message = Kalvex::APICall::getErrorMessage(reply, callError);
    if (!message.isEmpty()) {
        writeFailure("Error getting Note", callError, message);
        emit showBusyScreen(false);
        TARNCommon::showReadFailure(this, tr("Download Error"), tr("The attachment"),
                                    TARNCommon::apiReadFailureReason(reply, callError));
        return;
    }

    // A reply without the attachment's content is no attachment, and content that is null,
    // empty, a number or no Base64 is not read: an empty file would pass for it.
    const Kalvex::ReplyReader reader(reply);
    const Kalvex::ReplyValue attachment = reader.resource();
    const bool there = attachment.isPresent() && attachment.object()[QStringLiteral("base64content")].isPresent();
    if (!there && !reader.failed()) {
        emit showBusyScreen(false);
        TARNCommon::showReadFailure(
            this, tr("Download Error"), tr("The attachment"),
            TARNCommon::notThereReason(tr("The attachment %1").arg(Kalvex::IdOut::text(noteAttachmentDbId))));
        return;
    }
    const QString name = attachmentFileName(attachment[QStringLiteral("attachmentName")].text());
    const QByteArray content = attachment[QStringLiteral("base64content")].base64Content();
    if (reader.failed()) {
        emit showBusyScreen(false);
        TARNCommon::showReadFailure(this, tr("Download Error"), tr("The attachment"), reader.failure());
        return;
    }
    QString path;
    QString error;
    const Kalvex::TempFileOpener::Status status =
        Kalvex::TempFileOpener::write(name, content, &path, &error);
    emit showBusyScreen(false);
    if (status == Kalvex::TempFileOpener::ExistingInUse) {
        FittedMessageBox::warning(nullptr, tr("Temp File Exists"),
                                  tr("A copy of the file already exists, and appears to be open.  "
                                     "Please close first, and try again."));
        return;
    }
    if (status != Kalvex::TempFileOpener::Written) {
        Kalvex::TempFileOpener::showWriteFailure(path, error);
        return;
    }
    if (!Kalvex::TempFileOpener::opensWithoutRunningCode(name)) {
        // Only documents and pictures are opened: anything that could run code (a program,
        // a script, an installer, a disk image...) is never started by a double-click.
        FittedMessageBox::information(nullptr, tr("Attachment Saved"),
                                      tr("This attachment is not a document or picture type that "
                                         "is safe to open, so it was not opened.  It was saved "
                                         "as:\n%1")
                                          .arg(QDir::toNativeSeparators(path)));
        return;
    }
    Kalvex::TempFileOpener::open(path);
}

void VenueNoteDlg::on_pushButtonResendNote_clicked()
{
    // The server sends the note again to every recipient it went to: one at a venue this
    // administrator may not see would get it at his word.
    if (recipientsOutOfSight > 0) {
        FittedMessageBox::warning(
            nullptr, tr("Resend Refused"),
            tr("This note also went to %1 recipient(s) at venues you may not see, and resending sends it to "
               "every recipient again.  It has not been resent: an administrator who may see all of its "
               "venues can resend it.")
                .arg(recipientsOutOfSight));
        return;
    }
    emit showBusyScreen(true);
    if (!postSlowNotesCall(Kalvex::UrlMaker("Resend").segment(currentNoteDbId), QJsonObject(),
                           "Error resending note", tr("Resend Note Failed"),
                           tr("There was an error resending the note"),
                           {tr("Resend Not Confirmed"), tr("Resending the note"),
                            tr("with its recipients whether it arrived"), false}))
        return;
    noteChanged = false;
    FittedMessageBox::information(nullptr, tr("Note Resent"), tr("Note has been resent to all recipients"));
}
