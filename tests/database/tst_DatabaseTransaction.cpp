/*
 * Checks against a real MySQL server that a transaction's writes are stored after a commit and at
 * no other time, and that a lost session is never mistaken for a working one. Writes go through
 * one connection, while rows are counted through another session of the same test database, which
 * sees only what was committed. One table is created at the start and emptied before each test, so
 * the counts are absolute. Some tests write directly on the connection; the failure tests pass
 * prepared queries through the transaction, which then knows which step failed.
 */
#include "DatabaseTransaction.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>
#include <QSqlQuery>

// The transaction holder: what it keeps and what it takes back.
class TestDatabaseTransaction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commitKeepsWrites();
    void leavingScopeRollsBack();
    void explicitRollbackRefusesLaterCommit();
    void beginFailsOnClosedConnection();
    void noStepAfterAFailedStep();
    void stepOnAReplacedConnectionIsRefused_data();
    void stepOnAReplacedConnectionIsRefused();

private:
    int rowCount();
    bool insertRow(QSqlDatabase &connection, int value);
    static QSqlQuery preparedInsert(QSqlDatabase &connection, int value);
    // A connection that reconnects by itself, as the program's connections do.
    QSqlDatabase reconnectingConnection();

    TestDatabase m_db{QStringList()};
};

void TestDatabaseTransaction::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_db);
    // InnoDB is named because the test needs an engine with transactions: on MyISAM a rollback
    // would leave the rows in place.
    QVERIFY(m_db.execute(QStringLiteral("CREATE TABLE Probe (value INT) ENGINE=InnoDB")));
}

void TestDatabaseTransaction::init()
{
    // Runs before each data row as well as each test, so rows left by one case cannot add to the
    // count of the next.
    QVERIFY(m_db.execute(QStringLiteral("DELETE FROM Probe")));
}

int TestDatabaseTransaction::rowCount()
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Probe")).toInt();
}

// Executes at once on the connection, past the transaction object, so a failure shows only in the
// result returned here.
bool TestDatabaseTransaction::insertRow(QSqlDatabase &connection, int value)
{
    QSqlQuery query(connection);
    query.prepare(QStringLiteral("INSERT INTO Probe (value) VALUES (?)"));
    query.addBindValue(value);
    return query.exec();
}

void TestDatabaseTransaction::commitKeepsWrites()
{
    QSqlDatabase connection = m_db.connection();
    {
        DatabaseTransaction transaction(connection);
        QVERIFY(transaction.isActive());
        QVERIFY(insertRow(connection, 1));
        QVERIFY(insertRow(connection, 2));
        QVERIFY(transaction.commit());
        QVERIFY(!transaction.isActive());
    }
    QCOMPARE(rowCount(), 2);
}

void TestDatabaseTransaction::leavingScopeRollsBack()
{
    QSqlDatabase connection = m_db.connection();
    {
        DatabaseTransaction transaction(connection);
        QVERIFY(insertRow(connection, 1));
        // Another connection does not see the uncommitted row yet.
        QCOMPARE(rowCount(), 0);
    }
    QCOMPARE(rowCount(), 0);
    // The connection is usable for a new transaction afterwards.
    DatabaseTransaction again(connection);
    QVERIFY(again.isActive());
    QVERIFY(insertRow(connection, 3));
    QVERIFY(again.commit());
    QCOMPARE(rowCount(), 1);
}

void TestDatabaseTransaction::explicitRollbackRefusesLaterCommit()
{
    QSqlDatabase connection = m_db.connection();
    DatabaseTransaction transaction(connection);
    QVERIFY(insertRow(connection, 1));
    transaction.rollback();
    QVERIFY(!transaction.commit());
    QCOMPARE(rowCount(), 0);
}

void TestDatabaseTransaction::beginFailsOnClosedConnection()
{
    QSqlDatabase closed = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("never-opened"));
    {
        DatabaseTransaction transaction(closed);
        QVERIFY(!transaction.isActive());
        QVERIFY(!transaction.commit());
    }
    // Qt wants no handle left on a connection when it is removed by name, so the transaction's
    // scope ends first and this handle is emptied.
    closed = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("never-opened"));
}

// Binds the value but does not execute: the caller hands the query to the transaction, which
// decides whether it runs.
QSqlQuery TestDatabaseTransaction::preparedInsert(QSqlDatabase &connection, int value)
{
    QSqlQuery query(connection);
    query.prepare(QStringLiteral("INSERT INTO Probe (value) VALUES (?)"));
    query.addBindValue(value);
    return query;
}

QSqlDatabase TestDatabaseTransaction::reconnectingConnection()
{
    const QString name = QStringLiteral("reconnecting");
    // The data rows share this named connection. Adding it again under the same name would replace
    // the one in use.
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    connection.setHostName(m_db.host());
    connection.setPort(m_db.port());
    connection.setUserName(m_db.user());
    connection.setPassword(m_db.password());
    connection.setDatabaseName(m_db.databaseName());
    // Connect options take effect only when set before the connection is opened.
    connection.setConnectOptions(QStringLiteral("MYSQL_OPT_RECONNECT=1"));
    connection.open();
    return connection;
}

void TestDatabaseTransaction::noStepAfterAFailedStep()
{
    QSqlDatabase connection = m_db.connection();
    DatabaseTransaction transaction(connection);
    QSqlQuery first = preparedInsert(connection, 1);
    QVERIFY(transaction.exec(first));
    QSqlQuery broken(connection);
    broken.prepare(QStringLiteral("INSERT INTO Probe (nosuchcolumn) VALUES (?)"));
    broken.addBindValue(2);
    QVERIFY(!transaction.exec(broken));
    QVERIFY(transaction.failureText(broken).contains(QLatin1String("nosuchcolumn")));
    // A later step is not run, and the transaction cannot be committed any more.
    QSqlQuery later = preparedInsert(connection, 3);
    QVERIFY(!transaction.exec(later));
    QVERIFY(!later.isActive());
    QVERIFY(!transaction.commit());
    QVERIFY(!transaction.outcomeUnknown());
    // Row 1 had been inserted successfully. MySQL undoes only the failing statement by itself, so
    // a count of 0 shows that the whole transaction was rolled back.
    QCOMPARE(rowCount(), 0);
    // The connection works afterwards, outside the transaction.
    QVERIFY(insertRow(connection, 4));
    // The transaction object is still in scope here, yet the other session sees row 4: the
    // connection is committing each statement by itself again.
    QCOMPARE(rowCount(), 1);
}

void TestDatabaseTransaction::stepOnAReplacedConnectionIsRefused_data()
{
    // How many steps the transaction has run when its connection is killed.
    QTest::addColumn<int>("stepsBefore");
    QTest::addColumn<bool>("killBeforeCommit");
    QTest::newRow("before the first step") << 0 << false;
    QTest::newRow("after one step") << 1 << false;
    QTest::newRow("after two steps") << 2 << false;
    // No step follows the kill in this case, so the commit itself has to notice the loss.
    QTest::newRow("before the commit") << 2 << true;
}

void TestDatabaseTransaction::stepOnAReplacedConnectionIsRefused()
{
    QFETCH(int, stepsBefore);
    QFETCH(bool, killBeforeCommit);
    QSqlDatabase connection = reconnectingConnection();
    QVERIFY(connection.isOpen());
    {
        DatabaseTransaction transaction(connection);
        QVERIFY(transaction.isActive());
        for (int i = 0; i < stepsBefore; ++i) {
            QSqlQuery step = preparedInsert(connection, i);
            QVERIFY(transaction.exec(step));
        }
        // The server ends the session; the client library will quietly open a new one.
        QSqlQuery id(connection);
        // Asked on the connection under test after the transaction began, so the id is that of the
        // transaction's own session. The kill is sent from the other session.
        QVERIFY(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
        QVERIFY(m_db.execute(QStringLiteral("KILL %1").arg(id.value(0).toLongLong())));

        if (!killBeforeCommit) {
            QSqlQuery step = preparedInsert(connection, 10);
            // The reopened session has no transaction open, so if this insert were sent, row 10
            // would be stored at once by itself, without the steps before it.
            QVERIFY(!transaction.exec(step));
            QVERIFY(transaction.connectionLost());
            QCOMPARE(transaction.failureText(step).contains(
                         DatabaseTransaction::connectionLostText()),
                     true);
            // Nothing more is sent on the new connection.
            QSqlQuery after = preparedInsert(connection, 11);
            QVERIFY(!transaction.exec(after));
        }
        // On a new session a COMMIT succeeds with nothing to commit, so passing on the server's
        // answer would report lost rows as stored.
        QVERIFY(!transaction.commit());
        QVERIFY(transaction.connectionLost());
        // The session ended before any commit was sent, so the server discarded its work and the
        // result is known.
        QVERIFY(!transaction.outcomeUnknown());
    }
    // Neither the steps before the loss nor any after it are stored.
    QCOMPARE(rowCount(), 0);
    // The connection works again for the next call.
    DatabaseTransaction next(connection);
    QVERIFY(next.isActive());
    QSqlQuery step = preparedInsert(connection, 20);
    QVERIFY(next.exec(step));
    QVERIFY(next.commit());
    // With two steps before the kill, values 0 and 1 were inserted and lost; the single row
    // counted now is 20.
    QCOMPARE(rowCount(), 1);
}

TARN_TEST_MAIN(TestDatabaseTransaction)
#include "tst_DatabaseTransaction.moc"
