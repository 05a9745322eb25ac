#pragma once

#include <QDialog>

class TARNConsoleDB_Public;

namespace Ui {
class EquipmentDlg;
}

// Adds one kind of equipment to the consoles' shared catalogue, refusing an empty code or name
// and one it already has, and offers to add training documents for the new kind.
class EquipmentDlg : public QDialog
{
    Q_OBJECT

public:
    EquipmentDlg(TARNConsoleDB_Public *consoleDb, QWidget *parent = nullptr);
    ~EquipmentDlg() override;

    // Closes only when the kind was inserted, its code and name without the spaces around them.
    void accept() override;

private:
    Ui::EquipmentDlg *ui;
    TARNConsoleDB_Public *consoleDb;
};
