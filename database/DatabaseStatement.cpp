/*
 * Marks the database wait and sets up the session's lock waits before handing out a query on the
 * connection.
 */
#include "DatabaseStatement.h"

#include "CommandInputGuard.h"
#include "DatabaseWaitBounds.h"

QSqlQuery DatabaseStatement::on(const QSqlDatabase &connection)
{
    Kalvex::CommandInputGuard::waitOnDatabase();
    // Copies of a QSqlDatabase share one connection, so what keepOn does through this copy also
    // holds for the query.
    QSqlDatabase session = connection;
    DatabaseWaitBounds::keepOn(session);
    return QSqlQuery(connection);
}
