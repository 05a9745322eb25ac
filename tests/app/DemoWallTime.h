#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

// A date and time of day as a service writes it, told by its fields alone (never through a
// zone that could shift it), and the time inside the daylight-saving gap of the zone the read
// test runs in that the test gives a time member in the same form.
class DemoWallTime
{
public:
    // The zone the read test runs in, and its spring-forward hour: clocks there go from 02:00
    // to 03:00 on 4 October 2026, so 02:30 that day is no local time there.
    static QByteArray gapZone() { return QByteArrayLiteral("Australia/Sydney"); }
    static QDate gapDay() { return QDate(2026, 10, 4); }
    static QTime gapTimeOfDay() { return QTime(2, 30); }
    // Whether this process's local zone has that gap (a time in it is no valid local time).
    static bool localZoneHasGap();

    // The date and time of day a text writes in one of the forms the services send ("2026-11-
    // 02T09:00:00", with a fraction, "Z" or an offset or none; "04-10-2026 02:30:00";
    // "202610040230"); invalid for any other text, a date alone included.
    explicit DemoWallTime(const QString &text);
    bool isValid() const { return m_day.isValid() && m_timeOfDay.isValid(); }
    QDate day() const { return m_day; }
    QTime timeOfDay() const { return m_timeOfDay; }
    bool inGap() const { return isValid() && m_day == gapDay() && m_timeOfDay == gapTimeOfDay(); }

    // The text with its date and time of day those of the gap, in the same form (its
    // separators, fraction and zone kept); a text of no such form gives the gap's time in ISO
    // form, as most services write one.
    static QString gapLike(const QString &text);

    // Whether a text shows the day, in the forms a view or a report shows one, as a date of
    // its own.
    static bool showsDay(const QString &text, const QDate &day);
    // Whether a text shows the time of day to the minute ("09:00", "9:00 am", "02:30:00").
    static bool showsTimeOfDay(const QString &text, const QTime &time);

private:
    QDate m_day;
    QTime m_timeOfDay;
};
