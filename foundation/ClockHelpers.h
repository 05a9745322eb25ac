#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Clock-offset helpers: the difference between the database server's UTC clock and this
// computer's local clock, measured at login and kept in the shared "TARN" settings scope.

// Seconds to add to a local time to get UTC (setting TimeDiff_Sec_From_UTC, 0 when missing).
int utcOffsetSeconds();
// The local date and time of day shown by localDateTime, moved to UTC by the measured offset:
// a Qt::UTC date-time, the offset added to the wall clock exactly, whatever this computer's
// clock skips or repeats in between (a time this computer skips included). An invalid
// date-time stays invalid.
QDateTime toUtcDateTime(const QDateTime &localDateTime);
// The UTC date and time of day shown by utcDateTime (a value the database or a service sent
// in UTC) on the administrator's clock: the same moment, offset from UTC by the measured
// offset, so its date and time of day are UTC less the offset exactly. An invalid date-time
// stays invalid.
QDateTime toLocalDateTime(const QDateTime &utcDateTime);

// This computer's local date and time now: the "today" and "now" of the sales reports.
QDateTime localNow();
// Tests fix the clock that localNow() reads; an empty function puts the real one back.
void setLocalNowForTesting(std::function<QDateTime()> clock);

// Appends "<program> <date-time>: <text1> - <text2> - <text3>" to folder/fileName, a log
// readable by the user alone (see Kalvex::PrivateFolder::openLogForAppend).
void appendToLogFile(const QString &folder, const QString &fileName, const QString &text1,
                     const QString &text2, const QString &text3);
