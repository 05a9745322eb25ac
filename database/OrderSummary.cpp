#include "OrderSummary.h"

#include "WallClock.h"

void OrderSummary::clear()
{
    orderDbId = -1;
    dateTimeUTC = QDateTime();
    dateTimeLocal = QDateTime();
    message.clear();
    numberOfPeople = 0;
    numberOfWristbands = 0;
    orderTotal = 0.0;
}

void OrderSummary::setDateTimeUTC(const QDateTime &utc, int offsetSeconds)
{
    // The fields are UTC's whatever zone utc was made in; the local time is the same moment
    // on the administrator's clock, exactly offsetSeconds away on the wall clock.
    dateTimeUTC = utc.isValid() ? Kalvex::WallClock::sameFields(utc, Kalvex::WallClock::Utc) : QDateTime();
    dateTimeLocal = utc.isValid() ? dateTimeUTC.toOffsetFromUtc(-offsetSeconds) : QDateTime();
}
