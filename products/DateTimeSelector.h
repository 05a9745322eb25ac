#pragma once

#include "ReadBackForm.h"
#include "ReadId.h"

#include <QDateTime>
#include <QDialog>
#include <QTime>

#include <memory>

namespace Ui {
class DateTimeSelector;
}

// Picks a new day (today onwards) and time (7 AM to 10 PM, on the quarter hour) for a
// pre-booked party, confirmed before it is accepted. It opens with the party's day and time as
// stored; what the user does not change stays as stored.
class DateTimeSelector : public QDialog
{
    Q_OBJECT
public:
    // The order id is taken for the caller's convenience and not used.
    DateTimeSelector(Kalvex::ReadId orderDbId, const QDateTime &current, QWidget *parent = nullptr);
    ~DateTimeSelector() override;

    // Warns about a missing hour or date, asks for confirmation, then accepts.
    void accept() override;

    // The selected day at getSelectedTime, local time; the stored day while no other was chosen.
    QDateTime getSelectedDateTime() const;
    // The time of the hour and minute boxes, seconds 0; the stored time, seconds and all, while
    // neither box was changed, and the stored hour or minute of a box left alone.
    QTime getSelectedTime() const;
    // Whether the user chose another day, hour or minute.
    bool isChanged() const;

    // The hour box's text for an hour of the day: "7 AM", "12 Noon", "1 PM".
    static QString hourText(int hour);

private:
    std::unique_ptr<Ui::DateTimeSelector> ui;
    // The party's day, hour and minute as stored, and its time as stored.
    Kalvex::ReadBackForm storedFields;
    QTime storedTime;
};
