/*
 * Builds a note for one or more venues and posts it, with its contacts and attachments, to the
 * server, optionally asking for the recipients to be e-mailed. Recipient rows wait in
 * recipientModel until saveNote turns them into JSON and hands it to postSlowNotesCall, whose
 * result decides whether the note counts as stored. A save needs the note types to have been read
 * first. Edit slots raise noteChanged, some of them also when code fills the fields, so code that
 * resets the form lowers the flag last; reject relies on it to offer a save before closing.
 */
#include "VenueNoteDlg.h"
#include "ui_VenueNoteDlg.h"

#include "AutoToolTipDelegate.h"
#include "BusyScreen.h"
#include "FittedMessageBox.h"
#include "IdIn.h"
#include "IdOut.h"
#include "ReadFailure.h"
#include "ReadFailureGathering.h"
#include "ReplyReader.h"
#include "SelectResourceDlg.h"
#include "TARNServer.h"
#include "UnconfirmedChangeGuard.h"
#include "ViewRowsShown.h"
#include "WindowSettings.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSettings>

using Kalvex::FittedMessageBox;

namespace {

const char *const SettingsGroup = "VenueNoteDlg";
const char *const SignatureKey = "SignatureContent";
const int LookupTimeoutMs = 20000;
// Recipients in view at once, however low the window.
const int FewestRecipientRowsShown = 3;
// Two minutes, which the busy text in postSlowNotesCall also tells the user; change both together.
const int SlowCallTimeoutMs = 120000;

// The order must match the heading labels in resetRecipientModel and the items appended for each
// recipient, since saveNote reads the cells back by these numbers.
enum RecipientColumn { VenueIdColumn = 0, VenueNameColumn = 1, StaffNameColumn = 2, StaffEmailColumn = 3 };

} // namespace

// Fills the form in its new-note state. The venues map is kept as a pointer and read again
// whenever recipients are added, so it must outlive the dialog.
VenueNoteDlg::VenueNoteDlg(QMap<int, VenueRecord> *venues, int adminUserDbId, QWidget *parent)
    : QDialog(parent), ui(new Ui::VenueNoteDlg), venues(venues), adminUserDbId(adminUserDbId)
{
    ui->setupUi(this);
    // The left column scrolls up and down, so the dialog fits a small screen; sideways it is
    // shown whole.
    ui->scrollAreaLeft->setMinimumWidth(ui->scrollAreaLeftContents->minimumSizeHint().width()
                                        + ui->scrollAreaLeft->verticalScrollBar()->sizeHint().width());
    ui->dateEditNoteDate->setDate(QDate::currentDate());

    ui->widgetSelectVenueWidget->setVenues(venues);
    // A click on a region then selects all its venues at once.
    ui->widgetSelectVenueWidget->multipleSelection = true;

    ui->treeViewVenuesForNote->setModel(&recipientModel);
    // Venue names and addresses too long for their column show whole as a tool tip.
    ui->treeViewVenuesForNote->setItemDelegate(
        new Kalvex::AutoToolTipDelegate(ui->treeViewVenuesForNote, true));
    Kalvex::ViewRowsShown::ensure(ui->treeViewVenuesForNote, FewestRecipientRowsShown,
                                   Kalvex::ViewRowsShown::ScrollBarRoom::WhenColumnsOutgrow);
    ui->textEditDetails->hideAttachments();
    connect(ui->frameAttachments, &Kalvex::DropableFrame::itemDoubleClicked, this,
            &VenueNoteDlg::openAttachmentDbId);

    {
        // The note types and the stored notes that could not be read are told in one box.
        TARNCommon::ReadFailureGathering failures(this);
        loadNoteTypes();

        connect(ui->widgetSelectVenueWidget, &SelectVenueWidget::itemForVenueSelected, this,
                &VenueNoteDlg::updateFromNote);
        loadNotesSummary();
    }

    // Needs the model already set on the view, because the column widths and the hidden column
    // apply to columns that exist.
    resetRecipientModel();
    setEditable(true);
    // Setting the date and the details above can raise the flag through their change slots;
    // without this reset, an untouched form would ask to be saved on closing.
    noteChanged = false;

    Kalvex::WindowSettings(QLatin1String(SettingsGroup)).restoreWindowGeometry(this);
    ui->pushButtonResendNote->hide();
}

VenueNoteDlg::~VenueNoteDlg()
{
    Kalvex::WindowSettings(QLatin1String(SettingsGroup)).saveWindowGeometry(this);
    delete ui;
}

// Reads the whole reply into a local list before touching the combo box, so a reply that fails
// halfway leaves no partial choice of types. Both failure paths mark the combo box as not read,
// and saveNote refuses to save while that mark stands.
void VenueNoteDlg::loadNoteTypes()
{
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Notes"), "getNoteTypes", &callError, LookupTimeoutMs);
    const QString message = Kalvex::APICall::getListErrorMessage(reply, callError);
    if (!message.isEmpty()) {
        qDebug().noquote() << "Error getting Note Types";
        qDebug().noquote() << QStringLiteral("Call Error: ") + callError;
        qDebug().noquote() << message;
        // The type says "Not read", which is no type: no note is saved with it.
        TARNCommon::showReadFailure(this, tr("Note Types Not Read"), tr("The note types"), message,
                                    {ui->comboBoxNoteType});
        return;
    }
    // Each type's name and id as the server sends them: a type of another form is not offered
    // (a note would be saved under id 0), the list is not read.
    QList<QPair<QString, Kalvex::ReadId>> types;
    const Kalvex::ReplyReader reader(reply);
    for (const Kalvex::ReplyValue &type : reader.resource().list())
        types.append({type[QStringLiteral("noteType")].text(), type[QStringLiteral("noteTypeDbId")].id()});
    // The reader notes a malformed value while the values are being taken, so this can be asked
    // only after the loop has been through the list.
    if (reader.failed()) {
        qDebug().noquote() << "Error getting Note Types";
        qDebug().noquote() << reader.failure();
        TARNCommon::showReadFailure(this, tr("Note Types Not Read"), tr("The note types"), reader.failure(),
                                    {ui->comboBoxNoteType});
        return;
    }
    // This entry takes index 0, which a new note selects, and has no id in noteTypeIds. saveNote
    // compares with the same literal text, so the two must stay alike and untranslated.
    ui->comboBoxNoteType->addItem(QStringLiteral("<Select Type>"));
    for (const auto &type : qAsConst(types)) {
        ui->comboBoxNoteType->addItem(type.first);
        noteTypeIds.insert(type.first, type.second);
    }
}

// Empties the recipient list for a new note. Clearing the model also drops its headings and
// columns, so the labels, the width and the hiding have to be applied again each time.
void VenueNoteDlg::resetRecipientModel()
{
    recipientModel.clear();
    recipientModel.setHorizontalHeaderLabels(
        {QStringLiteral("venueDbId"), tr("Venue Name"), tr("Staff Name"), tr("Staff Email")});
    ui->treeViewVenuesForNote->setColumnWidth(VenueIdColumn, 0);
    // The id is hidden from the user but must stay in the model: saveNote reads it back from this
    // column to tell the server which venue a contact belongs to.
    ui->treeViewVenuesForNote->setColumnHidden(VenueIdColumn, true);
    // The venue column is made wide enough for its name; the others fit as they are.
    ui->treeViewVenuesForNote->resizeColumnToContents(VenueIdColumn + 1);
}

void VenueNoteDlg::updateRecipientCount()
{
    ui->labelNumEntries->setText(QString::number(recipientModel.rowCount()));
}

// Adds one row for each selected venue, without comparing it with the rows already there, so a
// venue can be listed once with its stadium address and again with its licensee address. The name
// and address are copied into the row, and later changes to the contact fields do not reach it.
void VenueNoteDlg::on_pushButtonAddVenueForNote_clicked()
{
    const QList<int> selected = ui->widgetSelectVenueWidget->getSelectedVenues();
    if (!selected.isEmpty()) {
        const QString customName = ui->lineEditContactName->text();
        const QString customEmail = ui->lineEditContactEmail->text();
        for (int venueId : selected) {
            // An id that is not in the map gives a default record, and value(), unlike operator[],
            // adds nothing to the map shared with the caller.
            const VenueRecord venue = venues->value(venueId);
            QString staffName = customName;
            QString staffEmail = customEmail;
            // With neither button checked, the typed name and address go to each selected venue.
            // For a venue called "Park", the stadium choice gives the staff name "Park" and the
            // licensee choice "Park Licensee".
            if (ui->radioButtonStadiumEmailAddress->isChecked()) {
                staffName = venue.name;
                staffEmail = venue.stadiumEmailAddress;
            } else if (ui->radioButtonLicenseeEmailAddress->isChecked()) {
                staffName = venue.name + QStringLiteral(" Licensee");
                staffEmail = venue.licenseeEmailAddress;
            }
            recipientModel.appendRow({new QStandardItem(QString::number(venueId)),
                                      new QStandardItem(venue.name), new QStandardItem(staffName),
                                      new QStandardItem(staffEmail)});
        }
    }
    updateRecipientCount();
    noteChanged = true;
}

// The views that show a note's contents, and so can carry a not-read mark. The note type box is
// left out on purpose: its mark belongs to the list of types, and clearing it with the others
// would let saveNote past its first check.
QList<QWidget *> VenueNoteDlg::storedNoteViews() const
{
    // For the details, the inner text editor is listed rather than the widget around it.
    return {ui->dateEditNoteDate, ui->lineEditSummary, ui->textEditDetails->f_textedit,
            ui->treeViewVenuesForNote, ui->labelNumEntries, ui->frameAttachments};
}

void VenueNoteDlg::clearStoredNoteMarks()
{
    for (QWidget *view : storedNoteViews())
        TARNCommon::clearNotReadMark(view);
}

// Returns the form to an empty, editable note. It runs for the button and also after a successful
// save, and it drops unsaved input without asking.
void VenueNoteDlg::on_pushButtonCreateNewNote_clicked()
{
    clearStoredNoteMarks();
    resetRecipientModel();
    ui->lineEditContactName->clear();
    ui->lineEditContactEmail->clear();
    ui->dateEditNoteDate->setDate(QDate::currentDate());
    ui->comboBoxNoteType->setCurrentIndex(0);
    // If the box was checked, this runs its toggled slot, which hides the sender line.
    ui->checkBoxEmailRecipients->setChecked(false);
    ui->lineEditSummary->clear();
    ui->textEditDetails->setText(QString());
    ui->frameAttachments->clear();
    ui->labelNumEntries->setText(QStringLiteral("0"));
    setEditable(true);
    // Comes after the fields are reset, because changing the date or the details raises the flag
    // again.
    noteChanged = false;
    ui->pushButtonResendNote->hide();
}

void VenueNoteDlg::on_treeViewVenuesForNote_rightButtonPressed(QModelIndex index)
{
    if (!index.isValid())
        return;
    // The menu runs its own event loop, during which rows may be added or removed. A persistent
    // index follows its row through such changes and turns invalid if the row goes, where a plain
    // index could point at another contact.
    const QPersistentModelIndex row(index);
    QMenu menu;
    connect(menu.addAction(tr("Remove Contact")), &QAction::triggered, this, [this, row]() {
        if (!row.isValid())
            return;
        recipientModel.removeRow(row.row());
        // A removal changes the note as much as an addition does.
        updateRecipientCount();
        noteChanged = true;
    });
    // Blocks until the menu closes, so the menu can live on the stack and the action's slot runs
    // while it still exists.
    menu.exec(QCursor::pos());
}

// Runs for dates set by code as well as by the user, unlike the summary's slot.
void VenueNoteDlg::on_dateEditNoteDate_dateChanged(const QDate &)
{
    noteChanged = true;
}

// textEdited is sent for typing only, so clearing the summary from code does not count as a
// change.
void VenueNoteDlg::on_lineEditSummary_textEdited(const QString &)
{
    noteChanged = true;
}

void VenueNoteDlg::on_textEditDetails_textChanged()
{
    noteChanged = true;
}

// Leaves noteChanged alone: the contact fields are no part of the note until a recipient row is
// made from them.
void VenueNoteDlg::on_pushButtonClear_clicked()
{
    ui->lineEditContactName->clear();
    ui->lineEditContactEmail->clear();
}

// Checking the box appends the stored signature to the details, then asks the server for the
// sender's address to show it. Unchecking only hides that line; text already added stays in the
// details.
void VenueNoteDlg::on_checkBoxEmailRecipients_toggled(bool checked)
{
    if (!checked) {
        ui->labelEmailFromText->hide();
        return;
    }
    // Read from the top level of the settings, not from the dialog's own group, and must match
    // where the signature button writes it. With nothing stored, the details stay as they are.
    const QString signature = QSettings().value(QLatin1String(SignatureKey)).toString();
    if (!signature.isEmpty())
        ui->textEditDetails->appendHtml(signature);

    emit showBusyScreen(true);
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Common"), Kalvex::UrlMaker("getAdminUserContactDetails").segment(adminUserDbId),
        &callError, LookupTimeoutMs);
    const QString message = Kalvex::APICall::getErrorMessage(reply, callError);
    // Taken down before the reply is judged, so the busy screen does not stand while a failure box
    // waits for the user.
    emit showBusyScreen(false);
    // The sender's address as the server sends it: an administrator the server does not have,
    // or an address of another form, is no sender.
    const Kalvex::ReplyReader reader(reply);
    const Kalvex::ReplyValue sender = reader.resource();
    // An object without keys counts as no administrator, just as a missing one does.
    const bool senderThere = message.isEmpty() && sender.isPresent() && !sender.object().keys().isEmpty();
    // The address has to be taken before failed() is asked, since taking it is what shows whether
    // it has the right form.
    const QString address = senderThere ? sender[QStringLiteral("emailAddress")].text() : QString();
    if (senderThere && !reader.failed()) {
        TARNCommon::clearNotReadMark(ui->labelEmailFromText);
        ui->labelEmailFromText->setText(
            tr("Email will report as coming from %1, and a copy will also be sent to that "
               "address for your records.")
                .arg(address));
        ui->labelEmailFromText->show();
    } else {
        qDebug().noquote() << "Error getting Admin User Details";
        qDebug().noquote() << QStringLiteral("Call Error: ") + callError;
        qDebug().noquote() << message;
        // The line says that the sender is not known, where it would name the sender; an
        // administrator the server does not have is no sender either.
        ui->labelEmailFromText->show();
        // The reason is picked in order: a failed call first, then a reply of the wrong form, and
        // last an administrator who is not there.
        TARNCommon::showReadFailure(
            this, tr("Sender Not Read"), tr("The address the e-mail is sent from"),
            !message.isEmpty() ? TARNCommon::apiReadFailureReason(reply, callError)
            : reader.failed()  ? reader.failure()
                               : TARNCommon::notThereReason(tr("The administrator %1").arg(adminUserDbId)),
            {ui->labelEmailFromText});
    }
}

// Keeps the whole details text as HTML, replacing the signature stored before; it is appended the
// next time the e-mail box is checked.
void VenueNoteDlg::on_pushButtonSaveCurrentContentAsSignature_clicked()
{
    QSettings().setValue(QLatin1String(SignatureKey), ui->textEditDetails->toHtml());
}

void VenueNoteDlg::on_pushButtonInsertResource_clicked()
{
    SelectResourceDlg dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString tag = dialog.getResourceTag();
    if (!tag.isEmpty())
        ui->textEditDetails->insertHtml(tag);
}

void VenueNoteDlg::on_pushButtonAddNoteToDatabase_clicked()
{
    // saveNote tells the user how the save went; the button has nothing more to do either way.
    static_cast<void>(saveNote());
}

// Checks the form, gathers contacts and attachments, and posts the note. True means the server
// stored it and the form has since been reset to a new note; on false the user has been told or
// has declined, and the input is still there to correct. reject uses the result to decide whether
// the dialog may close.
bool VenueNoteDlg::saveNote()
{
    if (TARNCommon::refuseUnreadSave(nullptr, {ui->comboBoxNoteType}))
        return false;
    const QString noteType = ui->comboBoxNoteType->currentText();
    // The second test catches a name without an id, for which the lookup further down would give a
    // default id.
    if (noteType == QLatin1String("<Select Type>") || !noteTypeIds.contains(noteType)) {
        FittedMessageBox::warning(nullptr, tr("Type Not Selected"),
                                  tr("You have not selected the type of the note.  Not saving"));
        return false;
    }
    if (recipientModel.rowCount() == 0) {
        FittedMessageBox::warning(nullptr, tr("No Venues Selected"),
                                  tr("You have not selected any venues.  Not saving"));
        return false;
    }

    QJsonArray contacts;
    QStringList venuesWithoutAddress;
    for (int row = 0; row < recipientModel.rowCount(); ++row) {
        const QString email = recipientModel.item(row, StaffEmailColumn)->text();
        contacts.append(QJsonObject{
            {QStringLiteral("venueDbId"),
             Kalvex::IdOut::json(Kalvex::IdIn::fromText(recipientModel.item(row, VenueIdColumn)->text()))},
            {QStringLiteral("name"), recipientModel.item(row, StaffNameColumn)->text()},
            {QStringLiteral("email"), email}});
        // Collected by venue name for the question below. The contact itself is already in the
        // list, so answering Yes stores it with an empty address.
        if (email.isEmpty())
            venuesWithoutAddress.append(recipientModel.item(row, VenueNameColumn)->text());
    }
    // Missing addresses matter only when the note is to be e-mailed; otherwise it is saved without
    // asking.
    if (ui->checkBoxEmailRecipients->isChecked() && !venuesWithoutAddress.isEmpty()) {
        const QMessageBox::StandardButton answer = FittedMessageBox::question(
            nullptr, tr("Some Venues No Email Set - Continue Anyway?"),
            tr("The following recipient Venues do not have an email address set.\n  -%1\n\nDo "
               "you want to continue anyway (they will not receive the notification)")
                .arg(venuesWithoutAddress.join(QStringLiteral("\n  -"))),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::No)
            return false;
    }

    // Stays up through the post. It is taken down by the unreadable attachment's return or by
    // postSlowNotesCall, which does so on each of its paths.
    emit showBusyScreen(true);
    QJsonArray attachments;
    for (const QString &path : ui->frameAttachments->attachmentPaths()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // Sending it empty would store a note whose attachment has lost its content.
            emit showBusyScreen(false);
            FittedMessageBox::warning(nullptr, tr("Attachment Not Readable"),
                                      tr("The attachment\n%1\ncould not be read (%2), so the note was "
                                         "not saved.")
                                          .arg(path, file.errorString()));
            return false;
        }
        // Only the file name is sent, not its folder. Each file is held in memory whole and grows
        // by a third as base64: 3 MB become about 4 MB.
        attachments.append(QJsonObject{
            {QStringLiteral("attachmentName"), QFileInfo(path).fileName()},
            {QStringLiteral("base64content"), QString::fromLatin1(file.readAll().toBase64())}});
    }

    const QJsonObject note{
        {QStringLiteral("noteTypeDbId"), Kalvex::IdOut::json(noteTypeIds.value(noteType))},
        {QStringLiteral("noteDate"), ui->dateEditNoteDate->date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("summary"), ui->lineEditSummary->text()},
        {QStringLiteral("details"), ui->textEditDetails->toHtml()},
        {QStringLiteral("noteContacts"), contacts},
        {QStringLiteral("noteAttachments"), attachments},
        {QStringLiteral("loggedBy"), adminUserDbId},
        {QStringLiteral("emailRecipients"), ui->checkBoxEmailRecipients->isChecked()}};
    // The empty endpoint posts to the Notes resource itself. The final true asks for the notes
    // list to be reloaded if the outcome is unknown, as the text before it tells the user.
    if (!postSlowNotesCall(Kalvex::UrlMaker(), note, "Error adding note", tr("Note Failed"),
                           tr("There was an error adding the new note"),
                           {tr("Note Not Confirmed"), tr("The new note"),
                            tr("the venue's notes (the list has been reloaded)"), true}))
        return false;

    noteChanged = false;
    FittedMessageBox::information(nullptr, tr("Note Added"), tr("Note Added"));
    loadNotesSummary();
    // Must come before the form is reset, which sets the date to today and would make this
    // comparison always equal.
    if (ui->dateEditNoteDate->date() != QDate::currentDate())
        FittedMessageBox::information(nullptr, tr("Date Updated"),
                                      tr("Your last note had a date different to today.  I have reset "
                                         "the date to today."));
    on_pushButtonCreateNewNote_clicked();
    return true;
}

// Posts to the Notes resource and tells the user about any failure, so callers show no message of
// their own. There are three ways to fail: refused by the guard before sending, sent with an
// unknown outcome, or plainly failed. The caller may have the busy screen up already; it is down
// again on return.
bool VenueNoteDlg::postSlowNotesCall(const Kalvex::UrlMaker &endpoint, const QJsonObject &body,
                                     const char *failureLine, const QString &failureTitle,
                                     const QString &failureText,
                                     const UnconfirmedNotice &unconfirmedNotice)
{
    // A post whose answer was lost may have stored the note and sent its e-mails: this window
    // never posts it again.
    const UnconfirmedChangeGuard guard(this, QStringLiteral("POST Notes") + endpoint.encodedPath(),
                                       unconfirmedNotice.whatWasSent, unconfirmedNotice.whatToCheck);
    // Nothing has been sent at this point, but saveNote has already put the busy screen up.
    if (guard.refused()) {
        emit showBusyScreen(false);
        return false;
    }
    TARNCommon::showBusyScreenText(
        true, tr("Command with high timeout (2 minutes), as it is a slow process"));
    QString callError;
    bool unconfirmed = false;
    const QByteArray reply = TARNServer::instance()->postCall(
        QStringLiteral("Notes"), endpoint, body, &callError, nullptr, SlowCallTimeoutMs,
        &unconfirmed);
    emit showBusyScreen(false);
    qDebug().noquote() << QStringLiteral("postError: ") + callError;
    qDebug().noquote() << "response: " << reply;

    const QString message = Kalvex::APICall::getErrorMessage(reply, callError);
    // Both must be empty: a reply can carry an error although the call went through. Where both
    // are set, the call error is the one reported.
    if (message.isEmpty() && callError.isEmpty())
        return true;
    qDebug().noquote() << failureLine;
    qDebug().noquote() << (callError.isEmpty() ? message : callError);
    if (unconfirmed) {
        // The note, its attachments and its e-mails may have gone through: the reloaded list
        // shows whether it did, and posting it again could store and send it twice.
        if (unconfirmedNotice.reloadNotes)
            loadNotesSummary();
        guard.tellUnconfirmed(unconfirmedNotice.title, callError.isEmpty() ? message : callError);
        return false;
    }
    // The server's reason stands in the details.
    FittedMessageBox::showBox(nullptr, QMessageBox::Critical, failureTitle, failureText,
                              callError.isEmpty() ? message : callError);
    return false;
}

// Qt routes Escape and the window's close button here as well as a cancel, so each of them meets
// the question. Yes closes only if the save succeeds, No drops the changes, and Cancel keeps the
// dialog open.
void VenueNoteDlg::reject()
{
    // The add button is shown only while the form is editable, so a note that is merely displayed
    // does not bring up the question, even if filling the form raised the flag.
    if (ui->pushButtonAddNoteToDatabase->isVisible() && noteChanged) {
        const QMessageBox::StandardButton answer = FittedMessageBox::question(
            nullptr, tr("Save Changes"), tr("Would you like to save your changes first?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            if (saveNote()) {
                accept();
            } else {
                FittedMessageBox::critical(nullptr, tr("Not Exiting"),
                                           tr("The note wasn't saved, so I'm not closing."));
            }
            return;
        }
    }
    QDialog::reject();
}

// Switches between writing a note and only viewing one. The text fields become read-only rather
// than disabled, so their contents can still be scrolled and copied.
void VenueNoteDlg::setEditable(bool editable)
{
    ui->groupBoxContactNameWidgets->setVisible(editable);
    ui->treeViewVenuesForNote->setEnabled(editable);
    ui->dateEditNoteDate->setEnabled(editable);
    ui->comboBoxNoteType->setEnabled(editable);
    ui->checkBoxEmailRecipients->setEnabled(editable);
    ui->lineEditSummary->setReadOnly(!editable);
    ui->textEditDetails->f_textedit->setReadOnly(!editable);
    ui->frameAttachments->setReadOnly(!editable);
    // Hidden in both modes; it comes back when the e-mail box is checked.
    ui->labelEmailFromText->hide();
    // This button and the next are shown in turn, never together, and reject takes this one's
    // visibility as the sign that there is something to save.
    ui->pushButtonAddNoteToDatabase->setVisible(editable);
    ui->pushButtonCreateNewNote->setVisible(!editable);
}
