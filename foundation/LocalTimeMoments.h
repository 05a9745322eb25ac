#pragma once

#include <QDateTime>
#include <QHash>

// Turns local date-times into moments (milliseconds since the epoch) for many times at once,
// working out the time zone's offset once per local day: converting each time on its own asks
// the C library for the zone every time, which on some systems reads the zone file again.
// Days on which the offset changes convert each time as QDateTime does.
class LocalTimeMoments
{
public:
    qint64 msecsSinceEpoch(const QDateTime &dateTime);
    // The moment of a local date and time of day.
    qint64 msecsSinceEpoch(const QDate &date, const QTime &time);
    // The date and time of the local day have one offset from UTC from midnight to midnight.
    bool isWholeDay(const QDate &date);

private:
    // The offset at the day's midnight, or Unknown where midnight is not a local time.
    qint64 midnightOffsetMs(const QDate &date);

    static const qint64 Unknown;
    QHash<qint64, qint64> m_midnightOffsets;
};
