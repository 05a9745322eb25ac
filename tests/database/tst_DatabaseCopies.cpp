/*
 * Runs Database's two copy calls against a real test database and judges them by reading the
 * tables back with SQL. Before each test row init() reseeds the two copied tables, so a test can
 * change rows freely, while one Database object serves the whole run and carries its lastError
 * from test to test. The copy calls are used for their effects: a test copies, checks lastError,
 * then compares row lists taken before and after. Most checks are shared by products and
 * compliance questions through a Kind value, which picks the call, the table and the columns.
 */
#include "DatabaseTestFixture.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

// Copying one venue's products or compliance questions to another venue: the target's rows
// are switched off and the source's live rows copied, all or nothing.
class TestDatabaseCopies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void copyProductsReplacesTargetsLiveSet();
    void copyComplianceReplacesTargetsLiveSet();
    void secondCopyIsMadeAfresh_data();
    void secondCopyIsMadeAfresh();
    void emptySourceSwitchesTargetOffAndSucceeds_data();
    void emptySourceSwitchesTargetOffAndSucceeds();
    void refusedCopiesChangeNothing_data();
    void refusedCopiesChangeNothing();
    void failedStatementLeavesTargetAsItWas_data();
    void failedStatementLeavesTargetAsItWas();

public:
    // Public because the metatype declaration below the class has to name it from outside.
    enum Kind { Products, Compliance };

private:
    void seed();
    // Gives no result of its own, so callers must read m_db->lastError straight afterwards to
    // learn how the copy ended.
    void copy(Kind kind, int source, int target);
    QString table(Kind kind) const;
    QStringList liveRows(Kind kind, int venue);
    QStringList allRows(Kind kind);

    DatabaseTestFixture m_fixture;
    // Opened once in initTestCase() and shared by all tests. Declared after m_fixture, so it is
    // destroyed first, while the fixture still exists.
    std::unique_ptr<Database> m_db;
};

// Lets Kind travel as a column type through addColumn and QFETCH. The macro has to stand at global
// scope, after the enum is complete.
Q_DECLARE_METATYPE(TestDatabaseCopies::Kind)

namespace {
// These numbers are also written out in the seed's SQL and in several queries (venueDbId=11, 22,
// 33), so a change here must be made there too.
const int kSource = 11;
const int kTarget = 22;
const int kBystander = 33;
} // namespace

void TestDatabaseCopies::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_db = m_fixture.open();
    QVERIFY(m_db && m_db->lastError.isEmpty());
}

void TestDatabaseCopies::init()
{
    seed();
}

// Runs even when a test stopped early at a failed check. Without it an injected fault could
// outlive its test and break the next row's statements.
void TestDatabaseCopies::cleanup()
{
    m_fixture.clearInjectedFailure();
}

// Empties the two copied tables but leaves Venue alone, which is why venues go in with INSERT
// IGNORE: from the second call on they are already there. A failed QVERIFY here returns only from
// seed(), but Qt Test still records the failure.
void TestDatabaseCopies::seed()
{
    // The source has three live products and one retired, and three enabled questions and one
    // disabled. 'Entry' carries a previous version (7) and a synchronised time, so a copy that
    // took these along would be noticed. 'Party' has NULL and 'Discount' an empty string as
    // wristband text, and the comparison keeps the two apart. The target has one live and one
    // switched-off row of each kind, the bystander one live row.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(R"SQL(
DELETE FROM Product;
DELETE FROM VenueComplianceQuestion;
INSERT IGNORE INTO Venue (venueDbId, name) VALUES (11, 'Source'), (22, 'Target'), (33, 'Bystander'), (44, 'Empty');
INSERT INTO Product (venueDbId, name, sortOrder, numberOfPeople, numberOfWristbands, price,
    dateTimeUTCAdded, active, oldVenueProductDbId, synchronisedToDateTimeUTC, colourCode, shape,
    priceCanBeEdited, priceShouldBeNegative, visible, `row`, `column`, rowspan, colspan,
    partyItemStatus, productCommissionRate, itemExtraInfo, extraTextForWristband) VALUES
  (11, 'Entry', 1, 1, 1, 15.5, '2020-01-01 00:00:00', 1, 7, '2021-01-01 00:00:00', '255:0:0', 'Rounded',
   1, 0, 1, 2, 3, 1, 2, 'NonPartyItem', 12.5, NULL, 'Grip socks'),
  (11, 'Party', 2, 10, 10, 250, '2020-01-01 00:00:00', 1, NULL, NULL, '0:255:0', 'Square',
   0, 0, 0, 4, 5, 2, 1, 'PartyItem', NULL, 'Other', NULL),
  (11, 'Discount', 3, 0, 0, 5, '2020-01-01 00:00:00', 1, NULL, NULL, '0:0:255', 'Rounded',
   1, 1, 1, 6, 7, 1, 1, 'LessDepositItem', 3, 'CustomDepositItem', ''),
  (11, 'Retired', 4, 1, 1, 9, '2020-01-01 00:00:00', 0, NULL, NULL, '1:1:1', 'Rounded',
   0, 0, 1, 0, 0, 1, 1, 'NonPartyItem', NULL, NULL, NULL),
  (22, 'Old entry', 1, 1, 1, 10, '2019-01-01 00:00:00', 1, NULL, '2021-02-02 00:00:00', '9:9:9', 'Rounded',
   0, 0, 1, 0, 0, 1, 1, 'NonPartyItem', NULL, NULL, NULL),
  (22, 'Old retired', 2, 1, 1, 10, '2019-01-01 00:00:00', 0, NULL, '2021-02-02 00:00:00', '9:9:9', 'Rounded',
   0, 0, 1, 0, 0, 1, 1, 'NonPartyItem', NULL, NULL, NULL),
  (33, 'Bystander', 1, 1, 1, 10, '2019-01-01 00:00:00', 1, NULL, NULL, '9:9:9', 'Rounded',
   0, 0, 1, 0, 0, 1, 1, 'NonPartyItem', NULL, NULL, NULL);
INSERT INTO VenueComplianceQuestion (venueDbId, complianceQuestionDbId, sortOrder, enabled) VALUES
  (11, 101, 1, 1), (11, 102, 2, 1), (11, 103, 3, 0), (11, 104, 4, 1),
  (22, 201, 1, 1), (22, 202, 2, 0),
  (33, 301, 1, 1)
)SQL")));
}

QString TestDatabaseCopies::table(Kind kind) const
{
    return kind == Products ? QStringLiteral("Product") : QStringLiteral("VenueComplianceQuestion");
}

// Sends both kinds through one call so that the data-driven tests need no branch of their own.
void TestDatabaseCopies::copy(Kind kind, int source, int target)
{
    if (kind == Products)
        m_db->copyVenueProducts(source, target);
    else
        m_db->copyVenueCompliance(source, target);
}

// Returns one string per live row, columns joined by '|', as in "101|1". Venue, row key, date
// added, previous version and synchronised time are left out, because they rightly differ between
// a row and its copy. That makes the source's list directly comparable with the target's. A new
// column that should be copied must be added here, or its loss goes unnoticed.
QStringList TestDatabaseCopies::liveRows(Kind kind, int venue)
{
    if (kind == Products)
        return m_fixture.rows(
            QStringLiteral(
                "SELECT name, sortOrder, numberOfPeople, numberOfWristbands, price, colourCode, "
                "shape, "
                "priceCanBeEdited, priceShouldBeNegative, visible, `row`, `column`, rowspan, "
                "colspan, "
                "partyItemStatus, productCommissionRate, itemExtraInfo, extraTextForWristband "
                "FROM Product WHERE active=true AND venueDbId=%1 ORDER BY sortOrder")
                .arg(venue));
    return m_fixture.rows(
        QStringLiteral("SELECT complianceQuestionDbId, sortOrder FROM VenueComplianceQuestion "
                       "WHERE enabled=true AND venueDbId=%1 ORDER BY sortOrder")
            .arg(venue));
}

// Takes all columns, of all venues and of switched-off rows too, so comparing two calls also shows
// a changed flag, a stray new row or a touched bystander. Sorting by the first column keeps the
// two lists in step.
QStringList TestDatabaseCopies::allRows(Kind kind)
{
    return m_fixture.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table(kind)));
}

void TestDatabaseCopies::copyProductsReplacesTargetsLiveSet()
{
    // Read before the copy, so the same list serves as the expected target and as proof that the
    // source itself was not altered.
    const QStringList sourceLive = liveRows(Products, kSource);
    const QStringList bystander
        = m_fixture.rows(QStringLiteral("SELECT * FROM Product WHERE venueDbId=33"));
    // A successful copy must clear old error text; otherwise callers that test lastError would
    // take the success for a failure.
    m_db->lastError = QStringLiteral("left over from an earlier failure");

    m_db->copyVenueProducts(kSource, kTarget);
    QVERIFY2(m_db->lastError.isEmpty(), qPrintable(m_db->lastError));

    // Names, grid, colour, shape, flags, party status, rate and extras arrive unchanged.
    QCOMPARE(liveRows(Products, kTarget), sourceLive);
    QCOMPARE(liveRows(Products, kSource), sourceLive);
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT * FROM Product WHERE venueDbId=33")), bystander);

    // The old rows stay, switched off and no longer marked synchronised.
    QCOMPARE(
        m_fixture.rows(QStringLiteral("SELECT name, active, synchronisedToDateTimeUTC FROM Product "
                                      "WHERE venueDbId=22 AND name LIKE 'Old%' ORDER BY name")),
        (QStringList{QStringLiteral("Old entry|0|NULL"), QStringLiteral("Old retired|0|NULL")}));

    // The copies are new rows: added now, no previous version, not synchronised.
    QCOMPARE(m_fixture.rows(QStringLiteral(
                 "SELECT COUNT(*) FROM Product WHERE venueDbId=22 AND active=true "
                 "AND oldVenueProductDbId IS NULL AND synchronisedToDateTimeUTC IS NULL "
                 "AND dateTimeUTCAdded > UTC_TIMESTAMP() - INTERVAL 5 MINUTE")),
             QStringList{QStringLiteral("3")});
}

void TestDatabaseCopies::copyComplianceReplacesTargetsLiveSet()
{
    m_db->copyVenueCompliance(kSource, kTarget);
    QVERIFY2(m_db->lastError.isEmpty(), qPrintable(m_db->lastError));
    // Question 103 is disabled at the source and so is missing. 104 keeps its sort order 4; the
    // gap is not closed up.
    QCOMPARE(
        liveRows(Compliance, kTarget),
        (QStringList{QStringLiteral("101|1"), QStringLiteral("102|2"), QStringLiteral("104|4")}));
    // Ids above 200 are the target's own questions, as the copied ones are 101 to 104. 201 has
    // been switched off, and 202, off from the start, stays off.
    QCOMPARE(m_fixture.rows(QStringLiteral(
                 "SELECT complianceQuestionDbId, enabled FROM VenueComplianceQuestion "
                 "WHERE venueDbId=22 AND complianceQuestionDbId > 200 ORDER BY 1")),
             (QStringList{QStringLiteral("201|0"), QStringLiteral("202|0")}));
    QCOMPARE(liveRows(Compliance, kBystander), QStringList{QStringLiteral("301|1")});
}

void TestDatabaseCopies::secondCopyIsMadeAfresh_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("sourceChanged");
    QTest::newRow("products, source unchanged") << Products << false;
    QTest::newRow("products, source changed") << Products << true;
    QTest::newRow("compliance, source unchanged") << Compliance << false;
    QTest::newRow("compliance, source changed") << Compliance << true;
}

// A copy asked for again is made again, also when the target holds the source's rows
// already: fresh rows, no longer marked synchronised, are how the venue's consoles are made
// to fetch the list anew.
void TestDatabaseCopies::secondCopyIsMadeAfresh()
{
    QFETCH(Kind, kind);
    QFETCH(bool, sourceChanged);
    copy(kind, kSource, kTarget);
    QVERIFY2(m_db->lastError.isEmpty(), qPrintable(m_db->lastError));
    const QString key = kind == Products ? QStringLiteral("venueProductDbId")
                                         : QStringLiteral("venueComplianceQuestionDbId");
    const QString liveFlag = kind == Products ? QStringLiteral("active") : QStringLiteral("enabled");
    const QString liveKeys = QStringLiteral("SELECT %1 FROM %2 WHERE venueDbId=22 AND %3=true")
                                 .arg(key, table(kind), liveFlag);
    // Holds row keys, not contents, since a second copy of an unchanged source has equal contents
    // and only the keys tell new rows from old. For either kind there are three, so after the
    // second copy 2 + 3 = 5 target rows must be switched off.
    const QStringList firstCopy = m_fixture.rows(liveKeys);
    // With no keys the later check for reused rows would pass without testing anything.
    QVERIFY(!firstCopy.isEmpty());
    // The venue's consoles fetched the first copy.
    if (kind == Products)
        QVERIFY(m_fixture.testDb.execute(QStringLiteral(
            "UPDATE Product SET synchronisedToDateTimeUTC='2024-01-01 00:00:00' WHERE venueDbId=22")));
    // Either change shows in liveRows(): the price of 'Entry' goes from 15.5 to 16, or question
    // 102 moves from sort order 2 to 9 and so behind 104.
    if (sourceChanged) {
        QVERIFY(m_fixture.testDb.execute(
            kind == Products
                ? QStringLiteral("UPDATE Product SET price=16 WHERE venueDbId=11 AND name='Entry'")
                : QStringLiteral("UPDATE VenueComplianceQuestion SET sortOrder=9 WHERE "
                                 "venueDbId=11 AND complianceQuestionDbId=102")));
    }
    // Must be read after the change above, as the second copy is expected to bring the new values.
    const QStringList sourceLive = liveRows(kind, kSource);

    copy(kind, kSource, kTarget);
    QVERIFY2(m_db->lastError.isEmpty(), qPrintable(m_db->lastError));
    QCOMPARE(liveRows(kind, kTarget), sourceLive);
    // New rows: none of the first copy's is live any more.
    for (const QString &row : m_fixture.rows(liveKeys))
        QVERIFY2(!firstCopy.contains(row), qPrintable(row));
    // Two switched-off copies of the source's live rows plus the target's original two.
    QCOMPARE(m_fixture.testDb
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE venueDbId=22 AND %2=false")
                             .arg(table(kind), liveFlag))
                 .toInt(),
             2 + firstCopy.size());
    // Counts switched-off rows as well: the UPDATE above stamped all five of the target's
    // products, and the copy has to clear each stamp. The stamp is checked for products only.
    if (kind == Products)
        QCOMPARE(m_fixture.testDb
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM Product WHERE venueDbId=22 AND "
                                            "synchronisedToDateTimeUTC IS NOT NULL"))
                     .toInt(),
                 0);
}

void TestDatabaseCopies::emptySourceSwitchesTargetOffAndSucceeds_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("products") << Products;
    QTest::newRow("compliance") << Compliance;
}

// The target starts with one live row of each kind, so an empty result shows that the switch-off
// took place. Venue 44 exists, which sets this case apart from a source that is not there, where
// the copy is refused.
void TestDatabaseCopies::emptySourceSwitchesTargetOffAndSucceeds()
{
    QFETCH(Kind, kind);
    const int emptyVenue = 44; // a venue with neither products nor a checklist
    copy(kind, emptyVenue, kTarget);
    QVERIFY2(m_db->lastError.isEmpty(), qPrintable(m_db->lastError));
    QVERIFY(liveRows(kind, kTarget).isEmpty());
}

void TestDatabaseCopies::refusedCopiesChangeNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("expectedText");
    // Four refusals for each kind, eight rows in all. Venue 55 is not among those the seed
    // inserts.
    for (Kind kind : {Products, Compliance}) {
        const QByteArray name = kind == Products ? "products" : "compliance";
        // Copying a venue onto itself would switch off the rows it copies.
        QTest::newRow(name + ": same venue")
            << kind << kSource << kSource << QStringLiteral("from itself");
        // -1: no venue chosen as the target.
        QTest::newRow(name + ": no target")
            << kind << kSource << -1 << QStringLiteral("No venue to copy");
        // A target deleted since it was chosen: its rows would belong to no venue.
        QTest::newRow(name + ": target not there")
            << kind << kSource << 55 << QStringLiteral("The venue 55 could not be read: it is not there.");
        // A source deleted since it was chosen has nothing to copy: the target would be left
        // with no live rows.
        QTest::newRow(name + ": source not there")
            << kind << 55 << kTarget << QStringLiteral("The venue 55 could not be read: it is not there.");
    }
}

void TestDatabaseCopies::refusedCopiesChangeNothing()
{
    QFETCH(Kind, kind);
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(QString, expectedText);
    // Covers the whole table, so a refusal that touched the source or another venue would fail as
    // well as one that touched the target.
    const QStringList before = allRows(kind);
    copy(kind, source, target);
    QVERIFY2(m_db->lastError.contains(expectedText), qPrintable(m_db->lastError));
    // The marker must be the very end of the message, line break included; the reason for the
    // refusal comes before it.
    QVERIFY(m_db->lastError.endsWith(QStringLiteral("COPY ABORTED\n")));
    QCOMPARE(allRows(kind), before);
}

// The failing event picks the step that breaks: UPDATE hits the switch-off, INSERT the copying. In
// the INSERT rows the switch-off has already run, so these are the ones that show it being undone.
void TestDatabaseCopies::failedStatementLeavesTargetAsItWas_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("failingEvent");
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("products: switch-off fails")
        << Products << QStringLiteral("UPDATE")
        << QStringLiteral("\nError disabling products. COPY ABORTED\n");
    QTest::newRow("products: copy fails after switch-off")
        << Products << QStringLiteral("INSERT")
        << QStringLiteral("\nError copying products. COPY ABORTED\n");
    QTest::newRow("compliance: switch-off fails")
        << Compliance << QStringLiteral("UPDATE")
        << QStringLiteral("\nError disabling Compliance questions. COPY ABORTED\n");
    QTest::newRow("compliance: copy fails after switch-off")
        << Compliance << QStringLiteral("INSERT")
        << QStringLiteral("\nError copying Compliance questions. COPY ABORTED\n");
}

void TestDatabaseCopies::failedStatementLeavesTargetAsItWas()
{
    QFETCH(Kind, kind);
    QFETCH(QString, failingEvent);
    QFETCH(QString, expectedText);
    const QStringList before = allRows(kind);
    // Must follow the snapshot and precede the copy; init() has already seeded the table, so the
    // seed's own inserts are not hit.
    m_fixture.injectFailure(table(kind), failingEvent);

    copy(kind, kSource, kTarget);
    // The message is checked in three parts: it starts with the method's name, names the step that
    // failed, and includes the text of the injected fault.
    QVERIFY2(m_db->lastError.contains(expectedText), qPrintable(m_db->lastError));
    QVERIFY(m_db->lastError.contains(QStringLiteral("injected failure")));
    const QString method = kind == Products ? QStringLiteral("Database::copyVenueProducts->")
                                            : QStringLiteral("Database::copyVenueCompliance->");
    QVERIFY(m_db->lastError.startsWith(method));
    // The switch-off was taken back with the failed copy: the target keeps its live rows.
    QCOMPARE(allRows(kind), before);

    // The connection is usable again once the fault is gone.
    m_fixture.clearInjectedFailure();
    // Uses the same Database object, so a transaction left open or error text left behind by the
    // failed attempt would show up here.
    copy(kind, kSource, kTarget);
    QVERIFY2(m_db->lastError.isEmpty(), qPrintable(m_db->lastError));
    QCOMPARE(liveRows(kind, kTarget), liveRows(kind, kSource));
}

TARN_TEST_MAIN(TestDatabaseCopies)
#include "tst_DatabaseCopies.moc"
