#include "ConsoleTestDatabase.h"
#include "DatabaseStatement.h"
#include "DatabaseTestFixture.h"
#include "DeploymentConfig.h"
#include "HeldLock.h"
#include "MysqlDropProxy.h"
#include "RecordedConsoles.h"
#include "TARNConsoleDB_Public.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"
#include "VisibleVenues.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QtCrypto>
#include <QtTest>

#include <functional>

// The bound the test gives the program: met quickly, whatever the machine's speed.
static const int LockWaitSeconds = 1;
// Far beyond it, and below the server's own waits (50 s for a row, a year for a table): only a
// statement left to those reaches it, and then the lock goes, so the test ends with a message.
static const int HangBoundSeconds = 30;
// The client's bounds on a server that hangs: its read and write time-out, and the connect
// time-out of the session it then opens anew by itself.
static const int AnswerWaitSeconds = 2;
static const int ConnectWaitSeconds = 2;
// Where the client never gives up, the test ends the server's hang this long after the
// statement, and says which bound is missing.
static const int ServerHangBoundMs = (AnswerWaitSeconds + ConnectWaitSeconds) * 1000 + TestBudgets::HangEndMs;

// A statement held up by another session's lock ends at the bound the program sets on its
// sessions, on the head-office and on the console database, tells the wait, and leaves nothing
// half-written; also on a session that the client library opened anew after its connection was
// lost. A statement on a server that stops answering, or stops taking what is sent, ends at the
// client's time-outs.
class TestDatabaseWaitBounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void heldUpStatementEndsAtTheBound_data();
    void heldUpStatementEndsAtTheBound();
    void unusableBoundKeepsTheConnectionShut_data();
    void unusableBoundKeepsTheConnectionShut();
    void consoleStatementHeldUpEndsAtTheBound_data();
    void consoleStatementHeldUpEndsAtTheBound();
    void consoleSessionWithoutItsLockWaitIsNotUsed();
    void statementOnAHangingServerEndsAtTheTimeOut_data();
    void statementOnAHangingServerEndsAtTheTimeOut();

private:
    void seedVenues();
    // The server ends the connection's session; false when it could not.
    static bool endSession(const QSqlDatabase &connection, TestDatabase &server);
    QStringList offsets() { return m_fixture.rows(QStringLiteral(
        "SELECT name, gmtOffsetHours FROM Venue ORDER BY venueDbId")); }

    DatabaseTestFixture m_fixture;
    ConsoleTestDatabase m_console;
    std::unique_ptr<Database> m_db;
    // Another session, in a client process of its own, holds the lock for the hang bound.
    HeldLock m_lock{m_fixture.testDb, HangBoundSeconds};
    HeldLock m_consoleLock{m_console, HangBoundSeconds};
};

void TestDatabaseWaitBounds::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    TARN_REQUIRE_DATABASE(m_console);
    QVERIFY(m_console.execute(QStringLiteral(
        "INSERT INTO VenueData (venueDbId, name) VALUES (6, 'Auckland'), (7, 'Christchurch')")));
}

void TestDatabaseWaitBounds::init()
{
    QVERIFY(m_fixture.testDb.truncateAll());
    seedVenues();
    m_fixture.testDb.configureDeployment();
    DeploymentConfig::instance().setValue(QStringLiteral("database/lockWaitSeconds"),
                                          QString::number(LockWaitSeconds));
    m_db = m_fixture.openFromDeployment();
    QVERIFY2(m_db && m_db->lastError.isEmpty(), m_db ? qPrintable(m_db->lastError) : "no database");
}

void TestDatabaseWaitBounds::cleanup()
{
    m_lock.release();
    m_consoleLock.release();
    m_db.reset();
    for (const char *key : {"database/lockWaitSeconds", "database/readTimeoutSeconds", "database/connectTimeoutSeconds"})
        DeploymentConfig::instance().setValue(QLatin1String(key), QString());
}

void TestDatabaseWaitBounds::seedVenues()
{
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "INSERT INTO Venue (venueDbId, name, country, region, gmtOffsetHours) VALUES "
        "(1, 'Parramatta', 'Australia', 'NSW', 10), (2, 'Penrith', 'Australia', 'NSW', 10), "
        "(6, 'Auckland', 'New Zealand', 'Auckland', 12), "
        "(7, 'Christchurch', 'New Zealand', 'Canterbury', 12)")));
}

bool TestDatabaseWaitBounds::endSession(const QSqlDatabase &connection, TestDatabase &server)
{
    QSqlQuery id(connection);
    return id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next()
           && server.execute(QStringLiteral("KILL %1").arg(id.value(0).toLongLong()));
}

void TestDatabaseWaitBounds::heldUpStatementEndsAtTheBound_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<bool>("lostConnectionFirst");
    QTest::addColumn<QString>("operation");

    const QString tableLock = QStringLiteral("LOCK TABLES Venue WRITE");
    // Christchurch's row, which the New Zealand shift reaches after the region's venues
    // have moved within the same change.
    const QString rowLock
        = QStringLiteral("BEGIN; SELECT venueDbId FROM Venue WHERE venueDbId=7 FOR UPDATE");
    for (const bool lost : {false, true}) {
        const char *const session = lost ? ", on a session opened anew" : "";
        QTest::addRow("read under a table lock%s", session) << tableLock << lost << "read";
        QTest::addRow("write under a table lock%s", session) << tableLock << lost << "shift";
        QTest::addRow("write under a row lock%s", session) << rowLock << lost << "shift";
    }
}

void TestDatabaseWaitBounds::heldUpStatementEndsAtTheBound()
{
    QFETCH(QString, lock);
    QFETCH(bool, lostConnectionFirst);
    QFETCH(QString, operation);

    QMap<int, double> seen;
    QVERIFY(m_db->getVenueGmtOffsets(seen));
    const QStringList offsetsBefore = offsets();
    if (lostConnectionFirst) {
        // The server ends the program's session: the client library opens a new one
        // silently at the next statement, with the server's default lock waits.
        QVERIFY(endSession(m_db->database, m_fixture.testDb));
    }

    QVERIFY(m_lock.take(lock));

    QElapsedTimer clock;
    clock.start();
    bool done = false;
    QString error;
    if (operation == QLatin1String("read")) {
        done = m_db->setThisVenue(6);
        error = m_db->lastError;
    } else {
        // The region's venues move first, then the country's: a wait at the second must
        // take the first back too.
        QMap<int, VenueRecord> venues;
        for (int id : {1, 2, 6, 7}) {
            VenueRecord venue;
            venue.venueDbId = id;
            venues.insert(id, venue);
        }
        const WriteOutcome outcome = m_db->adjustGmtOffsetForRegionsAndCountries(
            {QStringLiteral("NSW")}, {QStringLiteral("New Zealand")}, 1, seen,
            VisibleVenues(venues));
        done = outcome.result != WriteOutcome::Result::Failed;
        error = outcome.text;
    }
    const qint64 waited = clock.elapsed();
    m_lock.release();

    QVERIFY2(!done, "the held-up statement was not told as failed");
    // The program's bound, not the server's default of a year, ended the wait: the server
    // let it wait that long, and the limit here only bounds a hang.
    QVERIFY2(waited >= LockWaitSeconds * 1000 - 100, qPrintable(QString::number(waited)));
    QVERIFY2(waited < HangBoundSeconds * 1000, qPrintable(QString::number(waited)));
    QVERIFY2(error.contains(QStringLiteral("Lock wait timeout exceeded")), qPrintable(error));
    QCOMPARE(offsets(), offsetsBefore);
}

void TestDatabaseWaitBounds::unusableBoundKeepsTheConnectionShut_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("lock wait not a number") << "database/lockWaitSeconds" << "soon";
    QTest::newRow("lock wait zero") << "database/lockWaitSeconds" << "0";
    QTest::newRow("read time-out negative") << "database/readTimeoutSeconds" << "-5";
}

void TestDatabaseWaitBounds::unusableBoundKeepsTheConnectionShut()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    m_db.reset();
    DeploymentConfig::instance().setValue(key, value);
    std::unique_ptr<Database> db = m_fixture.openFromDeployment();
    DeploymentConfig::instance().setValue(key, QString());
    QVERIFY(db);
    // Never a quiet fall-back to a connection that may wait for ever.
    QVERIFY(!db->database.isOpen());
    QVERIFY2(db->lastError.contains(key), qPrintable(db->lastError));
}

// A statement on the console database held up by another session's lock ends at the program's
// bound, as the head office's do: a read of the venues' console records under a lock of their
// table, and a statement made as the dialogs make theirs under a lock of the row it changes;
// also on a session that the client library opened anew.
void TestDatabaseWaitBounds::consoleStatementHeldUpEndsAtTheBound_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<bool>("lostConnectionFirst");
    QTest::addColumn<QString>("operation");
    const QString tableLock = QStringLiteral("LOCK TABLES VenueData WRITE");
    const QString rowLock
        = QStringLiteral("BEGIN; SELECT venueDbId FROM VenueData WHERE venueDbId=7 FOR UPDATE");
    for (const bool lost : {false, true}) {
        const char *const session = lost ? ", on a session opened anew" : "";
        QTest::addRow("records read under a table lock%s", session) << tableLock << lost << "read";
        QTest::addRow("a dialog's write under a row lock%s", session) << rowLock << lost << "write";
    }
}

void TestDatabaseWaitBounds::consoleStatementHeldUpEndsAtTheBound()
{
    QFETCH(QString, lock);
    QFETCH(bool, lostConnectionFirst);
    QFETCH(QString, operation);
    m_console.configureConsoleDeployment();
    TARNConsoleDB_Public console{QLatin1String(TARNConsoleDB_Public::MySQLServer)};
    QVERIFY2(console.db.isOpen(), qPrintable(console.lastError));
    if (lostConnectionFirst) {
        // The server ends the session: the client library opens a new one silently at the
        // next statement, with the server's default lock waits.
        QVERIFY(endSession(console.db, m_console));
    }
    QVERIFY(m_consoleLock.take(lock));

    QElapsedTimer clock;
    clock.start();
    QString error;
    if (operation == QLatin1String("read")) {
        const RecordedConsoles records(console);
        error = records.failure();
    } else {
        QSqlQuery write = DatabaseStatement::on(console.db);
        if (!write.exec(QStringLiteral("UPDATE VenueData SET name = 'Held' WHERE venueDbId = 7")))
            error = write.lastError().text();
    }
    const qint64 waited = clock.elapsed();
    m_consoleLock.release();

    // Without the program's bound the statement waits for the lock until the other session
    // goes, far beyond it.
    QVERIFY2(!error.isEmpty() && waited < HangBoundSeconds * 1000,
             qPrintable(QStringLiteral("the console's statement was not ended by the lock wait of %1 s; "
                                       "it ended after %2 ms, %3")
                            .arg(LockWaitSeconds)
                            .arg(waited)
                            .arg(error.isEmpty() ? QStringLiteral("done") : error)));
    QVERIFY2(waited >= LockWaitSeconds * 1000 - 100, qPrintable(QString::number(waited)));
    QVERIFY2(error.contains(QStringLiteral("Lock wait timeout exceeded")), qPrintable(error));
    QCOMPARE(m_console.scalar(QStringLiteral("SELECT name FROM VenueData WHERE venueDbId = 7")).toString(),
             QStringLiteral("Christchurch"));
}

// A console session on which the server does not take the program's lock wait is not used:
// its statements could wait for another's lock for ever.
void TestDatabaseWaitBounds::consoleSessionWithoutItsLockWaitIsNotUsed()
{
    MysqlDropProxy proxy(m_console.host(), m_console.port());
    QVERIFY(proxy.isListening());
    proxy.failAt([](const MysqlDropProxy::Command &command) {
        return MysqlDropProxy::runs(command, QStringLiteral("SET SESSION innodb_lock_wait_timeout"));
    }, 1, {1227, "42000", QStringLiteral("Access denied; you need the SUPER privilege for this operation")});
    m_console.configureConsoleDeployment();
    DeploymentConfig::instance().setValue(QLatin1String(TARNConsoleDB_Public::HostKey), QStringLiteral("127.0.0.1"));
    DeploymentConfig::instance().setValue(QLatin1String(TARNConsoleDB_Public::PortKey), QString::number(proxy.port()));
    TARNConsoleDB_Public console{QLatin1String(TARNConsoleDB_Public::MySQLServer)};
    m_console.configureConsoleDeployment();
    QVERIFY2(proxy.hasFailed(), "the console's session was never given its lock wait");
    QVERIFY2(!console.db.isOpen(),
             "the console connection was left open for use though the server refused its lock wait");
    QVERIFY2(console.lastError.contains(QStringLiteral("lock wait could not be set")), qPrintable(console.lastError));
    QVERIFY2(console.lastError.contains(QStringLiteral("SUPER privilege")), qPrintable(console.lastError));
}

// A statement on a server that hangs ends at the client's time-out, the program's bound: one
// whose answer the server never sends at the read time-out, one that the server never takes
// (too long for the connection's buffers) at the write time-out, and the session the client
// library then opens anew by itself at the connect time-out. A client without the bound would
// wait for ever; the test's own bound ends the hang and names the missing one.
void TestDatabaseWaitBounds::statementOnAHangingServerEndsAtTheTimeOut_data()
{
    QTest::addColumn<QString>("hang");
    QTest::newRow("a server that sends nothing") << "read";
    QTest::newRow("a server that takes nothing") << "write";
}

void TestDatabaseWaitBounds::statementOnAHangingServerEndsAtTheTimeOut()
{
    QFETCH(QString, hang);
    m_db.reset();
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("database/readTimeoutSeconds"), QString::number(AnswerWaitSeconds));
    config.setValue(QStringLiteral("database/connectTimeoutSeconds"), QString::number(ConnectWaitSeconds));
    MysqlDropProxy proxy(m_fixture.testDb.host(), m_fixture.testDb.port());
    QVERIFY(proxy.isListening());
    std::unique_ptr<Database> db = m_fixture.openThrough(proxy.port());
    QVERIFY2(db && db->lastError.isEmpty(), db ? qPrintable(db->lastError) : "no database");

    QElapsedTimer clock;
    bool done = false;
    QString error;
    if (hang == QLatin1String("read")) {
        proxy.silenceAt([](const MysqlDropProxy::Command &command) {
            return MysqlDropProxy::runs(command, QStringLiteral("SELECT")) && command.statement.contains(QStringLiteral("gmtOffsetHours"));
        }, 1, ServerHangBoundMs);
        QMap<int, double> seen;
        clock.start();
        done = db->getVenueGmtOffsets(seen);
        error = db->lastError;
    } else {
        // The server answers one more statement, then takes nothing; the next one is longer
        // than the buffers between the client and the server hold. It is made first: the
        // hang's bound counts from the statement before.
        const QString longStatement
            = QStringLiteral("SELECT LENGTH('%1')").arg(QString(64 * 1024 * 1024, QLatin1Char('x')));
        proxy.stopTakingAt([](const MysqlDropProxy::Command &command) {
            return MysqlDropProxy::runs(command, QStringLiteral("SELECT CONNECTION_ID()"));
        }, 1, ServerHangBoundMs);
        QSqlQuery last(db->database);
        QVERIFY(last.exec(QStringLiteral("SELECT CONNECTION_ID()")));
        QVERIFY(proxy.hasStoppedTaking());
        QSqlQuery query(db->database);
        clock.start();
        done = query.exec(longStatement);
        error = query.lastError().text();
    }
    const qint64 waited = clock.elapsed();

    QVERIFY2(!proxy.hasEndedAtBound(),
             qPrintable(QStringLiteral("the statement was not ended by the %1 time-out (%2 s) within %3 s: "
                                       "the test ended the server's hang")
                            .arg(hang)
                            .arg(AnswerWaitSeconds)
                            .arg(ServerHangBoundMs / 1000)));
    QVERIFY2(!done, "the statement on the hanging server was told as done");
    QVERIFY2(waited >= AnswerWaitSeconds * 1000 - 100, qPrintable(QString::number(waited)));
    QVERIFY2(error.contains(QStringLiteral("Lost connection")) || error.contains(QStringLiteral("gone away")),
             qPrintable(error));
}

TARN_TEST_MAIN(TestDatabaseWaitBounds)
#include "tst_DatabaseWaitBounds.moc"
