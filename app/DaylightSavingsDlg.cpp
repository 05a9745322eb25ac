#include "DaylightSavingsDlg.h"
#include "ui_DaylightSavingsDlg.h"

#include "Database.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QSet>

DaylightSavingsDlg::DaylightSavingsDlg(Database *db, const VisibleVenues &visible, QWidget *parent)
    : QDialog(parent), db(db), visible(visible), ui(new Ui::DaylightSavingsDlg)
{
    ui->setupUi(this);
    offerVisibleAreas();
    // A failed read is told at the first press, which reads again.
    offsetsRead = db->getVenueGmtOffsets(offsetsSeen);
}

DaylightSavingsDlg::~DaylightSavingsDlg()
{
    delete ui;
}

QList<QCheckBox *> DaylightSavingsDlg::regionBoxes() const
{
    // The box texts are the region names stored in Venue.region.
    return {ui->checkBoxACT, ui->checkBoxNSW, ui->checkBoxQld, ui->checkBoxSA,
            ui->checkBoxTas, ui->checkBoxVic, ui->checkBoxWA};
}

void DaylightSavingsDlg::offerVisibleAreas()
{
    // Only the administrator's own venues move, so an area without one of them is not
    // offered: "All venues in the selected areas" would not be true of it.
    QSet<QString> regions;
    QSet<QString> countries;
    for (const VenueRecord &venue : visible.venues()) {
        regions.insert(venue.region);
        countries.insert(venue.country);
    }
    const auto offer = [this](QCheckBox *box, bool offered) {
        if (offered)
            return;
        box->setChecked(false);
        box->setEnabled(false);
        box->setToolTip(tr("None of the venues you may see is in %1.").arg(box->text()));
    };
    for (QCheckBox *box : regionBoxes())
        offer(box, regions.contains(box->text()));
    offer(ui->checkBoxNZ, countries.contains(ui->checkBoxNZ->text()));
}

QStringList DaylightSavingsDlg::getTickedRegions() const
{
    QStringList regions;
    for (const QCheckBox *box : regionBoxes()) {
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

    const auto showFailure = [this](Database::GmtShiftStep failedStep) {
        const QString title = failedStep == Database::GmtShiftStep::Countries
                                  ? tr("Error doing Countries")
                                  : tr("Error doing Australian Regions");
        QMessageBox::critical(nullptr, title, db->lastError, QMessageBox::Ok);
    };
    const bool anythingTicked = !regions.isEmpty() || !countries.isEmpty();
    if (anythingTicked && !offsetsRead) {
        offsetsSeen.clear();
        offsetsRead = db->getVenueGmtOffsets(offsetsSeen);
        if (!offsetsRead) {
            showFailure(regions.isEmpty() ? Database::GmtShiftStep::Countries
                                          : Database::GmtShiftStep::Regions);
            return;
        }
    }

    // Both groups move in one transaction: after a failure no venue has moved, and every
    // venue moves from the offset it had when the dialog opened, so pressing the button
    // again never moves a venue twice.
    Database::GmtShiftStep failedStep = Database::GmtShiftStep::None;
    const WriteOutcome outcome = db->adjustGmtOffsetForRegionsAndCountries(
        regions, countries, hours, offsetsSeen, visible, &failedStep);
    if (outcome.result != WriteOutcome::Result::Done) {
        if (outcome.result == WriteOutcome::Result::AlreadyDone) {
            // The change asked for is in place: nothing is left to do here.
            QMessageBox::information(nullptr, tr("Already Done"), db->lastError,
                                     QMessageBox::Ok);
            accept();
            return;
        }
        showFailure(failedStep);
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
