#include "CapturedMail.h"
#include "DatabaseTestFixture.h"
#include "FailureInjection.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

// Reading a party order's guest list: the lines classified into the record, the default
// products for extra guests, the stored guest-list row, the anomaly e-mails and failures.
class TestDatabaseGuestList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void classifiesOrderLines_data();
    void classifiesOrderLines();
    void extraGuestProductsOnEqualPrices();
    void productIdsBeyond32BitsAreKept();
    void storedRowIsCreatedOnceThenRead();
    void storedCountsReplaceDerivedOnes();
    void readFailures_data();
    void readFailures();
    void unreachableDatabaseLeavesRecordAlone();

private:
    // An order of the current venue with lines "productId:price:wristbands:people", ...
    void insertOrder(qint64 orderDbId, const QString &lines);
    static QString describe(const GuestListData &guests);
    QStringList storedRows();

    DatabaseTestFixture m_fixture;
    CapturedMail m_mail;
    std::unique_ptr<Database> m_db;
    SchemaDamage m_damage{m_fixture.testDb};
};

namespace {
const int kVenue = 8;
const qint64 kOrder = 6000000001LL;

const QString kPartyEmail = QStringLiteral(
    "We have encountered a party, but there is a normal guest in it already.  Work this out "
    "before invoicing");
const QString kOrdinaryEmail = QStringLiteral(
    "We are processing a party, but there is a normal guest in it, even though we already had "
    "processed a party item.  Work this out before invoicing");

// The venue's products. Query 3 candidates (active single-wristband ordinary admissions with
// a price) are 206, 207 and 208; 211 takes four wristbands, 212 is inactive, 301 belongs to
// another venue.
const char *const kProducts = R"SQL(
INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, numberOfWristbands,
    price, active, partyItemStatus) VALUES
  (201, 8, 'Party Pack', 10, 10, 300, 1, 'PartyItem'),
  (202, 8, 'Extra Adult', 1, 1, 20, 1, 'OverAgeItem'),
  (203, 8, 'Extra Child', 1, 1, 15, 1, 'UnderAgeItem'),
  (204, 8, 'Catered Guest', 1, 1, 25, 1, 'CateredPartyItem'),
  (205, 8, 'Grip Socks', 0, 1, 3, 1, 'AllowedWithParty'),
  (206, 8, 'Entry', 1, 1, 25, 1, 'NonPartyItem'),
  (207, 8, 'Entry Off Peak', 1, 1, 18, 1, 'NonPartyItem'),
  (208, 8, 'Toddler', 1, 1, 12, 1, 'NonPartyItem'),
  (209, 8, 'Deposit Paid', 0, 0, 0, 1, 'NonPartyItem'),
  (210, 8, 'Old Extra Adult', 1, 1, 22, 0, 'OverAgeItem'),
  (211, 8, 'Family Pass', 4, 4, 60, 1, 'NonPartyItem'),
  (212, 8, 'Retired Entry', 1, 1, 40, 0, 'NonPartyItem'),
  (301, 9, 'Elsewhere Entry', 1, 1, 90, 1, 'NonPartyItem')
)SQL";
} // namespace

void TestDatabaseGuestList::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_mail.reset();
    m_fixture.testDb.configureDeployment();
    QString error;
    m_db = Database::fromDeployment(&m_mail.sender, &error);
    QVERIFY2(m_db && m_db->lastError.isEmpty(), qPrintable(error));
}

void TestDatabaseGuestList::init()
{
    DatabaseTestFixture::setUtcOffsetSeconds(0);
    QVERIFY(m_fixture.testDb.truncateAll());
    QVERIFY(m_fixture.testDb.execute(QLatin1String(kProducts)));
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("INSERT INTO Venue (venueDbId, name) VALUES (8, 'Kew & Co')")));
    QVERIFY(m_db->setVenueId(kVenue));
    m_db->lastError.clear();
    m_mail.reset();
}

void TestDatabaseGuestList::cleanup()
{
    m_fixture.clearInjectedFailure();
    m_damage.repair();
}

void TestDatabaseGuestList::insertOrder(qint64 orderDbId, const QString &lines)
{
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, preBooked) "
                       "VALUES (%1, 8, '2024-05-04 01:00:00', 1)").arg(orderDbId)));
    // Lines of the same order at another venue never count.
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, "
                       "numberOfPeople, numberOfWristbands, price) VALUES (%1, 9, 301, 5, 5, 90)")
            .arg(orderDbId)));
    for (const QString &line : lines.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList v = line.trimmed().split(QLatin1Char(':'));
        QCOMPARE(v.size(), 4);
        QVERIFY(m_fixture.testDb.execute(
            QStringLiteral("INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, "
                           "price, numberOfWristbands, numberOfPeople) VALUES (%1, 8, %2, %3, %4, %5)")
                .arg(orderDbId)
                .arg(v.at(0), v.at(1), v.at(2), v.at(3))));
    }
}

QString TestDatabaseGuestList::describe(const GuestListData &g)
{
    return QStringLiteral("included %1, recorded %2, nonParty %3, deposits %4, party %5 %6 %7, "
                          "over %8 %9 %10 x%11, under %12 %13 %14 x%15, "
                          "catered %16 %17 %18 x%19, people %20, wristbands %21")
        .arg(g.partyGuestsIncluded).arg(g.guestsRecorded).arg(g.nonPartyWristbands)
        .arg(g.depositsPaid).arg(g.partyProductDbId).arg(g.partyProductName)
        .arg(g.partyProductPrice).arg(g.overAgeProductDbId).arg(g.overAgeProductName)
        .arg(g.overAgeProductPrice).arg(g.overAgeQuantity).arg(g.underAgeProductDbId)
        .arg(g.underAgeProductName).arg(g.underAgeProductPrice).arg(g.underAgeQuantity)
        .arg(g.cateredPartyProductDbId).arg(g.cateredPartyProductName)
        .arg(g.cateredPartyProductPrice).arg(g.cateredPartyQuantity).arg(g.totalPeople)
        .arg(g.totalWristbands);
}

QStringList TestDatabaseGuestList::storedRows()
{
    return m_fixture.rows(QStringLiteral("SELECT orderDbId, venueDbId, guestsRecorded, overAgeQuantity, "
                                         "underAgeQuantity, cateredPartyQuantity FROM GuestListData "
                                         "ORDER BY 1"));
}

void TestDatabaseGuestList::classifiesOrderLines_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("emails");
    QTest::addColumn<QString>("error");

    // Not a party: the dearest single admission for an extra adult, the cheapest for a child.
    QTest::newRow("no lines")
        << QString()
        << "included 0, recorded 0, nonParty 0, deposits 0, party -1  0, "
           "over 206 Entry 25 x0, under 208 Toddler 12 x0, catered -1  0 x0, people 0, wristbands 0"
        << QStringList() << QString();
    // A party: the venue's current guest products; the deposit only counts as paid.
    QTest::newRow("party with deposit")
        << "201:300:10:10, 209:-100:0:0"
        << "included 10, recorded 10, nonParty 0, deposits -100, party 201 Party Pack 300, "
           "over 202 Extra Adult 20 x0, under 203 Extra Child 15 x0, "
           "catered 204 Catered Guest 25 x0, people 10, wristbands 10"
        << QStringList() << QString();
    // The dearer party line comes first; the ordinary admission after it raises the second
    // e-mail and the order ends up treated as an ordinary one.
    QTest::newRow("ordinary admission after the party")
        << "206:25:1:1, 201:300:10:10"
        << "included 10, recorded 11, nonParty 1, deposits 0, party 201 Party Pack 300, "
           "over 206 Entry 25 x0, under 208 Toddler 12 x0, catered -1  0 x0, people 11, wristbands 11"
        << QStringList{kOrdinaryEmail} << QString();
    // A party line cheaper than the ordinary admission comes after it: the first e-mail.
    QTest::newRow("party after an ordinary admission")
        << "206:25:1:1, 201:20:10:10"
        << "included 10, recorded 11, nonParty 1, deposits 0, party 201 Party Pack 20, "
           "over 202 Extra Adult 20 x0, under 203 Extra Child 15 x0, "
           "catered 204 Catered Guest 25 x0, people 11, wristbands 11"
        << QStringList{kPartyEmail} << QString();
    QTest::newRow("allowed with party")
        << "201:300:10:10, 205:3:2:0"
        << "included 10, recorded 10, nonParty 2, deposits 0, party 201 Party Pack 300, "
           "over 202 Extra Adult 20 x0, under 203 Extra Child 15 x0, "
           "catered 204 Catered Guest 25 x0, people 10, wristbands 12"
        << QStringList() << QString();
    // Guest products count one guest each, whatever their wristbands.
    QTest::newRow("guest products")
        << "201:300:10:10, 202:20:3:3, 203:15:1:1, 204:25:1:1, 204:25:1:1"
        << "included 10, recorded 14, nonParty 0, deposits 0, party 201 Party Pack 300, "
           "over 202 Extra Adult 20 x0, under 203 Extra Child 15 x0, "
           "catered 204 Catered Guest 25 x2, people 16, wristbands 16"
        << QStringList() << QString();
    // A line whose product is gone is an ordinary admission.
    QTest::newRow("missing product")
        << "999:25:2:2"
        << "included 0, recorded 2, nonParty 2, deposits 0, party -1  0, "
           "over 206 Entry 25 x0, under 208 Toddler 12 x0, catered -1  0 x0, people 2, wristbands 2"
        << QStringList() << QString();
    // The order's own, retired over-age product gives way to the venue's current one.
    QTest::newRow("order's guest product replaced")
        << "201:300:10:10, 210:22:1:1"
        << "included 10, recorded 11, nonParty 0, deposits 0, party 201 Party Pack 300, "
           "over 202 Extra Adult 20 x0, under 203 Extra Child 15 x0, "
           "catered 204 Catered Guest 25 x0, people 11, wristbands 11"
        << QStringList()
        << "overAgeProductDbId is already 210, but we have just found it to be 202.  "
           "Overwriting and possibly stuffing things up.";
    // A guest product alone makes the order a party.
    QTest::newRow("guest product makes a party")
        << "211:60:4:4, 203:5:1:1"
        << "included 0, recorded 5, nonParty 4, deposits 0, party -1  0, "
           "over 202 Extra Adult 20 x0, under 203 Extra Child 15 x0, "
           "catered 204 Catered Guest 25 x0, people 5, wristbands 5"
        << QStringList() << QString();
    // An over-age product from the lines stays for an ordinary order unless a default
    // admission is dearer.
    QTest::newRow("order's own over-age product kept")
        << "202:30:1:1, 206:25:1:1"
        << "included 0, recorded 2, nonParty 1, deposits 0, party -1  0, "
           "over 202 Extra Adult 30 x0, under 208 Toddler 12 x0, catered -1  0 x0, people 2, wristbands 2"
        << QStringList{kOrdinaryEmail} << QString();
}

void TestDatabaseGuestList::classifiesOrderLines()
{
    QFETCH(QString, lines);
    QFETCH(QString, expected);
    QFETCH(QStringList, emails);
    QFETCH(QString, error);

    insertOrder(kOrder, lines);
    GuestListData guests;
    bool readInFull = false;
    QCOMPARE(m_db->getGuestListData(kOrder, &guests, &readInFull), error);
    QCOMPARE(describe(guests), expected);
    // A warning about a product found twice is no failed read.
    QVERIFY(readInFull);

    QStringList bodies;
    for (const auto &mail : m_mail.sent()) {
        QVERIFY2(mail.first.startsWith(
                     QStringLiteral("Error with partyitem for Kew & Co in Database::getGuestListData->")),
                 qPrintable(mail.first));
        bodies << mail.second;
    }
    QCOMPARE(bodies, emails);

    // The first read stores the guests counted from the lines.
    QCOMPARE(storedRows(),
             QStringList{QStringLiteral("%1|8|%2|0|0|0").arg(kOrder).arg(guests.guestsRecorded)});
}

void TestDatabaseGuestList::extraGuestProductsOnEqualPrices()
{
    // Admissions at 12, 18 and 18: the first 18 is the over-age product, 12 the under-age.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "UPDATE Product SET active=0 WHERE venueProductDbId IN (206); "
        "INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, "
        "numberOfWristbands, price, active, partyItemStatus) VALUES "
        "(220, 8, 'Second Off Peak', 1, 1, 18, 1, 'NonPartyItem')")));
    insertOrder(kOrder, QString());
    GuestListData guests;
    QCOMPARE(m_db->getGuestListData(kOrder, &guests), QString());
    QCOMPARE(guests.overAgeProductDbId, qint64(207));
    QCOMPARE(guests.underAgeProductDbId, qint64(208));
}

// Product ids are 64 bits: the guest products of a party are the products of their whole ids,
// never those their ids cut to 32 bits name (201 to 204).
void TestDatabaseGuestList::productIdsBeyond32BitsAreKept()
{
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "UPDATE Product SET venueProductDbId = venueProductDbId + 4294967296 "
        "WHERE venueProductDbId BETWEEN 201 AND 204")));
    insertOrder(kOrder, QStringLiteral("4294967497:300:10:10, 4294967498:20:1:1"));
    GuestListData guests;
    QCOMPARE(m_db->getGuestListData(kOrder, &guests), QString());
    QCOMPARE(describe(guests),
             QStringLiteral("included 10, recorded 11, nonParty 0, deposits 0, party 4294967497 Party Pack 300, "
                            "over 4294967498 Extra Adult 20 x0, under 4294967499 Extra Child 15 x0, "
                            "catered 4294967500 Catered Guest 25 x0, people 11, wristbands 11"));
}

void TestDatabaseGuestList::storedRowIsCreatedOnceThenRead()
{
    insertOrder(kOrder, QStringLiteral("201:300:10:10"));
    GuestListData first;
    QCOMPARE(m_db->getGuestListData(kOrder, &first), QString());
    QCOMPARE(storedRows(), QStringList{QStringLiteral("6000000001|8|10|0|0|0")});

    // The guest list is parked with other counts; the next read returns those.
    first.guestsRecorded = 14;
    first.overAgeQuantity = 3;
    first.underAgeQuantity = 1;
    QCOMPARE(m_db->saveGuestListData(kOrder, first), QString());
    GuestListData second;
    QCOMPARE(m_db->getGuestListData(kOrder, &second), QString());
    QCOMPARE(second.guestsRecorded, 14);
    QCOMPARE(second.overAgeQuantity, 3);
    QCOMPARE(second.underAgeQuantity, 1);
    QCOMPARE(storedRows().size(), 1);
}

void TestDatabaseGuestList::storedCountsReplaceDerivedOnes()
{
    insertOrder(kOrder, QStringLiteral("201:300:10:10, 206:25:1:1"));
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "INSERT INTO GuestListData (orderDbId, venueDbId, guestsRecorded, overAgeQuantity, "
        "underAgeQuantity, cateredPartyQuantity) VALUES (6000000001, 8, 7, 2, 1, 5), "
        "(6000000001, 9, 99, 9, 9, 9)")));
    GuestListData guests;
    QCOMPARE(m_db->getGuestListData(kOrder, &guests), QString());
    QCOMPARE(guests.guestsRecorded, 7);
    QCOMPARE(guests.overAgeQuantity, 2);
    QCOMPARE(guests.underAgeQuantity, 1);
    // The stored catered count is not read; the lines give it.
    QCOMPARE(guests.cateredPartyQuantity, 0);
}

void TestDatabaseGuestList::readFailures_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<bool>("rowStored");

    // Lines that cannot be read give no guest count worth storing.
    QTest::newRow("order lines") << "201:300:10:10" << "OrderProduct table"
                                 << "\nError getting Order Products.\nError is " << false;
    // Without the active column both default-product queries fail; the lines still read.
    QTest::newRow("party products") << "201:300:10:10" << "Product.active column"
                                    << "\nError getting Parkable Entries.\nError is " << true;
    QTest::newRow("extra guest products") << "206:25:2:2" << "Product.active column"
                                          << "\nError getting Extra Guest Products.\nError is " << true;
    QTest::newRow("stored guest list") << "201:300:10:10" << "GuestListData table"
                                       << "\nError getting Guest List Data.\nError is " << false;
    QTest::newRow("new guest list row") << "201:300:10:10" << "GuestListData insert"
                                        << "\nError adding Guest List Data.\nError is " << false;
    // An order that is not there (removed since it was listed, or another venue's) has no
    // guest list: none is stored for it, and no empty one passes for it.
    const QString notThere = QStringLiteral("\nThe order %1 could not be read: it is not there.").arg(kOrder);
    QTest::newRow("order not there") << QString() << "no order" << notThere << false;
    QTest::newRow("another venue's order") << QString() << "order of another venue" << notThere << false;
    // An order without lines is read: an empty order is no failure, one unread is.
    QTest::newRow("order without lines unreadable") << QString() << "Order table"
                                                    << "\nError getting the Order.\nError is " << false;
}

void TestDatabaseGuestList::readFailures()
{
    QFETCH(QString, lines);
    QFETCH(QString, damage);
    QFETCH(QString, expectedText);
    QFETCH(bool, rowStored);

    const bool noOrderOfTheVenue = damage == QLatin1String("no order") || damage == QLatin1String("order of another venue");
    if (damage == QLatin1String("order of another venue"))
        QVERIFY(m_fixture.testDb.execute(
            QStringLiteral("INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, preBooked) "
                           "VALUES (%1, 9, '2024-05-04 01:00:00', 1)").arg(kOrder)));
    else if (!noOrderOfTheVenue)
        insertOrder(kOrder, lines);
    if (noOrderOfTheVenue)
        damage.clear();
    else if (damage == QLatin1String("Product.active column"))
        m_damage.renameColumn(QStringLiteral("Product"), QStringLiteral("active"),
                              QStringLiteral("TINYINT(1) NOT NULL DEFAULT 1"));
    else if (damage == QLatin1String("GuestListData insert"))
        m_fixture.injectFailure(QStringLiteral("GuestListData"), QStringLiteral("INSERT"));
    else
        m_damage.renameTable(damage.section(QLatin1Char(' '), 0, 0));

    GuestListData guests;
    bool readInFull = true;
    const QString error = m_db->getGuestListData(kOrder, &guests, &readInFull);
    QVERIFY2(error.startsWith(QStringLiteral("Database::getGuestListData->")), qPrintable(error));
    QVERIFY2(error.contains(expectedText), qPrintable(error));
    QCOMPARE(m_db->lastError, error);
    QVERIFY(!readInFull);

    m_fixture.clearInjectedFailure();
    m_damage.repair();
    QCOMPARE(storedRows().size(), rowStored ? 1 : 0);
}

void TestDatabaseGuestList::unreachableDatabaseLeavesRecordAlone()
{
    // A database object whose server is gone: the guard's text, and the record untouched.
    std::unique_ptr<Database> broken = unreachableDatabase(m_fixture.testDb, kVenue);
    GuestListData guests;
    guests.guestsRecorded = 3;
    bool readInFull = true;
    const QString error = broken->getGuestListData(kOrder, &guests, &readInFull);
    QVERIFY2(error.contains(QStringLiteral("Can't open database")), qPrintable(error));
    QVERIFY(!readInFull);
    QCOMPARE(guests.guestsRecorded, 3);
    QCOMPARE(guests.overAgeProductDbId, qint64(-1));
}

TARN_TEST_MAIN(TestDatabaseGuestList)
#include "tst_DatabaseGuestList.moc"
