#include "DateTimeSelector.h"
#include "ui_DateTimeSelector.h"

#include "FittedMessageBox.h"

#include <QLocale>

namespace {
const int FirstHour = 7;
}

DateTimeSelector::DateTimeSelector(qlonglong orderDbId, const QDateTime &current, QWidget *parent)
    : QDialog(parent), ui(new Ui::DateTimeSelector)
{
    Q_UNUSED(orderDbId)
    ui->setupUi(this);

    const QString sheet = QStringLiteral("background-color: rgb(%1, %2, %3)");
    ui->pushButtonProcess->setText(tr("Update"));
    ui->pushButtonProcess->setStyleSheet(sheet.arg(0).arg(255).arg(0));
    ui->pushButtonCancel->setText(tr("Cancel"));
    ui->pushButtonCancel->setStyleSheet(sheet.arg(255).arg(0).arg(0));

    ui->calendarWidget->setMinimumDate(QDate::currentDate());
    ui->calendarWidget->setSelectedDate(current.date());
    // An hour outside the box's 7 AM to 10 PM gives index -1: no hour shown.
    const int hourIndex = current.time().hour() - FirstHour;
    ui->comboBoxHour->setCurrentIndex(hourIndex < ui->comboBoxHour->count() ? hourIndex : -1);
    ui->comboBoxMinute->setCurrentIndex(minuteIndex(current.time().minute()));
}

DateTimeSelector::~DateTimeSelector() = default;

int DateTimeSelector::minuteIndex(int minute)
{
    if (minute < 7)
        return 0;
    if (minute < 22)
        return 1;
    if (minute < 37)
        return 2;
    if (minute < 52)
        return 3;
    return 0; // the hour is not moved on
}

QTime DateTimeSelector::getSelectedTime() const
{
    const QString hourText = ui->comboBoxHour->currentText();
    int hour = hourText.section(QLatin1Char(' '), 0, 0).toInt();
    if (hourText.endsWith(QLatin1String("PM")))
        hour += 12;
    return QTime(hour, ui->comboBoxMinute->currentText().toInt(), 0);
}

QDateTime DateTimeSelector::getSelectedDateTime() const
{
    return QDateTime(ui->calendarWidget->selectedDate(), getSelectedTime());
}

void DateTimeSelector::accept()
{
    if (ui->comboBoxHour->currentText().isEmpty()) {
        Kalvex::FittedMessageBox::warning(nullptr, tr("TARN"),
                                          tr("You have not selected a valid hour for the party."));
        return;
    }
    if (!ui->calendarWidget->selectedDate().isValid()) {
        Kalvex::FittedMessageBox::warning(nullptr, tr("TARN"),
                                          tr("You have not selected a valid date for the party."));
        return;
    }
    const QString question =
        tr("Please confirm that you want to create a Party on <b>%1</b> at <b>%2</b>.")
            .arg(QLocale().toString(ui->calendarWidget->selectedDate(), tr("ddd dd MMM")),
                 QLocale().toString(getSelectedTime(), tr("h:mm AP")));
    // The program's own markup: the date and time stand out in bold.
    if (Kalvex::FittedMessageBox::showBox(nullptr, QMessageBox::Question, tr("TARN"), question, QString(),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                          Qt::RichText)
        == QMessageBox::Yes)
        QDialog::accept();
}
