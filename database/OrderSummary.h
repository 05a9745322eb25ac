#pragma once

#include "ReadId.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// One order in summary (id, times, message, people, wristbands, total), as the order
// readers return it to the sales-history, revenue and pre-bookings dialogs.
struct OrderSummary
{
    Kalvex::ReadId orderDbId = -1;
    QDateTime dateTimeUTC;
    QDateTime dateTimeLocal;
    QString message;
    // 64 bits: the sums over an order's rows must not overflow whatever a server sends.
    qint64 numberOfPeople = 0;
    qint64 numberOfWristbands = 0;
    double orderTotal = 0.0;
    bool preBookedIsFinalised = false;

    // Sets the UTC date-time (utc's date and time of day, in UTC) and the local one, the same
    // moment on a clock offsetSeconds (the measured TimeDiff_Sec_From_UTC) behind UTC; an
    // invalid date-time leaves both invalid.
    void setDateTimeUTC(const QDateTime &utc, int offsetSeconds);
    // Empties everything but the finalised flag, so a reused record can take the next order.
    void clear();
};
