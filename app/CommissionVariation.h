#pragma once

#include <QDate>
#include <QString>

// One day on which a venue pays a different commission percent (a public holiday, say),
// recorded for one invoice run.
struct CommissionVariation
{
    QDate date;
    double commissionPercent = 0;
    // May be empty.
    QString reason;
};
