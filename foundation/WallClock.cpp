#include "WallClock.h"

#include <QLocale>

#include <cmath>

namespace Kalvex {

namespace {

// A format names a zone where it has a 't' outside its quoted texts.
bool formatHasZone(const QString &format)
{
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('t'))
            return true;
    }
    return false;
}

} // namespace

QDateTime WallClock::at(const QDate &date, const QTime &time, int offsetSeconds)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    // An offset of 0 makes a Qt::UTC date-time.
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
}

QDateTime WallClock::sameFields(const QDateTime &dateTime, int offsetSeconds)
{
    // A local time in this computer's gap is not valid, but keeps its date and time.
    return at(dateTime.date(), dateTime.time(), offsetSeconds);
}

int WallClock::offsetOfHours(double hours)
{
    return int(std::lround(hours * 3600.0));
}

QDateTime WallClock::parsed(const QString &text, const QString &format, int offsetSeconds)
{
    if (format.isEmpty()) {
        const QDateTime read = QDateTime::fromString(text, Qt::ISODate);
        // Without a zone of its own Qt reads it as a local time, not valid in a gap: its
        // fields are the text's all the same.
        return read.timeSpec() == Qt::LocalTime ? sameFields(read, offsetSeconds) : read;
    }
    if (formatHasZone(format))
        return QDateTime::fromString(text, format);
    // Qt reads a form without a zone as a local time of this computer, which fails in its
    // gap: read with UTC named, and keep the fields.
    const QDateTime read = QDateTime::fromString(text + QStringLiteral(" Z"), format + QStringLiteral(" t"));
    return read.isValid() ? sameFields(read, offsetSeconds) : QDateTime();
}

QDateTime WallClock::stored(const QVariant &value, int offsetSeconds)
{
    if (value.isNull())
        return QDateTime();
    if (value.userType() == QMetaType::QDateTime)
        return sameFields(value.toDateTime(), offsetSeconds);
    const QString text = value.toString();
    const QDateTime read = parsed(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"), offsetSeconds);
    return read.isValid() ? read : parsed(text, QString(), offsetSeconds);
}

QString WallClock::textDate(const QDateTime &dateTime)
{
    if (!dateTime.date().isValid() || !dateTime.time().isValid())
        return QString();
    return QLocale::c().toString(dateTime, QStringLiteral("ddd MMM d hh:mm:ss yyyy"));
}

} // namespace Kalvex
