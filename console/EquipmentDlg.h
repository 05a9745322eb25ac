#pragma once

#include "WriteAttempt.h"

#include <QDialog>
#include <QList>
#include <QString>

class TARNConsoleDB_Public;

namespace Ui {
class EquipmentDlg;
}

// Adds one kind of equipment to the consoles' shared catalogue, refusing an empty code or name
// and one it already has, and offers to add training documents for the new kind. An OK again
// after an answer that was lost adds the kind once.
class EquipmentDlg : public QDialog
{
    Q_OBJECT

public:
    EquipmentDlg(TARNConsoleDB_Public *consoleDb, QWidget *parent = nullptr);
    ~EquipmentDlg() override;

    // Closes only when the kind was inserted, its code and name without the spaces around them.
    void accept() override;

private:
    // A kind of the catalogue, as the checks compare it.
    struct CatalogueEntry
    {
        QString code;
        QString name;
    };
    // The catalogue's kinds; false, with failure saying why, when it cannot be read.
    [[nodiscard]] bool readCatalogue(QList<CatalogueEntry> *entries, QString *failure) const;
    // Why the catalogue refuses the code or the name (with the box's title), empty while it
    // does not.
    static QString refusal(const QList<CatalogueEntry> &entries, const QString &code,
                           const QString &name, QString *title);

    Ui::EquipmentDlg *ui;
    TARNConsoleDB_Public *consoleDb;
    // The user's request to add the kind, open while it is not known whether it was stored.
    WriteAttempt addAttempt;
};
