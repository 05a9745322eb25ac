/*
 * Makes a throwaway database on the configured test server over an admin connection of its own,
 * loads the SQL files into it, and drops it in the destructor together with the accounts made for
 * it. The constructor stops at the first step that fails and keeps the reason, so the fixture is
 * ready only once the last step is done. The helpers that run SQL, list tables or make accounts
 * look up the same admin connection by name. The first failure on a configured server is also kept
 * for the whole process, beyond the fixture's life.
 */
#include "TestDatabase.h"

#include "NoTestServer.h"

#include "DatabaseCharacterSet.h"
#include "DeploymentConfig.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUuid>

namespace {

// A reference to one string shared by every fixture of the process, so that fail() can write what
// failureOnConfiguredServer() reads later.
QString &firstFailure()
{
    static QString failure;
    return failure;
}

} // namespace

bool TestDatabase::serverConfigured()
{
    // One value is enough, even the port alone: the constructor then fails for want of a host, and
    // the test fails instead of skipping.
    for (const char *name : {"TARN_TEST_MYSQL_HOST", "TARN_TEST_MYSQL_PORT", "TARN_TEST_MYSQL_USER",
                             "TARN_TEST_MYSQL_PASSWORD"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

bool TestDatabase::serverHasTls()
{
    return qEnvironmentVariable("TARN_TEST_MYSQL_TLS") == QLatin1String("1");
}

QString TestDatabase::serverAddress()
{
    return QStringLiteral("%1:%2").arg(qEnvironmentVariable("TARN_TEST_MYSQL_HOST"),
                                       qEnvironmentVariable("TARN_TEST_MYSQL_PORT", QStringLiteral("3306")));
}

QString TestDatabase::failureOnConfiguredServer()
{
    return firstFailure();
}

void TestDatabase::fail(const QString &error)
{
    m_error = QStringLiteral("Test database server %1: %2").arg(serverAddress(), error);
    // Later failures stay in their own fixture's m_error and do not replace the first.
    if (firstFailure().isEmpty())
        firstFailure() = m_error;
}

QString TestDatabase::host() const
{
    return qEnvironmentVariable("TARN_TEST_MYSQL_HOST");
}

int TestDatabase::port() const
{
    return qEnvironmentVariable("TARN_TEST_MYSQL_PORT", QStringLiteral("3306")).toInt();
}

QString TestDatabase::user() const
{
    return qEnvironmentVariable("TARN_TEST_MYSQL_USER");
}

QString TestDatabase::password() const
{
    return qEnvironmentVariable("TARN_TEST_MYSQL_PASSWORD");
}

TestDatabase::TestDatabase(const QStringList &sqlFiles)
{
    if (!serverConfigured()) {
        // Set without fail(), so that a missing configuration does not count as a failure of the
        // process.
        m_error = QString::fromLatin1(NoTestServer::NotConfigured);
        return;
    }
    if (host().isEmpty()) {
        fail(QStringLiteral("TARN_TEST_MYSQL_HOST is not set"));
        return;
    }
    // The random part keeps programs that run side by side apart. The name has at most 5 + 24 + 1
    // + 8 = 38 characters, within the server's limit of 64.
    m_name = QStringLiteral("tarn_%1_%2")
                 .arg(QCoreApplication::applicationName().left(24))
                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    // Leaves only characters that can stand between backticks without escaping: "my-test" becomes
    // "my_test".
    m_name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    m_adminConnection = QStringLiteral("tarn-test-admin-") + m_name;

    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_adminConnection);
    admin.setHostName(host());
    admin.setPort(port());
    admin.setUserName(user());
    admin.setPassword(password());
    QString error;
    // Opened without a database name, since the database does not exist yet.
    if (!DatabaseCharacterSet::open(admin, &error)) {
        fail(QStringLiteral("cannot be reached: ") + error);
        return;
    }
    QSqlQuery create(admin);
    if (!create.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(m_name))) {
        fail(QStringLiteral("cannot create %1: %2").arg(m_name, create.lastError().text()));
        return;
    }
    // A database name takes effect only when a connection opens, so the session is closed and
    // opened again. The statements of the files can then name tables without their database.
    admin.setDatabaseName(m_name);
    admin.close();
    if (!DatabaseCharacterSet::open(admin, &error)) {
        fail(QStringLiteral("cannot open %1: %2").arg(m_name, error));
        return;
    }
    for (const QString &file : sqlFiles) {
        // The order matters where a file builds on tables of an earlier one. After a failure the
        // half-loaded database stays until the destructor drops it.
        if (!executeFile(TestEnvironment::sourceDir() + QLatin1Char('/') + file, &error)) {
            fail(QStringLiteral("loading %1 into %2 failed: %3").arg(file, m_name, error));
            return;
        }
    }
    // Only after the files, for the tables must exist before their counters can be set.
    if (!widenGeneratedIds(&error)) {
        fail(QStringLiteral("setting the generated 64-bit ids of %1 beyond 32 bits failed: %2").arg(m_name, error));
        return;
    }
    m_ready = true;
}

TestDatabase::~TestDatabase()
{
    // The name is empty where the constructor returned before it registered a connection.
    if (!m_adminConnection.isEmpty()) {
        {
            // The handle and the query live in a block of their own: they must be gone before
            // removeDatabase, or Qt warns that the connection is still in use. The false keeps Qt
            // from opening a connection that had failed.
            QSqlDatabase admin = QSqlDatabase::database(m_adminConnection, false);
            if (admin.isOpen()) {
                QSqlQuery drop(admin);
                for (const QString &account : qAsConst(m_accounts))
                    drop.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%', '%1'@'localhost', "
                                             "'%1'@'127.0.0.1'")
                                  .arg(account));
                drop.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
            }
        }
        QSqlDatabase::removeDatabase(m_adminConnection);
    }
}

QSqlDatabase TestDatabase::connection(const QString &connectionName)
{
    // Opened here, never by Qt on its own: a session of Qt's making would not keep every
    // character.
    QSqlDatabase db;
    // A name already registered keeps its settings and is only opened again if it was closed.
    if (QSqlDatabase::contains(connectionName)) {
        db = QSqlDatabase::database(connectionName, false);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
        db.setHostName(host());
        db.setPort(port());
        db.setUserName(user());
        db.setPassword(password());
        db.setDatabaseName(m_name);
    }
    QString error;
    // A failure is only a warning here: the caller gets the connection back closed.
    if (!db.isOpen() && !DatabaseCharacterSet::open(db, &error))
        qWarning().noquote() << "TestDatabase: the connection" << connectionName << "did not open:" << error;
    return db;
}

// Reads the text character by character, with quote holding the open quote mark, or null outside
// quotes. A semicolon outside quotes and comments ends a statement wherever it stands. From
// "INSERT INTO t VALUES ('a;b'); -- x;" and a next line "SELECT 1" come two statements, without
// the comment.
QStringList TestDatabase::splitStatements(const QString &sql)
{
    QStringList statements;
    QString current;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            current += c;
            // Takes the escaped character along at once, so that \' does not close the quote. A
            // doubled quote mark closes and opens again, which comes to the same.
            if (c == QLatin1Char('\\') && i + 1 < sql.size()) {
                current += sql.at(++i);
            } else if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        // The blank after the dashes is part of the mark, so that 5--3 stays an expression.
        if (c == QLatin1Char('-') && sql.mid(i, 3) == QLatin1String("-- ")) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            // Moves to the line's end, which the loop then steps over; the newline added in its
            // place keeps the words on both sides apart.
            i = end < 0 ? sql.size() : end;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('#')) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? sql.size() : end;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            quote = c;
        // Blank pieces are dropped, so ";;" gives no empty statement.
        if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    // The last statement needs no semicolon.
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

// Stops at the first statement that fails; no transaction is opened here to take back those before
// it.
bool TestDatabase::execute(const QString &sql, QString *errorText)
{
    QSqlDatabase admin = QSqlDatabase::database(m_adminConnection);
    QSqlQuery query(admin);
    const QStringList statements = splitStatements(sql);
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            if (errorText)
                *errorText = query.lastError().text() + QStringLiteral("\nin: ") + statement;
            return false;
        }
    }
    return true;
}

bool TestDatabase::executeFile(const QString &path, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (errorText)
            *errorText = QStringLiteral("cannot read ") + path;
        return false;
    }
    return execute(QString::fromUtf8(file.readAll()), errorText);
}

QVariant TestDatabase::scalar(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_adminConnection));
    // An invalid value stands both for a query that failed and for one without rows.
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

QStringList TestDatabase::tables()
{
    QSqlQuery listing(QSqlDatabase::database(m_adminConnection));
    QStringList names;
    if (listing.exec(QStringLiteral("SHOW TABLES")))
        while (listing.next())
            names.append(listing.value(0).toString());
    return names;
}

QStringList TestDatabase::venueTables(int venueId)
{
    // Only letters may stand before the underscore, and the number must match whole: for venue 12,
    // "orders_12" is taken, "orders_112" is not.
    const QRegularExpression ofVenue(QStringLiteral("^[A-Za-z]+_%1$").arg(venueId));
    return tables().filter(ofVenue);
}

bool TestDatabase::truncateAll()
{
    QSqlDatabase admin = QSqlDatabase::database(m_adminConnection);
    QSqlQuery tables(admin);
    if (!tables.exec(QStringLiteral("SHOW TABLES")))
        return false;
    QStringList names;
    while (tables.next())
        names.append(tables.value(0).toString());
    QSqlQuery query(admin);
    // The server refuses to truncate a table that a foreign key refers to. The setting belongs to
    // the session, so the same connection must do the truncating.
    query.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    for (const QString &name : names)
        if (!query.exec(QStringLiteral("TRUNCATE TABLE `%1`").arg(name)))
            return false;
    query.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
    // Emptying a table starts its counter again at 1.
    return widenGeneratedIds();
}

bool TestDatabase::widenGeneratedIds(QString *errorText)
{
    QSqlDatabase admin = QSqlDatabase::database(m_adminConnection);
    QSqlQuery columns(admin);
    // The order by name gives the same schema the same starting numbers each time.
    columns.prepare(QStringLiteral("SELECT TABLE_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? "
                                   "AND DATA_TYPE = 'bigint' AND EXTRA LIKE '%auto_increment%' ORDER BY TABLE_NAME"));
    columns.addBindValue(m_name);
    if (!columns.exec()) {
        if (errorText)
            *errorText = columns.lastError().text();
        return false;
    }
    QStringList tables;
    while (columns.next())
        tables << columns.value(0).toString();
    QSqlQuery alter(admin);
    for (int i = 0; i < tables.size(); ++i) {
        // Each table begins at a number of its own, so that an id of one is no id of another.
        const qint64 first = FirstGeneratedId + qint64(i) * TableIdSpan;
        // The first table begins at 4294967297, which cut to 32 bits would be 1, and the second at
        // 4295967297. Rows already loaded keep their ids.
        if (!alter.exec(QStringLiteral("ALTER TABLE `%1` AUTO_INCREMENT = %2").arg(tables.at(i)).arg(first))) {
            if (errorText)
                *errorText = alter.lastError().text();
            return false;
        }
    }
    return true;
}

void TestDatabase::configureDeployment() const
{
    // The instance is shared, so the values reach whatever reads it later in the process.
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("database/host"), host());
    config.setValue(QStringLiteral("database/port"), QString::number(port()));
    config.setValue(QStringLiteral("database/name"), m_name);
    config.setValue(QStringLiteral("database/user"), user());
    config.setValue(QStringLiteral("database/password"), password());
}

bool TestDatabase::addRowsOnlyAccount(QString *user, QString *password, QString *errorText)
{
    // Of the 32 hex digits the first 8 go into the name and the next 16 make the password; neither
    // needs escaping in SQL.
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    *user = QStringLiteral("tarnrows_") + id.left(8);
    *password = id.mid(8, 16);
    // An account 'name'@'%' loses to the server's anonymous accounts for this host at login,
    // so the same account is also made for the local host names the tests connect from.
    QString statements;
    for (const char *accountHost : {"%", "localhost", "127.0.0.1"}) {
        statements += QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY '%3';\n"
                                     "GRANT SELECT, INSERT, UPDATE, DELETE ON `%4`.* TO '%1'@'%2';\n")
                          .arg(*user, QLatin1String(accountHost), *password, m_name);
    }
    // Noted before the statements run, so that the destructor also drops an account made for only
    // some of the hosts.
    m_accounts.append(*user);
    return execute(statements, errorText);
}

bool TestDatabase::addAccountWithRightsTaken(const QStringList &tables, const QString &rightsLeft, QString *user,
                                             QString *password, QString *errorText)
{
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    *user = QStringLiteral("tarntaken_") + id.left(8);
    *password = id.mid(8, 16);
    // Both sides are compared in lower case, since the server may keep table names in another case
    // than the caller writes.
    QStringList taken;
    for (const QString &table : tables)
        taken << table.toLower();
    QStringList grants;
    // Rights are granted table by table, since a grant on the whole database would cover the named
    // tables too. The first arg() fills %1 to %4 and leaves %5 open for the host.
    for (const QString &table : this->tables()) {
        const QString rights = taken.contains(table.toLower()) ? rightsLeft : QStringLiteral("SELECT, INSERT, UPDATE, DELETE");
        if (!rights.isEmpty())
            grants << QStringLiteral("GRANT %1 ON `%2`.`%3` TO '%4'@'%5';\n").arg(rights, m_name, table, *user);
    }
    // As for the rows-only account: also for the local host names the tests connect from.
    QString statements;
    for (const char *accountHost : {"%", "localhost", "127.0.0.1"}) {
        // The account must exist for a host before the grants to it run.
        statements += QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY '%3';\n")
                          .arg(*user, QLatin1String(accountHost), *password);
        for (const QString &grant : qAsConst(grants))
            statements += grant.arg(QLatin1String(accountHost));
    }
    m_accounts.append(*user);
    return execute(statements, errorText);
}
