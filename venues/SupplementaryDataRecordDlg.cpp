/*
 * Collects a summary, comments, a date and links for one inventory item and stores them together
 * as one record. The two link buttons each run a further dialog and only keep its results in
 * memory, while saveRecord gathers these with the fields and hands them to
 * EquipmentDataRecordWrite. The serial number is what everything hangs on: both buttons, and
 * accept once something was entered, refuse to go on while its list is unread. accept decides
 * whether there is anything to save, asks, and leaves the window open when the save fails.
 */
#include "SupplementaryDataRecordDlg.h"
#include "ui_SupplementaryDataRecordDlg.h"

#include "BusyScreen.h"
#include "ClockHelpers.h"
#include "DatabaseStatement.h"
#include "EnteredKey.h"
#include "EquipmentDataRecordWrite.h"
#include "FindEquipmentFaultDlg.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"
#include "RunsOnceCommand.h"
#include "SupplementaryDocumentDlg.h"
#include "TARNConsoleDB_Public.h"
#include "VisibleInventory.h"
#include "WallClock.h"

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

using Kalvex::FittedMessageBox;

SupplementaryDataRecordDlg::SupplementaryDataRecordDlg(TARNConsoleDB_Public *consoleDb,
                                                       const VisibleVenues &visible,
                                                       const QString &serialNumber,
                                                       QWidget *parent)
    : QDialog(parent), ui(new Ui::SupplementaryDataRecordDlg), consoleDb(consoleDb), visible(visible)
{
    // setupUi also connects the on_ slots to their widgets by name, so renaming a widget or a slot
    // breaks the link without a compile error.
    ui->setupUi(this);
    // OK stores the record.
    Kalvex::RunsOnceCommand::mark(ui->buttonBox->button(QDialogButtonBox::Ok));
    ui->dateTimeEdit->setDateTime(QDateTime::currentDateTime());
    QSqlQuery serials = DatabaseStatement::on(consoleDb->db);
    // No record is written for an item of a venue out of the user's sight.
    if (serials.exec(VisibleInventory::serialNumberStatement(visible))) {
        serialNumberModel.setQuery(serials);
        ui->comboBoxSerialNumber->setModel(&serialNumberModel);
        // The model has to be set before this search. A serial number that is not in the list
        // gives -1, which leaves nothing chosen instead of the first item.
        ui->comboBoxSerialNumber->setCurrentIndex(ui->comboBoxSerialNumber->findText(
            serialNumber, Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else {
        // The choice keeps its own list, which says "Not read": no record is kept for that.
        TARNCommon::showReadFailure(this, tr("List Not Read"), tr("The serial numbers"),
                                    consoleDb->withoutConnectionValues(serials.lastError().text()),
                                    {ui->comboBoxSerialNumber});
    }
    ui->listViewSupplementaryDocuments->setModel(&documentsModel);
    ui->listViewFaults->setModel(&faultsModel);
    // Comments count as entered only from here on, whatever happened to the field during setup.
    commentsChanged = false;
}

SupplementaryDataRecordDlg::~SupplementaryDataRecordDlg()
{
    // This frees only the struct of pointers; the widgets are children of the dialog and go with
    // it.
    delete ui;
}

void SupplementaryDataRecordDlg::on_pushButtonAddDocument_clicked()
{
    if (TARNCommon::refuseUnreadSave(nullptr, {ui->comboBoxSerialNumber}))
        return;
    SupplementaryDocumentDlg dialog(consoleDb, visible, QString(), ui->comboBoxSerialNumber->currentText());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The document is already uploaded here; only its link waits for the save. Name and id are
    // appended together, so row n of the list stands for entry n of documentDbIds.
    documentsModel.appendRow(new QStandardItem(dialog.documentName));
    documentDbIds.append(dialog.documentDbId);
}

void SupplementaryDataRecordDlg::on_pushButtonLinkFault_clicked()
{
    if (TARNCommon::refuseUnreadSave(nullptr, {ui->comboBoxSerialNumber}))
        return;
    FindEquipmentFaultDlg dialog(consoleDb, visible, ui->comboBoxSerialNumber->currentText());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Both values go into one arg call, which replaces the markers in a single pass: a comment
    // holding "%1" is shown as typed.
    for (const LinkedFault &fault : dialog.selectedFaults)
        faultsModel.appendRow(new QStandardItem(
            QStringLiteral("%1 %2").arg(Kalvex::WallClock::textDate(fault.submittedDateTimeUTC), fault.comments)));
    linkedFaults.append(dialog.selectedFaults);
}

void SupplementaryDataRecordDlg::on_plainTextEditComments_textChanged()
{
    // The flag is not taken back when the text is cleared again, so emptied comments still make
    // accept ask.
    commentsChanged = true;
}

void SupplementaryDataRecordDlg::accept()
{
    // A summary typed is kept like comments are: the window never closes it away unasked. A
    // date alone is no record.
    const bool summaryTyped = !ui->lineEditSummary->text().trimmed().isEmpty();
    if (documentDbIds.isEmpty() && linkedFaults.isEmpty() && !commentsChanged && !summaryTyped) {
        QDialog::accept();
        return;
    }
    if (TARNCommon::refuseUnreadSave(nullptr, {ui->comboBoxSerialNumber}))
        return;
    // The record belongs to its item: none is stored without the item's serial number.
    if (Kalvex::EnteredKey::take(ui->comboBoxSerialNumber->currentText(), tr("Serial Number")).isEmpty())
        return;
    const QMessageBox::StandardButton answer =
        FittedMessageBox::question(nullptr, tr("Save Changes"),
                                   tr("You have made changes.  Save before closing?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // No closes the window as accepted too, so an accepted result does not tell the caller that a
    // record was stored.
    if (answer == QMessageBox::Yes && !saveRecord())
        return;
    QDialog::accept();
}

bool SupplementaryDataRecordDlg::saveRecord()
{
    TARNCommon::showBusyScreenText(true, tr("Processing...Please Wait"));
    EquipmentDataRecordValues values;
    values.serialNumber = ui->comboBoxSerialNumber->currentText();
    // The login stores how far the local clock is from the server's UTC clock.
    values.addedUtc = toUtcDateTime(ui->dateTimeEdit->dateTime());
    values.summary = ui->lineEditSummary->text();
    values.text = ui->plainTextEditComments->toPlainText();
    values.documentDbIds = documentDbIds;
    values.linkedFaults = linkedFaults;
    QString told;
    EquipmentDataRecordWrite write(*consoleDb, values, told);
    const WriteOutcome outcome = write.run(&saveAttempt);
    // The busy screen goes before the outcome is looked at, so it is gone when a message box
    // opens.
    TARNCommon::showBusyScreenText(false);
    switch (outcome.result) {
    case WriteOutcome::Result::Done:
        return true;
    case WriteOutcome::Result::AlreadyDone:
        // Saved by an earlier OK whose answer was lost, as the window shows it now.
        FittedMessageBox::information(nullptr, tr("Already Saved"), told);
        return true;
    case WriteOutcome::Result::Corrected:
        FittedMessageBox::information(nullptr, tr("Earlier Save Corrected"), told);
        return true;
    // The false keeps the window open with its entries and saveAttempt, so OK can be pressed
    // again.
    default:
        FittedMessageBox::critical(nullptr,
                                   write.linksFailed() ? tr("Error Adding Mapping") : tr("Error Adding"),
                                   told);
        return false;
    }
}
