#include "VisibleVenues.h"

#include <QVariantList>

VisibleVenues::VisibleVenues(const QMap<int, VenueRecord> &venues) : m_venues(venues)
{
}

QString VisibleVenues::idCondition(const QString &idColumn) const
{
    // Only the integer ids are written into the statement.
    if (m_venues.isEmpty())
        return QStringLiteral("1 = 0");
    QStringList ids;
    for (auto it = m_venues.cbegin(); it != m_venues.cend(); ++it)
        ids.append(QString::number(it.key()));
    return QStringLiteral("%1 IN (%2)").arg(idColumn, ids.join(QStringLiteral(", ")));
}

QString VisibleVenues::bound(const QString &condition, const QString &idColumn) const
{
    if (condition.trimmed().isEmpty())
        return idCondition(idColumn);
    // Bracketed, so that a condition made of alternatives ("a OR b") stays whole.
    return QStringLiteral("(%1) AND %2").arg(condition, idCondition(idColumn));
}

QStringList VisibleVenues::namesOf(const VenueRecord &venue)
{
    return {venue.name, QStringLiteral("%1 (%2)").arg(venue.name, venue.userId)};
}

int VisibleVenues::venueNamed(const QString &text) const
{
    for (auto it = m_venues.cbegin(); it != m_venues.cend(); ++it) {
        if (namesOf(it.value()).contains(text))
            return it.key();
    }
    return -1;
}

Kalvex::JsonStandardItemModel::Filter VisibleVenues::nameFilter(const QString &key,
                                                                const QString &country,
                                                                bool keepUnassigned) const
{
    QVariantList allowed;
    for (const VenueRecord &venue : m_venues) {
        if (!country.isEmpty() && venue.country != country)
            continue;
        for (const QString &name : namesOf(venue))
            allowed.append(name);
    }
    if (keepUnassigned) {
        // An empty name, or none at all.
        allowed.append(QString());
        allowed.append(QVariant());
    }
    // A name matches only as text: Qt's equality would let a JSON true pass for any name.
    return {key, allowed, Kalvex::JsonStandardItemModel::InListOfSameType};
}
