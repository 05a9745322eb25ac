#include "DaylightSavingsDlg.h"
#include "ui_DaylightSavingsDlg.h"

#include "Database.h"

#include <QCheckBox>
#include <QMessageBox>

DaylightSavingsDlg::DaylightSavingsDlg(Database *db, const VisibleVenues &visible, QWidget *parent)
    : QDialog(parent), db(db), visible(visible), ui(new Ui::DaylightSavingsDlg)
{
    ui->setupUi(this);
}

DaylightSavingsDlg::~DaylightSavingsDlg()
{
    delete ui;
}

QStringList DaylightSavingsDlg::getTickedRegions() const
{
    // The box texts are the region names stored in Venue.region.
    const QList<const QCheckBox *> regionBoxes = {ui->checkBoxACT, ui->checkBoxNSW,
                                                  ui->checkBoxQld, ui->checkBoxSA,
                                                  ui->checkBoxTas, ui->checkBoxVic,
                                                  ui->checkBoxWA};
    QStringList regions;
    for (const QCheckBox *box : regionBoxes) {
        if (box->isChecked())
            regions.append(box->text());
    }
    return regions;
}

void DaylightSavingsDlg::adjustGmtOffsets(int hours)
{
    const QStringList regions = getTickedRegions();
    QStringList countries;
    if (ui->checkBoxNZ->isChecked())
        countries.append(ui->checkBoxNZ->text());

    // Both groups move in one transaction: after a failure no venue has moved, so pressing
    // the button again never moves a group twice.
    Database::GmtShiftStep failedStep = Database::GmtShiftStep::None;
    if (!db->adjustGmtOffsetForRegionsAndCountries(regions, countries, hours, visible, &failedStep)) {
        const QString title = failedStep == Database::GmtShiftStep::Countries
                                  ? tr("Error doing Countries")
                                  : tr("Error doing Australian Regions");
        QMessageBox::critical(nullptr, title, db->lastError, QMessageBox::Ok);
        return;
    }

    QMessageBox::information(nullptr, tr("Done"),
                             tr("All venues in the selected areas have been updated!"),
                             QMessageBox::Ok);
    accept();
}

void DaylightSavingsDlg::on_pushButtonPlus1Hour_clicked()
{
    adjustGmtOffsets(1);
}

void DaylightSavingsDlg::on_pushButtonMinus1Hour_clicked()
{
    adjustGmtOffsets(-1);
}
