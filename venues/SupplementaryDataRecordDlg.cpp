#include "SupplementaryDataRecordDlg.h"
#include "ui_SupplementaryDataRecordDlg.h"

#include "BusyScreen.h"
#include "ClockHelpers.h"
#include "DatabaseStatement.h"
#include "DatabaseTransaction.h"
#include "FindEquipmentFaultDlg.h"
#include "RunsOnceCommand.h"
#include "SqlHelpers.h"
#include "SupplementaryDocumentDlg.h"
#include "TARNConsoleDB_Public.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The server records every data record as added by this account.
const int AddedByAdminUserDbId = 2;

QString columns(const QStringList &templates)
{
    QStringList names;
    for (const QString &column : templates)
        names.append(column.arg(QString()));
    return names.join(QStringLiteral(", "));
}

} // namespace

SupplementaryDataRecordDlg::SupplementaryDataRecordDlg(TARNConsoleDB_Public *consoleDb,
                                                       const QString &serialNumber,
                                                       QWidget *parent)
    : QDialog(parent), ui(new Ui::SupplementaryDataRecordDlg), consoleDb(consoleDb)
{
    ui->setupUi(this);
    // OK stores the record.
    Kalvex::RunsOnceCommand::mark(ui->buttonBox->button(QDialogButtonBox::Ok));
    ui->dateTimeEdit->setDateTime(QDateTime::currentDateTime());
    QSqlQuery serials = DatabaseStatement::on(consoleDb->db);
    serials.exec(QStringLiteral("SELECT %1 FROM %2")
                     .arg(QStringLiteral("%1serialNumber").arg(QString()), QStringLiteral("Inventory")));
    serialNumberModel.setQuery(serials);
    ui->comboBoxSerialNumber->setModel(&serialNumberModel);
    ui->comboBoxSerialNumber->setCurrentIndex(ui->comboBoxSerialNumber->findText(
        serialNumber, Qt::MatchExactly | Qt::MatchCaseSensitive));
    ui->listViewSupplementaryDocuments->setModel(&documentsModel);
    ui->listViewFaults->setModel(&faultsModel);
    commentsChanged = false;
}

SupplementaryDataRecordDlg::~SupplementaryDataRecordDlg()
{
    delete ui;
}

void SupplementaryDataRecordDlg::on_pushButtonAddDocument_clicked()
{
    SupplementaryDocumentDlg dialog(consoleDb, QString(), ui->comboBoxSerialNumber->currentText());
    if (dialog.exec() != QDialog::Accepted)
        return;
    documentsModel.appendRow(new QStandardItem(dialog.documentName));
    documentDbIds.append(dialog.documentDbId);
}

void SupplementaryDataRecordDlg::on_pushButtonLinkFault_clicked()
{
    FindEquipmentFaultDlg dialog(consoleDb, ui->comboBoxSerialNumber->currentText());
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (const LinkedFault &fault : dialog.selectedFaults)
        faultsModel.appendRow(new QStandardItem(
            QStringLiteral("%1 %2").arg(fault.submittedDateTimeUTC.toString(), fault.comments)));
    linkedFaults.append(dialog.selectedFaults);
}

void SupplementaryDataRecordDlg::on_plainTextEditComments_textChanged()
{
    commentsChanged = true;
}

void SupplementaryDataRecordDlg::accept()
{
    if (documentDbIds.isEmpty() && linkedFaults.isEmpty() && !commentsChanged) {
        QDialog::accept();
        return;
    }
    const QMessageBox::StandardButton answer =
        QMessageBox::question(nullptr, tr("Save Changes"),
                              tr("You have made changes.  Save before closing?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes && !saveRecord())
        return;
    QDialog::accept();
}

bool SupplementaryDataRecordDlg::saveRecord()
{
    TARNCommon::showBusyScreenText(true, tr("Processing...Please Wait"));
    QSqlDatabase &db = consoleDb->db;
    // The record and its links belong together: a record whose links failed is not kept,
    // and nothing after a failed step (or on a connection replaced meanwhile) is sent.
    DatabaseTransaction transaction(db);
    const auto fail = [&transaction](const QString &title, const QString &text) {
        transaction.rollback();
        TARNCommon::showBusyScreenText(false);
        QMessageBox::critical(nullptr, title, text);
        return false;
    };
    if (!transaction.isActive())
        return fail(tr("Error Adding"),
                    tr("Error adding EquipmentDataRecord.") + QStringLiteral("\n\n")
                        + consoleDb->withoutConnectionValues(transaction.driverErrorText()));

    // The login stores how far the local clock is from the server's UTC clock.
    const QDateTime edited = toUtcDateTime(ui->dateTimeEdit->dateTime());
    const QString serialNumber = ui->comboBoxSerialNumber->currentText();
    int storedId = -1;
    if (!findStoredRecord(transaction, serialNumber, edited, storedId))
        return fail(tr("Error Adding"), tr("Error adding EquipmentDataRecord.")
                                            + QStringLiteral("\n\n") + lookupError);
    if (storedId > 0) {
        // Saved by an earlier OK whose answer was lost (or by somebody else at the same
        // moment), with its links: saving it again would only make a copy.
        transaction.rollback();
        TARNCommon::showBusyScreenText(false);
        QMessageBox::information(nullptr, tr("Already Saved"),
                                 tr("This data record was already saved (record %1), so "
                                    "nothing was added.")
                                     .arg(storedId));
        return true;
    }
    QSqlQuery record = DatabaseStatement::on(db);
    record.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?)")
                       .arg(QStringLiteral("EquipmentDataRecord"),
                            columns({QStringLiteral("%1serialNumber"),
                                     QStringLiteral("%1addedDateTimeUTC"),
                                     QStringLiteral("%1addedByAdminUserDbId"),
                                     QStringLiteral("%1summary"), QStringLiteral("%1text")})));
    record.addBindValue(serialNumber);
    record.addBindValue(edited);
    record.addBindValue(AddedByAdminUserDbId);
    record.addBindValue(ui->lineEditSummary->text());
    record.addBindValue(ui->plainTextEditComments->toPlainText());
    QCoreApplication::processEvents();
    if (!transaction.exec(record)) {
        QString text = tr("Error adding EquipmentDataRecord.");
        if (transaction.connectionLost())
            text += QStringLiteral("\n\n")
                + consoleDb->withoutConnectionValues(transaction.failureText(record));
        return fail(tr("Error Adding"), text);
    }
    QCoreApplication::processEvents();
    const int recordId = record.lastInsertId().toInt();

    QStringList groups;
    QVariantList values;
    for (int documentId : qAsConst(documentDbIds)) {
        groups.append(QStringLiteral("(?, ?, NULL, NULL)"));
        values << recordId << documentId;
    }
    for (const LinkedFault &fault : qAsConst(linkedFaults)) {
        groups.append(QStringLiteral("(?, NULL, ?, ?)"));
        values << recordId << fault.faultTableId << fault.inventoryFaultDbId;
    }
    QCoreApplication::processEvents();
    if (!groups.isEmpty()) {
        QSqlQuery mapping = DatabaseStatement::on(db);
        mapping.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                            .arg(QStringLiteral("EquipmentDataRecordItemMapping"),
                                 columns({QStringLiteral("%1equipmentDataRecordDbId"),
                                          QStringLiteral("%1supplementaryDocumentDbId"),
                                          QStringLiteral("%1faultTableId"),
                                          QStringLiteral("%1inventoryFaultDbId")}))
                        + groups.join(QStringLiteral(", ")));
        for (const QVariant &value : qAsConst(values))
            mapping.addBindValue(value);
        if (!transaction.exec(mapping))
            return fail(tr("Error Adding Mapping"),
                        tr("Error adding EquipmentDataRecordItemMapping Entries.\n\n%1")
                            .arg(consoleDb->withoutConnectionValues(
                                transaction.failureText(mapping))));
    }
    if (!transaction.commit())
        return fail(tr("Error Adding"),
                    tr("Error adding EquipmentDataRecord.") + QStringLiteral("\n\n")
                        + consoleDb->withoutConnectionValues(transaction.driverErrorText()));
    TARNCommon::showBusyScreenText(false);
    return true;
}

bool SupplementaryDataRecordDlg::findStoredRecord(DatabaseTransaction &transaction,
                                                  const QString &serialNumber,
                                                  const QDateTime &addedUtc, int &storedId)
{
    QSqlDatabase &db = consoleDb->db;
    // The item's row is locked first, so two saves of a record for one item take turns and
    // the second finds the first one's record.
    QSqlQuery itemLock = DatabaseStatement::on(db);
    itemLock.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %1=? FOR UPDATE")
                         .arg(QStringLiteral("serialNumber"), QStringLiteral("Inventory")));
    itemLock.addBindValue(serialNumber);
    // The same record: the same item, time (as stored, whole seconds), author, summary and
    // text.
    QSqlQuery stored = DatabaseStatement::on(db);
    stored.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND %4<=>? AND %5<=>? AND "
                                  "BINARY %6<=>BINARY ? AND BINARY %7<=>BINARY ? ORDER BY %1 "
                                  "LIMIT 1 FOR UPDATE")
                       .arg(QStringLiteral("equipmentDataRecordDbId"),
                            QStringLiteral("EquipmentDataRecord"), QStringLiteral("serialNumber"),
                            QStringLiteral("addedDateTimeUTC"),
                            QStringLiteral("addedByAdminUserDbId"), QStringLiteral("summary"),
                            QStringLiteral("text")));
    stored.addBindValue(serialNumber);
    stored.addBindValue(Kalvex::SQL::storedDateTime(addedUtc));
    stored.addBindValue(AddedByAdminUserDbId);
    stored.addBindValue(ui->lineEditSummary->text());
    stored.addBindValue(ui->plainTextEditComments->toPlainText());
    for (QSqlQuery *query : {&itemLock, &stored}) {
        if (!transaction.exec(*query)) {
            lookupError = consoleDb->withoutConnectionValues(transaction.failureText(*query));
            return false;
        }
    }
    storedId = stored.next() ? stored.value(0).toInt() : -1;
    return true;
}
