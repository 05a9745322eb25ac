#pragma once

#include "Database.h"
#include "DeploymentConfig.h"
#include "TestDatabase.h"

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QtTest>

#include <memory>

// Shared by the Database tests: the program's Database opened on this process's test
// database, rows read back through a separate connection, and a failure injected into one
// statement by a trigger.
class DatabaseTestFixture
{
public:
    // Opens the Database the way the program does, from the deployment values.
    std::unique_ptr<Database> open()
    {
        testDb.configureDeployment();
        return openFromDeployment();
    }

    // The same, connected through a proxy (see openDatabaseThrough).
    std::unique_ptr<Database> openThrough(int proxyPort)
    {
        return openDatabaseThrough(testDb, proxyPort);
    }

    // Every row of a query as "value|value|..." texts (NULL as "NULL", date-times as
    // "yyyy-MM-dd hh:mm:ss"), in the query's order.
    QStringList rows(const QString &sql)
    {
        QSqlQuery query(testDb.connection(QStringLiteral("fixture-check")));
        QStringList result;
        if (!query.exec(sql)) {
            result.append(QStringLiteral("QUERY FAILED: ") + query.lastError().text());
            return result;
        }
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values.append(query.isNull(i) ? QStringLiteral("NULL") : text(query.value(i)));
            result.append(values.join(QLatin1Char('|')));
        }
        return result;
    }

    static QString text(const QVariant &value)
    {
        if (value.type() == QVariant::DateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return value.toString();
    }

    // Makes every <event> (INSERT or UPDATE) on table fail, until clearInjectedFailure().
    void injectFailure(const QString &table, const QString &event)
    {
        clearInjectedFailure();
        QString error;
        QVERIFY2(
            testDb.execute(QStringLiteral("CREATE TRIGGER tst_injected_failure BEFORE %1 ON `%2` "
                                          "FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
                                          "MESSAGE_TEXT = 'injected failure'")
                               .arg(event, table),
                           &error),
            qPrintable(error));
    }
    void clearInjectedFailure()
    {
        testDb.execute(QStringLiteral("DROP TRIGGER IF EXISTS tst_injected_failure"));
    }

    // Sets the measured clock offset that localToUtc adds (shared "TARN" scope).
    static void setUtcOffsetSeconds(int seconds)
    {
        QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
            .setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), seconds);
    }

    TestDatabase testDb;

    // The program's Database on the test database as the deployment values name it.
    static std::unique_ptr<Database> openFromDeployment()
    {
        QString error;
        std::unique_ptr<Database> db = Database::fromDeployment(nullptr, &error);
        if (db && !db->lastError.isEmpty())
            qWarning().noquote() << "Database did not connect:" << db->lastError;
        return db;
    }

    // The program's Database on the test database, connected through a proxy on this machine
    // (a MysqlDropProxy) that passes its traffic on to the test server; Databases opened
    // later from the deployment values, and the fixture's own checks, go straight there.
    static std::unique_ptr<Database> openDatabaseThrough(TestDatabase &database, int proxyPort)
    {
        database.configureDeployment();
        DeploymentConfig::instance().setValue(QStringLiteral("database/host"),
                                              QStringLiteral("127.0.0.1"));
        DeploymentConfig::instance().setValue(QStringLiteral("database/port"),
                                              QString::number(proxyPort));
        std::unique_ptr<Database> db = openFromDeployment();
        database.configureDeployment();
        return db;
    }
};
