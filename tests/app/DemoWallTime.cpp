#include "DemoWallTime.h"

#include "DemoValueTaken.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// The fields of a time, by the names of a pattern's groups.
const char *const Fields[] = {"year", "month", "day", "hour", "minute", "second"};

// The forms of a date and time that the services send, read by their fields.
const QList<QRegularExpression> &timeForms()
{
    static const QList<QRegularExpression> forms{
        // ISO, with a space or "T", seconds and a fraction or not, its zone or none.
        QRegularExpression(QStringLiteral("^(?<year>\\d{4})-(?<month>\\d{2})-(?<day>\\d{2})[T ](?<hour>\\d{2}):(?<minute>\\d{2})"
                                          "(?::(?<second>\\d{2})(?:\\.\\d+)?)?(?:Z|[+-]\\d{2}:?\\d{2})?$")),
        // "dd-MM-yyyy hh:mm:ss" and "dd/MM/yyyy hh:mm[:ss]".
        QRegularExpression(QStringLiteral("^(?<day>\\d{2})([-/])(?<month>\\d{2})\\2(?<year>\\d{4}) (?<hour>\\d{2}):(?<minute>\\d{2})"
                                          "(?::(?<second>\\d{2}))?$")),
        // "yyyyMMddhhmm[ss]".
        QRegularExpression(QStringLiteral("^(?<year>\\d{4})(?<month>\\d{2})(?<day>\\d{2})(?<hour>\\d{2})(?<minute>\\d{2})(?<second>\\d{2})?$")),
    };
    return forms;
}

QRegularExpressionMatch matchOf(const QString &text)
{
    for (const QRegularExpression &form : timeForms()) {
        QRegularExpressionMatch match = form.match(text);
        if (match.hasMatch())
            return match;
    }
    return QRegularExpressionMatch();
}

int field(const QRegularExpressionMatch &match, const char *name)
{
    const QString text = match.captured(QLatin1String(name));
    return text.isEmpty() ? 0 : text.toInt();
}

} // namespace

bool DemoWallTime::localZoneHasGap()
{
    return !QDateTime(gapDay(), gapTimeOfDay(), Qt::LocalTime).isValid();
}

DemoWallTime::DemoWallTime(const QString &text)
{
    const QRegularExpressionMatch match = matchOf(text);
    if (!match.hasMatch())
        return;
    m_day = QDate(field(match, "year"), field(match, "month"), field(match, "day"));
    m_timeOfDay = QTime(field(match, "hour"), field(match, "minute"), field(match, "second"));
}

QString DemoWallTime::gapLike(const QString &text)
{
    const QRegularExpressionMatch match = matchOf(text);
    if (!match.hasMatch())
        return QDateTime(gapDay(), gapTimeOfDay(), Qt::UTC).toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    const int values[] = {gapDay().year(), gapDay().month(), gapDay().day(), gapTimeOfDay().hour(), gapTimeOfDay().minute(),
                          gapTimeOfDay().second()};
    // Each field written where the text had it, from the last so the places before stay.
    QString gap = text;
    for (int i = int(std::size(Fields)) - 1; i >= 0; --i) {
        const QString name = QLatin1String(Fields[i]);
        const int at = match.capturedStart(name);
        if (at >= 0)
            gap.replace(at, match.capturedLength(name),
                        QStringLiteral("%1").arg(values[i], match.capturedLength(name), 10, QLatin1Char('0')));
    }
    return gap;
}

bool DemoWallTime::showsDay(const QString &text, const QDate &day)
{
    // Beside the forms of a day alone, the day as a local time's text gives it with the time
    // of day between ("Sun Oct 4 02:30:00 2026").
    static const QRegularExpression textDate(QStringLiteral("\\b(\\w{3}) (\\w{3}) +(\\d{1,2}) [\\d:]+ (\\d{4})\\b"));
    if (DemoValueTaken::showsDay(text, day))
        return true;
    for (auto match = textDate.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (found.captured(1) + QLatin1Char(' ') + found.captured(2) + QLatin1Char(' ') + found.captured(3) + QLatin1Char(' ')
                + found.captured(4)
            == day.toString(QStringLiteral("ddd MMM d yyyy")))
            return true;
    }
    return false;
}

bool DemoWallTime::showsTimeOfDay(const QString &text, const QTime &time)
{
    static const QRegularExpression timeOfDay(
        QStringLiteral("(?<![\\d:])(\\d{1,2}):(\\d{2})(?::\\d{2})?(?![\\d:]\\d)\\s*(?:([aApP])\\.?[mM]\\b\\.?)?"));
    for (auto match = timeOfDay.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        int hour = found.captured(1).toInt();
        const QString half = found.captured(3).toLower();
        if (!half.isEmpty() && hour == 12)
            hour = 0;
        if (half == QLatin1String("p"))
            hour += 12;
        if (hour == time.hour() && found.captured(2).toInt() == time.minute())
            return true;
    }
    return false;
}
