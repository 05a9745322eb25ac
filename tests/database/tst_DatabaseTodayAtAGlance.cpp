#include "DatabaseTestFixture.h"
#include "FailureInjection.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

// The today-at-a-glance figures of the current venue from seeded orders, and how failures
// are reported.
class TestDatabaseTodayAtAGlance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void figures_data();
    void figures();
    void noOrdersGivesZeros();
    void failedQueriesAreReportedAndOthersStillRun();
    void unreachableDatabaseIsAFailure();

private:
    // Runs the statistics for "now" 2024-05-04 15:10 UTC; figures start at -7 so untouched
    // ones show. Returns the method's result.
    bool run(QList<int> *figures, Database *db = nullptr);

    DatabaseTestFixture m_fixture;
    std::unique_ptr<Database> m_db;
    SchemaDamage m_damage{m_fixture.testDb};
};

namespace {
const int kVenue = 8;

QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Venue 8 has 60-minute sessions. Counted: 1 (09:00), 2 (14:10), 3 (14:30), 4 (15:05) and
// the void order 10 (12:00). Never counted as entrants: yesterday's order, a removed order
// (whose void line still counts as a void), a replaced one, another venue's, a disregarded
// one.
const char *const kOrders = R"SQL(
INSERT INTO Venue (venueDbId, name, sessionDurationMinutes) VALUES (8, 'Kew', 60);
INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, removedByCustomer, replacedByOrderDbId,
    disregardOrderProductFromInvoice) VALUES
  (1, 8, '2024-05-04 09:00:00', 0, NULL, 0),
  (2, 8, '2024-05-04 14:10:00', 0, NULL, 0),
  (3, 8, '2024-05-04 14:30:00', 0, NULL, 0),
  (4, 8, '2024-05-04 15:05:00', 0, NULL, 0),
  (5, 8, '2024-05-03 23:00:00', 0, NULL, 0),
  (6, 8, '2024-05-04 10:00:00', 1, NULL, 0),
  (7, 8, '2024-05-04 14:20:00', 0, 1, 0),
  (8, 9, '2024-05-04 14:20:00', 0, NULL, 0),
  (9, 8, '2024-05-04 14:20:00', 0, NULL, 1),
  (10, 8, '2024-05-04 12:00:00', 0, NULL, 0);
INSERT INTO OrderProduct (orderDbId, venueDbId, numberOfPeople, numberOfWristbands, price) VALUES
  (1, 8, 3, 2, 30), (2, 8, 2, 2, 20), (3, 8, 3, 2, 30), (3, 8, 1, 1, 10), (4, 8, 1, 1, 10),
  (5, 8, 50, 50, 1), (6, 8, 50, 50, 1), (6, 8, -1, -1, -10), (7, 8, 50, 50, 1),
  (8, 8, 50, 50, 1), (9, 8, 50, 50, 1), (10, 8, -1, -1, -10)
)SQL";
} // namespace

void TestDatabaseTodayAtAGlance::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_db = m_fixture.open();
    QVERIFY(m_db && m_db->lastError.isEmpty());
}

void TestDatabaseTodayAtAGlance::init()
{
    DatabaseTestFixture::setUtcOffsetSeconds(0);
    QVERIFY(m_fixture.testDb.truncateAll());
    QVERIFY(m_fixture.testDb.execute(QLatin1String(kOrders)));
    QVERIFY(m_db->setVenueId(kVenue));
    m_db->lastError.clear();
}

void TestDatabaseTodayAtAGlance::cleanup()
{
    m_damage.repair();
}

bool TestDatabaseTodayAtAGlance::run(QList<int> *figures, Database *db)
{
    QVector<int> f(10, -7);
    const QDateTime t0 = utc(QStringLiteral("2024-05-04 15:00"));
    const bool result = (db ? db : m_db.get())
                            ->getTodayAtAGlanceStatistics(utc(QStringLiteral("2024-05-04 15:10")),
                                                          f[0], f[1], f[2], f[3], t0,
                                                          t0.addSecs(1800), t0.addSecs(3600),
                                                          t0.addSecs(5400), f[4], f[5], f[6], f[7]);
    *figures = f.mid(0, 8).toList();
    return result;
}

void TestDatabaseTodayAtAGlance::figures_data()
{
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<QList<int>>("expected");

    // Entrants today, supervising adults today, entrants now, adults now, expiring by t1,
    // t2 and t3 (an order ending exactly on t1 counts in both neighbouring windows), voids.
    QTest::newRow("computer on UTC") << 0 << QList<int>{9, 2, 7, 1, 6, 4, 1, 2};
    // Ten hours ahead of UTC, "today" began at 14:00 UTC: only orders 2, 3 and 4, and the
    // voids were yesterday.
    QTest::newRow("computer ten hours ahead") << -36000 << QList<int>{7, 1, 7, 1, 6, 4, 1, 0};
}

void TestDatabaseTodayAtAGlance::figures()
{
    QFETCH(int, offsetSeconds);
    QFETCH(QList<int>, expected);
    DatabaseTestFixture::setUtcOffsetSeconds(offsetSeconds);

    QList<int> figures;
    QVERIFY2(run(&figures), qPrintable(m_db->lastError));
    QCOMPARE(figures, expected);
    QCOMPARE(m_db->lastError, QString());
}

void TestDatabaseTodayAtAGlance::noOrdersGivesZeros()
{
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("DELETE FROM OrderProduct")));
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("DELETE FROM `Order` WHERE replacedByOrderDbId IS NOT NULL")));
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("DELETE FROM `Order`")));
    QList<int> figures;
    QVERIFY(run(&figures));
    QCOMPARE(figures, (QList<int>{0, 0, 0, 0, 0, 0, 0, 0}));
}

void TestDatabaseTodayAtAGlance::failedQueriesAreReportedAndOthersStillRun()
{
    // Without this column the five entrant queries fail; the voids query does not use it.
    m_damage.renameColumn(QStringLiteral("Order"), QStringLiteral("removedByCustomer"),
                          QStringLiteral("TINYINT(1) NOT NULL DEFAULT 0"));
    m_db->lastError = QStringLiteral("earlier call;");

    QList<int> figures;
    QVERIFY(!run(&figures));
    QCOMPARE(figures, (QList<int>{-7, -7, -7, -7, -7, -7, -7, 2}));

    const QString error = m_db->lastError;
    QVERIFY2(error.startsWith(QStringLiteral("earlier call;Database::getTodayAtAGlanceStatistics->")),
             qPrintable(error));
    QCOMPARE(error.count(QStringLiteral("\nError getting number of entrants today.\nError is ")), 2);
    QCOMPARE(error.count(QStringLiteral("\nError getting number of entrants expiring at time ")), 3);
    QVERIFY(!error.contains(QStringLiteral("number of voids")));
    // Each message ends with the values that matter: the first with the start of today,
    // now and the venue; an expiry window with the session length, its ends and the venue.
    QVERIFY(error.contains(QStringLiteral("\n20240504 000000\n20240504 151000\n8")));
    QVERIFY(error.contains(QStringLiteral("\n60\n20240504 153000\n20240504 160000\n8")));
    QVERIFY(error.endsWith(QStringLiteral("\n60\n20240504 160000\n20240504 163000\n8")));

    // A second failing call adds its messages after the first call's.
    run(&figures);
    QCOMPARE(m_db->lastError.count(QStringLiteral("expiring at time 3")), 2);
    QVERIFY(m_db->lastError.startsWith(error));
}

void TestDatabaseTodayAtAGlance::unreachableDatabaseIsAFailure()
{
    std::unique_ptr<Database> broken = unreachableDatabase(m_fixture.testDb, kVenue);

    // No figures could be read: that is a failure, not an empty day.
    QList<int> figures;
    QVERIFY(!run(&figures, broken.get()));
    QCOMPARE(figures, (QList<int>{-7, -7, -7, -7, -7, -7, -7, -7}));
    QVERIFY2(broken->lastError.contains(QStringLiteral("Can't open database")), qPrintable(broken->lastError));
}

TARN_TEST_MAIN(TestDatabaseTodayAtAGlance)
#include "tst_DatabaseTodayAtAGlance.moc"
