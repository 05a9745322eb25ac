#include "OrderSummary.h"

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
    dateTimeUTC = utc.isValid() ? utc : QDateTime();
    dateTimeLocal = utc.isValid() ? utc.addSecs(-offsetSeconds) : QDateTime();
}
