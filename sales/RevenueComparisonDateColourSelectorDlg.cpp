/*
 * Turns the user's choice into a start and an end in local time, taken either from two calendars
 * or from a year combined with a radio button. The radio buttons stand for range kinds 0 to 5, and
 * selectRange, rangeType, fromDateTime and toDateTime must agree on that numbering. The caller
 * reads the colour, the two times and saveAndAddAnother once the dialog has been accepted.
 */
#include "RevenueComparisonDateColourSelectorDlg.h"
#include "ui_RevenueComparisonDateColourSelectorDlg.h"

#include "ReadFailure.h"

#include <QColorDialog>
#include <QStandardItemModel>

RevenueComparisonDateColourSelectorDlg::RevenueComparisonDateColourSelectorDlg(
    const QColor &offeredColour, int firstYear, QWidget *parent)
    : QDialog(parent), colour(offeredColour),
      ui(std::make_unique<Ui::RevenueComparisonDateColourSelectorDlg>()),
      yearsModel(new QStandardItemModel(this))
{
    ui->setupUi(this);
    showColour();
    const int currentYear = QDate::currentDate().year();
    // Years are listed in ascending order, so index 0 preselects firstYear. A firstYear after the
    // current year leaves the list empty, with nothing selected.
    for (int year = firstYear; year <= currentYear; ++year)
        yearsModel->appendRow(new QStandardItem(QString::number(year)));
    ui->comboBoxCalendarYear->setModel(yearsModel);
    ui->comboBoxCalendarYear->setCurrentIndex(yearsModel->rowCount() > 0 ? 0 : -1);
}

RevenueComparisonDateColourSelectorDlg::~RevenueComparisonDateColourSelectorDlg() = default;

void RevenueComparisonDateColourSelectorDlg::showColour()
{
    ui->toolButtonColour->setStyleSheet(
        QStringLiteral("QToolButton{ background: %1; }").arg(colour.name()));
}

void RevenueComparisonDateColourSelectorDlg::selectRange(int rangeKind)
{
    ui->tabWidget->setCurrentWidget(ui->tabYear);
    // A button's position here is its range kind, so the order must match the numbers rangeType
    // returns.
    QRadioButton *const buttons[] = {ui->radioButtonAddCalendarYear, ui->radioButtonAddFinancialYear,
                                     ui->radioButtonAddJanToMar,     ui->radioButtonAddAprToJun,
                                     ui->radioButtonAddJulToSep,     ui->radioButtonAddOctToDec};
    if (rangeKind >= 0 && rangeKind < int(std::size(buttons)))
        buttons[rangeKind]->setChecked(true);
}

void RevenueComparisonDateColourSelectorDlg::markYearsNotRead(const QString &what)
{
    TARNCommon::markNotRead(ui->comboBoxCalendarYear, what);
}

// Kind 0 is also the answer when no radio button is checked. The result does not depend on which
// page is shown.
int RevenueComparisonDateColourSelectorDlg::rangeType() const
{
    if (ui->radioButtonAddFinancialYear->isChecked())
        return 1;
    if (ui->radioButtonAddJanToMar->isChecked())
        return 2;
    if (ui->radioButtonAddAprToJun->isChecked())
        return 3;
    if (ui->radioButtonAddJulToSep->isChecked())
        return 4;
    if (ui->radioButtonAddOctToDec->isChecked())
        return 5;
    return 0;
}

int RevenueComparisonDateColourSelectorDlg::selectedYear() const
{
    // An empty list reads as year 0, which has no dates: both ends come out invalid.
    return ui->comboBoxCalendarYear->currentText().toInt();
}

QDateTime RevenueComparisonDateColourSelectorDlg::fromDateTime() const
{
    if (ui->tabWidget->currentWidget() != ui->tabYear)
        return QDateTime(ui->calendarWidgetFrom->selectedDate(), QTime(0, 0), Qt::LocalTime);
    const int year = selectedYear();
    QDate first;
    switch (rangeType()) {
    case 1:
        // A financial year is named after the year it ends in: 2024 starts on 1 July 2023 and
        // toDateTime ends it on 30 June 2024. Year 0 needs its own test because year -1 is a valid
        // QDate, which would pair a valid start with an invalid end.
        first = year == 0 ? QDate() : QDate(year - 1, 7, 1);
        break;
    case 2:
        first = QDate(year, 1, 1);
        break;
    case 3:
        first = QDate(year, 4, 1);
        break;
    case 4:
        first = QDate(year, 7, 1);
        break;
    case 5:
        first = QDate(year, 10, 1);
        break;
    default:
        first = QDate(year, 1, 1);
        break;
    }
    return QDateTime(first, QTime(0, 0), Qt::LocalTime);
}

QDateTime RevenueComparisonDateColourSelectorDlg::toDateTime() const
{
    if (ui->tabWidget->currentWidget() != ui->tabYear)
        return QDateTime(ui->calendarWidgetTo->selectedDate(), QTime(23, 59, 59), Qt::LocalTime);
    const int year = selectedYear();
    QDate last;
    switch (rangeType()) {
    case 1:
    // The financial year and the April to June quarter both end on 30 June of the selected year.
    case 3:
        last = QDate(year, 6, 30);
        break;
    case 2:
        last = QDate(year, 3, 31);
        break;
    case 4:
        last = QDate(year, 9, 30);
        break;
    // Covers the October to December quarter as well as the calendar year, as both end on 31
    // December.
    default:
        last = QDate(year, 12, 31);
        break;
    }
    // The end is the last second of the day, so the last day belongs to the range.
    return QDateTime(last, QTime(23, 59, 59), Qt::LocalTime);
}

void RevenueComparisonDateColourSelectorDlg::on_toolButtonColour_clicked()
{
    // Cancelling the colour dialog returns an invalid colour, and the earlier choice then stays.
    const QColor picked = QColorDialog::getColor(colour, nullptr, QString());
    if (!picked.isValid())
        return;
    colour = picked;
    showColour();
}

void RevenueComparisonDateColourSelectorDlg::on_pushButtonSaveAndAddAnother_clicked()
{
    // Set before accept, because the caller reads it as soon as exec returns.
    saveAndAddAnother = true;
    accept();
}

void RevenueComparisonDateColourSelectorDlg::on_pushButtonSaveAndPlot_clicked()
{
    saveAndAddAnother = false;
    accept();
}

void RevenueComparisonDateColourSelectorDlg::accept()
{
    // "Not read" is no year: no series is saved, plotted or printed for it.
    if (ui->tabWidget->currentWidget() == ui->tabYear
        && TARNCommon::refuseUnreadSave(this, {ui->comboBoxCalendarYear}))
        return;
    QDialog::accept();
}

void RevenueComparisonDateColourSelectorDlg::on_pushButton4Weeks_clicked()
{
    ui->calendarWidgetTo->setSelectedDate(ui->calendarWidgetFrom->selectedDate().addDays(28));
}

void RevenueComparisonDateColourSelectorDlg::on_pushButton12Months_clicked()
{
    ui->calendarWidgetTo->setSelectedDate(ui->calendarWidgetFrom->selectedDate().addMonths(12));
}
