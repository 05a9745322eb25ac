/*
 * Opens and closes the consoles' database connection, builds per-venue table names and removes
 * connection values from error text. Both constructors choose by connection type: SQLite just
 * registers a driver, while the MySQL types go through openMySql, which sets the options, opens
 * the connection and then sets up the session. A failure there does not throw; it leaves lastError
 * set and the connection closed, so a caller tests db.isOpen() before running statements. The
 * values kept by openMySql are what withoutConnectionValues later hides.
 */
#include "TARNConsoleDB_Public.h"

#include "CommandInputGuard.h"
#include "DatabaseCharacterSet.h"
#include "DatabaseConnectOptions.h"
#include "Database.h"
#include "DatabaseText.h"
#include "DeploymentConfig.h"
#include "DatabaseWaitBounds.h"
#include "WriteAttemptTable.h"

#include <QSqlError>

const char *const TARNConsoleDB_Public::SQLiteLocal = "SQLite_Local";
const char *const TARNConsoleDB_Public::MySQLServer = "MySQL_Server";
const char *const TARNConsoleDB_Public::MySQLServerAdmin = "MySQL_Server_Admin";

const char *const TARNConsoleDB_Public::HostKey = "consoleDatabase/ConsoleDbHost";
const char *const TARNConsoleDB_Public::PortKey = "consoleDatabase/ConsoleDbPort";
const char *const TARNConsoleDB_Public::SyncUserKey = "consoleDatabase/ConsoleDbSyncUser";
const char *const TARNConsoleDB_Public::SyncPasswordKey = "consoleDatabase/ConsoleDbSyncPassword";
const char *const TARNConsoleDB_Public::AdminUserKey = "consoleDatabase/ConsoleDbAdminUser";
const char *const TARNConsoleDB_Public::AdminPasswordKey =
    "consoleDatabase/ConsoleDbAdminPassword";
const char *const TARNConsoleDB_Public::DatabaseNameKey = "consoleDatabase/ConsoleDbName";

namespace {

const char *const ConnectionNameBase = "TARNConsoleDB";
const char *const DefaultPort = "3306";
const char *const DefaultSyncUser = "tarnconsolesync";
const char *const DefaultAdminUser = "tarnadmin";
const char *const DefaultDatabaseName = "TARNConsole";

bool isMySqlType(const QString &connectionType)
{
    return connectionType == QLatin1String(TARNConsoleDB_Public::MySQLServer)
           || connectionType == QLatin1String(TARNConsoleDB_Public::MySQLServerAdmin);
}

// An empty configured value counts as not set: with no ConsoleDbPort the result is "3306".
QCA::SecureArray configuredOr(const char *key, const char *fallback)
{
    const DeploymentConfig &config = DeploymentConfig::instance();
    const QString name = QLatin1String(key);
    if (config.value(name).isEmpty())
        return QCA::SecureArray(QByteArray(fallback));
    return config.secureValue(name);
}

// Both constructors end up here for the MySQL types, so the database name comes from the
// configuration even when the caller passes its own account.
QString databaseName()
{
    return DeploymentConfig::instance().value(QLatin1String(TARNConsoleDB_Public::DatabaseNameKey),
                                              QLatin1String(DefaultDatabaseName));
}

} // namespace

// An unknown connection type leaves db invalid and lastError empty, so db.isOpen() is the test to
// use.
TARNConsoleDB_Public::TARNConsoleDB_Public(const QString &connectionType,
                                           const QCA::SecureArray &host,
                                           const QCA::SecureArray &port,
                                           const QCA::SecureArray &user,
                                           const QCA::SecureArray &password)
    : connectionType(connectionType)
{
    if (connectionType == QLatin1String(SQLiteLocal)) {
        // Added under Qt's default connection name, with no database name set and not opened here.
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        return;
    }
    if (isMySqlType(connectionType))
        openMySql(host, port, user, password);
}

TARNConsoleDB_Public::TARNConsoleDB_Public(const QString &connectionType)
    : connectionType(connectionType)
{
    if (connectionType == QLatin1String(SQLiteLocal)) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        return;
    }
    if (!isMySqlType(connectionType))
        return;

    // Host and port are shared by both accounts; only the user and password differ. The user has a
    // default, the password has none.
    const bool admin = connectionType == QLatin1String(MySQLServerAdmin);
    const DeploymentConfig &config = DeploymentConfig::instance();
    QString missing;
    const QCA::SecureArray host = config.requireSecureValue(QLatin1String(HostKey), &missing);
    if (!missing.isEmpty()) {
        // Without a host the driver would try this computer's own server instead.
        lastError = QStringLiteral("TARNConsoleDB_Public::TARNConsoleDB_Public->%1\n"
                                   "Can't open the console database.\n%2")
                        .arg(__LINE__)
                        .arg(missing);
        return;
    }
    openMySql(host, configuredOr(PortKey, DefaultPort),
              admin ? configuredOr(AdminUserKey, DefaultAdminUser)
                    : configuredOr(SyncUserKey, DefaultSyncUser),
              config.secureValue(QLatin1String(admin ? AdminPasswordKey : SyncPasswordKey)));
}

TARNConsoleDB_Public::~TARNConsoleDB_Public()
{
    // The name must be read before db is replaced, since an invalid QSqlDatabase has none. db in
    // turn must let go of the connection before removeDatabase, which otherwise warns that it is
    // still in use.
    const QString connectionName = db.connectionName();
    db.close();
    db = QSqlDatabase();
    // Borrowers never outlive the owner, so the name can go back to Qt's pool.
    if (!connectionName.isEmpty())
        QSqlDatabase::removeDatabase(connectionName);
}

void TARNConsoleDB_Public::openMySql(const QCA::SecureArray &host, const QCA::SecureArray &port,
                                     const QCA::SecureArray &user,
                                     const QCA::SecureArray &password)
{
    // Opening waits on the server; so do the statements run on the connection afterwards,
    // which look up their tables through ConsoleTableResolver or are made by
    // DatabaseStatement.
    Kalvex::CommandInputGuard::waitOnDatabase();
    const QString name = databaseName();
    // Kept in a fixed order (host 0, port 1, user 2, password 3, database name 4), as the setters
    // below read by index. Filled before the open so that these values can already be hidden in
    // its error text.
    m_connectionValues = QStringList{Database::secureArrayText(host), Database::secureArrayText(port),
                          Database::secureArrayText(user), Database::secureArrayText(password),
                          name};

    QString connectionName = QLatin1String(ConnectionNameBase);
    // Qt replaces a connection added under a name in use, which would break another object's
    // connection. With the earlier ones still alive, the first object gets "TARNConsoleDB", the
    // next "TARNConsoleDB0", then "TARNConsoleDB1".
    for (int counter = 0; QSqlDatabase::contains(connectionName); ++counter)
        connectionName = QStringLiteral("%1%2").arg(QLatin1String(ConnectionNameBase)).arg(counter);

    db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    db.setDatabaseName(name);
    db.setHostName(m_connectionValues.at(0));
    db.setPort(m_connectionValues.at(1).toInt(nullptr, 10));
    db.setUserName(m_connectionValues.at(2));
    db.setPassword(m_connectionValues.at(3));
    // The same TLS and connect time-out as the head-office connection; values that cannot
    // be used keep the connection shut rather than open it unchecked.
    QString optionsError;
    db.setConnectOptions(TARNCommon::databaseConnectOptions(&optionsError));
    if (!optionsError.isEmpty()) {
        lastError = QStringLiteral("TARNConsoleDB_Public::TARNConsoleDB_Public->%1\n"
                                   "Can't open the console database.\nError is %2.")
                        .arg(__LINE__)
                        .arg(optionsError);
        return;
    }
    if (!db.open()) {
        lastError = QStringLiteral("TARNConsoleDB_Public::TARNConsoleDB_Public->%1\n"
                                   "Can't open the console database.\nError is %2.")
                        .arg(__LINE__)
                        .arg(withoutConnectionValues(db.lastError().text()));
        return;
    }
    // Every character stored and read as it is, and no wait for ever on another's lock;
    // otherwise the connection is not used.
    QString sessionError;
    // The second step is skipped when the first fails, so sessionError tells of the step that
    // failed.
    if (!DatabaseCharacterSet::applyTo(db, &sessionError) || !DatabaseWaitBounds::applyTo(db, &sessionError)) {
        lastError = QStringLiteral("TARNConsoleDB_Public::TARNConsoleDB_Public->%1\n"
                                   "Can't open the console database.\nError is %2.")
                        .arg(__LINE__)
                        .arg(withoutConnectionValues(sessionError));
        // The open itself succeeded, so it has to be undone for isOpen() to report the failure to
        // callers.
        db.close();
        return;
    }
    // Reached only by a connection that opened and accepted both session settings, with either
    // account.
    WriteAttemptTable::bringUpToDate(db);
}

QString TARNConsoleDB_Public::venueTableName(const QString &connectionType,
                                             const QString &baseName, int stadiumId)
{
    // Only "SQLite_Local" goes without the suffix; with any other type, "Staff" and 12 give
    // "Staff_12".
    if (connectionType == QLatin1String(SQLiteLocal))
        return baseName;
    return QStringLiteral("%1_%2").arg(baseName).arg(stadiumId);
}

QString TARNConsoleDB_Public::venueTableName(const QString &baseName, int stadiumId) const
{
    return venueTableName(connectionType, baseName, stadiumId);
}

QString TARNConsoleDB_Public::syncUserName()
{
    // Uses the same lookup as the constructor, so a GRANT to this name reaches the account that
    // "MySQL_Server" logs on with.
    return QString::fromUtf8(configuredOr(SyncUserKey, DefaultSyncUser).toByteArray());
}

QString TARNConsoleDB_Public::withoutConnectionValues(const QString &text) const
{
    // The list is empty until openMySql has filled it, so before that there is nothing to replace.
    return DatabaseText::hideValues(text, m_connectionValues);
}
