/*
 * Records one day, percent and reason at a time against the selected venues, and repeats until the
 * user has no more to add. Each round adds entries to the public multimap, which the caller reads
 * after the dialog closes. Applying ends in accept(), cancelling in reject(), and both can leave
 * entries behind, so the dialog's result code does not tell whether there are variations.
 */
#include "CommissionVariationDlg.h"
#include "ui_CommissionVariationDlg.h"

#include "FittedMessageBox.h"
#include "WindowSettings.h"


using Kalvex::FittedMessageBox;

namespace {
const QString SettingsGroup = QStringLiteral("CommissionVariationDlg");
} // namespace

CommissionVariationDlg::CommissionVariationDlg(const QMap<int, VenueRecord> &venueMap,
                                               const QDate &firstDay, const QDate &lastDay,
                                               QWidget *parent)
    : QDialog(parent), venues(venueMap), ui(new Ui::CommissionVariationDlg)
{
    ui->setupUi(this);
    ui->calendarWidgetVariationDate->setMinimumDate(firstDay);
    ui->calendarWidgetVariationDate->setMaximumDate(lastDay);
    // The selector gets the address of the dialog's own copy, not of the caller's map, so the
    // caller's map need not outlive the constructor.
    ui->widgetSelectVenueWidget->setVenues(&venues);
    ui->widgetSelectVenueWidget->multipleSelection = true;
    Kalvex::WindowSettings(SettingsGroup).restoreWindowGeometry(this);
}

CommissionVariationDlg::~CommissionVariationDlg()
{
    Kalvex::WindowSettings(SettingsGroup).saveWindowGeometry(this);
    delete ui;
}

// setupUi() connects this slot by its name, so renaming the button or the slot breaks the link.
// Answering No to either question returns before anything is recorded and leaves the dialog open.
void CommissionVariationDlg::on_pushButtonApplyToVenue_clicked()
{
    const QString reason = ui->lineEditReason->text();
    if (reason.isEmpty()
        && FittedMessageBox::question(this, tr("No Reason Given"),
                                      tr("You didn't specify a reason for the variation.  Continue "
                                         "anyway?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::No)
        return;

    const double percent = ui->spinBoxCommissionForDate->value();
    const QList<int> venueIds = ui->widgetSelectVenueWidget->getSelectedVenues();
    if (venueIds.isEmpty()
        && FittedMessageBox::question(this, tr("No stadiums selected"),
                                      tr("You didn't specify any stadiums for the variation.  Continue "
                                         "anyway (no new variation will be applied)"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::No)
        return;

    // The same venue and day may be recorded twice, and both entries stay: 12 and then 15 percent
    // for venue 7 makes values(7) give 15, 12.
    const QDate day = ui->calendarWidgetVariationDate->selectedDate();
    // QMultiMap puts a new entry in front of the older ones of the same venue.
    for (int venueId : venueIds)
        variations.insert(venueId, CommissionVariation{day, percent, reason});

    // Yes clears the reason alone; this code leaves the day, percent and venue selection as they
    // were for the next round.
    if (FittedMessageBox::question(this, tr("Add More Variations"),
                                   tr("Are there any more variations to add?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes)
        ui->lineEditReason->clear();
    else
        accept();
}

// Escape and the window's close button also come through here. No empties the map, Yes keeps it,
// and the dialog closes after either answer.
void CommissionVariationDlg::reject()
{
    if (!variations.isEmpty()
        && FittedMessageBox::question(this, tr("Keep Variations"),
                                      tr("Do you want to keep the variations you have already added?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               == QMessageBox::No)
        variations.clear();
    QDialog::reject();
}
