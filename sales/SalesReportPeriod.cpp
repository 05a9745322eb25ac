/*
 * Turns picked days into a period's local bounds; a last day of today ends now.
 */
#include "SalesReportPeriod.h"

QDateTime SalesReportPeriod::start(const QDate &from)
{
    return QDateTime(from, QTime(0, 0, 0, 0));
}

QDateTime SalesReportPeriod::end(const QDate &to, const QDateTime &now)
{
    if (to == now.date())
        return QDateTime(to, now.time());
    return QDateTime(to, QTime(23, 59, 59, 999));
}
