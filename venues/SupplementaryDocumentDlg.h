#pragma once

#include <QDialog>
#include <QSqlQueryModel>
#include <QString>

class TARNConsoleDB_Public;
class VisibleVenues;

namespace Ui {
class SupplementaryDocumentDlg;
}

// Uploads one supplementary document (a certificate, schematics, a repair invoice...) for a
// kind of equipment or for one inventory item to the API server, then opens the stored copy.
class SupplementaryDocumentDlg : public QDialog
{
    Q_OBJECT

public:
    // Callers pass either an equipment code or a serial number and leave the other empty. The
    // serial numbers offered are those of the items within reach of visible's venues.
    SupplementaryDocumentDlg(TARNConsoleDB_Public *consoleDb, const VisibleVenues &visible,
                             const QString &equipmentCode, const QString &serialNumber,
                             QWidget *parent = nullptr);
    ~SupplementaryDocumentDlg() override;

    // Checks, uploads and reports; closes as accepted only when the document was stored.
    void accept() override;

    // Set by a successful upload; read after exec() returned Accepted.
    int documentDbId = 0;
    QString documentName;

private slots:
    void on_toolButtonDocumentPath_clicked();

private:
    // Asks when the name's ending differs from the file's suffix; false when the user wants
    // to correct it first.
    [[nodiscard]] bool settleExtension(const QString &filePath);

    Ui::SupplementaryDocumentDlg *ui;
    TARNConsoleDB_Public *consoleDb;
    QSqlQueryModel equipmentCodeModel;
    QSqlQueryModel serialNumberModel;
};
