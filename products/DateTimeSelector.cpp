#include "DateTimeSelector.h"
#include "ui_DateTimeSelector.h"

#include "FittedMessageBox.h"

#include <QLocale>

DateTimeSelector::DateTimeSelector(Kalvex::ReadId orderDbId, const QDateTime &current, QWidget *parent)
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
    // The party's day and time as stored, each kept until the user chooses another: a day
    // before today, an hour outside 7 AM to 10 PM, a minute off the quarter hour are shown as
    // they are and marked, so that Update without a choice moves the party nowhere.
    const QTime time = current.time();
    storedFields.show(ui->calendarWidget, current.date());
    if (time.isValid()) {
        storedFields.show(ui->comboBoxHour, time.hour(), hourText(time.hour()));
        storedFields.show(ui->comboBoxMinute, time.minute(), QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0')));
        storedTime = time;
    } else {
        ui->comboBoxHour->setCurrentIndex(-1);
    }
}

DateTimeSelector::~DateTimeSelector() = default;

QString DateTimeSelector::hourText(int hour)
{
    if (hour == 12)
        return tr("12 Noon");
    return hour < 12 ? tr("%1 AM").arg(hour == 0 ? 12 : hour) : tr("%1 PM").arg(hour - 12);
}

bool DateTimeSelector::isChanged() const
{
    return storedFields.anyChanged();
}

QTime DateTimeSelector::getSelectedTime() const
{
    // The time as stored, seconds and all, while neither box was changed.
    if (storedTime.isValid() && !storedFields.isChanged(ui->comboBoxHour)
        && !storedFields.isChanged(ui->comboBoxMinute))
        return storedTime;
    // A box left alone (or back on its stored choice) gives the stored number; a chosen entry
    // its text.
    const QVariant hourValue = storedFields.value(ui->comboBoxHour);
    int hour = hourValue.toInt();
    if (hourValue.userType() != QMetaType::Int) {
        const QString chosen = hourValue.toString();
        hour = chosen.section(QLatin1Char(' '), 0, 0).toInt();
        if (chosen.endsWith(QLatin1String("PM")))
            hour += 12;
    }
    return QTime(hour, storedFields.value(ui->comboBoxMinute).toString().toInt(), 0);
}

QDateTime DateTimeSelector::getSelectedDateTime() const
{
    return QDateTime(storedFields.value(ui->calendarWidget).toDate(), getSelectedTime());
}

void DateTimeSelector::accept()
{
    if (ui->comboBoxHour->currentText().isEmpty()) {
        Kalvex::FittedMessageBox::warning(nullptr, tr("TARN"),
                                          tr("You have not selected a valid hour for the party."));
        return;
    }
    if (!getSelectedDateTime().date().isValid()) {
        Kalvex::FittedMessageBox::warning(nullptr, tr("TARN"),
                                          tr("You have not selected a valid date for the party."));
        return;
    }
    const QString question =
        tr("Please confirm that you want to create a Party on <b>%1</b> at <b>%2</b>.")
            .arg(QLocale().toString(getSelectedDateTime().date(), tr("ddd dd MMM")),
                 QLocale().toString(getSelectedTime(), tr("h:mm AP")));
    // The program's own markup: the date and time stand out in bold.
    if (Kalvex::FittedMessageBox::showBox(nullptr, QMessageBox::Question, tr("TARN"), question, QString(),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                          Qt::RichText)
        == QMessageBox::Yes)
        QDialog::accept();
}
