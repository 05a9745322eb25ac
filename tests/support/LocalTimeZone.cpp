#include "LocalTimeZone.h"

#include <QtGlobal>

#include <ctime>

LocalTimeZone::LocalTimeZone(const QByteArray &zone)
    : m_before(qgetenv("TZ")), m_wasSet(qEnvironmentVariableIsSet("TZ"))
{
    set(zone);
}

LocalTimeZone::~LocalTimeZone()
{
    // TZ set to nothing is UTC, unset is the system's zone: each is put back as it was.
    if (m_wasSet)
        qputenv("TZ", m_before);
    else
        qunsetenv("TZ");
    tzset();
}

void LocalTimeZone::set(const QByteArray &zone)
{
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}
