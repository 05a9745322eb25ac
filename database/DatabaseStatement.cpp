#include "DatabaseStatement.h"

#include "CommandInputGuard.h"

QSqlQuery DatabaseStatement::on(const QSqlDatabase &connection)
{
    Kalvex::CommandInputGuard::waitOnDatabase();
    return QSqlQuery(connection);
}
