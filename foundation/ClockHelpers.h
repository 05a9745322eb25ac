#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Clock-offset helpers: the difference between the database server's UTC clock and this
// computer's local clock, measured at login and kept in the shared "TARN" settings scope.

// Seconds to add to a local time to get UTC (setting TimeDiff_Sec_From_UTC, 0 when missing).
int utcOffsetSeconds();
QDateTime toUtcDateTime(const QDateTime &localDateTime);
QDateTime toLocalDateTime(const QDateTime &utcDateTime);

// This computer's local date and time now: the "today" and "now" of the sales reports.
QDateTime localNow();
// Tests fix the clock that localNow() reads; an empty function puts the real one back.
void setLocalNowForTesting(std::function<QDateTime()> clock);

// Appends "<program> <date-time>: <text1> - <text2> - <text3>" to folder/fileName, a log
// readable by the user alone (see Kalvex::PrivateFolder::openLogForAppend).
void appendToLogFile(const QString &folder, const QString &fileName, const QString &text1,
                     const QString &text2, const QString &text3);
