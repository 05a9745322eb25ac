// The stored-notes half of the venue notes dialog: the note rows under each venue, a stored
// note shown read-only, its attachments opened, and the note sent again.
#include "VenueNoteDlg.h"
#include "ui_VenueNoteDlg.h"

#include "BusyScreen.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"
#include "TARNServer.h"
#include "TempFileOpener.h"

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

QDate serverDate(const QJsonValue &value)
{
    return QDateTime::fromString(value.toString(), QLatin1String(ServerDateTimeFormat)).date();
}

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

} // namespace

void VenueNoteDlg::loadNotesSummary()
{
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Notes"), QStringLiteral("getAllNotesSummary"), &callError, LookupTimeoutMs);
    const QString message = Kalvex::APICall::getListErrorMessage(reply, callError);
    if (!message.isEmpty()) {
        writeFailure("Error getting Note", callError, message);
        // The venues stay to be written to; their note counts would read as none.
        ui->widgetSelectVenueWidget->markVenueChildItemsNotRead(tr(" Venue Note(s)"));
        TARNCommon::showReadFailure(this, tr("Notes Not Read"), tr("The stored notes"), message);
        return;
    }
    QMultiMap<int, VenueChildItem> noteRows;
    for (const QJsonValue &value : Kalvex::APICall::getResourceArray(reply)) {
        const QJsonObject note = value.toObject();
        VenueChildItem row;
        row.itemId = note.value(QStringLiteral("noteDbId")).toInt();
        row.text = QStringLiteral("%1 - %2").arg(
            serverDate(note.value(QStringLiteral("noteDate"))).toString(QStringLiteral("yyyy-MM-dd")),
            note.value(QStringLiteral("summary")).toString());
        for (const QJsonValue &venueId : note.value(QStringLiteral("venues")).toArray())
            noteRows.insert(venueId.toInt(), row);
    }
    ui->widgetSelectVenueWidget->setVenueChildItems(noteRows, tr(" Venue Note(s)"));
}

void VenueNoteDlg::updateFromNote(int noteDbId)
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
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("noteDbId"), QString::number(noteDbId));
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Notes"), QString::number(noteDbId), query, &callError, LookupTimeoutMs);
    const QString message = Kalvex::APICall::getErrorMessage(reply, callError);
    emit showBusyScreen(false);
    if (!message.isEmpty())
        writeFailure("Error getting Note", callError, message);
    const QJsonObject note = Kalvex::APICall::getResourceObject(reply);
    // A reply without the note named is no note: an empty one would show today's date.
    const QString failure = !message.isEmpty() ? TARNCommon::apiReadFailureReason(reply, callError)
                            : note.isEmpty()
                                ? TARNCommon::notThereReason(tr("The note %1").arg(noteDbId))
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
    } else {
        clearStoredNoteMarks();
        resetRecipientModel();
        ui->dateEditNoteDate->setDate(serverDate(note.value(QStringLiteral("noteDate"))));
        ui->comboBoxNoteType->setCurrentIndex(ui->comboBoxNoteType->findText(
            note.value(QStringLiteral("noteType")).toString(),
            Qt::MatchExactly | Qt::MatchCaseSensitive));
        ui->lineEditSummary->setText(note.value(QStringLiteral("summary")).toString());
        ui->textEditDetails->setText(note.value(QStringLiteral("details")).toString());

        // Showing a stored note must not append the signature or look up the sender.
        const bool emailed = note.value(QStringLiteral("recipientsEmailed")).toBool();
        {
            const QSignalBlocker blocker(ui->checkBoxEmailRecipients);
            ui->checkBoxEmailRecipients->setChecked(emailed);
        }
        ui->pushButtonResendNote->setVisible(emailed);

        ui->frameAttachments->clear();
        for (const QJsonValue &value : note.value(QStringLiteral("noteAttachments")).toArray()) {
            const QJsonObject attachment = value.toObject();
            ui->frameAttachments->addStoredAttachment(
                attachment.value(QStringLiteral("noteAttachmentDbId")).toInt(),
                attachment.value(QStringLiteral("attachmentName")).toString(),
                attachment.value(QStringLiteral("attachmentSizeBytes")).toVariant().toLongLong());
        }
        for (const QJsonValue &value : note.value(QStringLiteral("noteContacts")).toArray()) {
            const QJsonObject contact = value.toObject();
            // A note can go to venues beyond the administrator's sight: their contacts are not
            // shown.
            if (!venues->contains(contact.value(QStringLiteral("venueDbId")).toInt()))
                continue;
            recipientModel.appendRow(
                {new QStandardItem(QString::number(contact.value(QStringLiteral("venueDbId")).toInt())),
                 new QStandardItem(contact.value(QStringLiteral("venueName")).toString()),
                 new QStandardItem(contact.value(QStringLiteral("name")).toString()),
                 new QStandardItem(contact.value(QStringLiteral("email")).toString())});
        }
        updateRecipientCount();
    }
    setEditable(false);
    currentNoteDbId = noteDbId;
}

void VenueNoteDlg::openAttachmentDbId(int noteAttachmentDbId, QString, qlonglong sizeBytes)
{
    emit showBusyScreen(true);
    if (QProgressDialog *busy = TARNCommon::busyDialog()) {
        busy->setMaximum(int(qMin<qlonglong>(sizeBytes, std::numeric_limits<int>::max())));
        busy->setLabelText(tr("Downloading..."));
    }

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("noteAttachmentDbId"), QString::number(noteAttachmentDbId));
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Notes"), QStringLiteral("getNoteAttachment"), query, &callError,
        LookupTimeoutMs);
    const QString message = Kalvex::APICall::getErrorMessage(reply, callError);
    if (!message.isEmpty()) {
        writeFailure("Error getting Note", callError, message);
        emit showBusyScreen(false);
        TARNCommon::showReadFailure(this, tr("Download Error"), tr("The attachment"),
                                    TARNCommon::apiReadFailureReason(reply, callError));
        return;
    }

    const QJsonObject attachment = Kalvex::APICall::getResourceObject(reply);
    // A reply without the attachment's content is no attachment: an empty file would pass for it.
    if (!attachment.contains(QStringLiteral("base64content"))) {
        emit showBusyScreen(false);
        TARNCommon::showReadFailure(
            this, tr("Download Error"), tr("The attachment"),
            TARNCommon::notThereReason(tr("The attachment %1").arg(noteAttachmentDbId)));
        return;
    }
    const QString name =
        attachmentFileName(attachment.value(QStringLiteral("attachmentName")).toString());
    const QByteArray content = QByteArray::fromBase64(
        attachment.value(QStringLiteral("base64content")).toString().toLatin1());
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
    emit showBusyScreen(true);
    if (!postSlowNotesCall(QStringLiteral("Resend/%1").arg(currentNoteDbId), QJsonObject(),
                           "Error resending note", tr("Resend Note Failed"),
                           tr("There was an error resending the note"),
                           {tr("Resend Not Confirmed"), tr("Resending the note"),
                            tr("with its recipients whether it arrived"), false}))
        return;
    noteChanged = false;
    FittedMessageBox::information(nullptr, tr("Note Resent"), tr("Note has been resent to all recipients"));
}
