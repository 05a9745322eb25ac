#include "ConsoleTestDatabase.h"
#include "DatabaseStatement.h"
#include "DatabaseTestFixture.h"
#include "MysqlDropProxy.h"
#include "RemoteQueryService.h"
#include "TARNConsoleDB_Public.h"
#include "TestEnvironment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QtCrypto>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Characters of every width UTF-8 has, the four-byte ones (an emoji, a CJK name's character
// beyond the basic plane) among them.
const char *const Words = "See you 🎈 soon, 𠜎 龍 Zoë 🏠!";

const char *const TableStatement =
    "CREATE TABLE CharacterRoundTrip (id INT AUTO_INCREMENT PRIMARY KEY, "
    "words VARCHAR(100) NOT NULL) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

} // namespace

// Every connection to the database server, the program's (head office and console, also after
// the client library opened its session anew), the remote query service's and the tests' own,
// stores a text as it was given and reads it back so, four-byte characters included; a server
// whose session does not take utf8mb4 fails the program's open, saying so.
class TestDatabaseCharacterSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void textRoundTrips_data();
    void textRoundTrips();
    void serverWithoutUtf8mb4FailsTheOpen_data();
    void serverWithoutUtf8mb4FailsTheOpen();

private:
    TestDatabase &databaseOf(const QString &kind);
    // The connection of the kind, open where it could be opened: the program's (head office,
    // console) keep theirs in the objects made here, made through proxy where there is one, and
    // say in error why they did not open.
    QSqlDatabase connectionOf(const QString &kind, const MysqlDropProxy *proxy, QString *error);
    // The server's own bytes of the row's text, as hexadecimal digits.
    QString storedHex(TestDatabase &database, qint64 id);

    DatabaseTestFixture m_fixture;
    std::unique_ptr<ConsoleTestDatabase> m_consoleDb;
    std::unique_ptr<Database> m_headOffice;
    std::unique_ptr<TARNConsoleDB_Public> m_console;
};

void TestDatabaseCharacterSet::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_consoleDb = std::make_unique<ConsoleTestDatabase>();
    TARN_REQUIRE_DATABASE(*m_consoleDb);
    QString error;
    for (TestDatabase *database : {&m_fixture.testDb, static_cast<TestDatabase *>(m_consoleDb.get())})
        QVERIFY2(database->execute(QLatin1String(TableStatement), &error), qPrintable(error));
}

void TestDatabaseCharacterSet::cleanup()
{
    m_headOffice.reset();
    m_console.reset();
}

TestDatabase &TestDatabaseCharacterSet::databaseOf(const QString &kind)
{
    return kind.startsWith(QLatin1String("console")) ? *m_consoleDb : m_fixture.testDb;
}

QSqlDatabase TestDatabaseCharacterSet::connectionOf(const QString &kind, const MysqlDropProxy *proxy,
                                                   QString *error)
{
    if (kind == QLatin1String("head office")) {
        m_headOffice = proxy ? m_fixture.openThrough(proxy->port()) : m_fixture.open();
        if (!m_headOffice)
            return QSqlDatabase();
        *error = m_headOffice->lastError;
        return m_headOffice->database;
    }
    if (kind == QLatin1String("console")) {
        m_consoleDb->configureConsoleDeployment();
        if (proxy)
            DeploymentConfig::instance().setValue(QLatin1String(TARNConsoleDB_Public::PortKey),
                                                  QString::number(proxy->port()));
        m_console = std::make_unique<TARNConsoleDB_Public>(QLatin1String(TARNConsoleDB_Public::MySQLServer));
        m_consoleDb->configureConsoleDeployment();
        *error = m_console->lastError;
        return m_console->db;
    }
    if (kind == QLatin1String("console test database's own"))
        return m_consoleDb->connection(QStringLiteral("own-console"));
    return m_fixture.testDb.connection(QStringLiteral("own-head-office"));
}

QString TestDatabaseCharacterSet::storedHex(TestDatabase &database, qint64 id)
{
    return database.scalar(QStringLiteral("SELECT HEX(words) FROM CharacterRoundTrip WHERE id = %1").arg(id))
        .toString();
}

void TestDatabaseCharacterSet::textRoundTrips_data()
{
    QTest::addColumn<QString>("kind");
    // The server ends the connection's session before the text is written: the client library
    // opens a new one by itself at the next statement.
    QTest::addColumn<bool>("sessionLostFirst");
    // Whether the server tells the client the settings a statement changed in its session,
    // its character set among them, as the test server does.
    QTest::addColumn<bool>("sessionTracked");

    for (const char *kind : {"head office", "console"}) {
        QTest::addRow("%s", kind) << kind << false << true;
        QTest::addRow("%s, on a session opened anew", kind) << kind << true << true;
        QTest::addRow("%s, on a session opened anew by a server that tracks no session", kind)
            << kind << true << false;
    }
    QTest::newRow("remote query service") << "remote query service" << false << true;
    QTest::newRow("test database's own") << "test database's own" << false << true;
    QTest::newRow("console test database's own") << "console test database's own" << false << true;
}

void TestDatabaseCharacterSet::textRoundTrips()
{
    QFETCH(QString, kind);
    QFETCH(bool, sessionLostFirst);
    QFETCH(bool, sessionTracked);
    const QString words = QString::fromUtf8(Words);
    TestDatabase &database = databaseOf(kind);

    QString readBack;
    qint64 id = 0;
    if (kind == QLatin1String("remote query service")) {
        const RemoteQueryService::Connection connection{database.host(), database.port(), database.user(),
                                                        database.password(), database.databaseName()};
        const RemoteQueryService::Result insert = RemoteQueryService::execute(
            connection, QStringLiteral("INSERT INTO CharacterRoundTrip (words) VALUES (?)"), QJsonArray{words});
        QVERIFY2(insert.ok, qPrintable(insert.error));
        id = database.scalar(QStringLiteral("SELECT MAX(id) FROM CharacterRoundTrip")).toLongLong();
        const RemoteQueryService::Result select = RemoteQueryService::execute(
            connection, QStringLiteral("SELECT words FROM CharacterRoundTrip WHERE id = ?"), QJsonArray{id});
        QVERIFY2(select.ok && select.rows.size() == 1, qPrintable(select.error));
        readBack = select.rows.first().toObject().value(QStringLiteral("words")).toString();
    } else {
        std::unique_ptr<MysqlDropProxy> proxy;
        if (!sessionTracked) {
            proxy = std::make_unique<MysqlDropProxy>(database.host(), database.port());
            QVERIFY(proxy->isListening());
            proxy->leaveOutSessionTracking();
        }
        QString error;
        QSqlDatabase connection = connectionOf(kind, proxy.get(), &error);
        QVERIFY2(connection.isOpen(), qPrintable(kind + QLatin1Char(' ') + error));
        if (sessionLostFirst) {
            QSqlQuery session(connection);
            QVERIFY2(session.exec(QStringLiteral("SELECT CONNECTION_ID()")) && session.next(),
                     qPrintable(session.lastError().text()));
            QVERIFY2(database.execute(QStringLiteral("KILL %1").arg(session.value(0).toLongLong()), &error),
                     qPrintable(error));
        }
        // The program's statements on these connections are made so.
        QSqlQuery insert = DatabaseStatement::on(connection);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO CharacterRoundTrip (words) VALUES (?)")));
        insert.addBindValue(words);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        id = insert.lastInsertId().toLongLong();
        QSqlQuery select = DatabaseStatement::on(connection);
        QVERIFY(select.prepare(QStringLiteral("SELECT words FROM CharacterRoundTrip WHERE id = ?")));
        select.addBindValue(id);
        QVERIFY2(select.exec() && select.next(), qPrintable(select.lastError().text()));
        readBack = select.value(0).toString();
    }
    QVERIFY(id > 0);
    // Stored as given, byte for byte, and read back as stored.
    QCOMPARE(storedHex(database, id), QString::fromLatin1(words.toUtf8().toHex().toUpper()));
    QCOMPARE(readBack, words);
}

void TestDatabaseCharacterSet::serverWithoutUtf8mb4FailsTheOpen_data()
{
    QTest::addColumn<QString>("kind");
    // What the server does with the character set: refuses it, as a server that has none of
    // four bytes does; takes it without keeping it; or answers the session's character sets
    // with nothing.
    QTest::addColumn<QString>("server");
    // What the failure names.
    QTest::addColumn<QString>("named");
    for (const char *kind : {"head office", "console"}) {
        QTest::addRow("%s, character set refused", kind) << kind << "refuses" << "Unknown character set: 'utf8mb4'";
        QTest::addRow("%s, character set not kept", kind) << kind << "does not keep" << "of the client";
        QTest::addRow("%s, character sets not told", kind) << kind << "does not tell" << "character sets";
    }
}

void TestDatabaseCharacterSet::serverWithoutUtf8mb4FailsTheOpen()
{
    QFETCH(QString, kind);
    QFETCH(QString, server);
    QFETCH(QString, named);
    TestDatabase &database = databaseOf(kind);
    MysqlDropProxy proxy(database.host(), database.port());
    QVERIFY(proxy.isListening());
    const auto settingUtf8mb4 = [](const MysqlDropProxy::Command &command) {
        return command.statement.startsWith(QLatin1String("SET NAMES"), Qt::CaseInsensitive)
               && command.statement.contains(QLatin1String("utf8mb4"), Qt::CaseInsensitive);
    };
    if (server == QLatin1String("refuses")) {
        proxy.failAt(settingUtf8mb4, 1, {1115, "42000", QStringLiteral("Unknown character set: 'utf8mb4'")});
    } else if (server == QLatin1String("does not keep")) {
        proxy.answerOkAt(settingUtf8mb4, 1);
    } else {
        proxy.answerEmptyAt([](const MysqlDropProxy::Command &command) {
            return command.statement.contains(QLatin1String("@@character_set_client"), Qt::CaseInsensitive);
        }, 1);
    }

    QString error;
    const bool open = connectionOf(kind, &proxy, &error).isOpen();
    const QList<MysqlDropProxy::Command> commands = proxy.commandLog();
    QVERIFY2(std::any_of(commands.cbegin(), commands.cend(),
                         [](const MysqlDropProxy::Command &command) { return command.failed; }),
             qPrintable(proxy.commands().join(QLatin1Char('\n'))));
    // The open failed, naming why; no statement can store a "?" in a character's place.
    QVERIFY(!open);
    QVERIFY2(error.contains(QLatin1String("Can't open")), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("could not be set to utf8mb4")), qPrintable(error));
    QVERIFY2(error.contains(named), qPrintable(error));
}

TARN_TEST_MAIN(TestDatabaseCharacterSet)
#include "tst_DatabaseCharacterSet.moc"
