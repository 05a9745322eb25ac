#pragma once

#include "ConsoleTestDatabase.h"
#include "ConsoleVenueTables.h"

#include <QStringList>

// Makes one venue's console tables in a test console database, as the program makes them,
// without the synchronisation account's grants (the test account owns the database).
inline bool createConsoleVenueTables(ConsoleTestDatabase &database, int stadiumId,
                                     QString *errorText = nullptr)
{
    const QStringList statements =
        ConsoleVenueTables::statements(stadiumId, true, database.syncUser());
    for (QString statement : statements) {
        if (statement.trimmed().startsWith(QLatin1String("GRANT"), Qt::CaseInsensitive))
            continue;
        statement.replace(QLatin1String("_xx"), QStringLiteral("_%1").arg(stadiumId));
        if (!database.execute(statement, errorText))
            return false;
    }
    return true;
}
