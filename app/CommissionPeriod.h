#pragma once

#include <QDateTime>
#include <QString>

// One stretch of an invoice period charged at a single commission percent; local times from
// 00:00:00.000 of its first day to 23:59:59.999 of its last day.
struct CommissionPeriod
{
    QDateTime from;
    QDateTime to;
    double commissionPercent = 0;
    // Empty for the venue's standard percent.
    QString reason;
};
