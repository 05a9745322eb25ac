#pragma once

#include "ClockHelpers.h"

#include <QDate>
#include <QDateTime>

// The local period that a sales report covers for two picked dates: from the start of the
// first day to the end of the last, or to the present moment when the last day is today
// (today is the calendar day of this computer, localNow()).
class SalesReportPeriod
{
public:
    static QDateTime start(const QDate &from);
    static QDateTime end(const QDate &to, const QDateTime &now = localNow());
};
