#pragma once

#include "VisibleVenues.h"

#include <QDialog>
#include <QStringList>

class Database;

namespace Ui {
class DaylightSavingsDlg;
}

// Moves the time-zone offset of whole groups of venues (ticked Australian regions, New
// Zealand) by one hour when daylight saving starts or ends; only the venues the administrator
// may see are moved.
class DaylightSavingsDlg : public QDialog
{
    Q_OBJECT
public:
    // db is borrowed from the main window and never deleted here.
    DaylightSavingsDlg(Database *db, const VisibleVenues &visible, QWidget *parent = nullptr);
    ~DaylightSavingsDlg() override;

    // The texts of the ticked Australian regions, in the order of the form.
    QStringList getTickedRegions() const;
    void adjustGmtOffsets(int hours);

private slots:
    void on_pushButtonPlus1Hour_clicked();
    void on_pushButtonMinus1Hour_clicked();

private:
    Database *db;
    VisibleVenues visible;
    Ui::DaylightSavingsDlg *ui;
};
