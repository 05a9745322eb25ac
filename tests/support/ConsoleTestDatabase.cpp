/*
 * Builds a test database from the console schema, adds a rows-only account and writes that account
 * and the administrator's into the deployment values. The constructor makes the account first,
 * because the configuration step reads its name and password.
 */
#include "ConsoleTestDatabase.h"

#include "DeploymentConfig.h"

ConsoleTestDatabase::ConsoleTestDatabase()
    : TestDatabase({QStringLiteral("database/schema/console.sql")})
{
    // When unavailable, no account is made and the configuration step is skipped.
    if (!isAvailable())
        return;
    QString error;
    if (!addRowsOnlyAccount(&m_syncUser, &m_syncPassword, &error)) {
        qWarning("ConsoleTestDatabase: cannot make the synchronisation account: %s", qPrintable(error));
        // The deployment is still configured after this failure, with an empty synchronisation
        // user.
        m_syncUser.clear();
    }
    configureConsoleDeployment();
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
