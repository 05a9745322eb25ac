#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// A fresh MariaDB database on the test server (TARN_TEST_MYSQL_* from ./test.sh), made for
// one test process from SQL files and dropped again when the fixture goes. Tests that need
// it call QSKIP when isAvailable() is false, naming skipReason().
class TestDatabase
{
public:
    // sqlFiles are paths relative to the source tree, loaded in order.
    explicit TestDatabase(const QStringList &sqlFiles = {QStringLiteral("database/schema/headoffice.sql")});
    ~TestDatabase();

    static bool serverConfigured();
    bool isAvailable() const { return m_ready; }
    QString skipReason() const { return m_error; }

    QString host() const;
    int port() const;
    QString user() const;
    QString password() const;
    QString databaseName() const { return m_name; }

    // An open QMYSQL connection to the database, under the given connection name.
    QSqlDatabase connection(const QString &connectionName = QStringLiteral("tarn-test"));
    // Runs statements separated by ";" at line ends (comments and quotes respected).
    bool execute(const QString &sql, QString *errorText = nullptr);
    bool executeFile(const QString &path, QString *errorText = nullptr);
    // First column of the first row of a query, for checks.
    QVariant scalar(const QString &sql);
    // Empties every table (keeps the schema), for tests that want a clean slate.
    bool truncateAll();

    // Points the deployment configuration's head-office database values at this database.
    void configureDeployment() const;

    static QStringList splitStatements(const QString &sql);

private:
    bool m_ready = false;
    QString m_error;
    QString m_name;
    QString m_adminConnection;
};
