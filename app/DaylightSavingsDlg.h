#pragma once

#include "VisibleVenues.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

class Database;
class QCheckBox;

namespace Ui {
class DaylightSavingsDlg;
}

// Moves the time-zone offset of whole groups of venues (ticked Australian regions, New
// Zealand) by one hour when daylight saving starts or ends; only the venues the administrator
// may see are moved, and only the areas that hold one of them are offered.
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
    QList<QCheckBox *> regionBoxes() const;
    // Unticks and disables the areas in which the administrator may see no venue.
    void offerVisibleAreas();
    // What a change that left some venues as they are says of the others: those without an
    // offset are named beside it, those out of sight (outOfSight of them) only counted.
    static QString updatedText(const QStringList &withoutOffset, int outOfSight);

    Database *db;
    VisibleVenues visible;
    Ui::DaylightSavingsDlg *ui;
    // The venues' offsets as they were when the dialog opened: every press moves a venue
    // from these, so a second press (after an answer that never came, say) or another
    // administrator's press at the same time never moves a venue twice.
    QMap<int, double> offsetsSeen;
    bool offsetsRead = false;
};
