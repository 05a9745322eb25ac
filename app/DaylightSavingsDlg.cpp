#include "DaylightSavingsDlg.h"
#include "ui_DaylightSavingsDlg.h"

#include "Database.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"

#include <QCheckBox>
#include <QSet>

using Kalvex::FittedMessageBox;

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
    const auto offer = [](QCheckBox *box, bool offered) {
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

    const auto failureTitle = [](Database::GmtShiftStep failedStep) {
        return failedStep == Database::GmtShiftStep::Countries ? tr("Error doing Countries")
                                                               : tr("Error doing Australian Regions");
    };
    const bool anythingTicked = !regions.isEmpty() || !countries.isEmpty();
    if (anythingTicked && !offsetsRead) {
        offsetsSeen.clear();
        offsetsRead = db->getVenueGmtOffsets(offsetsSeen);
        if (!offsetsRead) {
            TARNCommon::showReadFailure(nullptr,
                                        failureTitle(regions.isEmpty() ? Database::GmtShiftStep::Countries
                                                                       : Database::GmtShiftStep::Regions),
                                        tr("The venues' time offsets"), db->lastError);
            return;
        }
    }

    // Both groups move in one transaction: after a failure no venue has moved, and every
    // venue moves from the offset it had when the dialog opened, so pressing the button
    // again never moves a venue twice.
    Database::GmtShiftStep failedStep = Database::GmtShiftStep::None;
    QStringList withoutOffset;
    int outOfSight = 0;
    const WriteOutcome outcome = db->adjustGmtOffsetForRegionsAndCountries(
        regions, countries, hours, offsetsSeen, visible, &failedStep, &withoutOffset, &outOfSight);
    // A venue with no offset stored was not moved, nor was one the administrator may not see:
    // "all venues" would not be true.
    QStringList leftAloneLines;
    if (!withoutOffset.isEmpty())
        leftAloneLines << tr("Not updated, as no time offset is stored for them: %1. Set their "
                             "offsets in Edit Venue Details.")
                              .arg(withoutOffset.join(QStringLiteral(", ")));
    if (outOfSight > 0)
        leftAloneLines << tr("Venues you may not see were left as they are.");
    const QString leftAlone = leftAloneLines.join(QLatin1Char('\n'));
    if (outcome.result != WriteOutcome::Result::Done) {
        if (outcome.result == WriteOutcome::Result::AlreadyDone) {
            // The change asked for is in place: nothing is left to do here.
            if (leftAlone.isEmpty())
                FittedMessageBox::information(nullptr, tr("Already Done"), db->lastError,
                                              QMessageBox::Ok);
            else
                FittedMessageBox::showBox(nullptr, QMessageBox::Warning, tr("Already Done"),
                                          leftAlone, db->lastError);
            accept();
            return;
        }
        // A change that surely failed names that in its summary, the statement standing in the
        // details; one whose outcome is not known is told in the database's own words.
        if (outcome.result == WriteOutcome::Result::Failed)
            FittedMessageBox::showBox(nullptr, QMessageBox::Critical, failureTitle(failedStep),
                                      tr("The time offsets were not changed: no venue has moved."),
                                      db->lastError);
        else
            FittedMessageBox::critical(nullptr, failureTitle(failedStep), db->lastError);
        return;
    }

    if (leftAlone.isEmpty())
        FittedMessageBox::information(nullptr, tr("Done"),
                                      tr("All venues in the selected areas have been updated!"),
                                      QMessageBox::Ok);
    else
        FittedMessageBox::warning(nullptr, tr("Not All Updated"),
                                  QStringLiteral("%1\n%2").arg(updatedText(withoutOffset, outOfSight),
                                                               leftAlone));
    accept();
}

QString DaylightSavingsDlg::updatedText(const QStringList &withoutOffset, int outOfSight)
{
    if (outOfSight == 0)
        return tr("The other venues in the selected areas have been updated.");
    return withoutOffset.isEmpty()
        ? tr("The venues you may see in the selected areas have been updated.")
        : tr("The other venues you may see in the selected areas have been updated.");
}

void DaylightSavingsDlg::on_pushButtonPlus1Hour_clicked()
{
    adjustGmtOffsets(1);
}

void DaylightSavingsDlg::on_pushButtonMinus1Hour_clicked()
{
    adjustGmtOffsets(-1);
}
