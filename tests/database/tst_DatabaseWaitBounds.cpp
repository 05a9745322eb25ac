#include "DatabaseTestFixture.h"
#include "DeploymentConfig.h"
#include "HeldLock.h"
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

// A statement held up by another session's lock ends at the bound the program sets on its
// sessions, tells the wait, and leaves nothing half-written; also on a session that the
// client library opened anew after its connection was lost.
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

private:
    void seedVenues();
    QStringList offsets() { return m_fixture.rows(QStringLiteral(
        "SELECT name, gmtOffsetHours FROM Venue ORDER BY venueDbId")); }

    DatabaseTestFixture m_fixture;
    std::unique_ptr<Database> m_db;
    // Another session, in a client process of its own, holds the lock for the hang bound.
    HeldLock m_lock{m_fixture.testDb, HangBoundSeconds};
};

void TestDatabaseWaitBounds::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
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
    m_db.reset();
    DeploymentConfig::instance().setValue(QStringLiteral("database/lockWaitSeconds"), QString());
}

void TestDatabaseWaitBounds::seedVenues()
{
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "INSERT INTO Venue (venueDbId, name, country, region, gmtOffsetHours) VALUES "
        "(1, 'Parramatta', 'Australia', 'NSW', 10), (2, 'Penrith', 'Australia', 'NSW', 10), "
        "(6, 'Auckland', 'New Zealand', 'Auckland', 12), "
        "(7, 'Christchurch', 'New Zealand', 'Canterbury', 12)")));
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
        const QVariant sessionId = [&] {
            QSqlQuery id(m_db->database);
            return id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next() ? id.value(0)
                                                                                 : QVariant();
        }();
        QVERIFY(sessionId.isValid());
        QVERIFY(m_fixture.testDb.execute(QStringLiteral("KILL %1").arg(sessionId.toLongLong())));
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

TARN_TEST_MAIN(TestDatabaseWaitBounds)
#include "tst_DatabaseWaitBounds.moc"
