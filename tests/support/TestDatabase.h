#pragma once

#include <QSqlDatabase>
#include <QTest>
#include <QString>
#include <QStringList>
#include <QVariant>

// A fresh MariaDB database on the test server (TARN_TEST_MYSQL_* from ./test.sh), made for
// one test process from SQL files and dropped again when the fixture goes. Tests that need
// it begin with TARN_REQUIRE_DATABASE (or TARN_DATABASE_UNAVAILABLE): they skip only where no
// server is configured at all, and fail, naming the server, where the configured one cannot
// be used. A process in which a database could not be made on a configured server ends with
// a failure in any case (TestEnvironment::finish).
class TestDatabase
{
public:
    // sqlFiles are paths relative to the source tree, loaded in order.
    explicit TestDatabase(const QStringList &sqlFiles = {QStringLiteral("database/schema/headoffice.sql")});
    ~TestDatabase();

    // Whether any TARN_TEST_MYSQL_* value is set.
    static bool serverConfigured();
    // "host:port" of the configured server.
    static QString serverAddress();
    // Whether the configured server was started with a TLS certificate (TARN_TEST_MYSQL_TLS=1,
    // as ./test.sh starts it).
    static bool serverHasTls();
    // The first failure to make a database on a configured server in this process; empty
    // when there was none.
    static QString failureOnConfiguredServer();

    bool isAvailable() const { return m_ready; }
    // Why the database is missing; it names the server tried.
    QString unavailableReason() const { return m_error; }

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
    // The names of the database's tables as the server keeps them; those of one venue's console
    // ("<base>_<venueId>") with venueTables.
    QStringList tables();
    QStringList venueTables(int venueId);
    // Empties every table (keeps the schema), for tests that want a clean slate.
    bool truncateAll();

    // Points the deployment configuration's head-office database values at this database.
    void configureDeployment() const;

    // Makes an account that may read and change the rows of this database's tables, and
    // nothing more (no CREATE): a name of its own, with a password of its own. It goes with
    // the fixture. False, with errorText set, where it could not be made.
    bool addRowsOnlyAccount(QString *user, QString *password, QString *errorText = nullptr);
    // The same, with the rights given table by table, as an account whose rights on some tables
    // were taken: on the tables named (matched in any case) it has only rightsLeft ("INSERT",
    // say, so that the server lists them to it but it may not read them; empty: none, so that
    // the server does not list them). The tables are those of the database as it is now.
    bool addAccountWithRightsTaken(const QStringList &tables, const QString &rightsLeft, QString *user,
                                   QString *password, QString *errorText = nullptr);

    static QStringList splitStatements(const QString &sql);

    // The first id a generated 64-bit id column gives in a test database: beyond 32 bits, so
    // that a program that cuts such an id on its way names another record, or none, in every
    // test that stores one. Each such table begins at a number of its own above it.
    static constexpr qint64 FirstGeneratedId = (Q_INT64_C(1) << 32) + 1;
    // How far apart the tables begin: more rows than any test stores in one.
    static constexpr qint64 TableIdSpan = 1000000;

private:
    // Sets every generated 64-bit id column (the schema's own: the server lists them) to begin
    // at FirstGeneratedId.
    bool widenGeneratedIds(QString *errorText = nullptr);

    void fail(const QString &error);

    bool m_ready = false;
    QString m_error;
    QString m_name;
    QString m_adminConnection;
    QStringList m_accounts;
};

// Ends the running test function because its test database is missing, for reason: a skip
// where no test server is configured, a failure otherwise. For fixtures that give the reason.
#define TARN_DATABASE_UNAVAILABLE(reason)                                                      \
    do {                                                                                       \
        if (!TestDatabase::serverConfigured())                                                 \
            QSKIP(qPrintable(reason));                                                         \
        QFAIL(qPrintable(reason));                                                             \
    } while (false)

// Ends the running test function unless database is available: it skips where no test server
// is configured, and fails with the reason, which names the server, where one is.
#define TARN_REQUIRE_DATABASE(database)                                                        \
    do {                                                                                       \
        if (!(database).isAvailable())                                                         \
            TARN_DATABASE_UNAVAILABLE((database).unavailableReason());                         \
    } while (false)
