#pragma once

#include "LinkedFault.h"
#include "VisibleVenues.h"
#include "WriteAttempt.h"

#include <QDialog>
#include <QList>
#include <QSqlQueryModel>
#include <QStandardItemModel>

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
    // The items offered, and the faults and documents the record can link, are those within
    // reach of visible's venues.
    SupplementaryDataRecordDlg(TARNConsoleDB_Public *consoleDb, const VisibleVenues &visible,
                               const QString &serialNumber, QWidget *parent = nullptr);
    ~SupplementaryDataRecordDlg() override;

    // Asks to save when something was entered (a summary, comments or links); closes only
    // when nothing failed. A record without its item's serial number is refused.
    void accept() override;

private slots:
    void on_pushButtonAddDocument_clicked();
    void on_pushButtonLinkFault_clicked();
    void on_plainTextEditComments_textChanged();

private:
    // The record and its links as the window shows them, in one transaction; false (all
    // rolled back, the box shown) on any failure. An OK after an unknown outcome is a try of
    // the same save: it changes nothing when the earlier try was stored with these values,
    // and corrects that record (told) when the window was changed since.
    [[nodiscard]] bool saveRecord();

    Ui::SupplementaryDataRecordDlg *ui;
    TARNConsoleDB_Public *consoleDb;
    VisibleVenues visible;
    QSqlQueryModel serialNumberModel;
    QStandardItemModel documentsModel;
    QStandardItemModel faultsModel;
    QList<int> documentDbIds;
    QList<LinkedFault> linkedFaults;
    bool commentsChanged = false;
    // The save from the first OK until its outcome is known.
    WriteAttempt saveAttempt;
};
