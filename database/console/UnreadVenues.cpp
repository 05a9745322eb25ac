/*
 * Settles which venues a joint read can cover and words what went wrong for the rest. takesPart is
 * asked venue by venue before the read and fills m_missing or m_recordsFailure;
 * noteVenuesFailingAlone serves after a joint read has failed and fills m_failed. The texts are
 * derived from these three on each call, and a failure of the records overrides what is held for
 * single venues.
 */
#include "UnreadVenues.h"

#include "ConsoleTableResolver.h"
#include "RecordedConsoles.h"
#include "VenueRecord.h"

#include <algorithm>

bool UnreadVenues::takesPart(const ConsoleTableResolver &resolver, const RecordedConsoles &consoles,
                             int stadiumId, const QStringList &bases)
{
    // Without the records a venue whose tables the server does not list could be one without a
    // console or one whose tables may not be read: the read cannot tell whom it leaves out.
    if (!consoles.isRead()) {
        m_recordsFailure = consoles.failure();
        return false;
    }
    QStringList missing;
    for (const QString &base : bases) {
        if (resolver.venueTable(base, stadiumId).isEmpty())
            missing.append(resolver.venueTableName(base, stadiumId));
    }
    if (missing.isEmpty())
        return true;
    // Either a record or tables of its own shows that the venue has a console; with neither, it is
    // left out without a note.
    if (consoles.contains(stadiumId) || resolver.hasVenueTables(stadiumId))
        m_missing.insert(stadiumId, missing);
    return false;
}

bool UnreadVenues::noteVenuesFailingAlone(const QList<int> &venues, const std::function<QString(int)> &failureOf)
{
    // A read of one venue is that venue's read: its failure needs no trying again.
    if (venues.size() < 2)
        return false;
    QMap<int, QString> failed;
    for (int id : venues) {
        const QString why = failureOf(id);
        if (!why.isEmpty())
            failed.insert(id, why);
    }
    // With three distinct venues, one or two failures are noted, while none or three leave
    // m_failed as it was. The ids must be distinct, because failed holds one entry per id.
    if (failed.isEmpty() || failed.size() == venues.size())
        return false;
    for (auto it = failed.cbegin(); it != failed.cend(); ++it)
        m_failed.insert(it.key(), it.value());
    return true;
}

QList<int> UnreadVenues::venues() const
{
    QList<int> ids = m_missing.keys();
    // A venue may be in both maps; it is listed once.
    for (auto it = m_failed.cbegin(); it != m_failed.cend(); ++it)
        if (!m_missing.contains(it.key()))
            ids.append(it.key());
    std::sort(ids.begin(), ids.end());
    return ids;
}

namespace {

QString nameOf(int id, const QMap<int, VenueRecord> &names)
{
    // An id without a record gives an empty name too, so venue 7 becomes "venue 7".
    const QString name = names.value(id).name;
    return name.isEmpty() ? QStringLiteral("venue %1").arg(id) : name;
}

} // namespace

QString UnreadVenues::venueNames(const QMap<int, VenueRecord> &names) const
{
    if (!m_recordsFailure.isEmpty())
        return QString();
    QStringList named;
    for (int id : venues())
        named << nameOf(id, names);
    if (named.size() < 2)
        return named.value(0);
    const QString last = named.takeLast();
    // Both texts go into one arg call, so a "%2" inside a venue's name is not taken for a place to
    // fill.
    return QStringLiteral("%1 and %2").arg(named.join(QStringLiteral(", ")), last);
}

QString UnreadVenues::reason(const QMap<int, VenueRecord> &names) const
{
    if (!m_recordsFailure.isEmpty())
        return m_recordsFailure;
    QStringList lines;
    for (int id : venues()) {
        QStringList why;
        for (const QString &table : m_missing.value(id))
            why.append(QStringLiteral("%1 is not there, or this account may not read it.").arg(table));
        if (m_failed.contains(id))
            why.append(m_failed.value(id));
        lines.append(QStringLiteral("%1: %2").arg(nameOf(id, names), why.join(QLatin1Char(' '))));
    }
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("Not every venue could be read:\n%1").arg(lines.join(QLatin1Char('\n')));
}
