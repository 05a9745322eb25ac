#include "UnreadVenues.h"

#include "ConsoleTableResolver.h"
#include "VenueRecord.h"

bool UnreadVenues::takesPart(const ConsoleTableResolver &resolver, int stadiumId,
                             const QStringList &bases)
{
    QStringList missing;
    for (const QString &base : bases) {
        if (resolver.venueTable(base, stadiumId).isEmpty())
            missing.append(resolver.venueTableName(base, stadiumId));
    }
    if (missing.isEmpty())
        return true;
    if (resolver.hasVenueTables(stadiumId))
        m_missing.insert(stadiumId, missing);
    return false;
}

QString UnreadVenues::reason(const QMap<int, VenueRecord> &names) const
{
    QStringList lines;
    for (auto venue = m_missing.cbegin(); venue != m_missing.cend(); ++venue) {
        const QString name = names.value(venue.key()).name;
        QStringList tables;
        for (const QString &table : venue.value())
            tables.append(QStringLiteral("%1 is not there.").arg(table));
        lines.append(QStringLiteral("%1: %2").arg(
            name.isEmpty() ? QStringLiteral("venue %1").arg(venue.key()) : name,
            tables.join(QLatin1Char(' '))));
    }
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("Not every venue could be read:\n%1").arg(lines.join(QLatin1Char('\n')));
}
