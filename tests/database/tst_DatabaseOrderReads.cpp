/*
 * Runs the order and product reads of Database against a small fixed set of rows and compares what
 * comes back, mostly flattened to text, with literal expectations. One connection serves the whole
 * run; the tables, venue, time offset and last error are reset before each test, and a table
 * renamed by a failure test is put back after it. The failure tests rename a table the read needs,
 * then check the result, the error text and the caller's list or query. Lists differ here:
 * pre-booked orders and sorted products are appended and survive a failure, while order lines
 * replace the old contents and end up empty.
 */
#include "DatabaseTestFixture.h"
#include "FailureInjection.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

// Reads of orders and products on the head-office database: pre-booked orders, the venue's
// orders of a period, the lines of one order, and the products in button order.
class TestDatabaseOrderReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init and cleanup around each data row as well as around each plain test, so
    // rows of one table-driven test do not see each other's changes.
    void init();
    void cleanup();

    // Qt Test pairs a slot with its _data slot by name, and runs the test once for each row the
    // _data slot adds. Renaming one without the other leaves QFETCH without its columns.
    void preBookedOrders_data();
    void preBookedOrders();
    void preBookedOrdersLocalTimeAndAppending();
    void preBookedOrdersFailure();

    void dailyTransactions_data();
    void dailyTransactions();
    void dailyTransactionsFailure();

    void orderProducts();
    void orderProductsFailureIsTold();
    void orderProductsOfManyOrders();

    void sortedProducts();
    void sortedProductsFailure();

private:
    // "id|utc|local|message|finalised|wristbands|people|total", with either order of the
    // booking 55 written as "booking".
    static QString describe(const OrderSummary &order);

    // Has to stay above m_damage, which is built from its testDb. Members are built in the order
    // they are declared and destroyed in reverse, so the test database also outlives the two
    // members that work on it.
    DatabaseTestFixture m_fixture;
    // Opened once and shared by the tests, so a changed venueId or lastError would carry over to
    // the next test if init did not set them again.
    std::unique_ptr<Database> m_db;
    SchemaDamage m_damage{m_fixture.testDb};
};

namespace {
// The rows in kOrders and the Venue row in dailyTransactions spell this number out as 8, so it
// cannot be changed here alone.
const int kVenue = 8;

// Venue 8's orders. Listed when pre-booked: 7000000001 (two lines), 7000000002 (no lines,
// finalised) and the booking 55 (two rows, counted once). Never listed: not pre-booked,
// removed, replaced, another venue's, disregarded.
const char *const kOrders = R"SQL(
INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, messagePrinted, preBooked,
    preBookedIsFinalised, removedByCustomer, replacedByOrderDbId, ordersToAddDbId,
    disregardOrderProductFromInvoice) VALUES
  (7000000001, 8, '2024-05-04 01:00:00', 'Sam turns 7', 1, 0, 0, NULL, NULL, 0),
  (7000000002, 8, '2024-05-03 09:00:00', 'Early', 1, 1, 0, NULL, NULL, 0),
  (7000000003, 8, '2024-05-05 10:00:00', 'Booked online', 1, 0, 0, NULL, 55, 0),
  (7000000004, 8, '2024-05-05 10:00:00', 'Booked online', 1, 0, 0, NULL, 55, 0),
  (7000000005, 8, '2024-05-04 02:00:00', 'Walk in', 0, 0, 0, NULL, NULL, 0),
  (7000000006, 8, '2024-05-04 03:00:00', 'Cancelled', 1, 0, 1, NULL, NULL, 0),
  (7000000007, 8, '2024-05-04 04:00:00', 'Replaced', 1, 0, 0, 7000000001, NULL, 0),
  (7000000008, 9, '2024-05-04 05:00:00', 'Elsewhere', 1, 0, 0, NULL, NULL, 0),
  (7000000009, 8, '2024-05-04 06:00:00', 'Disregarded', 1, 0, 0, NULL, NULL, 1);
INSERT INTO Product (venueProductDbId, venueDbId, name, price) VALUES
  (301, 8, 'Entry', 10.5), (302, 8, 'Socks', 4.5);
INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople,
    numberOfWristbands, price, returningCustomer) VALUES
  (7000000001, 8, 301, 3, 2, 10.5, 1),
  (7000000001, 8, 302, 1, 1, 4.5, 0),
  (7000000001, 8, 999, 0, 0, -2, 0),
  (7000000008, 9, 301, 50, 50, 500, 0),
  (7000000003, 8, 301, 1, 1, 10, 0),
  (7000000004, 8, 301, 1, 1, 10, 0),
  (7000000005, 8, 301, 1, 1, 10, 0)
)SQL";

// Takes the digits as they stand, with no shift between zones. Text that does not fit the pattern
// gives an invalid QDateTime, the same value the tests pass for an open end, so a mistyped bound
// widens the range instead of failing.
QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm"));
}
} // namespace

// A failed check here makes Qt Test give up the whole run, so the tests can use m_db without
// testing it for null. The order condition is checked because the expected lists count on it:
// order 7000000009 is kept out of them by its disregard flag.
void TestDatabaseOrderReads::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_db = m_fixture.open();
    QVERIFY(m_db && m_db->lastError.isEmpty());
    // The object is in administration mode, so its order condition applies.
    QCOMPARE(m_db->orderCondition, QStringLiteral(" disregardOrderProductFromInvoice=false "));
}

// The tables are emptied before the fixed ids are inserted again. The offset is reset here because
// preBookedOrdersLocalTimeAndAppending leaves it changed, and the venue because sortedProducts
// moves to another one.
void TestDatabaseOrderReads::init()
{
    DatabaseTestFixture::setUtcOffsetSeconds(0);
    m_db->venueId = kVenue;
    m_db->lastError.clear();
    QVERIFY(m_fixture.testDb.truncateAll());
    QVERIFY(m_fixture.testDb.execute(QLatin1String(kOrders)));
}

// Qt Test runs this even when a check has ended the test early. A repair at the end of a test
// would be skipped then, and the next init would meet a renamed table.
void TestDatabaseOrderReads::cleanup()
{
    m_damage.repair();
}

QString TestDatabaseOrderReads::describe(const OrderSummary &order)
{
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm");
    // The two rows of booking 55 come back as one order, and the expectation does not depend on
    // which of their ids stands for it.
    const QString id = order.orderDbId == 7000000003LL || order.orderDbId == 7000000004LL
                           ? QStringLiteral("booking")
                           : QString::number(order.orderDbId);
    // The five strings are filled in by one arg call, which does not search the inserted text
    // again; the three numbers then take the markers that are left, %6 to %8.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(id, order.dateTimeUTC.toString(format), order.dateTimeLocal.toString(format),
             order.message, order.preBookedIsFinalised ? QStringLiteral("final") : QStringLiteral("open"))
        .arg(order.numberOfWristbands)
        .arg(order.numberOfPeople)
        .arg(order.orderTotal);
}

void TestDatabaseOrderReads::preBookedOrders_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QStringList>("expected");

    // An order without lines is still listed, with zeros for its sums. Compare
    // dailyTransactions_data, where the total of the same order is NULL.
    const QString early = QStringLiteral("7000000002|2024-05-03 09:00|2024-05-03 09:00|Early|final|0|0|0");
    // Sums over the three lines: wristbands 2 + 1 + 0 = 3, people 3 + 1 + 0 = 4, total 10.5 + 4.5
    // - 2 = 13. The price of a line is not multiplied by its people, and the line whose product
    // 999 does not exist still counts.
    const QString party = QStringLiteral("7000000001|2024-05-04 01:00|2024-05-04 01:00|Sam turns 7|open|3|4|13");
    // Each of the two rows has a line of one person, one wristband and 10; counting both would
    // give 2|2|20.
    const QString booking = QStringLiteral("booking|2024-05-05 10:00|2024-05-05 10:00|Booked online|open|1|1|10");

    // A default QDateTime leaves that end open. The expected order is by time, oldest first, so it
    // differs from the order of the ids.
    QTest::newRow("open both ends") << QDateTime() << QDateTime() << QStringList{early, party, booking};
    QTest::newRow("from today on") << utc(QStringLiteral("2024-05-04 00:00")) << QDateTime()
                                   << QStringList{party, booking};
    // One-sided ends are strict; BETWEEN takes both ends in.
    QTest::newRow("up to an order's own time") << QDateTime() << utc(QStringLiteral("2024-05-04 01:00"))
                                               << QStringList{early};
    // The bounds are the exact times of the party and the booking, and both are still listed. With
    // the end alone at 01:00, as in the row before, the party is left out.
    QTest::newRow("both ends on orders") << utc(QStringLiteral("2024-05-04 01:00"))
                                         << utc(QStringLiteral("2024-05-05 10:00"))
                                         << QStringList{party, booking};
    QTest::newRow("nothing in range") << utc(QStringLiteral("2024-06-01 00:00"))
                                      << utc(QStringLiteral("2024-06-02 00:00")) << QStringList();
}

void TestDatabaseOrderReads::preBookedOrders()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QStringList, expected);

    QList<OrderSummary> orders;
    QVERIFY2(m_db->getPreBookedOrders(start, end, &orders), qPrintable(m_db->lastError));
    QStringList described;
    for (const OrderSummary &order : qAsConst(orders))
        described << describe(order);
    QCOMPARE(described, expected);
}

void TestDatabaseOrderReads::preBookedOrdersLocalTimeAndAppending()
{
    // A computer ten hours ahead of UTC: local is UTC minus the (negative) setting.
    DatabaseTestFixture::setUtcOffsetSeconds(-36000);
    // The list starts with an order of its own, to show that the read adds behind existing entries
    // and does not clear them.
    QList<OrderSummary> orders;
    OrderSummary earlier;
    earlier.orderDbId = 42;
    orders.append(earlier);

    QVERIFY(m_db->getPreBookedOrders(utc(QStringLiteral("2024-05-04 00:00")),
                                     utc(QStringLiteral("2024-05-04 23:00")), &orders));
    QCOMPARE(orders.size(), 2);
    QCOMPARE(orders.at(0).orderDbId, qint64(42));
    // The UTC time stays at 01:00, and the local time is 01:00 - (-10 h) = 11:00 on the same day.
    QCOMPARE(describe(orders.at(1)),
             QStringLiteral("7000000001|2024-05-04 01:00|2024-05-04 11:00|Sam turns 7|open|3|4|13"));
}

void TestDatabaseOrderReads::preBookedOrdersFailure()
{
    m_damage.renameTable(QStringLiteral("OrderProduct"));
    // Old text is put in so that the checks below can pass only if the failed read writes its own
    // error over it.
    m_db->lastError = QStringLiteral("left over");
    QList<OrderSummary> orders{OrderSummary()};
    QVERIFY(!m_db->getPreBookedOrders(utc(QStringLiteral("2024-05-04 00:00")),
                                      utc(QStringLiteral("2024-05-05 00:00")), &orders));
    // The one entry from before the call is still there, and nothing was added for the failed
    // read.
    QCOMPARE(orders.size(), 1);
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::getPreBookedOrders->")),
             qPrintable(m_db->lastError));
    QVERIFY(m_db->lastError.contains(QStringLiteral("\nError getting Orders.\nError is ")));
    // The statement follows with its nine values: venue, start, end, three times over.
    QCOMPARE(m_db->lastError.count(QStringLiteral("2024-05-04")), 3);
    // Start and end fall on different days, so the two counts tell the start values from the end
    // values in the text.
    QCOMPARE(m_db->lastError.count(QStringLiteral("2024-05-05")), 3);
}

void TestDatabaseOrderReads::dailyTransactions_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QStringList>("expected");

    // Newest first, in the venue's own time (9.5 hours ahead); the booking counts once; an
    // order without lines still makes a row.
    const QString booking = QStringLiteral("7000000003|2024-05-05 19:30|1|NULL|1|10|Booked online");
    // The columns are id, venue time, pre-booked, bands printed, items, total and message. Venue
    // time is UTC plus 9.5 hours: 02:00 becomes 11:30. This order is listed here though it is not
    // pre-booked.
    const QString walkIn = QStringLiteral("7000000005|2024-05-04 11:30|0|NULL|1|10|Walk in");
    // The 3 is the number of items, one for each line of the order, and 13 is the same sum as in
    // preBookedOrders_data.
    const QString party = QStringLiteral("7000000001|2024-05-04 10:30|1|NULL|3|13|Sam turns 7");
    // Without lines the item count is still 1 and the total is NULL, not 0. Code that reads these
    // columns has to allow for both.
    const QString early = QStringLiteral("7000000002|2024-05-03 18:30|1|NULL|1|NULL|Early");
    QTest::newRow("open both ends") << QDateTime() << QDateTime()
                                    << QStringList{booking, walkIn, party, early};
    QTest::newRow("one day") << utc(QStringLiteral("2024-05-04 00:00")) << utc(QStringLiteral("2024-05-04 23:00"))
                             << QStringList{walkIn, party};
    QTest::newRow("before an order's own time") << QDateTime() << utc(QStringLiteral("2024-05-04 01:00"))
                                                << QStringList{early};
}

void TestDatabaseOrderReads::dailyTransactions()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QStringList, expected);
    // The shared rows hold no venue, and this read takes the offset for its times from the Venue
    // table, so the test adds venue 8 itself.
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("INSERT INTO Venue (venueDbId, name, gmtOffsetHours) VALUES (8, 'Kew', 9.5)")));
    m_db->lastError = QStringLiteral("left over");

    QSqlQuery query;
    // This read returns its error text, empty on success, where the other reads return a bool. It
    // also has to clear the text left in lastError, which the next check covers.
    QCOMPARE(m_db->getDailyTransactions(start, end, &query), QString());
    QCOMPARE(m_db->lastError, QString());
    QStringList rows;
    while (query.next()) {
        QStringList values;
        // NULL is written out as a word, so that a missing value cannot pass for an empty or zero
        // one.
        for (int column = 0; column < 7; ++column)
            values << (query.isNull(column) ? QStringLiteral("NULL")
                                            : DatabaseTestFixture::text(query.value(column)));
        // Sixteen characters reach to the minutes, as in "2024-05-04 10:30"; seconds and anything
        // after them are cut off.
        values[1] = values[1].left(16);
        rows << values.join(QLatin1Char('|'));
    }
    QCOMPARE(rows, expected);

    QStringList headers;
    // Starts at 1 because column 0 is the order id, whose name is not checked. The names are still
    // available after the loop has passed the last row, as the query stays active.
    for (int column = 1; column < 7; ++column)
        headers << query.record().fieldName(column);
    QCOMPARE(headers, (QStringList{QStringLiteral("Date/Time Of Order"), QStringLiteral("Pre Booked?"),
                                   QStringLiteral("Num Bands Printed"), QStringLiteral("Number of Items in Order"),
                                   QStringLiteral("Total Cost Of Order"), QStringLiteral("Message Printed")}));
}

void TestDatabaseOrderReads::dailyTransactionsFailure()
{
    m_damage.renameTable(QStringLiteral("Venue"));
    QSqlQuery query;
    const QString error = m_db->getDailyTransactions(utc(QStringLiteral("2024-05-04 00:00")), QDateTime(), &query);
    QVERIFY2(error.startsWith(QStringLiteral("Database::getDailyTransactions->")), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("\nError getting Daily Orders Data.\nError is ")));
    // The statement follows with its values: venue and start, three times over.
    QCOMPARE(error.count(QStringLiteral("2024-05-04")), 3);
    QCOMPARE(m_db->lastError, error);
    // A caller that overlooks the error text finds no rows to step through.
    QVERIFY(!query.next());
}

void TestDatabaseOrderReads::orderProducts()
{
    // The lines of venue 8, with a product that no longer exists kept under an empty name.
    QList<OrderProductDetails> lines;
    QVERIFY2(m_db->getOrderProducts(7000000001LL, &lines), qPrintable(m_db->lastError));
    QStringList described;
    // The last two fields are the returning-customer and pre-booked flags, written as 1 or 0.
    // Pre-booked belongs to the order, so it is the same on its three lines.
    for (const OrderProductDetails &line : lines)
        described << QStringLiteral("%1|%2|%3|%4|%5|%6")
                         .arg(line.name)
                         .arg(line.numberOfPeople)
                         .arg(line.numberOfWristbands)
                         .arg(line.price)
                         .arg(line.returningCustomer)
                         .arg(line.preBooked);
    // Sorting makes the check independent of the order the lines were read in. The line with the
    // empty name comes last because the bar it starts with sorts after letters.
    described.sort();
    QCOMPARE(described, (QStringList{QStringLiteral("Entry|3|2|10.5|1|1"), QStringLiteral("Socks|1|1|4.5|0|1"),
                                     QStringLiteral("|0|0|-2|0|1")}));

    // An order without lines, or of another venue: a read that found nothing, not one that
    // failed; lines of an earlier read do not stay.
    QVERIFY(m_db->getOrderProducts(7000000002LL, &lines));
    QVERIFY(lines.isEmpty());
    // Fills the list again, so that finding it empty after the next read proves that the read
    // cleared it.
    QVERIFY(m_db->getOrderProducts(7000000001LL, &lines));
    QVERIFY(m_db->getOrderProducts(7000000008LL, &lines));
    QVERIFY(lines.isEmpty());
    QList<OrderProductDetails> walkIn;
    QVERIFY(m_db->getOrderProducts(7000000005LL, &walkIn));
    QCOMPARE(walkIn.size(), 1);
    QVERIFY(!walkIn.first().preBooked);
}

// Lines that could not be read are told apart from an order without lines, and say why.
void TestDatabaseOrderReads::orderProductsFailureIsTold()
{
    QList<OrderProductDetails> lines;
    // A good read first: the list has to hold lines before the failing read, or its being empty
    // afterwards would show nothing.
    QVERIFY(m_db->getOrderProducts(7000000001LL, &lines));
    QVERIFY(!lines.isEmpty());
    m_damage.renameTable(QStringLiteral("Product"));
    QVERIFY(!m_db->getOrderProducts(7000000001LL, &lines));
    QVERIFY(lines.isEmpty());
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::getOrderProducts->")), qPrintable(m_db->lastError));
    QVERIFY2(m_db->lastError.contains(QStringLiteral("\nError getting Order Products.\nError is ")),
             qPrintable(m_db->lastError));
    QVERIFY2(m_db->lastError.contains(QStringLiteral("7000000001")), qPrintable(m_db->lastError));
}

// The lines of a list of orders, longer than one statement takes: each order with lines gets
// its own, in the order they were stored; orders without lines, or of another venue, none.
void TestDatabaseOrderReads::orderProductsOfManyOrders()
{
    QList<qint64> ids{7000000001LL, 7000000002LL, 7000000008LL};
    // Adds 547 ids that match no order, 8000000001 to 8000000547, to the three real ones. With the
    // walk-in behind them the list has 551 ids, and orders with lines stand at both its ends.
    for (qint64 missing = 1; ids.size() < 550; ++missing)
        ids << 8000000000LL + missing;
    ids << 7000000005LL;
    QHash<qint64, QList<OrderProductDetails>> byOrder;
    QVERIFY2(m_db->getOrderProductsOfOrders(ids, &byOrder), qPrintable(m_db->lastError));
    // Only the party and the walk-in have an entry. An order without lines is absent from the hash
    // instead of having an empty list, so callers should look it up with value() or contains().
    QCOMPARE(byOrder.keys().size(), 2);
    for (qint64 id : {7000000001LL, 7000000005LL}) {
        QList<OrderProductDetails> single;
        QVERIFY(m_db->getOrderProducts(id, &single));
        // The sizes are compared before the loop because at() must not be given an index past the
        // end; value() of an absent id would be an empty list.
        QCOMPARE(byOrder.value(id).size(), single.size());
        for (int i = 0; i < single.size(); ++i) {
            QCOMPARE(byOrder.value(id).at(i).name, single.at(i).name);
            QCOMPARE(byOrder.value(id).at(i).price, single.at(i).price);
        }
    }
    QCOMPARE(byOrder.value(7000000001LL).size(), 3);
    QCOMPARE(byOrder.value(7000000005LL).size(), 1);

    // No ids is a successful read of nothing, and the entries of the earlier call are removed.
    QVERIFY(m_db->getOrderProductsOfOrders({}, &byOrder));
    QVERIFY(byOrder.isEmpty());

    m_damage.renameTable(QStringLiteral("Product"));
    QVERIFY(!m_db->getOrderProductsOfOrders(ids, &byOrder));
    QVERIFY(byOrder.isEmpty());
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::getOrderProductsOfOrders->")),
             qPrintable(m_db->lastError));
}

void TestDatabaseOrderReads::sortedProducts()
{
    // The products inserted by init are deleted so that they do not mix with these. The retired
    // product and the one of venue 9 have sort order 0, so they would show up ahead of the others
    // if either were let through.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(R"SQL(
DELETE FROM Product;
INSERT INTO Product (venueProductDbId, venueDbId, name, sortOrder, price, active, visible) VALUES
  (401, 8, 'Third', 3, 1, 1, 1),
  (402, 8, 'First', 1, 1, 1, 1),
  (403, 8, 'Hidden second', 2, 1, 1, 0),
  (404, 8, 'Retired', 0, 1, 0, 1),
  (405, 9, 'Elsewhere', 0, 1, 1, 1)
)SQL")));
    QList<ProductDetails> products;
    // Its id is never set and prints as 0. It is made visible so that its text has no
    // "(invisible)" added.
    ProductDetails kept;
    kept.name = QStringLiteral("kept");
    kept.visible = true;
    products.append(kept);
    QVERIFY(m_db->getSortedProducts(&products));
    QStringList names;
    for (const ProductDetails &product : qAsConst(products))
        names << QStringLiteral("%1 %2%3")
                     .arg(product.venueProductDbId)
                     .arg(product.name,
                          product.visible ? QString() : QStringLiteral(" (invisible)"));
    // Appended in sort order; invisible products are the caller's to skip.
    QCOMPARE(names, (QStringList{QStringLiteral("0 kept"), QStringLiteral("402 First"),
                                 QStringLiteral("403 Hidden second (invisible)"),
                                 QStringLiteral("401 Third")}));

    // A venue without active products: true and nothing added.
    m_db->venueId = 10;
    products.clear();
    QVERIFY(m_db->getSortedProducts(&products));
    QVERIFY(products.isEmpty());
}

void TestDatabaseOrderReads::sortedProductsFailure()
{
    m_damage.renameTable(QStringLiteral("Product"));
    QList<ProductDetails> products{ProductDetails()};
    QVERIFY(!m_db->getSortedProducts(&products));
    // As with pre-booked orders, a failed read leaves the caller's list as it was.
    QCOMPARE(products.size(), 1);
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::getSortedProducts->")),
             qPrintable(m_db->lastError));
    QVERIFY(m_db->lastError.contains(QStringLiteral("\nError getting Products.\nError is ")));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its generated
// moc code has to be included after it, or the link fails.
TARN_TEST_MAIN(TestDatabaseOrderReads)
#include "tst_DatabaseOrderReads.moc"
