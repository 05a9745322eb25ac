#pragma once

#include "LinkedFault.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QSqlQueryModel>
#include <QStandardItemModel>

class DatabaseTransaction;
class TARNConsoleDB_Public;

namespace Ui {
class SupplementaryDataRecordDlg;
}

// Writes one dated data record about an inventory item (summary and text) to the console
// database, linking documents uploaded from it and faults reported on the item.
class SupplementaryDataRecordDlg : public QDialog
{
    Q_OBJECT

public:
    SupplementaryDataRecordDlg(TARNConsoleDB_Public *consoleDb, const QString &serialNumber,
                               QWidget *parent = nullptr);
    ~SupplementaryDataRecordDlg() override;

    // Asks to save when there is something to save; closes only when nothing failed.
    void accept() override;

private slots:
    void on_pushButtonAddDocument_clicked();
    void on_pushButtonLinkFault_clicked();
    void on_plainTextEditComments_textChanged();

private:
    // The record and its links in one transaction; false (all rolled back, the box shown)
    // on any failure.
    bool saveRecord();
    // Locks the item and looks for this very record stored already: its id in storedId, -1
    // when none; false (lookupError set) when the lookup fails.
    bool findStoredRecord(DatabaseTransaction &transaction, const QString &serialNumber,
                          const QDateTime &addedUtc, int &storedId);

    Ui::SupplementaryDataRecordDlg *ui;
    TARNConsoleDB_Public *consoleDb;
    QSqlQueryModel serialNumberModel;
    QStandardItemModel documentsModel;
    QStandardItemModel faultsModel;
    QList<int> documentDbIds;
    QList<LinkedFault> linkedFaults;
    bool commentsChanged = false;
    QString lookupError;
};
