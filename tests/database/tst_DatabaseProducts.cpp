/*
 * Exercises the product list, the product edit and the moving of an order in Database on a live
 * test database. An edit does not overwrite a product: it inserts a changed copy that points back
 * to the old row, then switches the old row off, and a failure in either step must leave the table
 * as it was. The cases share one fixture and one Database, whose venue, error text and clock
 * offset init() resets along with the two tables. insertProduct() supplies plain rows, while cases
 * that look at many columns write their own SQL.
 */
#include "CodePlaces.h"
#include "DatabaseTestFixture.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

// The current venue's products, the edit of a product as a new version, and moving an
// order to another date-time.
class TestDatabaseProducts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void currentProductsReadsEveryField();
    void currentProductsAddsToTheCallersMap();
    void currentProductsFailedQuery();

    void updateProductMakesNewVersion();
    void updateProductThatStoresNothingFails_data();
    void updateProductThatStoresNothingFails();
    void updateProductStoresEmptyTextsAsEmpty_data();
    void updateProductStoresEmptyTextsAsEmpty();
    void updateProductFailureLeavesOneActiveVersion_data();
    void updateProductFailureLeavesOneActiveVersion();

    void updateOrderMovesOrderOfCurrentVenue();
    void updateOrderFailedStatement();

private:
    qint64 insertProduct(int venue, const QString &name, int sortOrder, bool active);

    DatabaseTestFixture m_fixture;
    std::unique_ptr<Database> m_db;
};

namespace {
const int kVenue = 8;
const int kOtherVenue = 9;
} // namespace

// Adds a row through the fixture's own connection, not through the Database under test, and
// returns the new id, or -1 if the insert fails. Columns not named here get the table's defaults,
// so the cases that use it should not depend on them.
qint64 TestDatabaseProducts::insertProduct(int venue, const QString &name, int sortOrder,
                                           bool active)
{
    QSqlQuery query(m_fixture.testDb.connection(QStringLiteral("fixture-check")));
    query.prepare(QStringLiteral(
        "INSERT INTO Product (venueDbId, name, sortOrder, active, price) VALUES (?, ?, ?, ?, 1)"));
    query.addBindValue(venue);
    query.addBindValue(name);
    query.addBindValue(sortOrder);
    query.addBindValue(active);
    return query.exec() ? query.lastInsertId().toLongLong() : -1;
}

// Has to succeed before any case runs, since all of them go through m_db.
void TestDatabaseProducts::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_db = m_fixture.open();
    QVERIFY(m_db && m_db->lastError.isEmpty());
}

void TestDatabaseProducts::init()
{
    DatabaseTestFixture::setUtcOffsetSeconds(0);
    // Database takes the venue from this member at each call, and
    // currentProductsAddsToTheCallersMap() changes it halfway, so it is set again for every case.
    m_db->venueId = kVenue;
    m_db->lastError.clear();
    // Only the rows go. DELETE does not restart the id counter, so the cases use the ids that
    // insertProduct() returns or give explicit ones.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("DELETE FROM Product; DELETE FROM `Order`")));
}

// The triggers here sit on Product and Order. One that survived a failed case would break the
// inserts or updates of the next.
void TestDatabaseProducts::cleanup()
{
    m_fixture.clearInjectedFailure();
}

void TestDatabaseProducts::currentProductsReadsEveryField()
{
    // Every field has a value of its own, so a column read into the wrong field shows.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "INSERT INTO Product (venueProductDbId, venueDbId, name, sortOrder, numberOfPeople, "
        "numberOfWristbands, price, active, colourCode, shape, priceCanBeEdited, "
        "priceShouldBeNegative, visible, `row`, `column`, rowspan, colspan, partyItemStatus, "
        "extraTextForWristband) VALUES (6000000001, 8, 'Party pack', 1, 3, 4, 99.95, 1, "
        "'10:20:30', 'Rounded', 1, 0, 1, 5, 6, 7, 9, 'CateredPartyItem', 'Happy birthday'),"
        "(6000000002, 8, 'Voucher', 2, 0, 0, 5, 1, '1:2:3', 'Square', 0, 1, 0, 0, 0, 1, 1, "
        "'NonPartyItem', NULL)")));
    // The map is keyed by venueProductDbId, and the ids above 32 bits have to arrive whole both as
    // the key and in the field.
    QMap<qint64, ProductDetails> products;
    QVERIFY(m_db->getCurentProducts(&products));
    QCOMPARE(products.size(), 2);

    const ProductDetails party = products.value(6000000001LL);
    QCOMPARE(party.venueProductDbId, 6000000001LL);
    QCOMPARE(party.name, QStringLiteral("Party pack"));
    // The bound 99.95 comes back as the nearest double. QCOMPARE compares doubles with a small
    // relative tolerance, so rounding on the way does not fail the case.
    QCOMPARE(party.price, 99.95);
    QCOMPARE(party.numberOfPeople, 3);
    QCOMPARE(party.numberOfWristbands, 4);
    QVERIFY(party.priceCanBeEdited);
    QVERIFY(!party.priceShouldBeNegative);
    QCOMPARE(party.colourCode, QStringLiteral("10:20:30"));
    QCOMPARE(party.shape, QStringLiteral("Rounded"));
    QVERIFY(party.visible);
    QCOMPARE(party.row, 5);
    QCOMPARE(party.column, 6);
    QCOMPARE(party.rowspan, 7);
    QCOMPARE(party.colspan, 9);
    QCOMPARE(party.partyItemStatus, QStringLiteral("CateredPartyItem"));
    QCOMPARE(party.extraTextForWristband, QStringLiteral("Happy birthday"));

    // The second product has the three flags the other way round, so a flag that is always true or
    // always false cannot pass. Its NULL wristband text has to arrive as an empty string.
    const ProductDetails voucher = products.value(6000000002LL);
    QVERIFY(!voucher.priceCanBeEdited);
    QVERIFY(voucher.priceShouldBeNegative);
    QVERIFY(!voucher.visible);
    QVERIFY(voucher.extraTextForWristband.isEmpty());
}

void TestDatabaseProducts::currentProductsAddsToTheCallersMap()
{
    // Three rows for three outcomes: the active one is read, the retired one is skipped for its
    // active flag, and the one of the other venue is skipped for its venue.
    const qint64 active = insertProduct(kVenue, QStringLiteral("Entry"), 2, true);
    const qint64 retired = insertProduct(kVenue, QStringLiteral("Retired"), 1, false);
    insertProduct(kOtherVenue, QStringLiteral("Elsewhere"), 1, true);

    QMap<qint64, ProductDetails> products;
    ProductDetails stale;
    stale.name = QStringLiteral("stale entry");
    // The map starts with entries for the retired and the active product. Afterwards the first
    // must be untouched and the second replaced, which tells adding to the map apart from clearing
    // and refilling it.
    products.insert(retired, stale);
    ProductDetails outdated;
    outdated.name = QStringLiteral("outdated");
    products.insert(active, outdated);

    QVERIFY(m_db->getCurentProducts(&products));
    // Still two entries: the active product took the place of its outdated entry, and the other
    // venue's product was not added.
    QCOMPARE(products.size(), 2);
    QCOMPARE(products.value(active).name, QStringLiteral("Entry"));
    // An inactive product is never read; the caller's entry for it stays.
    QCOMPARE(products.value(retired).name, QStringLiteral("stale entry"));

    // A venue without active products: true, the map as it was.
    m_db->venueId = -1000;
    QVERIFY(m_db->getCurentProducts(&products));
    QCOMPARE(products.size(), 2);
}

void TestDatabaseProducts::currentProductsFailedQuery()
{
    // With a product present, an empty map afterwards is due to the failed query and not to an
    // empty table.
    insertProduct(kVenue, QStringLiteral("Entry"), 1, true);
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("ALTER TABLE Product RENAME COLUMN shape TO gone")));
    // The renamed column makes the SELECT invalid. The result is only stored for now, because a
    // failing QVERIFY leaves the function at once and the column would stay renamed for all later
    // cases.
    QMap<qint64, ProductDetails> products;
    const bool ok = m_db->getCurentProducts(&products);
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("ALTER TABLE Product RENAME COLUMN gone TO shape")));
    QVERIFY(!ok);
    QVERIFY(products.isEmpty());
    // withCodePlacesMarked() puts a fixed <place> where the error names a position in the code, so
    // the expected text does not depend on where that code stands.
    QVERIFY2(withCodePlacesMarked(m_db->lastError)
                 .startsWith(QStringLiteral("<place>\nError getting Products.\nError is ")),
             qPrintable(m_db->lastError));
}

void TestDatabaseProducts::updateProductMakesNewVersion()
{
    // Nearly every column gets a telling value, so the copy can be checked column by column. The
    // old dates of 2020 and 2021 would give away a time stamp that was simply copied.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "INSERT INTO Product (venueProductDbId, venueDbId, name, sortOrder, numberOfPeople, "
        "numberOfWristbands, price, dateTimeUTCAdded, active, colourCode, shape, priceCanBeEdited, "
        "priceShouldBeNegative, visible, `row`, `column`, rowspan, colspan, partyItemStatus, "
        "productCommissionRate, itemExtraInfo, extraTextForWristband, synchronisedToDateTimeUTC) "
        "VALUES (500, 8, 'Entry', 4, 1, 1, 15, '2020-01-01', 1, '1:1:1', 'Rounded', 1, 1, 0, 2, 3, "
        "4, 5, 'OverAgeItem', 7.5, 'ReprintItem', 'old text', '2021-01-01')")));
    m_db->lastError = QStringLiteral("earlier");
    // The numbers after the colour are price, people and wristbands. The 2 and 3 differ from each
    // other and from the old 1 and 1, so swapped or ignored arguments show in the new row.
    QVERIFY(m_db->updateProductDetails(500, QStringLiteral("Entry (weekend)"),
                                       QStringLiteral("200:100:50"), 17.5, 2, 3,
                                       QStringLiteral("Wear socks")));
    // A successful edit empties the error text, so the planted "earlier" has to be gone.
    QVERIFY(m_db->lastError.isEmpty());

    // The old version stays in the table and is only switched off. The new row names it in
    // oldVenueProductDbId, which is the 500 in the expected text below.
    QCOMPARE(
        m_fixture.rows(QStringLiteral("SELECT active FROM Product WHERE venueProductDbId=500")),
        QStringList{QStringLiteral("0")});
    // The edited values from the editor, the rest carried over; itemExtraInfo and the
    // synchronisation time are not carried.
    QCOMPARE(
        m_fixture.rows(QStringLiteral(
            "SELECT venueDbId, name, sortOrder, numberOfPeople, numberOfWristbands, price, active, "
            "oldVenueProductDbId, colourCode, shape, priceCanBeEdited, priceShouldBeNegative, "
            "visible, `row`, `column`, rowspan, colspan, partyItemStatus, productCommissionRate, "
            "extraTextForWristband, itemExtraInfo, synchronisedToDateTimeUTC, "
            "dateTimeUTCAdded > UTC_TIMESTAMP() - INTERVAL 5 MINUTE "
            "FROM Product WHERE venueProductDbId<>500")),
        QStringList{
            QStringLiteral("8|Entry (weekend)|4|2|3|17.5|1|500|200:100:50|Rounded|1|1|0|2|3|4|5|"
                           "OverAgeItem|7.5|Wear socks|NULL|NULL|1")});
}

// In these situations no statement fails by itself; each one just affects no row. The edit has to
// count the rows and report a failure, or the user would lose a change without notice.
void TestDatabaseProducts::updateProductThatStoresNothingFails_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("expectedText");
    // Another session's edit switched the product off meanwhile: nothing to copy.
    QTest::newRow("switched off meanwhile")
        << "inactive"
        << "\nError copying product: it is no longer a current product (it may have been edited "
           "elsewhere). COPY ABORTED\nINSERT INTO Product";
    QTest::newRow("unknown id") << "unknown"
                                << "\nError copying product: it is no longer a current product";
    // The old version stays active (a trigger keeps it so): the copy is taken back.
    QTest::newRow("old version not switched off")
        << "kept active"
        << "\nError disabling product: 0 rows changed instead of 1. COPY ABORTED\nUPDATE Product";
}

// Each situation is set up from one plain product: inserted as inactive, left alone but asked for
// under another id, or held active by a trigger.
void TestDatabaseProducts::updateProductThatStoresNothingFails()
{
    QFETCH(QString, situation);
    QFETCH(QString, expectedText);
    qint64 id = insertProduct(kVenue, QStringLiteral("Entry"), 1, situation != QLatin1String("inactive"));
    // The inserted product stays active under its real id, so the unchanged table also shows that
    // no other product was edited instead.
    if (situation == QLatin1String("unknown"))
        id = 987654;
    if (situation == QLatin1String("kept active")) {
        // The trigger undoes the switch-off inside the update itself. The statement succeeds, but
        // the row ends up as it was and the server reports 0 changed rows. By then the copy is
        // already inserted and has to be rolled back.
        QVERIFY(m_fixture.testDb.execute(QStringLiteral(
            "CREATE TRIGGER tst_injected_failure BEFORE UPDATE ON Product FOR EACH ROW "
            "SET NEW.active = OLD.active")));
    }
    const QStringList before = m_fixture.rows(QStringLiteral("SELECT * FROM Product"));
    QVERIFY(!m_db->updateProductDetails(id, QStringLiteral("New"), QStringLiteral("0:0:0"), 1, 1, 1,
                                        QString()));
    QVERIFY2(withCodePlacesMarked(m_db->lastError).startsWith(QStringLiteral("<place>\n")),
             qPrintable(m_db->lastError));
    QVERIFY2(m_db->lastError.contains(expectedText), qPrintable(m_db->lastError));
    // Whole rows are compared, so neither an extra version nor a changed flag on the existing
    // product can go unnoticed.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT * FROM Product")), before);
}

// Qt tells a null QString from an empty one, and a null one bound to a query can reach the
// database as SQL NULL. Both kinds have to end up the same in the table.
void TestDatabaseProducts::updateProductStoresEmptyTextsAsEmpty_data()
{
    QTest::addColumn<QString>("emptyText");
    // The editor may hand over a text it never set (null) or one the user cleared.
    QTest::newRow("null texts") << QString();
    QTest::newRow("cleared texts") << QStringLiteral("");
}

void TestDatabaseProducts::updateProductStoresEmptyTextsAsEmpty()
{
    QFETCH(QString, emptyText);
    // The stored name is "Entry", so an empty name afterwards proves that the empty text replaced
    // it and was not taken as "keep the old value".
    const qint64 id = insertProduct(kVenue, QStringLiteral("Entry"), 1, true);
    QVERIFY(m_db->updateProductDetails(id, emptyText, emptyText, 2, 1, 1, emptyText));
    // No value is checked: empty texts are stored as empty texts, not as missing values.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT name, colourCode, extraTextForWristband, "
                                           "name IS NULL OR colourCode IS NULL OR "
                                           "extraTextForWristband IS NULL FROM Product "
                                           "WHERE active=true")),
             QStringList{QStringLiteral("|||0")});
}

// One row for each of the two statements of an edit. The expected texts end with the start of the
// failed statement, which shows that the right one was reported.
void TestDatabaseProducts::updateProductFailureLeavesOneActiveVersion_data()
{
    QTest::addColumn<QString>("failingEvent");
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("copy fails") << QStringLiteral("INSERT")
                                << QStringLiteral("<place>\nError copying product. COPY ABORTED\n"
                                                  "INSERT INTO Product");
    // The new version was written first: the transaction takes it back.
    QTest::newRow("switch-off fails after the copy")
        << QStringLiteral("UPDATE")
        << QStringLiteral("<place>\nError disabling product. COPY ABORTED\nUPDATE Product");
}

void TestDatabaseProducts::updateProductFailureLeavesOneActiveVersion()
{
    QFETCH(QString, failingEvent);
    QFETCH(QString, expectedText);
    const qint64 id = insertProduct(kVenue, QStringLiteral("Entry"), 1, true);
    const QStringList before = m_fixture.rows(QStringLiteral("SELECT * FROM Product"));
    // Comes after insertProduct(), because the trigger for INSERT would refuse that row as well.
    m_fixture.injectFailure(QStringLiteral("Product"), failingEvent);

    QVERIFY(!m_db->updateProductDetails(id, QStringLiteral("Renamed"), QStringLiteral("1:2:3"), 2,
                                        1, 1, QString()));
    QVERIFY2(withCodePlacesMarked(m_db->lastError).startsWith(expectedText), qPrintable(m_db->lastError));
    QVERIFY(m_db->lastError.endsWith(QLatin1Char('\n')));
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT * FROM Product")), before);
    // The heart of the case: never two active versions, which a kept copy would give, and never
    // none, which a switch-off without a copy would give.
    QCOMPARE(
        m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM Product WHERE active=true"))
            .toInt(),
        1);
}

void TestDatabaseProducts::updateOrderMovesOrderOfCurrentVenue()
{
    // A 64-bit order id, as the pre-bookings list hands it over.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, preBooked) VALUES "
        "(5000000001, 8, '2024-01-01 01:00:00', 1), (5000000002, 9, '2024-01-01 01:00:00', 1)")));
    // This computer's clock runs two hours behind UTC.
    DatabaseTestFixture::setUtcOffsetSeconds(7200);
    // Lower bound for the stamp, in the same shifted clock as the stored value: local time plus
    // 7200 seconds, less two seconds of slack.
    const QDateTime before = QDateTime::currentDateTime().addSecs(7200 - 2);

    // The date-time is passed as local time and stored as UTC: 14:30 plus 7200 seconds gives
    // 16:30.
    QVERIFY(m_db->updateOrder(5000000001LL, QDateTime(QDate(2024, 6, 15), QTime(14, 30))).isStored());
    QCOMPARE(m_fixture.rows(
                 QStringLiteral("SELECT dateTimeUTC FROM `Order` WHERE orderDbId=5000000001")),
             QStringList{QStringLiteral("2024-06-15 16:30:00")});
    const QDateTime stamped
        = m_fixture.testDb
              .scalar(QStringLiteral(
                  "SELECT lastUpdatedDateTimeUTC FROM `Order` WHERE orderDbId=5000000001"))
              .toDateTime();
    // The upper bound is read after the call, so a slow database widens the window instead of
    // failing the case.
    QVERIFY2(stamped >= before && stamped <= QDateTime::currentDateTime().addSecs(7200 + 2),
             qPrintable(stamped.toString(Qt::ISODate)));

    // Another venue's order is not moved, and that is no failure.
    QVERIFY(m_db->updateOrder(5000000002LL, QDateTime(QDate(2024, 6, 15), QTime(14, 30))).isStored());
    // The stamp is still NULL, so the other venue's order was not touched at all, not even with
    // its old time written again.
    QCOMPARE(
        m_fixture.rows(QStringLiteral(
            "SELECT dateTimeUTC, lastUpdatedDateTimeUTC FROM `Order` WHERE orderDbId=5000000002")),
        QStringList{QStringLiteral("2024-01-01 01:00:00|NULL")});
}

void TestDatabaseProducts::updateOrderFailedStatement()
{
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC) VALUES (1, 8, "
                       "'2024-01-01 01:00:00')")));
    // Blocks updates only. The order is already in the table and can still be read afterwards.
    m_fixture.injectFailure(QStringLiteral("Order"), QStringLiteral("UPDATE"));
    QVERIFY(!m_db->updateOrder(1, QDateTime(QDate(2024, 6, 15), QTime(14, 30))).isStored());
    QVERIFY2(withCodePlacesMarked(m_db->lastError)
                 .startsWith(QStringLiteral("<place>\nError updating Order.\nError is injected failure")),
             qPrintable(m_db->lastError));
    // The error also carries the statement itself, so a failed move can be traced to the query
    // that was sent.
    QVERIFY(m_db->lastError.contains(QStringLiteral("\nQuery is UPDATE `Order` SET dateTimeUTC=")));
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT dateTimeUTC FROM `Order`")),
             QStringList{QStringLiteral("2024-01-01 01:00:00")});
}

TARN_TEST_MAIN(TestDatabaseProducts)
#include "tst_DatabaseProducts.moc"
