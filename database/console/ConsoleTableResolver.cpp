#include "ConsoleTableResolver.h"

#include "CommandInputGuard.h"
#include "TARNConsoleDB_Public.h"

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
    const QStringList tables = db.tables(QSql::Tables);
    for (const QString &name : tables)
        m_tablesByLowerName.insert(name.toLower(), name);
}

QString ConsoleTableResolver::venueTable(const QString &baseName, int stadiumId) const
{
    return table(TARNConsoleDB_Public::venueTableName(m_connectionType, baseName, stadiumId));
}

QString ConsoleTableResolver::table(const QString &name) const
{
    return m_tablesByLowerName.value(name.toLower());
}
