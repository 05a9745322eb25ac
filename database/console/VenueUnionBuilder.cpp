/*
 * Grows a UNION statement one venue at a time, with the text, the bound values and the venue ids
 * kept in step. A venue that is refused changes none of them and is left to m_unreadVenues. Each
 * accepted venue's part is also kept by itself, so that after the whole has failed the parts can
 * be run singly to find the venue at fault.
 */
#include "VenueUnionBuilder.h"

#include "ConsoleTableResolver.h"
#include "DatabaseStatement.h"
#include "TARNConsoleDB_Public.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

const char *const VenueUnionBuilder::StadiumIdPlaceholder = "<stadiumId>";

// The resolver and the consoles are held by reference and must outlive the builder.
VenueUnionBuilder::VenueUnionBuilder(const ConsoleTableResolver &resolver,
                                     const RecordedConsoles &consoles,
                                     const QString &connectionType,
                                     const QString &venueStatement,
                                     const QStringList &venueTableBases)
    : m_resolver(resolver)
    , m_consoles(consoles)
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
    if (!m_unreadVenues.takesPart(m_resolver, m_consoles, stadiumId, m_tableBases))
        return false;
    QString part = m_venueStatement;
    // Local SQLite names are not case-sensitive and carry no suffix to replace.
    if (m_connectionType != QLatin1String(TARNConsoleDB_Public::SQLiteLocal)) {
        for (const QString &base : qAsConst(m_tableBases))
            part.replace(placeholderTable(m_connectionType, base), m_resolver.venueTable(base, stadiumId));
    }
    // This comes after the tables, whose placeholders contain the same text: replaced first,
    // "Sales_<stadiumId>" would already read "Sales_12" and the server's spelling would find
    // nothing to replace.
    part.replace(QLatin1String(StadiumIdPlaceholder), QString::number(stadiumId));

    // UNION drops equal rows, so like rows of two venues both survive only if the statement
    // selects something that differs, such as the id.
    if (!m_statement.isEmpty())
        m_statement += QStringLiteral(" UNION ");
    m_statement += part;
    m_boundValues += boundValues;
    m_venues.append(stadiumId);
    m_parts.append({stadiumId, part, boundValues});
    return true;
}

bool VenueUnionBuilder::noteVenuesFailingAlone(const TARNConsoleDB_Public &consoleDb, const QSqlError &error)
{
    // The server's own refusals carry its error numbers below 2000; the client's (a lost or
    // refused connection, a time-out) 2000 and above. A statement held up and ended (a lock
    // wait, a deadlock, a statement time-out or one interrupted) would only be held up again.
    static const QList<int> heldUp = {1205, 1213, 1317, 1969};
    bool numbered = false;
    const int code = error.nativeErrorCode().toInt(&numbered);
    // An error without a number also ends here. For example, 1146 goes on to the single runs,
    // while 1205 and 2013 do not.
    if (!numbered || code <= 0 || code >= 2000 || heldUp.contains(code))
        return false;
    QMap<int, Part> parts;
    for (const Part &part : qAsConst(m_parts))
        parts.insert(part.stadiumId, part);
    return m_unreadVenues.noteVenuesFailingAlone(m_venues, [&consoleDb, &parts](int stadiumId) {
        const Part &part = parts[stadiumId];
        QSqlQuery query = DatabaseStatement::on(consoleDb.db);
        bool ran = query.prepare(part.statement);
        for (const QVariant &value : part.boundValues)
            query.addBindValue(value);
        // After a failed prepare nothing is executed, so lastError still tells why the prepare
        // failed.
        ran = ran && query.exec();
        return ran ? QString() : consoleDb.withoutConnectionValues(query.lastError().text());
    });
}
