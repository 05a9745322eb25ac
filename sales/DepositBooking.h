#pragma once

#include <QDateTime>
#include <QString>

// One booking with a deposit, as the bookings site or the head office's OrdersToAdd rows hold
// it; the deposit check matches the two sides by reference id, reference and amount.
struct DepositBooking
{
    QString refId;
    QString ref;
    double amount = 0;
    QDateTime partyDate;
    QDateTime lastUpdateDate;
};
