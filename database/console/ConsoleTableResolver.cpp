/*
 * Looks up table names without regard to case. The constructors hand a list of names to addTables,
 * which stores each under its lower-case form; a closed connection stores none. venueTable builds
 * a name by the connection type's rule and passes it to table, which gives back the listed
 * spelling.
 */
#include "ConsoleTableResolver.h"

#include "CommandInputGuard.h"
#include "ConsoleVenueTables.h"
#include "TARNConsoleDB_Public.h"

#include <algorithm>

ConsoleTableResolver::ConsoleTableResolver(const TARNConsoleDB_Public &consoleDb)
    : ConsoleTableResolver(consoleDb.db, consoleDb.connectionType)
{
}

ConsoleTableResolver::ConsoleTableResolver(const QSqlDatabase &db, const QString &connectionType)
    : m_connectionType(connectionType)
{
    if (!db.isOpen())
        return;
    // Reading the list waits on the server, as the statement that follows a look-up does.
    Kalvex::CommandInputGuard::waitOnDatabase();
    addTables(db.tables(QSql::Tables));
}

ConsoleTableResolver::ConsoleTableResolver(const QStringList &tables, const QString &connectionType)
    : m_connectionType(connectionType)
{
    addTables(tables);
}

void ConsoleTableResolver::addTables(const QStringList &tables)
{
    // Names that differ only in case share one key, and the one listed last is kept.
    for (const QString &name : tables)
        m_tablesByLowerName.insert(name.toLower(), name);
}

bool ConsoleTableResolver::hasVenueTables(int stadiumId) const
{
    const QStringList bases = ConsoleVenueTables::baseNames();
    // One table found is enough, and the search stops there.
    return std::any_of(bases.cbegin(), bases.cend(), [this, stadiumId](const QString &base) {
        return !venueTable(base, stadiumId).isEmpty();
    });
}

QString ConsoleTableResolver::venueTable(const QString &baseName, int stadiumId) const
{
    return table(venueTableName(baseName, stadiumId));
}

QString ConsoleTableResolver::venueTableName(const QString &baseName, int stadiumId) const
{
    return TARNConsoleDB_Public::venueTableName(m_connectionType, baseName, stadiumId);
}

QString ConsoleTableResolver::table(const QString &name) const
{
    return m_tablesByLowerName.value(name.toLower());
}
