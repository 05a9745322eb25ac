#pragma once

#include "LinkedFault.h"
#include "StoredTimesSqlQueryModel.h"

#include <QDialog>
#include <QList>

namespace Ui {
class FindEquipmentFaultDlg;
}
class TARNConsoleDB_Public;
class VisibleVenues;

// Lists every fault reported on one serial number at the venues that hold or held the item and
// that the user may see, newest first, and hands the faults the user selects back to the caller.
class FindEquipmentFaultDlg : public QDialog
{
    Q_OBJECT

public:
    // consoleDb is borrowed and must outlive the dialog. The faults of venues outside visible
    // are neither listed nor linked.
    FindEquipmentFaultDlg(TARNConsoleDB_Public *consoleDb, const VisibleVenues &visible,
                          const QString &serialNumber, QWidget *parent = nullptr);
    ~FindEquipmentFaultDlg() override;

    // The selected faults, filled when the dialog is accepted, in the order of the selection.
    QList<LinkedFault> selectedFaults;

public slots:
    void accept() override;

private:
    // Fills the fault table; returns why it could not be read (empty when it was), and names in
    // venuesNotRead the venues whose faults could not be read, where the failure was theirs.
    [[nodiscard]] QString loadFaults(const VisibleVenues &visible, const QString &serialNumber,
                                     QString *venuesNotRead);

    Ui::FindEquipmentFaultDlg *ui;
    TARNConsoleDB_Public *consoleDb;
    Kalvex::StoredTimesSqlQueryModel faultModel;
};
