/*
 * Takes a file and its description from the user, sends them to the server in one request and
 * hands the new document's id and name back to the caller. The constructor fills the two owner
 * lists and preselects what the caller passed. accept then works in a fixed order: owner, path,
 * name ending, file content, upload, reply. A check that fails before the upload leaves the dialog
 * open for correction, while any failure after it closes the dialog as rejected. documentDbId and
 * documentName are set only on the path that ends in acceptance.
 */
#include "SupplementaryDocumentDlg.h"
#include "ui_SupplementaryDocumentDlg.h"

#include "BusyScreen.h"
#include "DatabaseStatement.h"
#include "EquipmentDocumentMenus.h"
#include "FittedMessageBox.h"
#include "IdOut.h"
#include "ReadFailure.h"
#include "ReadFailureGathering.h"
#include "ReplyReader.h"
#include "RunsOnceCommand.h"
#include "TARNConsoleDB_Public.h"
#include "TARNServer.h"
#include "UnconfirmedChange.h"
#include "VisibleInventory.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

using Kalvex::FittedMessageBox;

namespace {

const char *const LastDirKey = "SupplementaryDocLastDir";
// Twenty seconds, in milliseconds, given to postCall for the whole upload request.
const int UploadTimeoutMs = 20000;
// The server records every document as added by this account.
const int AddedByAdminUserDbId = 2;

// Fills a choice with a column the statement reads from the console database; a list that
// cannot be read is told, and its choice says "Not read" (the model is not set, as the choice's
// own list takes that).
void fillList(QComboBox *box, QSqlQueryModel *model, TARNConsoleDB_Public *consoleDb,
              const QString &statement, const QString &what)
{
    QSqlQuery query = DatabaseStatement::on(consoleDb->db);
    if (!query.exec(statement)) {
        // This function is no member, so the dialog's tr is named to keep the title in its
        // translation context. The database's error text goes through withoutConnectionValues
        // before it is shown.
        TARNCommon::showReadFailure(box->window(), SupplementaryDocumentDlg::tr("List Not Read"), what,
                                    consoleDb->withoutConnectionValues(query.lastError().text()),
                                    {box});
        return;
    }
    // The model belongs to the dialog, not to this function, because the box goes on reading its
    // rows from it after the return.
    model->setQuery(query);
    box->setModel(model);
}

void selectExactly(QComboBox *box, const QString &text)
{
    // A choice whose list was not read keeps saying so.
    if (TARNCommon::isNotRead(box))
        return;
    // The match is exact, case included. A text that is not in the list gives -1 and leaves
    // nothing chosen, so the document cannot slip to whichever item stands first.
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

SupplementaryDocumentDlg::SupplementaryDocumentDlg(TARNConsoleDB_Public *consoleDb,
                                                   const VisibleVenues &visible,
                                                   const QString &equipmentCode,
                                                   const QString &serialNumber, QWidget *parent)
    : QDialog(parent), ui(new Ui::SupplementaryDocumentDlg), consoleDb(consoleDb)
{
    ui->setupUi(this);
    // OK uploads the document.
    Kalvex::RunsOnceCommand::mark(ui->buttonBox->button(QDialogButtonBox::Ok));
    {
        // The braces end the gathering's life once both lists have been tried, before anything is
        // preselected below.
        TARNCommon::ReadFailureGathering lists(this);
        // The codes name kinds of equipment rather than single items, so visible does not narrow
        // this list as it does the next one.
        fillList(ui->comboBoxEquipmentCode, &equipmentCodeModel, consoleDb,
                 QStringLiteral("SELECT %1 FROM %2")
                     .arg(QStringLiteral("%1equipmentCode").arg(QString()), QStringLiteral("Equipment")),
                 tr("The equipment codes"));
        // A document is never written for an item of a venue out of the user's sight.
        fillList(ui->comboBoxSerialNumber, &serialNumberModel, consoleDb,
                 VisibleInventory::serialNumberStatement(visible), tr("The serial numbers"));
    }

    // The text shown is also what accept sends as documentType, so rewording or translating an
    // entry changes the value the server receives.
    ui->comboBoxDocumentType->addItems(
        {tr("Design Registration Certificate"), tr("Item Registration Certificate"),
         tr("Schematics"), tr("Repair Invoice"), tr("Repair Summary"), tr("Other")});

    // Ticking the group here decides the owner in accept. If both arguments are empty, the groups
    // stay as the form sets them.
    if (!equipmentCode.isEmpty()) {
        ui->groupBoxEquipmentCode->setChecked(true);
        selectExactly(ui->comboBoxEquipmentCode, equipmentCode);
    }
    if (!serialNumber.isEmpty()) {
        ui->groupBoxSerialNumber->setChecked(true);
        selectExactly(ui->comboBoxSerialNumber, serialNumber);
    }
}

SupplementaryDocumentDlg::~SupplementaryDocumentDlg()
{
    delete ui;
}

void SupplementaryDocumentDlg::on_toolButtonDocumentPath_clicked()
{
    QSettings settings;
    // A path already in the field wins over the remembered folder, so choosing again starts from
    // the earlier choice.
    const QString start = ui->lineEditDocumentPath->text().isEmpty()
                              ? settings.value(QLatin1String(LastDirKey)).toString()
                              : ui->lineEditDocumentPath->text();
    const QString path = QFileDialog::getOpenFileName(nullptr, tr("Select File"), start);
    if (path.isEmpty())
        return;
    ui->lineEditDocumentPath->setText(path);
    // A name that is already there is kept, even when another file is chosen; settleExtension
    // compares the two on OK.
    if (ui->lineEditDocumentName->text().isEmpty()) {
        const QFileInfo file(path);
        ui->lineEditDocumentName->setText(file.fileName());
        settings.setValue(QLatin1String(LastDirKey), file.absolutePath());
    }
}

bool SupplementaryDocumentDlg::settleExtension(const QString &filePath)
{
    const QFileInfo file(filePath);
    // completeSuffix takes everything after the first dot: "plan.v2.pdf" gives "v2.pdf", so the
    // name "plan.pdf" brings up the question.
    const QString suffix = file.completeSuffix();
    const QString name = ui->lineEditDocumentName->text();
    // The comparison minds case, so "PDF" against "pdf" asks as well. A file without a suffix
    // compares two empty texts and passes.
    if (name.right(suffix.size()) == suffix)
        return true;

    FittedMessageBox box(QMessageBox::Warning, tr("Inconsistent Extension"),
                         tr("The name you have given for the document has a different extension than "
                            "the original document had.  This means the file may not open.  What "
                            "would you like to do?"),
                         QString(), QMessageBox::NoButton);
    QPushButton *add = box.addButton(tr("Add %1 to %2").arg(suffix, name), QMessageBox::ActionRole);
    QPushButton *change = box.addButton(tr("Change %1 to be %2").arg(name, file.fileName()),
                                        QMessageBox::ActionRole);
    QPushButton *leave = box.addButton(tr("Leave as is"), QMessageBox::ActionRole);
    box.addButton(tr("Cancel, and manually update"), QMessageBox::RejectRole);
    box.exec();
    // With the name "Invoice" and the suffix "pdf" this gives "Invoice.pdf".
    if (box.clickedButton() == add)
        ui->lineEditDocumentName->setText(QStringLiteral("%1.%2").arg(name, suffix));
    else if (box.clickedButton() == change)
        ui->lineEditDocumentName->setText(file.fileName());
    else if (box.clickedButton() != leave)
        return false;
    // Reached after adding, changing or leaving the name; accept reads the field again later, so a
    // name changed here is the one uploaded.
    return true;
}

void SupplementaryDocumentDlg::accept()
{
    if (!ui->groupBoxEquipmentCode->isChecked() && !ui->groupBoxSerialNumber->isChecked()) {
        FittedMessageBox::critical(nullptr, tr("Equipment Type Not Selected"),
                                   tr("You did not select the document to be either locked to an "
                                      "Equipment Piece, or a Serial Number."));
        return;
    }
    // With both boxes ticked the document belongs to the kind of equipment. "Not read" is
    // neither a code nor a serial number.
    QComboBox *owner = ui->groupBoxEquipmentCode->isChecked() ? ui->comboBoxEquipmentCode
                                                              : ui->comboBoxSerialNumber;
    // Only the list that supplies the owner is checked; the other one may be unread without
    // stopping the upload.
    if (TARNCommon::refuseUnreadSave(nullptr, {owner}))
        return;
    const QString path = ui->lineEditDocumentPath->text();
    // The path can be typed by hand, so it is tested here. A folder is refused too, as isFile
    // holds only for files.
    if (!QFileInfo(path).isFile()) {
        FittedMessageBox::critical(nullptr, tr("Document Doesn't Exist"),
                                   tr("The document you selected does not exist on your file system.  "
                                      "Please try again."));
        return;
    }
    if (!settleExtension(path))
        return;

    // Storing a document without its content would report it added while nothing can open.
    QFile file(path);
    bool readable = file.open(QIODevice::ReadOnly);
    const QByteArray content = readable ? file.readAll() : QByteArray();
    // readAll returns what it got and reports no error itself, so a read that broke off halfway
    // shows only in file.error().
    readable = readable && file.error() == QFileDevice::NoError;
    if (!readable) {
        FittedMessageBox::warning(nullptr, tr("Document Not Readable"),
                                  tr("The document\n%1\ncould not be read (%2), so nothing was "
                                     "uploaded.")
                                      .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    file.close();

    // From here on each way out has to take the busy screen down before it shows a box.
    TARNCommon::showBusyScreenText(true, tr("Processing...Please Wait"));
    // JSON cannot carry raw bytes, so the content goes as Base64, which makes 4 characters of
    // every 3 bytes: a 3 MB file adds about 4 MB to the request.
    QJsonObject request{
        {QStringLiteral("addedByAdminUserDbId"), AddedByAdminUserDbId},
        {QStringLiteral("documentName"), ui->lineEditDocumentName->text()},
        {QStringLiteral("documentType"), ui->comboBoxDocumentType->currentText()},
        {QStringLiteral("documentFormat"), ui->comboBoxDocumentFormat->currentText()},
        {QStringLiteral("documentComments"), ui->plainTextEditDocumentComments->toPlainText()},
        {QStringLiteral("blobBase64String"), QString::fromLatin1(content.toBase64())}};
    // Exactly one of the two keys is sent, even when both groups are ticked.
    request.insert(owner == ui->comboBoxEquipmentCode ? QStringLiteral("equipmentCode")
                                                      : QStringLiteral("serialNumber"),
                   owner->currentText());

    QString callError;
    bool unconfirmed = false;
    const QByteArray reply = TARNServer::instance()->postCall(
        QStringLiteral("SupplementaryDocuments"), Kalvex::UrlMaker(), request, &callError, nullptr,
        UploadTimeoutMs, &unconfirmed);
    // This has to come before the error check below: the server may have stored the document
    // although no answer came, and a plain error would invite a second upload.
    if (unconfirmed) {
        TARNCommon::showBusyScreenText(false);
        TARNCommon::showUnconfirmedChange(
            tr("Upload Not Confirmed"),
            tr("The document %1").arg(ui->lineEditDocumentName->text()),
            tr("the item's supplementary documents"),
            callError.isEmpty() ? Kalvex::APICall::getErrorMessage(reply) : callError);
        QDialog::reject();
        return;
    }
    const QString message = Kalvex::APICall::getErrorMessage(reply, callError);
    // Either text alone is enough to count as a failure: the server can refuse in its reply, or
    // the call itself can fail.
    if (!message.isEmpty() || !callError.isEmpty()) {
        qDebug().noquote() << "Error adding supplementary document";
        qDebug().noquote() << message;
        qDebug().noquote() << callError;
        qDebug().noquote() << reply;
        TARNCommon::showBusyScreenText(false);
        FittedMessageBox::critical(nullptr, tr("error"),
                                   Kalvex::APICall::postErrorText(callError, message));
        QDialog::reject();
        return;
    }
    // Without the new document's id nothing can open it or link it to a record, so a reply
    // that says "success" but names no document (or an id of another form, or one beyond what
    // a record's link holds) leaves it unlinked. The server stored it all the same: told as a
    // failure, the user would upload it a second time.
    const Kalvex::ReplyReader reader(reply);
    // The id is read before reader.failed() is asked, so that a missing or malformed id counts as
    // a failed read.
    const Kalvex::ReadId newDocumentDbId = reader.resource().object()[QStringLiteral("supplementaryDocumentDbId")].id();
    // documentDbId is an int, whose largest value is 2147483647. An id of 2147483648 gives no key
    // here instead of being cut to a wrong number.
    const std::optional<int> newDocumentKey = Kalvex::IdOut::inIntRange(newDocumentDbId);
    if (reader.failed() || !newDocumentKey) {
        // The server's words beside it, read on their own: a message of another form is named
        // too, never told as no message.
        const Kalvex::ReplyReader words(reply);
        QStringList reasons{Kalvex::APICall::getMessage(words)};
        for (const Kalvex::ReplyReader *failedRead : {&reader, &words}) {
            if (failedRead->failed())
                reasons << failedRead->failure();
        }
        // If the reader did not fail, the id was read well and only its size kept it from becoming
        // a key.
        if (!reader.failed())
            reasons << tr("Its id %1 is beyond the ids a record's link holds.").arg(Kalvex::IdOut::text(newDocumentDbId));
        // Empty texts are dropped so that they leave no blank lines in the joined message.
        reasons.removeAll(QString());
        qDebug().noquote() << "Supplementary document added without its id";
        qDebug().noquote() << reply;
        TARNCommon::showBusyScreenText(false);
        // Plain text keeps any markup in the server's words from being rendered.
        FittedMessageBox::showBox(nullptr, QMessageBox::Warning, tr("Document Id Not Read"),
                                  tr("The document %1 was added, but the server's answer did not give "
                                     "its id, so it is neither opened nor linked here.  Find it among "
                                     "the item's supplementary documents.\n\n%2")
                                      .arg(ui->lineEditDocumentName->text(),
                                           reasons.join(QLatin1Char('\n'))),
                                  QString(), QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
        // Rejected although the document is stored: callers take an accepted dialog as having a
        // usable documentDbId, and there is none to give.
        QDialog::reject();
        return;
    }

    // Both results are set before accept closes the dialog, because the caller reads them as soon
    // as exec returns.
    documentDbId = *newDocumentKey;
    documentName = ui->lineEditDocumentName->text();
    TARNCommon::showBusyScreenText(false);
    FittedMessageBox::information(nullptr, tr("Document Added"),
                                  tr("Document has been added.  It will now be opened from the "
                                     "database.  If there's a problem, contact Varek to remove so you "
                                     "can re-add it."));
    // The copy is opened by its new id, not from the local path, so the user sees what was really
    // stored.
    TARNCommon::openSupplementaryDocument(documentDbId);
    QDialog::accept();
}
