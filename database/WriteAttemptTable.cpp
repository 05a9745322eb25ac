/*
 * Makes sure a connection has the table WriteAttempt and clears its old rows. bringUpToDate probes
 * for the table, makes it when isMissing says it is absent, then deletes by age. createStatement
 * cuts the CREATE text out of the built-in schema file, and missingTableText shows the user that
 * same text.
 */
#include "WriteAttemptTable.h"

#include "DatabaseStatement.h"

#include <QDebug>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

// Q_INIT_RESOURCE must be used outside any namespace; the collection is compiled into this
// static library, so it is registered before its first use.
static void registerSchemaResource()
{
    Q_INIT_RESOURCE(DatabaseSchema);
}

const char *const WriteAttemptTable::HeadOfficeSchemaFile = "database/schema/headoffice-upgrade.sql";
const char *const WriteAttemptTable::ConsoleSchemaFile = "database/schema/console.sql";

namespace {

const char *const MissingTableCode = "1146";

} // namespace

QString WriteAttemptTable::createStatement()
{
    // Worked out on the first call and kept. A file that cannot be opened, or that lacks the
    // statement, leaves it empty for the rest of the run.
    static const QString statement = [] {
        registerSchemaResource();
        QFile file(QStringLiteral(":/databaseSchema/headoffice-upgrade.sql"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QString sql = QString::fromUtf8(file.readAll());
        const int start = sql.indexOf(QLatin1String("CREATE TABLE IF NOT EXISTS `WriteAttempt`"));
        const int end = start < 0 ? -1 : sql.indexOf(QLatin1Char(';'), start);
        // The closing semicolon is left out, so missingTableText adds its own. The cut ends at the
        // first semicolon after the start, so the statement must hold none inside it, not even in
        // a comment.
        return end < 0 ? QString() : sql.mid(start, end - start);
    }();
    return statement;
}

bool WriteAttemptTable::isMissing(const QSqlError &error)
{
    return error.nativeErrorCode() == QLatin1String(MissingTableCode);
}

void WriteAttemptTable::bringUpToDate(const QSqlDatabase &connection)
{
    // The driver's texts name the account, a connection value: only the server's error
    // codes are logged.
    QSqlQuery probe = DatabaseStatement::on(connection);
    // LIMIT 0 fetches no row, yet the statement still fails when the table is absent.
    if (!probe.exec(QStringLiteral("SELECT 1 FROM WriteAttempt LIMIT 0"))) {
        if (!isMissing(probe.lastError())) {
            qWarning() << "The table WriteAttempt could not be read; server error"
                       << probe.lastError().nativeErrorCode();
            return;
        }
        QSqlQuery create = DatabaseStatement::on(connection);
        if (!create.exec(createStatement())) {
            qWarning() << "The table WriteAttempt is missing and could not be made; server error"
                       << create.lastError().nativeErrorCode();
            return;
        }
    }
    // Reached with a table just made as well as with an old one. Age is measured by the server's
    // UTC clock, not this computer's.
    QSqlQuery prune = DatabaseStatement::on(connection);
    prune.prepare(QStringLiteral("DELETE FROM WriteAttempt WHERE attemptedDateTimeUTC < "
                                 "UTC_TIMESTAMP() - INTERVAL ? DAY"));
    prune.addBindValue(KeptDays);
    if (!prune.exec())
        qWarning() << "Old rows of the table WriteAttempt could not be removed; server error"
                   << prune.lastError().nativeErrorCode();
}

QString WriteAttemptTable::missingTableText(const QString &schemaFile)
{
    return QStringLiteral("This database has no table WriteAttempt, in which saves that may be "
                          "tried again are noted (the database was set up before the table "
                          "was added), and this program's database account may not create "
                          "it, so nothing was saved.  Ask the database's administrator to run "
                          "%1 on it, or this statement:\n\n%2;")
        .arg(schemaFile, createStatement());
}
