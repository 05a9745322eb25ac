/*
 * Fills the set of venues with a recorded console, either from the VenueData rows of an open
 * console connection or from ids the caller already has. Lookups then work on the map alone,
 * without going back to the database.
 */
#include "RecordedConsoles.h"

#include "DatabaseStatement.h"
#include "TARNConsoleDB_Public.h"

#include <QSqlError>
#include <QSqlQuery>

RecordedConsoles::RecordedConsoles(const TARNConsoleDB_Public &consoleDb)
{
    if (!consoleDb.db.isOpen()) {
        m_failure = consoleDb.lastError.isEmpty()
                        ? QStringLiteral("The console database is not open.")
                        : QStringLiteral("The console database is not open.\n%1").arg(consoleDb.lastError);
        return;
    }
    QSqlQuery query = DatabaseStatement::on(consoleDb.db);
    if (!query.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                        .arg(QStringLiteral("venueDbId"), QStringLiteral("name"), QStringLiteral("VenueData")))) {
        m_failure = QStringLiteral("The venues' console records could not be read: %1")
                        .arg(consoleDb.withoutConnectionValues(query.lastError().text()));
        return;
    }
    while (query.next())
        m_names.insert(query.value(0).toLongLong(), query.value(1).toString());
}

RecordedConsoles::RecordedConsoles(const QSet<Kalvex::ReadId> &venueIds)
{
    // Ids from a set carry no names, so name() gives an empty string while contains() still finds
    // them.
    for (const Kalvex::ReadId id : venueIds)
        m_names.insert(id, QString());
}
