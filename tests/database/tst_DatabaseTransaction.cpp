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

private:
    int rowCount();
    bool insertRow(QSqlDatabase &connection, int value);

    TestDatabase m_db{QStringList()};
};

void TestDatabaseTransaction::initTestCase()
{
    if (!m_db.isAvailable())
        QSKIP(qPrintable(m_db.skipReason()));
    QVERIFY(m_db.execute(QStringLiteral("CREATE TABLE Probe (value INT) ENGINE=InnoDB")));
}

void TestDatabaseTransaction::init()
{
    QVERIFY(m_db.execute(QStringLiteral("DELETE FROM Probe")));
}

int TestDatabaseTransaction::rowCount()
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Probe")).toInt();
}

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
    closed = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("never-opened"));
}

TARN_TEST_MAIN(TestDatabaseTransaction)
#include "tst_DatabaseTransaction.moc"
