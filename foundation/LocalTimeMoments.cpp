#include "LocalTimeMoments.h"

#include <limits>

namespace {

const qint64 MsPerDay = 24 * 3600 * 1000;

// The local wall-clock time read as if it were UTC, in milliseconds since the epoch.
qint64 wallClockMs(const QDate &date, const QTime &time)
{
    return (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * MsPerDay + time.msecsSinceStartOfDay();
}

} // namespace

const qint64 LocalTimeMoments::Unknown = std::numeric_limits<qint64>::min();

qint64 LocalTimeMoments::msecsSinceEpoch(const QDateTime &dateTime)
{
    if (dateTime.timeSpec() != Qt::LocalTime || !dateTime.isValid() || !isWholeDay(dateTime.date()))
        return dateTime.toMSecsSinceEpoch();
    return wallClockMs(dateTime.date(), dateTime.time()) - midnightOffsetMs(dateTime.date());
}

qint64 LocalTimeMoments::msecsSinceEpoch(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid() || !isWholeDay(date))
        return QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch();
    return wallClockMs(date, time) - midnightOffsetMs(date);
}

bool LocalTimeMoments::isWholeDay(const QDate &date)
{
    // A zone changes its offset at most once a day: when this midnight and the next share
    // theirs, it holds all day.
    const qint64 offset = midnightOffsetMs(date);
    return offset != Unknown && offset == midnightOffsetMs(date.addDays(1));
}

qint64 LocalTimeMoments::midnightOffsetMs(const QDate &date)
{
    auto known = m_midnightOffsets.constFind(date.toJulianDay());
    if (known != m_midnightOffsets.constEnd())
        return known.value();
    const QTime midnight(0, 0);
    const QDateTime start(date, midnight, Qt::LocalTime);
    const qint64 offset = start.isValid() && start.date() == date && start.time() == midnight
                              ? wallClockMs(date, midnight) - start.toMSecsSinceEpoch()
                              : Unknown;
    m_midnightOffsets.insert(date.toJulianDay(), offset);
    return offset;
}
