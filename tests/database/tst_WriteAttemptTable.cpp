#include "ConsoleTestDatabase.h"
#include "DatabaseTestFixture.h"
#include "MysqlDropProxy.h"
#include "TARNConsoleDB_Public.h"
#include "TestEnvironment.h"
#include "TransactionalWrites.h"
#include "WriteAttemptTable.h"

#include <QApplication>
#include <QFile>
#include <QtCrypto>
#include <QtTest>

#include <memory>

// The table of write attempts as the program keeps it: a head-office or console database set
// up before the table existed gets it when the program connects (where the account may
// create it; elsewhere a save says what to run), with the statement the schema files hold,
// and the rows of attempts older than any retry can follow are removed.
class TestWriteAttemptTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void schemaFilesHoldTheProgramsStatement_data();
    void schemaFilesHoldTheProgramsStatement();
    void connectingMakesTheMissingTable_data();
    void connectingMakesTheMissingTable();
    void accountThatMayNotCreateItIsTold();
    void oldAttemptsAreRemoved_data();
    void oldAttemptsAreRemoved();
    void retryWithinTheKeptTimeIsStillKnown();

private:
    TestDatabase &database(const QString &which);
    // A connection of the program's own to the database (the head office's, or the console's
    // through the given account type), opened now.
    void connectAsTheProgram(const QString &which, const QString &consoleAccount);
    // The table's columns and keys as the server describes them.
    QStringList tableShape(TestDatabase &db);

    DatabaseTestFixture m_fixture;
    std::unique_ptr<ConsoleTestDatabase> m_console;
    QStringList m_schemaShape;
    std::unique_ptr<Database> m_headOffice;
    std::unique_ptr<TARNConsoleDB_Public> m_consoleConnection;
};

namespace {

const QString HeadOffice = QStringLiteral("head office");
const QString Console = QStringLiteral("console");

// A row for each database; the console's is connected to with consoleAccount.
void addDatabaseRows(const char *consoleAccount)
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("consoleAccount");
    QTest::newRow("head office") << HeadOffice << QString();
    QTest::newRow("console") << Console << QString::fromLatin1(consoleAccount);
}

} // namespace

void TestWriteAttemptTable::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_console = std::make_unique<ConsoleTestDatabase>();
    TARN_REQUIRE_DATABASE(*m_console);
    QVERIFY(!WriteAttemptTable::createStatement().isEmpty());
    m_schemaShape = tableShape(m_fixture.testDb);
    QCOMPARE(m_schemaShape.size(), 5);
    QCOMPARE(tableShape(*m_console), m_schemaShape);
    DatabaseTestFixture::setUtcOffsetSeconds(0);
}

void TestWriteAttemptTable::init()
{
    m_headOffice.reset();
    m_consoleConnection.reset();
    // Each test starts from databases that have the table, whatever an earlier one left, and
    // no submission; the venue that the submissions are for is there.
    for (TestDatabase *db : {static_cast<TestDatabase *>(&m_fixture.testDb),
                             static_cast<TestDatabase *>(m_console.get())}) {
        QString error;
        QVERIFY2(db->execute(WriteAttemptTable::createStatement(), &error), qPrintable(error));
    }
    QString error;
    QVERIFY2(m_fixture.testDb.execute(QStringLiteral("DELETE FROM ComplianceSubmission;\n"
                                                     "DELETE FROM ComplianceSubmissionResponse;\n"
                                                     "INSERT IGNORE INTO Venue (venueDbId, name, country, region, "
                                                     "gmtOffsetHours) VALUES (8, 'Eight', 'Test', 'Nowhere', 0)"),
                                      &error),
             qPrintable(error));
    m_fixture.testDb.configureDeployment();
    m_console->configureConsoleDeployment();
}

TestDatabase &TestWriteAttemptTable::database(const QString &which)
{
    return which == HeadOffice ? m_fixture.testDb : *m_console;
}

void TestWriteAttemptTable::connectAsTheProgram(const QString &which, const QString &consoleAccount)
{
    if (which == HeadOffice) {
        m_headOffice = DatabaseTestFixture::openFromDeployment();
        QVERIFY(m_headOffice);
        QVERIFY2(m_headOffice->lastError.isEmpty(), qPrintable(m_headOffice->lastError));
    } else {
        m_consoleConnection = std::make_unique<TARNConsoleDB_Public>(consoleAccount);
        QVERIFY2(m_consoleConnection->db.isOpen(), qPrintable(m_consoleConnection->lastError));
    }
}

QStringList TestWriteAttemptTable::tableShape(TestDatabase &db)
{
    QStringList shape;
    QSqlQuery query(db.connection(QStringLiteral("shape-") + db.databaseName()));
    query.exec(QStringLiteral(
        "SELECT CONCAT_WS(' ', COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_KEY, "
        "IFNULL(COLLATION_NAME, '')) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
        "DATABASE() AND TABLE_NAME = 'WriteAttempt' UNION ALL SELECT CONCAT('engine ', ENGINE, "
        "' ', TABLE_COLLATION) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
        "AND TABLE_NAME = 'WriteAttempt'"));
    while (query.next())
        shape << query.value(0).toString();
    shape.sort();
    return shape;
}

void TestWriteAttemptTable::schemaFilesHoldTheProgramsStatement_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("head office") << QStringLiteral("database/schema/headoffice.sql");
    QTest::newRow("head-office upgrade") << QStringLiteral("database/schema/headoffice-upgrade.sql");
    QTest::newRow("console") << QStringLiteral("database/schema/console.sql");
}

void TestWriteAttemptTable::schemaFilesHoldTheProgramsStatement()
{
    QFETCH(QString, file);
    QFile schema(TestEnvironment::sourceDir() + QLatin1Char('/') + file);
    QVERIFY(schema.open(QIODevice::ReadOnly));
    QStringList made;
    for (const QString &statement : TestDatabase::splitStatements(QString::fromUtf8(schema.readAll()))) {
        if (statement.contains(QLatin1String("WriteAttempt")))
            made << statement.simplified();
    }
    QCOMPARE(made, QStringList{WriteAttemptTable::createStatement().simplified()});
}

void TestWriteAttemptTable::connectingMakesTheMissingTable_data()
{
    // The console's account that makes the venues' tables.
    addDatabaseRows(TARNConsoleDB_Public::MySQLServerAdmin);
}

void TestWriteAttemptTable::connectingMakesTheMissingTable()
{
    QFETCH(QString, which);
    QFETCH(QString, consoleAccount);
    TestDatabase &db = database(which);
    // The database as the schema was before the table: the rest of its rows stay.
    QString error;
    QVERIFY2(db.execute(QStringLiteral("DROP TABLE WriteAttempt"), &error), qPrintable(error));
    connectAsTheProgram(which, consoleAccount);
    QCOMPARE(tableShape(db), m_schemaShape);
    if (which != HeadOffice)
        return; // The console's data record is saved in tst_SupplementaryDialogs.

    // The save that needs it is made and noted.
    WriteAttempt attempt;
    m_headOffice->venueId = 8;
    const WriteOutcome saved
        = m_headOffice->submitCompliance(TransactionalWrites::complianceSubmission(), &attempt);
    QCOMPARE(saved.result, WriteOutcome::Result::Done);
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT storedId FROM WriteAttempt")),
             QStringList{QString::number(saved.storedId)});
}

void TestWriteAttemptTable::accountThatMayNotCreateItIsTold()
{
    QString user;
    QString password;
    QString error;
    QVERIFY2(m_fixture.testDb.addRowsOnlyAccount(&user, &password, &error), qPrintable(error));
    QVERIFY2(m_fixture.testDb.execute(QStringLiteral("DROP TABLE WriteAttempt"), &error),
             qPrintable(error));
    DeploymentConfig::instance().setValue(QStringLiteral("database/user"), user);
    DeploymentConfig::instance().setValue(QStringLiteral("database/password"), password);
    connectAsTheProgram(HeadOffice, QString());
    QVERIFY(tableShape(m_fixture.testDb).isEmpty());

    // The save stores nothing and says what is missing and what to run.
    WriteAttempt attempt;
    m_headOffice->venueId = 8;
    const ComplianceSubmissionRecord submission = TransactionalWrites::complianceSubmission();
    const WriteOutcome refused = m_headOffice->submitCompliance(submission, &attempt);
    QCOMPARE(refused.result, WriteOutcome::Result::Failed);
    for (const QString &told :
         {QStringLiteral("This database has no table WriteAttempt"),
          QStringLiteral("may not create it, so nothing was saved"),
          QStringLiteral("run database/schema/headoffice-upgrade.sql on it"),
          WriteAttemptTable::createStatement()})
        QVERIFY2(refused.text.contains(told), qPrintable(refused.text));
    QVERIFY2(!refused.text.contains(user), qPrintable(refused.text));
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ComplianceSubmission")).toInt(), 0);

    // Once the administrator ran what the text names, the same press saves.
    QVERIFY2(m_fixture.testDb.executeFile(TestEnvironment::sourceDir()
                                              + QLatin1String("/database/schema/headoffice-upgrade.sql"),
                                          &error),
             qPrintable(error));
    QCOMPARE(m_headOffice->submitCompliance(submission, &attempt).result, WriteOutcome::Result::Done);
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ComplianceSubmission")).toInt(), 1);
}

void TestWriteAttemptTable::oldAttemptsAreRemoved_data()
{
    // The consoles' own account, which the data record window connects with.
    addDatabaseRows(TARNConsoleDB_Public::MySQLServer);
}

void TestWriteAttemptTable::oldAttemptsAreRemoved()
{
    QFETCH(QString, which);
    QFETCH(QString, consoleAccount);
    TestDatabase &db = database(which);
    // Attempts of every age, by the server's clock, as the writes note them.
    const int kept = WriteAttemptTable::KeptDays;
    QString error;
    QVERIFY2(db.execute(QStringLiteral(
                            "DELETE FROM WriteAttempt;\n"
                            "INSERT INTO WriteAttempt (attemptId, request, storedId, "
                            "attemptedDateTimeUTC) VALUES "
                            "('now', 'edit of product 1', 5, UTC_TIMESTAMP()), "
                            "('yesterday', 'edit of product 2', 6, UTC_TIMESTAMP() - INTERVAL 1 DAY), "
                            "('within', 'edit of product 3', 7, UTC_TIMESTAMP() - INTERVAL %1 DAY), "
                            "('beyond', 'edit of product 4', 8, UTC_TIMESTAMP() - INTERVAL %2 DAY), "
                            "('long ago', 'edit of product 5', 9, '2001-01-01 00:00:00')")
                            .arg(kept - 1)
                            .arg(kept + 1),
                        &error),
             qPrintable(error));
    connectAsTheProgram(which, consoleAccount);
    QSqlQuery left(db.connection(QStringLiteral("left-") + db.databaseName()));
    QVERIFY(left.exec(QStringLiteral("SELECT attemptId FROM WriteAttempt ORDER BY storedId")));
    QStringList ids;
    while (left.next())
        ids << left.value(0).toString();
    QCOMPARE(ids, (QStringList{"now", "yesterday", "within"}));
}

void TestWriteAttemptTable::retryWithinTheKeptTimeIsStillKnown()
{
    // This administrator's connection loses the answer to a submission.
    std::unique_ptr<MysqlDropProxy> proxy;
    std::unique_ptr<Database> viaProxy;
    QString error;
    QVERIFY2(TransactionalWrites::openThroughProxy(m_fixture, proxy, viaProxy, &error),
             qPrintable(error));
    WriteAttempt attempt;
    viaProxy->venueId = 8;
    const ComplianceSubmissionRecord submission = TransactionalWrites::complianceSubmission();
    proxy->dropAt(QStringLiteral("query: COMMIT"), 1, MysqlDropProxy::Drop::AfterAnswer);
    QCOMPARE(viaProxy->submitCompliance(submission, &attempt).result, WriteOutcome::Result::Unknown);
    QVERIFY(proxy->hasDropped());

    // Nearly as long ago as rows are kept, and another administrator's program connects
    // meanwhile: the row stays, and the try again knows its attempt.
    QVERIFY2(m_fixture.testDb.execute(
                 QStringLiteral("UPDATE WriteAttempt SET attemptedDateTimeUTC = UTC_TIMESTAMP() "
                                "- INTERVAL %1 DAY - INTERVAL 1 HOUR")
                     .arg(WriteAttemptTable::KeptDays - 1),
                 &error),
             qPrintable(error));
    connectAsTheProgram(HeadOffice, QString());
    proxy->reset();
    const WriteOutcome again = viaProxy->submitCompliance(submission, &attempt);
    QCOMPARE(again.result, WriteOutcome::Result::AlreadyDone);
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ComplianceSubmission")).toInt(), 1);
}

TARN_TEST_MAIN(TestWriteAttemptTable)
#include "tst_WriteAttemptTable.moc"
