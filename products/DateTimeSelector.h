#pragma once

#include <QDateTime>
#include <QDialog>
#include <QTime>

#include <memory>

namespace Ui {
class DateTimeSelector;
}

// Picks a new day (today onwards) and time (7 AM to 10 PM, on the quarter hour) for a
// pre-booked party, confirmed before it is accepted.
class DateTimeSelector : public QDialog
{
    Q_OBJECT
public:
    // The order id is taken for the caller's convenience and not used.
    DateTimeSelector(qlonglong orderDbId, const QDateTime &current, QWidget *parent = nullptr);
    ~DateTimeSelector() override;

    // Warns about a missing hour or date, asks for confirmation, then accepts.
    void accept() override;

    // The selected day at getSelectedTime, local time.
    QDateTime getSelectedDateTime() const;
    // The time of the hour and minute boxes, seconds 0.
    QTime getSelectedTime() const;

    // The minute box entry for a minute of the hour: the nearest quarter, except that 52 and
    // above give "00" of the same hour.
    static int minuteIndex(int minute);

private:
    std::unique_ptr<Ui::DateTimeSelector> ui;
};
