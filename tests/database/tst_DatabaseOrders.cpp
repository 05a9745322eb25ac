/*
 * Runs the order operations of Database against a live test database and then reads the tables
 * back, so the stored rows count as much as the return value. One fixture and one Database object
 * serve the whole run. Before each case init() empties the tables, seeds one order for each of two
 * venues and resets the venue, the error text and the clock offset. Taking snapshot() before and
 * after a call shows that nothing was written. Failures are provoked with triggers, which
 * cleanup() takes away so that the next case can be seeded again.
 */
#include "DatabaseTestFixture.h"
#include "FailureInjection.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

// Removing an order, parking a guest list and finalising a party, read back from the tables.
class TestDatabaseOrders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void removeOrder_data();
    void removeOrder();
    void removeOrderLeavesOtherVenuesAlone();
    void removeOrderFailedStatement();

    void saveGuestListStoresCounts();
    void saveGuestListFailure();

    void finaliseParty();
    void finaliseOrdinaryOrder();
    void finaliseUnknownOrderWritesNothing();
    void finaliseWithoutDatabaseHandsOutNoId();
    void finaliseFailureRollsEverythingBack_data();
    void finaliseFailureRollsEverythingBack();
    void finaliseRefusesGuestsWithoutAProduct_data();
    void finaliseRefusesGuestsWithoutAProduct();

private:
    // Every row of the tables that a finalisation writes, for before/after comparisons.
    QStringList snapshot();
    GuestListData partyGuestList() const;

    // Declared before m_db so that it is destroyed after it: members go in reverse order, and m_db
    // comes from this fixture's open().
    DatabaseTestFixture m_fixture;
    std::unique_ptr<Database> m_db;
};

namespace {
// The SQL in init() and the expected rows spell these ids out as literals, so a change to a
// constant has to be repeated there.
const int kVenue = 8;
// Ids beyond 32 bits: they must survive every step whole.
const qint64 kOrder = 5000000001LL;
// Cut to 32 bits, 5000000001 would become 705032705 and 5000000002 would become 705032706. Neither
// is seeded, so a narrowed id finds no row and the case fails.
const qint64 kOtherOrder = 5000000002LL;
const int kPartyProduct = 101;
const int kOverAgeProduct = 103;
const int kUnderAgeProduct = 104;
// Products 104 and 105 are on no seeded line. A line for 105 in the replacement order can
// therefore come only from allocating guests, not from copying.
const int kCateredProduct = 105;
} // namespace

// Runs once, before the cases. If it fails or skips, Qt Test runs none of them, which is why they
// use m_db without checking it for null.
void TestDatabaseOrders::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_db = m_fixture.open();
    QVERIFY(m_db && m_db->lastError.isEmpty());
}

// Qt Test calls this before every case and every data row, and leaves the case out if a check
// fails here. The cases can thus count on two orders, five product lines, two guest lists and no
// no-shows.
void TestDatabaseOrders::init()
{
    // The offset is set through a static call and outlives the case that changed it: removeOrder()
    // leaves it at -36000.
    DatabaseTestFixture::setUtcOffsetSeconds(0);
    m_db->venueId = kVenue;
    m_db->lastError.clear();
    QVERIFY(m_fixture.testDb.truncateAll());
    // A pre-booked party of venue 8 with a party line, an allowed extra, the order's own
    // over-age line and a deposit; and an order of venue 9 that must never change.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(R"SQL(
INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, messagePrinted, preBooked,
    preBookedIsFinalised, numWristbandsPrinted, passportStamped, numToysRedeemed, postponeInvoice,
    ordersToAddDbId) VALUES
  (5000000001, 8, '2024-05-04 01:00:00', 'Happy 7th Sam', 1, 0, 0, 1, 2, 1, 77),
  (5000000002, 9, '2024-05-04 02:00:00', 'Other venue', 1, 0, 0, 0, 0, 0, NULL);
INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople,
    numberOfWristbands, price, returningCustomer) VALUES
  (5000000001, 8, 101, 10, 10, 300, 1),
  (5000000001, 8, 102, 2, 2, 20, 0),
  (5000000001, 8, 103, 1, 1, 15, 0),
  (5000000001, 8, 106, 0, 0, -100, 0),
  (5000000002, 9, 101, 10, 10, 300, 0);
INSERT INTO GuestListData (orderDbId, venueDbId, guestsRecorded, overAgeQuantity,
    underAgeQuantity, cateredPartyQuantity) VALUES
  (5000000001, 8, 11, 0, 0, 0),
  (5000000002, 9, 4, 0, 0, 0)
)SQL")));
}

// Runs after a failed case too. An insert trigger left on one of the seeded tables would make the
// next init() fail.
void TestDatabaseOrders::cleanup()
{
    m_fixture.clearInjectedFailure();
}

// Reads four tables whole and appends their rows to one list, so two snapshots are equal only if
// both venues' rows match in every column, time stamps included. The sorting keeps a different row
// order from the server from looking like a change.
QStringList TestDatabaseOrders::snapshot()
{
    QStringList rows;
    rows << m_fixture.rows(QStringLiteral("SELECT * FROM `Order` ORDER BY orderDbId"))
         << m_fixture.rows(QStringLiteral("SELECT * FROM OrderProduct ORDER BY orderProductDbId"))
         << m_fixture.rows(QStringLiteral("SELECT * FROM GuestListData ORDER BY 1"))
         << m_fixture.rows(QStringLiteral("SELECT * FROM NoShow ORDER BY 1"));
    return rows;
}

// Describes the seeded party with three over-age, no under-age and two catered guests, so a
// finalisation has five guest lines to add. Each call returns a fresh object, which a case may
// alter without affecting the others.
GuestListData TestDatabaseOrders::partyGuestList() const
{
    GuestListData guests;
    guests.partyProductDbId = kPartyProduct;
    guests.partyProductPrice = 300;
    guests.partyGuestsIncluded = 10;
    guests.guestsRecorded = 20;
    // The two wristbands of the extra, product 102. They come on top of the 20 recorded guests,
    // which is how the replacement order gets 22 printed wristbands.
    guests.nonPartyWristbands = 2;
    guests.overAgeProductDbId = kOverAgeProduct;
    guests.overAgeProductPrice = 15;
    // The seeded order has a single over-age line. Ending up with three such lines, not four,
    // shows that the old line is left out of the copy.
    guests.overAgeQuantity = 3;
    guests.underAgeProductDbId = kUnderAgeProduct;
    guests.underAgeProductPrice = 12;
    guests.underAgeQuantity = 0;
    guests.cateredPartyProductDbId = kCateredProduct;
    guests.cateredPartyProductPrice = 25;
    guests.cateredPartyQuantity = 2;
    // Sum of the seeded lines of venue 8: 10 + 2 + 1 + 0 = 13, for people and wristbands alike.
    guests.totalPeople = 13;
    guests.totalWristbands = 13;
    return guests;
}

// A replacement of -1 tells the test to leave the third argument out, so the call without a
// replacement is covered too and must store SQL NULL.
void TestDatabaseOrders::removeOrder_data()
{
    QTest::addColumn<qint64>("replacement");
    QTest::addColumn<QString>("expectedReplacement");

    QTest::newRow("no replacement") << qint64(-1) << QStringLiteral("NULL");
    QTest::newRow("replaced by another order") << kOtherOrder << QStringLiteral("5000000002");
}

void TestDatabaseOrders::removeOrder()
{
    QFETCH(qint64, replacement);
    QFETCH(QString, expectedReplacement);
    DatabaseTestFixture::setUtcOffsetSeconds(-36000);
    // A successful removal leaves an earlier error text alone, whereas saveGuestListData() empties
    // it. The planted text makes that visible.
    m_db->lastError = QStringLiteral("left over");
    // Lower bound for the stamp, taken before the call. With an offset of -36000 a local time of
    // 20:00:00 has to be stored as 10:00:00. The two seconds are slack, and the upper bound lies
    // ten seconds after this one, so the call has about eight seconds to finish.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-36000 - 2);

    const QString reason = QStringLiteral("Removed by customer UTC Date Time 2024-05-04 10:00");
    QVERIFY(replacement == -1 ? m_db->removeOrder(kOrder, reason).isStored()
                              : m_db->removeOrder(kOrder, reason, replacement).isStored());
    QCOMPARE(m_db->lastError, QStringLiteral("left over"));

    // rows() yields one text per row, with the columns joined by a bar and SQL NULL written as
    // NULL. The expected texts in all cases rely on that form.
    const QStringList rows = m_fixture.rows(QStringLiteral(
        "SELECT removedByCustomer, reasonRemoved, replacedByOrderDbId FROM `Order` "
        "WHERE orderDbId=5000000001"));
    QCOMPARE(rows, QStringList{QStringLiteral("1|%1|%2").arg(reason, expectedReplacement)});
    // The stamp is this computer's clock moved to UTC by the measured offset.
    const QDateTime stamp = m_fixture.testDb
                                .scalar(QStringLiteral("SELECT lastUpdatedDateTimeUTC FROM `Order` "
                                                       "WHERE orderDbId=5000000001"))
                                .toDateTime();
    QVERIFY2(stamp >= before && stamp <= before.addSecs(10), qPrintable(stamp.toString()));
}

void TestDatabaseOrders::removeOrderLeavesOtherVenuesAlone()
{
    const QStringList before = snapshot();
    // The other venue's order is not the current venue's: nothing changes, and that is no
    // error.
    QVERIFY(m_db->removeOrder(kOtherOrder, QStringLiteral("not ours")).isStored());
    // The snapshot includes lastUpdatedDateTimeUTC, so even a new stamp on the other order would
    // be noticed.
    QCOMPARE(snapshot(), before);
}

void TestDatabaseOrders::removeOrderFailedStatement()
{
    // The trigger makes the server refuse the update while the connection keeps working, so this
    // is the path of a failed statement and not of a lost database.
    m_fixture.injectFailure(QStringLiteral("Order"), QStringLiteral("UPDATE"));
    QVERIFY(!m_db->removeOrder(kOrder, QStringLiteral("reason")).isStored());
    // removeOrder() returns only a status, so the details have to be in lastError: the method's
    // name first, then a fixed heading, then the server's own message.
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::removeOrder->")),
             qPrintable(m_db->lastError));
    QVERIFY(m_db->lastError.contains(
        QStringLiteral("\nError updating order for removed status.\nError is ")));
    QVERIFY(m_db->lastError.contains(QStringLiteral("injected failure")));
    // The statement with its values follows, the 64-bit id whole.
    QVERIFY(m_db->lastError.contains(QStringLiteral("5000000001")));
}

void TestDatabaseOrders::saveGuestListStoresCounts()
{
    m_db->lastError = QStringLiteral("left over");
    GuestListData guests = partyGuestList();
    // The four counts differ from each other and from the seeded 11, 0, 0 and 0, so a value
    // written to the wrong column shows. The catered 9 must not turn up at all.
    guests.guestsRecorded = 17;
    guests.overAgeQuantity = 5;
    guests.underAgeQuantity = 6;
    guests.cateredPartyQuantity = 9;
    QCOMPARE(m_db->saveGuestListData(kOrder, guests), QString());
    QCOMPARE(m_db->lastError, QString());

    // Parking stores the three counts only; the catered count waits for finalisation.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT orderDbId, venueDbId, guestsRecorded, "
                                           "overAgeQuantity, underAgeQuantity, cateredPartyQuantity "
                                           "FROM GuestListData ORDER BY orderDbId")),
             (QStringList{QStringLiteral("5000000001|8|17|5|6|0"),
                          QStringLiteral("5000000002|9|4|0|0|0")}));

    // The other venue's guest list is out of reach.
    QCOMPARE(m_db->saveGuestListData(kOtherOrder, guests), QString());
    // The call reported no error although it matched no row. The other venue's list still has to
    // show its 4 and not the 17 that was passed.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT guestsRecorded FROM GuestListData "
                                           "WHERE orderDbId=5000000002")),
             QStringList{QStringLiteral("4")});
}

void TestDatabaseOrders::saveGuestListFailure()
{
    m_fixture.injectFailure(QStringLiteral("GuestListData"), QStringLiteral("UPDATE"));
    const QString error = m_db->saveGuestListData(kOrder, partyGuestList());
    QVERIFY2(error.startsWith(QStringLiteral("Database::saveGuestListData->")), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("\nError updating Guest List Data.\nError is ")));
    // The text is handed back and also kept in lastError, and both have to be the same so that
    // callers can use either.
    QCOMPARE(m_db->lastError, error);
}

// Follows one successful finalisation through its steps: replacement order, copied lines,
// allocated guests, guest list, old order, no-shows. The failure cases further down break the same
// steps one at a time.
void TestDatabaseOrders::finaliseParty()
{
    qint64 newOrder = 0;
    const QString error = m_db->finaliseGuestListData(kOrder, partyGuestList(), 4, newOrder);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The replacement is a new row with an id of its own, above both seeded ones. The seeded order
    // is kept and not rewritten.
    QVERIFY(newOrder > kOtherOrder);
    const QString n = QString::number(newOrder);

    // The replacement copies the order, is finalised and records guests plus extras.
    QCOMPARE(m_fixture.rows(QStringLiteral(
                 "SELECT venueDbId, dateTimeUTC, messagePrinted, preBooked, preBookedIsFinalised, "
                 "numWristbandsPrinted, passportStamped, numToysRedeemed, postponeInvoice, "
                 "ordersToAddDbId, removedByCustomer, replacedByOrderDbId "
                 "FROM `Order` WHERE orderDbId=%1").arg(n)),
             QStringList{QStringLiteral("8|2024-05-04 01:00:00|Happy 7th Sam|1|1|22|1|2|1|77|0|NULL")});
    // Checked apart from the other columns because its value depends on the clock, so the test
    // only asks that it is set.
    QVERIFY(!m_fixture.testDb
                 .scalar(QStringLiteral("SELECT lastUpdatedDateTimeUTC FROM `Order` WHERE orderDbId=%1")
                             .arg(n))
                 .isNull());

    // A party's lines are copied as they are, without the guest products' own lines; then
    // one line per allocated guest: three over age before two catered.
    QCOMPARE(m_fixture.rows(QStringLiteral(
                 "SELECT venueDbId, venueProductDbId, numberOfPeople, numberOfWristbands, price, "
                 "returningCustomer FROM OrderProduct WHERE orderDbId=%1 ORDER BY orderProductDbId")
                                .arg(n)),
             (QStringList{QStringLiteral("8|101|10|10|300|1"), QStringLiteral("8|102|2|2|20|0"),
                          QStringLiteral("8|106|0|0|-100|0"), QStringLiteral("8|103|1|1|15|0"),
                          QStringLiteral("8|103|1|1|15|0"), QStringLiteral("8|103|1|1|15|0"),
                          QStringLiteral("8|105|1|1|25|0"), QStringLiteral("8|105|1|1|25|0")}));

    // The guest list moves to the replacement with the final counts.
    QCOMPARE(m_fixture.rows(QStringLiteral(
                 "SELECT orderDbId, venueDbId, guestsRecorded, overAgeQuantity, underAgeQuantity, "
                 "cateredPartyQuantity FROM GuestListData ORDER BY venueDbId")),
             (QStringList{QStringLiteral("%1|8|20|3|0|2").arg(n),
                          QStringLiteral("5000000002|9|4|0|0|0")}));

    // The old order is replaced, and the no-shows are recorded against the new one.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT removedByCustomer, reasonRemoved, replacedByOrderDbId "
                                           "FROM `Order` WHERE orderDbId=5000000001")),
             QStringList{QStringLiteral("1|Party Finalised - Order Replaced|%1").arg(n)});
    // There is no WHERE here on purpose: exactly one no-show row may exist, and it must name the
    // replacement, not the old order.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT venueDbId, orderDbId, number FROM NoShow")),
             QStringList{QStringLiteral("8|%1|4").arg(n)});

    // The old order's own lines stay as they were.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT COUNT(*) FROM OrderProduct WHERE orderDbId=5000000001")),
             QStringList{QStringLiteral("4")});
}

void TestDatabaseOrders::finaliseOrdinaryOrder()
{
    // Not a party: every copied line carries the recorded guests as wristbands and the
    // ordered people adjusted by them.
    GuestListData guests;
    // No party product is set, which makes this an ordinary order. The expected 15 people per line
    // fit 12 + 13 - 10, the ordered people plus the recorded guests less the non-party wristbands.
    // Each line gets 13 wristbands, whatever it had before.
    guests.guestsRecorded = 13;
    guests.totalPeople = 12;
    guests.nonPartyWristbands = 10;
    qint64 newOrder = 0;
    const QString error = m_db->finaliseGuestListData(kOrder, guests, 0, newOrder);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString n = QString::number(newOrder);

    // Here 13 is the recorded guests alone. The 10 non-party wristbands are not added, unlike in
    // the party case, where 20 + 2 gave 22.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT numWristbandsPrinted, preBookedIsFinalised "
                                           "FROM `Order` WHERE orderDbId=%1").arg(n)),
             QStringList{QStringLiteral("13|1")});
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT venueProductDbId, numberOfPeople, numberOfWristbands, "
                                           "price FROM OrderProduct WHERE orderDbId=%1 "
                                           "ORDER BY orderProductDbId").arg(n)),
             (QStringList{QStringLiteral("101|15|13|300"), QStringLiteral("102|15|13|20"),
                          QStringLiteral("103|15|13|15"), QStringLiteral("106|15|13|-100")}));
    // No no-shows, no row.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT COUNT(*) FROM NoShow")), QStringList{QStringLiteral("0")});
}

void TestDatabaseOrders::finaliseUnknownOrderWritesNothing()
{
    const QStringList before = snapshot();
    // Starts at 0 so that the -1 expected afterwards can only have been written by the call.
    qint64 newOrder = 0;
    // The other venue's order cannot be finalised here: no replacement, nothing copied.
    const QString error = m_db->finaliseGuestListData(kOtherOrder, partyGuestList(), 2, newOrder);
    QVERIFY2(error.startsWith(QStringLiteral("Database::finaliseGuestListData->")), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("\nError adding replacement order for finalised party.\n")));
    QCOMPARE(newOrder, qint64(-1));
    QCOMPARE(snapshot(), before);
}

void TestDatabaseOrders::finaliseWithoutDatabaseHandsOutNoId()
{
    const QStringList before = snapshot();
    // Only this object lacks a connection. The snapshots go through the fixture, which still
    // reaches the database and can confirm that the rows are untouched.
    std::unique_ptr<Database> broken = unreachableDatabase(m_fixture.testDb, kVenue);
    // The caller's variable may hold anything; a failed finalisation never leaves an id in it.
    qint64 newOrder = 123;
    const QString error = broken->finaliseGuestListData(kOrder, partyGuestList(), 2, newOrder);
    QVERIFY2(error.contains(QStringLiteral("Can't open database")), qPrintable(error));
    QCOMPARE(broken->lastError, error);
    QCOMPARE(newOrder, qint64(-1));
    QCOMPARE(snapshot(), before);
}

// The rows follow the order of the steps in a finalisation. Each trigger lets the earlier steps
// through, so the later the failure, the more has to be rolled back: with the no-shows failing,
// five kinds of writes are already done.
void TestDatabaseOrders::finaliseFailureRollsEverythingBack_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("expectedText");

    // SIGNAL aborts the statement that fired the trigger, and its message text comes back as the
    // server's error, which the test looks for.
    const QString fail = QStringLiteral("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected failure'");
    QTest::newRow("replacement order")
        << QStringLiteral("BEFORE INSERT ON `Order` FOR EACH ROW %1").arg(fail)
        << QStringLiteral("\nError adding replacement order for finalised party.\n");
    QTest::newRow("copied lines")
        << QStringLiteral("BEFORE INSERT ON OrderProduct FOR EACH ROW %1").arg(fail)
        << QStringLiteral("\nError adding replacement order products for finalised party.\n");
    // Only the allocated guests' lines carry the catered product: the copy goes through.
    QTest::newRow("allocated guests")
        << QStringLiteral("BEFORE INSERT ON OrderProduct FOR EACH ROW IF NEW.venueProductDbId = 105 "
                          "THEN %1; END IF").arg(fail)
        << QStringLiteral("\nError inserting OrderProduct.\n");
    QTest::newRow("guest list")
        << QStringLiteral("BEFORE UPDATE ON GuestListData FOR EACH ROW %1").arg(fail)
        << QStringLiteral("\nError updating Guest List Data.\n");
    // An update trigger only, so the replacement order can still be inserted into the same table
    // and the failure comes when the old order is marked as removed.
    QTest::newRow("old order")
        << QStringLiteral("BEFORE UPDATE ON `Order` FOR EACH ROW %1").arg(fail)
        << QStringLiteral("\nError updating order for removed status.\n");
    QTest::newRow("no-shows")
        << QStringLiteral("BEFORE INSERT ON NoShow FOR EACH ROW %1").arg(fail)
        << QStringLiteral("\nError inserting NoShow.\n");
}

void TestDatabaseOrders::finaliseFailureRollsEverythingBack()
{
    QFETCH(QString, trigger);
    QFETCH(QString, expectedText);
    // Taken before the trigger exists and compared after the failed call, so it covers the seeded
    // rows of both venues.
    const QStringList before = snapshot();
    // Straight to the server: the trigger body may hold a ";" of its own.
    QSqlQuery create(m_fixture.testDb.connection(QStringLiteral("fixture-check")));
    // Stops the case if the trigger cannot be created, since the finalisation would then succeed
    // and the later checks would mislead. The trigger's name matters too: clearInjectedFailure()
    // has to remove it below and in cleanup().
    QVERIFY2(create.exec(QStringLiteral("CREATE TRIGGER tst_injected_failure ") + trigger),
             qPrintable(create.lastError().text()));

    qint64 newOrder = 0;
    // The four no-shows are needed: with 0, no row goes into NoShow and the last trigger would not
    // fire.
    const QString error = m_db->finaliseGuestListData(kOrder, partyGuestList(), 4, newOrder);
    QVERIFY2(error.contains(expectedText), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("injected failure")));
    QCOMPARE(m_db->lastError, error);
    // Nothing half-written, and no id of a row that no longer exists.
    QCOMPARE(snapshot(), before);
    QCOMPARE(newOrder, qint64(-1));

    // The connection is left usable, outside any transaction.
    m_fixture.clearInjectedFailure();
    // In the "old order" row the trigger would refuse this update as well, so it has to be gone
    // before the call.
    QVERIFY(m_db->removeOrder(kOrder, QStringLiteral("afterwards")).isStored());
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT reasonRemoved FROM `Order` WHERE orderDbId=5000000001")),
             QStringList{QStringLiteral("afterwards")});
}

// Both -1 and 0 have to count as "no product". The first column only selects which of the three
// guest kinds loses its product.
void TestDatabaseOrders::finaliseRefusesGuestsWithoutAProduct_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("productDbId");
    QTest::newRow("over-age, id -1") << "overAge" << -1;
    QTest::newRow("under-age, id 0") << "underAge" << 0;
    QTest::newRow("catered, id -1") << "catered" << -1;
}

void TestDatabaseOrders::finaliseRefusesGuestsWithoutAProduct()
{
    QFETCH(QString, missing);
    QFETCH(int, productDbId);
    GuestListData guests = partyGuestList();
    if (missing == QLatin1String("overAge")) {
        guests.overAgeProductDbId = productDbId;
    } else if (missing == QLatin1String("underAge")) {
        guests.underAgeProductDbId = productDbId;
        // The party has no under-age guests, and without any no line for product 104 would be
        // needed. Two guests force the missing product to matter; the other two kinds already have
        // 3 and 2.
        guests.underAgeQuantity = 2;
    } else {
        guests.cateredPartyProductDbId = productDbId;
    }
    const QStringList before = snapshot();
    qint64 newOrder = 0;
    // The guest lines come after the replacement order and the copied lines, so a refusal at this
    // point also has to take those back.
    const QString error = m_db->finaliseGuestListData(kOrder, guests, 4, newOrder);
    QVERIFY2(error.contains(QStringLiteral("\nError inserting OrderProduct.\n")), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("a product that this venue does not have")));
    // No line for a product that does not exist, and nothing else either.
    QCOMPARE(snapshot(), before);
    QCOMPARE(newOrder, qint64(-1));
}

// The class has Q_OBJECT and is defined in a .cpp, so the moc output is included at the very end,
// where the class is complete.
TARN_TEST_MAIN(TestDatabaseOrders)
#include "tst_DatabaseOrders.moc"
