#pragma once

#include <QByteArray>

// This process's local time zone (TZ) set to a zone of the test's choosing while the object
// lives, and the zone before put back when it goes: tests of times that a daylight-saving
// change of this computer's zone could shift (Australia/Sydney has a gap on the first Sunday
// of October and an overlap on the first Sunday of April) set the zone themselves.
class LocalTimeZone
{
public:
    explicit LocalTimeZone(const QByteArray &zone);
    ~LocalTimeZone();
    LocalTimeZone(const LocalTimeZone &) = delete;
    LocalTimeZone &operator=(const LocalTimeZone &) = delete;

    // Sets the zone for the rest of the process (an empty zone unsets TZ).
    static void set(const QByteArray &zone);

private:
    QByteArray m_before;
    bool m_wasSet = false;
};
