#include "VenueUnionBuilder.h"

#include "ConsoleTableResolver.h"
#include "TARNConsoleDB_Public.h"

const char *const VenueUnionBuilder::StadiumIdPlaceholder = "<stadiumId>";

VenueUnionBuilder::VenueUnionBuilder(const ConsoleTableResolver &resolver,
                                     const QString &connectionType,
                                     const QString &venueStatement,
                                     const QStringList &venueTableBases)
    : m_resolver(resolver)
    , m_connectionType(connectionType)
    , m_venueStatement(venueStatement)
    , m_tableBases(venueTableBases)
{
}

QString VenueUnionBuilder::placeholderTable(const QString &connectionType,
                                            const QString &baseName)
{
    if (connectionType == QLatin1String(TARNConsoleDB_Public::SQLiteLocal))
        return baseName;
    return QStringLiteral("%1_%2").arg(baseName, QLatin1String(StadiumIdPlaceholder));
}

bool VenueUnionBuilder::addVenue(int stadiumId, const QVariantList &boundValues)
{
    if (!m_unreadVenues.takesPart(m_resolver, stadiumId, m_tableBases))
        return false;
    QString part = m_venueStatement;
    // Local SQLite names are not case-sensitive and carry no suffix to replace.
    if (m_connectionType != QLatin1String(TARNConsoleDB_Public::SQLiteLocal)) {
        for (const QString &base : qAsConst(m_tableBases))
            part.replace(placeholderTable(m_connectionType, base), m_resolver.venueTable(base, stadiumId));
    }
    part.replace(QLatin1String(StadiumIdPlaceholder), QString::number(stadiumId));

    if (!m_statement.isEmpty())
        m_statement += QStringLiteral(" UNION ");
    m_statement += part;
    m_boundValues += boundValues;
    m_venues.append(stadiumId);
    return true;
}

