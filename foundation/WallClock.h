#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace Kalvex {

// Reads a date and time of day that a service or the database sends as the wall clock of the
// zone it was sent in (UTC, or a fixed offset such as a venue's), never as a local time of
// this computer: a time in this computer's daylight-saving gap or overlap reads as it was
// meant, and adding seconds to it moves it by exactly those seconds.
class WallClock
{
public:
    // The offset of UTC itself.
    static constexpr int Utc = 0;

    // The date and time of day on the wall clock offsetSeconds east of UTC; invalid where the
    // date or the time is.
    static QDateTime at(const QDate &date, const QTime &time, int offsetSeconds);
    // The same date and time of day as dateTime shows, on the wall clock offsetSeconds east of
    // UTC, whatever zone dateTime was made in (a value the QMYSQL driver made as a local time
    // of this computer keeps the fields it was stored with, a gap's time included).
    static QDateTime sameFields(const QDateTime &dateTime, int offsetSeconds);
    // A venue's offset from UTC (Venue.gmtOffsetHours) in seconds.
    static int offsetOfHours(double hours);

    // A text of the given form (QDateTime's format, Qt::ISODate where format is empty). A
    // text that carries its zone (an ISO "Z" or offset, a format's 't') keeps it; one without
    // is a wall-clock time offsetSeconds east of UTC. Invalid where the text is not of the form.
    static QDateTime parsed(const QString &text, const QString &format, int offsetSeconds);

    // A DATETIME value of the database (as the driver hands it over, or as its text): the
    // date and time stored, on the wall clock offsetSeconds east of UTC (Utc for the columns
    // named ...UTC, the venue's offset for a venue's wall-clock time). Invalid for NULL.
    static QDateTime stored(const QVariant &value, int offsetSeconds);

    // The date and time of day as Qt::TextDate writes a local time ("Sun Oct 4 02:30:00 2026"),
    // naming no zone: the text shown and stored for such times, whatever zone dateTime is in.
    static QString textDate(const QDateTime &dateTime);
};

} // namespace Kalvex
