#pragma once

#include <QDialog>

class TARNConsoleDB_Public;

namespace Ui {
class EquipmentDlg;
}

// Adds one kind of equipment to the consoles' shared catalogue, refusing a code or name it
// already has, and offers to add training documents for the new kind.
class EquipmentDlg : public QDialog
{
    Q_OBJECT

public:
    EquipmentDlg(TARNConsoleDB_Public *consoleDb, QWidget *parent = nullptr);
    ~EquipmentDlg() override;

    // Closes only when the kind was inserted.
    void accept() override;

private:
    Ui::EquipmentDlg *ui;
    TARNConsoleDB_Public *consoleDb;
};
