#include "ConsoleTestDatabase.h"

#include "DeploymentConfig.h"

#include <QUuid>

ConsoleTestDatabase::ConsoleTestDatabase()
    : TestDatabase({QStringLiteral("database/schema/console.sql")})
{
    if (!isAvailable())
        return;
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    m_syncUser = QStringLiteral("tarnsync_") + id.left(8);
    m_syncPassword = id.mid(8, 16);
    // The account that per-venue tables are granted to is 'name'@'%'; the server's anonymous
    // accounts for this host would win over it at login, so the same account is also made
    // for the local host names the tests connect from.
    QString statements;
    for (const char *accountHost : {"%", "localhost", "127.0.0.1"}) {
        statements += QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY '%3';\n"
                                     "GRANT SELECT, INSERT, UPDATE, DELETE ON `%4`.* TO '%1'@'%2';\n")
                          .arg(m_syncUser, QLatin1String(accountHost), m_syncPassword, databaseName());
    }
    QString error;
    if (!execute(statements, &error)) {
        qWarning("ConsoleTestDatabase: cannot make the synchronisation account: %s", qPrintable(error));
        m_syncUser.clear();
    }
    configureConsoleDeployment();
}

ConsoleTestDatabase::~ConsoleTestDatabase()
{
    if (!m_syncUser.isEmpty())
        execute(QStringLiteral("DROP USER IF EXISTS '%1'@'%', '%1'@'localhost', '%1'@'127.0.0.1'")
                    .arg(m_syncUser));
}

void ConsoleTestDatabase::configureConsoleDeployment() const
{
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("consoleDatabase/ConsoleDbHost"), host());
    config.setValue(QStringLiteral("consoleDatabase/ConsoleDbPort"), QString::number(port()));
    config.setValue(QStringLiteral("consoleDatabase/ConsoleDbName"), databaseName());
    config.setValue(QStringLiteral("consoleDatabase/ConsoleDbSyncUser"), m_syncUser);
    config.setValue(QStringLiteral("consoleDatabase/ConsoleDbSyncPassword"), m_syncPassword);
    config.setValue(QStringLiteral("consoleDatabase/ConsoleDbAdminUser"), user());
    config.setValue(QStringLiteral("consoleDatabase/ConsoleDbAdminPassword"), password());
}
