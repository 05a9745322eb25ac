// The daily sales queries of Database against a hand-made day of sales: the order-date
// condition and printed-wristband subquery, the one-venue data and totals statements and
// the all-venue statements.

#include "ReportQueriesFixture.h"
#include "TestEnvironment.h"

#include <QSqlError>
#include <QtCrypto>
#include <QScopeGuard>
#include <QtTest>

// Checks sales figures by running the report statements against a seeded database and comparing
// the rows with figures worked out by hand. One fixture and its open connection serve all tests,
// so the current venue, the clock offset, the last error and extra orders carry over unless they
// are reset. QtTest calls initTestCase once, then init before each test and each data row, and a
// slot ending in _data supplies the rows for the slot of the same name. The one-venue tests mostly
// fetch through oneVenueRows, while the all-venue tests call the longer getDailySalesQuery
// overload themselves.
class DailySalesQueriesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void dateRangeCondition_data();
    void dateRangeCondition();
    void printedBandsQuery();

    void oneVenueDataRows_data();
    void oneVenueDataRows();
    void oneVenueTotals_data();
    void oneVenueTotals();
    void oneVenuePrinterRow_data();
    void oneVenuePrinterRow();
    void oneVenueWithoutFullReport();
    void oneVenueUsesTheVenuesTaxRate();
    void oneVenueOpenRange();
    void bookingCountsItsLowestIdOrder();

    void allVenuesDataRows();
    void allVenuesTotals();
    void allVenuesWithoutVenueCondition();
    void queryTimeFollowsClockOffset_data();
    void queryTimeFollowsClockOffset();
    void oneVenueModeHandsOver();
    void allVenuesNeedBothEnds();
    void allVenuesRepeatOnOneConnection();

private:
    // Each call runs the report afresh, and the totals flag only picks which of the two results
    // comes back. With fullReport false the totals statement is left unrun, so asking for totals
    // makes sense only together with fullReport.
    QList<QVariantList> oneVenueRows(bool fullReport, bool printerBands, bool totals,
                                     const QDateTime &from, const QDateTime &to);

    ReportQueriesFixture fixture;
    // This is raw SQL that goes into the all-venue statements, so it has to name the Venue table
    // as they do. It keeps venues 1, 2, 4 and 6 of the six and leaves out 3 and 5.
    QString australia = QStringLiteral("Venue.country='Australia'");
};

void DailySalesQueriesTest::initTestCase()
{
    QString reason;
    // The connection must be open before any other slot runs, because init already uses the
    // database object.
    if (!fixture.connect(&reason))
        TARN_DATABASE_UNAVAILABLE(reason);
}

void DailySalesQueriesTest::init()
{
    // Some tests switch to venue 2, 3 or 4 on the shared database object. Going back to venue 1
    // here keeps a test's result independent of the one that ran before it, even when that one
    // stopped halfway.
    QVERIFY(fixture.db->setVenueId(1));
}

QList<QVariantList> DailySalesQueriesTest::oneVenueRows(bool fullReport, bool printerBands, bool totals,
                                                        const QDateTime &from, const QDateTime &to)
{
    QSqlQuery dataQuery;
    QSqlQuery totalsQuery;
    // Both query objects are handed over whichever result is wanted, because one call fills the
    // pair.
    const QString error =
        fixture.db->getDailySalesQuery(from, to, fullReport, printerBands, &dataQuery, &totalsQuery);
    // QVERIFY and QCOMPARE leave the function with a plain return, which a function with a return
    // value cannot contain. An error is therefore only logged here, and the caller has to notice
    // it through its own check of the row count.
    if (!error.isEmpty())
        qWarning().noquote() << error;
    return ReportQueriesFixture::rows(totals ? totalsQuery : dataQuery);
}

void DailySalesQueriesTest::dateRangeCondition_data()
{
    QTest::addColumn<bool>("withStart");
    QTest::addColumn<bool>("withEnd");
    QTest::addColumn<int>("boundCount");
    QTest::addColumn<int>("matchingOrders");

    // Venue 1 has 19 orders; one exactly at the start, one exactly at the end, one before.
    QTest::newRow("both ends: inclusive") << true << true << 2 << 18;
    // The two ends are inclusive only as a pair. Of the 19 orders, the pair drops just the early
    // one (18), a lone start also drops the order exactly on it (17), and a lone end drops only
    // the order exactly on it (18).
    QTest::newRow("start only: strictly after") << true << false << 1 << 17;
    QTest::newRow("end only: strictly before") << false << true << 1 << 18;
    QTest::newRow("open: every order") << false << false << 0 << 19;
}

void DailySalesQueriesTest::dateRangeCondition()
{
    QFETCH(bool, withStart);
    QFETCH(bool, withEnd);
    QFETCH(int, boundCount);
    QFETCH(int, matchingOrders);

    const QDateTime start = withStart ? ReportQueriesFixture::utc("2024-03-09 14:00:00") : QDateTime();
    const QDateTime end = withEnd ? ReportQueriesFixture::utc("2024-03-10 14:00:00") : QDateTime();
    // The list starts with a marker value to prove that the condition appends its bind values and
    // leaves earlier ones alone. Callers build up one list for a whole statement, so a cleared or
    // reordered list would shift each later placeholder.
    QList<QVariant> values{QStringLiteral("kept")};
    const QString condition = Database::getOrdersDateRangeCondition(start, end, values);

    QCOMPARE(values.size(), boundCount + 1);
    QCOMPARE(values.first().toString(), QStringLiteral("kept"));
    if (withStart)
        QCOMPARE(values.at(1).toDateTime(), start);
    // With both ends given, the start is at index 1 and the end is last, the order in which the
    // placeholders are bound.
    if (withEnd)
        QCOMPARE(values.last().toDateTime(), end);

    QSqlQuery query(fixture.db->database);
    QVERIFY(query.prepare(QStringLiteral("SELECT COUNT(*) FROM `Order` WHERE venueDbId=1 AND ") + condition));
    // The marker has no placeholder in this statement, so it is cut off before binding. Running
    // the condition in a real statement shows that its text and its values fit together, which the
    // comparisons above cannot.
    Database::addBindValues(query, values.mid(1), 1);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), matchingOrders);
}

void DailySalesQueriesTest::printedBandsQuery()
{
    // The two strings are filled by the call. The test asks only that they are not empty and
    // leaves their content open.
    QString readingsA;
    QString readingsB;
    const QString subquery = Database::getPrintedBandsQuery(readingsA, readingsB);
    QVERIFY(!readingsA.isEmpty());
    QVERIFY(!readingsB.isEmpty());

    QSqlQuery query(fixture.db->database);
    // QString::arg puts the subquery in at both places marked %1. COALESCE turns a missing result
    // into 0 so that it can be compared as a number, and the IS NULL column still tells a missing
    // result from a real zero. The sort order matters because the expected lists are matched by
    // position, venues 1 to 6.
    QVERIFY(query.prepare(QStringLiteral("SELECT Venue.venueDbId, COALESCE((%1), 0), (%1) IS NULL FROM Venue "
                                         "ORDER BY Venue.venueDbId")
                              .arg(subquery)));
    const QDateTime start = ReportQueriesFixture::dayStartUtc();
    const QDateTime end = ReportQueriesFixture::dayEndUtc();
    // Each copy of the subquery has its own start and end placeholder, so the pair is given twice.
    Database::addBindValues(query, {start, end, start, end}, 2);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));

    // Highest reading before the end minus highest before the start, ten inches a band;
    // readings exactly at the start or after the end do not count, a restarted counter
    // adds nothing below its old highest, and no reading before the start gives no row.
    const QList<QVariantList> rows = ReportQueriesFixture::rows(query);
    QCOMPARE(rows.size(), 6);
    // Venue 2 gets 20 here but 60 in oneVenuePrinterRow. This subquery takes the highest readings
    // and the one-venue printer row the latest ones, and the two differ once a counter has
    // restarted.
    const QList<double> expected{32.5, 20, 10, 0, 0, 0};
    const QList<bool> isNull{false, false, false, true, true, true};
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).at(1).toDouble(), expected.at(i));
        QCOMPARE(rows.at(i).at(2).toBool(), isNull.at(i));
    }
}

// The row counts of these ten labels add up to 12, the size that oneVenueDataRows expects for the
// whole result. A new label or a changed count has to be matched there.
void DailySalesQueriesTest::oneVenueDataRows_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("wristbands");
    QTest::addColumn<int>("people");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("priceExGst");
    QTest::addColumn<int>("orders");
    QTest::addColumn<QString>("commissionRate");
    QTest::addColumn<int>("postponed");

    // Both versions of the product, five orders; the removed, replaced, out-of-range and
    // disregarded orders and the postponed order stay out.
    QTest::newRow("product line") << "Jump Pass" << 1 << 8 << 8 << 176.0 << 160.0 << 5 << "10" << 0;
    QTest::newRow("second product") << "Supervising Adult" << 1 << 1 << 0 << 5.5 << 5.0 << 1 << "5" << 0;
    QTest::newRow("party product") << "Party Package" << 1 << 10 << 10 << 330.0 << 300.0 << 1 << "8" << 0;
    // A deposit already paid is taken off as a line with a negative price and no people or
    // wristbands. It counts as a standard line: 176 + 5.5 + 330 - 55 + 205.5 gives the 662 of the
    // standard total.
    QTest::newRow("less deposit") << "Less Deposit" << 1 << 0 << 0 << -55.0 << -50.0 << 1 << "0" << 0;
    // One row per order line of the postponed order.
    QTest::newRow("postponed lines") << "(Invoice Later) School group" << 2 << 11 << 10 << 205.5 << 186.818181818 << 2
                                     << "" << 2;
    // One row per deposit order: the booking stored twice counts once; without a
    // booking reference the product name alone.
    QTest::newRow("deposit with booking") << "Deposit Paid (BK-100)" << 1 << 0 << 0 << 55.0 << 50.0 << 1 << "0" << 0;
    // The two rows cancel out: one deposit of 55 and one refund of -55. The refund appears a
    // second time below as a void, which is why the deposit rows together still give 55 and not
    // 110.
    QTest::newRow("deposits without reference") << "Deposit Paid" << 2 << 0 << -1 << 0.0 << 0.0 << 2 << "0" << 0;
    QTest::newRow("void with message") << "Void (Wrong pass)" << 1 << -1 << -1 << -22.0 << -20.0 << 1 << "N/A" << 0;
    QTest::newRow("void without message") << "Void" << 1 << -1 << -1 << -22.0 << -20.0 << 1 << "N/A" << 0;
    QTest::newRow("refunded deposit is a void") << "Deposit Paid (Refund)" << 1 << 0 << -1 << -55.0 << -50.0 << 1
                                                << "N/A" << 0;
}

// Rows with the same label are added up before comparing, so a label that stands for several rows
// needs only one expected line and the order of the rows does not matter.
void DailySalesQueriesTest::oneVenueDataRows()
{
    QFETCH(QString, label);
    QFETCH(int, rowCount);
    QFETCH(int, wristbands);
    QFETCH(int, people);
    QFETCH(double, price);
    QFETCH(double, priceExGst);
    QFETCH(int, orders);
    QFETCH(QString, commissionRate);
    QFETCH(int, postponed);

    const QList<QVariantList> all = oneVenueRows(true, true, false, ReportQueriesFixture::dayStartUtc(),
                                                 ReportQueriesFixture::dayEndUtc());
    // The size of the whole result is checked as well as the single label, so that an extra row
    // under an unexpected label also fails.
    QCOMPARE(all.size(), 12);
    const QList<QVariantList> rows = ReportQueriesFixture::rowsWith(all, 1, label);
    QCOMPARE(rows.size(), rowCount);

    int sumWristbands = 0, sumPeople = 0, sumOrders = 0, sumPostponed = 0;
    double sumPrice = 0, sumExGst = 0;
    for (const QVariantList &row : rows) {
        // The width is checked first because at() must not be given an index past the end of the
        // row.
        QCOMPARE(row.size(), 10);
        QCOMPARE(row.at(0).toInt(), 1);
        QCOMPARE(row.at(3).toInt(), 0);
        sumWristbands += row.at(2).toInt();
        sumPeople += row.at(4).toInt();
        sumPrice += row.at(5).toDouble();
        sumExGst += row.at(6).toDouble();
        sumOrders += row.at(7).toInt();
        sumPostponed += row.at(9).toInt();
        // An empty expected rate means that the rate is not checked, as for the postponed lines.
        // The others are compared as text because void rows hold N/A and not a number.
        if (!commissionRate.isEmpty())
            QCOMPARE(row.at(8).toString(), commissionRate);
    }
    QCOMPARE(sumWristbands, wristbands);
    QCOMPARE(sumPeople, people);
    // QCOMPARE on doubles allows a relative difference, which shrinks to nothing when the expected
    // value is 0. Adding 1000 to both sides gives a fixed leeway of about a billionth, enough for
    // sums that should cancel to zero and for the shortened 186.818181818.
    QCOMPARE(sumPrice + 1000, price + 1000);
    QCOMPARE(sumExGst + 1000, priceExGst + 1000);
    QCOMPARE(sumOrders, orders);
    QCOMPARE(sumPostponed, postponed);
}

void DailySalesQueriesTest::oneVenueTotals_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QVariant>("wristbands");
    QTest::addColumn<QVariant>("people");
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QVariant>("priceExGst");
    QTest::addColumn<QVariant>("orders");

    // A default QVariant is null. It marks columns that must hold no value at all, as distinct
    // from columns that must hold zero.
    const QVariant null;
    // Standard lines include the postponed order; the refunded deposit counts both as a
    // deposit and as a void; the grand total also counts the order without lines.
    QTest::newRow("standard") << "Total Standard Products" << 1 << QVariant(30) << QVariant(28) << QVariant(662.0)
                              << QVariant(662 / 1.1) << QVariant(7);
    QTest::newRow("deposits") << "Total Deposits Received" << 1 << QVariant(0) << QVariant(-1) << QVariant(55.0)
                              << QVariant(50.0) << QVariant(3);
    QTest::newRow("voids") << "Total Void Transactions" << 1 << QVariant(-2) << QVariant(-3) << QVariant(-99.0)
                           << QVariant(-90.0) << QVariant(3);
    // The grand total is not the sum of the three rows above. 662 + 55 - 99 is 618, because the
    // refund of -55 is in both deposits and voids; counted once, it gives 673. Likewise 7 + 3 + 3
    // orders less the one counted twice, plus the order without lines, gives 13.
    QTest::newRow("grand total") << "GRAND TOTAL" << 1 << QVariant(28) << QVariant(25) << QVariant(673.0)
                                 << QVariant(673 / 1.1) << QVariant(13);
    // The latest readings before the end (1525) and before the start (1200), unrounded.
    QTest::newRow("printer") << "Total Wristbands Reported by Printer (10\")" << 1 << QVariant(32.5) << null << null
                             << null << null;
    QTest::newRow("returning customers") << "Total Customers (Returning)" << 1 << QVariant(3) << QVariant(2) << null
                                         << null << null;
    // Flag 0 and flag NULL are two groups with the same label.
    QTest::newRow("new customers") << "Total Customers (New)" << 2 << QVariant(25) << QVariant(23) << null << null
                                   << null;
}

// Expects the eight total rows of venue 1's day, one for each label except the new customers, who
// have two. Columns 1 to 5 are compared in the order in which the data function lists them.
void DailySalesQueriesTest::oneVenueTotals()
{
    QFETCH(QString, label);
    QFETCH(int, rowCount);
    QFETCH(QVariant, wristbands);
    QFETCH(QVariant, people);
    QFETCH(QVariant, price);
    QFETCH(QVariant, priceExGst);
    QFETCH(QVariant, orders);

    const QList<QVariantList> all = oneVenueRows(true, true, true, ReportQueriesFixture::dayStartUtc(),
                                                 ReportQueriesFixture::dayEndUtc());
    QCOMPARE(all.size(), 8);
    const QList<QVariantList> rows = ReportQueriesFixture::rowsWith(all, 0, label);
    QCOMPARE(rows.size(), rowCount);

    const QList<QVariant> expected{wristbands, people, price, priceExGst, orders};
    for (int column = 1; column <= 5; ++column) {
        double sum = 0;
        bool allNull = true;
        for (const QVariantList &row : rows) {
            allNull = allNull && row.at(column).isNull();
            sum += row.at(column).toDouble();
        }
        const QVariant &want = expected.at(column - 1);
        QCOMPARE(allNull, want.isNull());
        QCOMPARE(sum + 1000, want.toDouble() + 1000);
    }
}

void DailySalesQueriesTest::oneVenuePrinterRow_data()
{
    QTest::addColumn<int>("venue");
    QTest::addColumn<QVariant>("wristbands");

    QTest::newRow("latest readings") << 1 << QVariant(32.5);
    // The latest readings, not the highest: the counter restarted at 500 before the day.
    QTest::newRow("restarted counter") << 2 << QVariant(60.0);
    // Without an earlier reading there is nothing to subtract from. The row is still present, but
    // its count is null and not 0.
    QTest::newRow("no reading before the start") << 4 << QVariant();
}

void DailySalesQueriesTest::oneVenuePrinterRow()
{
    QFETCH(int, venue);
    QFETCH(QVariant, wristbands);

    // Replaces the venue set by init for this data row only, since init runs again before the next
    // one.
    QVERIFY(fixture.db->setVenueId(venue));
    const QList<QVariantList> totals = oneVenueRows(true, true, true, ReportQueriesFixture::dayStartUtc(),
                                                    ReportQueriesFixture::dayEndUtc());
    const QList<QVariantList> printer =
        ReportQueriesFixture::rowsWith(totals, 0, QStringLiteral("Total Wristbands Reported by Printer (10\")"));
    QCOMPARE(printer.size(), 1);
    QCOMPARE(printer.first().at(1).isNull(), wristbands.isNull());
    QCOMPARE(printer.first().at(1).toDouble(), wristbands.toDouble());
}

void DailySalesQueriesTest::oneVenueWithoutFullReport()
{
    QSqlQuery dataQuery;
    QSqlQuery totalsQuery;
    const QString error = fixture.db->getDailySalesQuery(ReportQueriesFixture::dayStartUtc(),
                                                         ReportQueriesFixture::dayEndUtc(), false, true,
                                                         &dataQuery, &totalsQuery);
    QCOMPARE(error, QString());
    // An inactive query with no text shows that the totals statement was not even prepared,
    // although the printer flag is set. A caller without the full report must not read from it.
    QVERIFY(!totalsQuery.isActive());
    QCOMPARE(totalsQuery.lastQuery(), QString());

    // The commission invoices read these columns by name, the products graph by position.
    const QStringList names = ReportQueriesFixture::columnNames(dataQuery);
    QCOMPARE(names.value(1), QStringLiteral("Product"));
    QCOMPARE(names.value(5), QStringLiteral("Total Price"));
    QCOMPARE(names.value(6), QStringLiteral("Total Price (ex GST)"));
    QCOMPARE(names.value(8), QStringLiteral("Product Commission Rate"));

    // Deposits and voids are ordinary product lines; the order without lines is a line
    // with no product; the postponed order keeps its two rows.
    const QList<QVariantList> rows = ReportQueriesFixture::rows(dataQuery);
    QCOMPARE(rows.size(), 9);
    const QList<QVariantList> deposits = ReportQueriesFixture::rowsWith(rows, 1, QStringLiteral("Deposit Paid"));
    QCOMPARE(deposits.size(), 1);
    QCOMPARE(deposits.first().at(5).toDouble(), 55.0);
    // One row now covers all three deposit orders, 55 + 55 - 55, where the full report has a row
    // for each order. The refund stays here and is not moved to the voids, so the void row below
    // is just the two lines of -22.
    QCOMPARE(deposits.first().at(7).toInt(), 3);
    const QList<QVariantList> voids = ReportQueriesFixture::rowsWith(rows, 1, QStringLiteral("Void"));
    QCOMPARE(voids.size(), 1);
    QCOMPARE(voids.first().at(5).toDouble(), -44.0);
    QCOMPARE(voids.first().at(8).toDouble(), 0.0);
    // An empty QVariant as the wanted value finds the row whose product is null.
    const QList<QVariantList> noProduct = ReportQueriesFixture::rowsWith(rows, 1, QVariant());
    QCOMPARE(noProduct.size(), 1);
    QCOMPARE(noProduct.first().at(7).toInt(), 1);
    QCOMPARE(ReportQueriesFixture::rowsWith(rows, 1, QStringLiteral("(Invoice Later) School group")).size(), 2);
}

void DailySalesQueriesTest::oneVenueUsesTheVenuesTaxRate()
{
    // New Zealand: 15 % tax and a day that starts at 11:00 UTC the day before.
    QVERIFY(fixture.db->setVenueId(3));
    const QList<QVariantList> data = oneVenueRows(true, true, false, ReportQueriesFixture::dayStartUtc(13),
                                                  ReportQueriesFixture::dayEndUtc(13));
    QCOMPARE(data.size(), 1);
    QCOMPARE(data.first().at(0).toInt(), 3);
    QCOMPARE(data.first().at(2).toInt(), 3);
    QCOMPARE(data.first().at(5).toDouble(), 69.0);
    // 69 / 1.15 is exactly 60, while a fixed 10 % rate would give about 62.73. The totals check at
    // the end tests the same figure in the other statement.
    QCOMPARE(data.first().at(6).toDouble(), 60.0);
    QCOMPARE(data.first().at(7).toInt(), 2);

    const QList<QVariantList> totals = oneVenueRows(true, true, true, ReportQueriesFixture::dayStartUtc(13),
                                                    ReportQueriesFixture::dayEndUtc(13));
    const QVariantList printer =
        ReportQueriesFixture::rowsWith(totals, 0, QStringLiteral("Total Wristbands Reported by Printer (10\")")).value(0);
    QCOMPARE(printer.value(1).toDouble(), 10.0);
    const QVariantList grandTotal = ReportQueriesFixture::rowsWith(totals, 0, QStringLiteral("GRAND TOTAL")).value(0);
    QCOMPARE(grandTotal.value(4).toDouble(), 60.0);
}

void DailySalesQueriesTest::oneVenueOpenRange()
{
    // Without range every counted order of the venue counts, and the printer row (asked
    // for) has no count; without the printer flag there is no printer row.
    QList<QVariantList> totals = oneVenueRows(true, true, true, QDateTime(), QDateTime());
    QCOMPARE(totals.size(), 8);
    const QVariantList grandTotal = ReportQueriesFixture::rowsWith(totals, 0, QStringLiteral("GRAND TOTAL")).value(0);
    QCOMPARE(grandTotal.value(1).toInt(), 44);
    // The day's 673 plus 352 from two orders outside the day. The start-only case below lets in
    // 198 of that, so the other 154 lies before the start.
    QCOMPARE(grandTotal.value(3).toDouble(), 1025.0);
    QCOMPARE(grandTotal.value(5).toInt(), 15);
    const QVariantList printer =
        ReportQueriesFixture::rowsWith(totals, 0, QStringLiteral("Total Wristbands Reported by Printer (10\")")).value(0);
    // Must come before at(1). It also separates a printer row without a count from a printer row
    // that is not there.
    QVERIFY(!printer.isEmpty());
    QVERIFY(printer.at(1).isNull());

    // Only a start: strictly after it (the order at the start stays out, and so does its
    // returning customer).
    totals = oneVenueRows(true, false, true, ReportQueriesFixture::dayStartUtc(), QDateTime());
    // Six rows are the four totals and the two groups of new customers. The returning group has
    // gone with its only order, and no printer row was asked for.
    QCOMPARE(totals.size(), 6);
    QCOMPARE(ReportQueriesFixture::rowsWith(totals, 0, QStringLiteral("GRAND TOTAL")).value(0).value(3).toDouble(),
             673.0 - 49.5 + 198);

    // A range without orders: the four total rows with zeros, no customer rows.
    totals = oneVenueRows(true, false, true, ReportQueriesFixture::utc("2023-01-01 00:00:00"),
                          ReportQueriesFixture::utc("2023-01-02 00:00:00"));
    QCOMPARE(totals.size(), 4);
    for (const QVariantList &row : totals) {
        QCOMPARE(row.at(3).toDouble(), 0.0);
        QCOMPARE(row.at(5).toInt(), 0);
    }
}

void DailySalesQueriesTest::bookingCountsItsLowestIdOrder()
{
    // One booking of the bookings site stored as two orders: 9001 later in the day and
    // cheaper, 9002 earlier and dearer. The lowest id counts, not the earliest, the latest
    // or the dearer order.
    const QString cleanUp = QStringLiteral(
        "DELETE FROM OrderProduct WHERE orderDbId IN (9001, 9002);\n"
        "DELETE FROM `Order` WHERE orderDbId IN (9001, 9002);\n"
        "DELETE FROM OrdersToAdd WHERE ordersToAddDbId=90;\n");
    // Set up before the insert so that it also runs when the insert fails partway or a check
    // leaves the test early. Orders left behind would enter the counts of tests without a date
    // range, such as oneVenueOpenRange. Lines are deleted before their orders, and orders before
    // the booking they refer to.
    auto restore = qScopeGuard([&] { fixture.testDb.execute(cleanUp); });
    QString error;
    QVERIFY2(fixture.testDb.execute(QStringLiteral(
                 "INSERT INTO OrdersToAdd (ordersToAddDbId, venueDbId, bookingReferenceText, dateTimeOrderReceivedUTC) "
                 "VALUES (90, 1, 'BK-900', '2023-05-05 00:00:00');\n"
                 "INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, messagePrinted, postponeInvoice, "
                 "removedByCustomer, ordersToAddDbId, disregardOrderProductFromInvoice) VALUES "
                 "(9001, 1, '2023-05-05 03:00:00', NULL, 0, 0, 90, 0), "
                 "(9002, 1, '2023-05-05 01:00:00', NULL, 0, 0, 90, 0);\n"
                 "INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople, "
                 "numberOfWristbands, price, returningCustomer) VALUES "
                 "(9001, 1, 11, 1, 1, 10, 0), (9002, 1, 11, 3, 3, 25, 0);\n"),
                                    &error),
             qPrintable(error));
    // The range is a day in 2023, well away from the seeded day, so these two orders are the only
    // ones in it.
    const QList<QVariantList> totals = oneVenueRows(true, false, true, ReportQueriesFixture::utc("2023-05-05 00:00:00"),
                                                    ReportQueriesFixture::utc("2023-05-05 23:59:59"));
    const QVariantList grandTotal = ReportQueriesFixture::rowsWith(totals, 0, QStringLiteral("GRAND TOTAL")).value(0);
    // Each outcome has its own figures: order 9001 gives 1 person and 10, order 9002 gives 3
    // people and 25, and counting both would give 4 people, 35 and two orders.
    QCOMPARE(grandTotal.value(2).toInt(), 1);
    QCOMPARE(grandTotal.value(3).toDouble(), 10.0);
    QCOMPARE(grandTotal.value(5).toInt(), 1);
}

void DailySalesQueriesTest::allVenuesDataRows()
{
    QSqlQuery dataQuery;
    QSqlQuery totalsQuery;
    const QString error = fixture.db->getDailySalesQuery(ReportQueriesFixture::dayStartUtc(),
                                                         ReportQueriesFixture::dayEndUtc(), true, true, true,
                                                         australia, false, dataQuery, totalsQuery);
    QCOMPARE(error, QString());
    QCOMPARE(fixture.db->lastError, QString());

    const QList<QVariantList> rows = ReportQueriesFixture::rows(dataQuery);
    QCOMPARE(rows.size(), 4);
    struct Expected {
        int venue;
        QString name;
        int wristbands;
        double dispensed;
        int people;
        double price;
        // Counts joined order lines and not orders: venue 1 has 16 here against 13 orders in the
        // one-venue grand total.
        int lines;
        QString lastSynchronised;
    };
    // Venue 1: 16 joined lines (the order without lines counts one); venue 2: one order
    // with three lines; venues 4 and 6: no orders in the range, still listed with zeros.
    const QList<Expected> expected{
        {1, QStringLiteral("Alpha (alpha)"), 28, 32.5, 25, 673, 16, QStringLiteral("2024-03-10 12:00:00")},
        {2, QStringLiteral("Bravo (bravo)"), 3, 20, 2, 45, 3, QString()},
        {4, QStringLiteral("Empty (empty)"), 0, 0, 0, 0, 0, QString()},
        {6, QStringLiteral("Delta (delta)"), 0, 0, 0, 0, 0, QString()}};
    for (const Expected &want : expected) {
        // Venues are looked up by id, so the test does not fix their order. A missing venue gives
        // an empty row, which the size check below catches before at() is used.
        const QVariantList row = ReportQueriesFixture::rowsWith(rows, 0, want.venue).value(0);
        QCOMPARE(row.size(), 9);
        QCOMPARE(row.at(1).toString(), want.name);
        QCOMPARE(row.at(2).toInt(), want.wristbands);
        QCOMPARE(row.at(3).toDouble(), want.dispensed);
        QCOMPARE(row.at(4).toInt(), want.people);
        QCOMPARE(row.at(5).toDouble(), want.price);
        QCOMPARE(row.at(6).toDouble() + 1000, want.price / 1.1 + 1000);
        QCOMPARE(row.at(7).toInt(), want.lines);
        // Compared as text so that the time zone attached to the value plays no part. A venue that
        // was never synchronised has a null time, which formats as an empty string.
        QCOMPARE(row.at(8).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), want.lastSynchronised);
    }
}

void DailySalesQueriesTest::allVenuesTotals()
{
    QSqlQuery dataQuery;
    QSqlQuery totalsQuery;
    const QString error = fixture.db->getDailySalesQuery(ReportQueriesFixture::dayStartUtc(),
                                                         ReportQueriesFixture::dayEndUtc(), true, true, true,
                                                         australia, false, dataQuery, totalsQuery);
    QCOMPARE(error, QString());
    QCOMPARE(fixture.db->lastError, QString());

    const QList<QVariantList> rows = ReportQueriesFixture::rows(totalsQuery);
    QCOMPARE(rows.size(), 5);
    const QVariantList total = rows.at(0);
    QCOMPARE(total.at(0).toString(), QStringLiteral("Total"));
    // Each figure is the sum of venues 1 and 2, as the other two have no sales: 28 + 3 wristbands,
    // 25 + 2 people, 673 + 45 in price and 16 + 3 lines.
    QCOMPARE(total.at(1).toInt(), 31);
    QCOMPARE(total.at(2).toInt(), 27);
    QCOMPARE(total.at(3).toDouble(), 718.0);
    QCOMPARE(total.at(4).toDouble(), 718 / 1.1);
    QCOMPARE(total.at(5).toInt(), 19);

    // Only the Australian venues' printers: 32.5 + 20.
    const QVariantList printers = rows.at(1);
    QCOMPARE(printers.at(0).toString(), QStringLiteral("Total Wristbands Reported by all Printers (10\")"));
    QCOMPARE(printers.at(1).toDouble(), 52.5);
    // The printer row has the same seven columns as the others, since they are all rows of one
    // statement, and leaves those it has no value for null.
    for (int column = 2; column < 7; ++column)
        QVERIFY(printers.at(column).isNull());

    const QList<QVariantList> returning =
        ReportQueriesFixture::rowsWith(rows, 0, QStringLiteral("Total Customers (Returning)"));
    QCOMPARE(returning.size(), 1);
    QCOMPARE(returning.first().at(1).toInt(), 3);
    QCOMPARE(returning.first().at(2).toInt(), 2);
    QVERIFY(returning.first().at(3).isNull());
    const QList<QVariantList> newCustomers = ReportQueriesFixture::rowsWith(rows, 0, QStringLiteral("Total Customers (New)"));
    QCOMPARE(newCustomers.size(), 2);
    // The two groups of new customers may come in either order, so only their sum is compared. It
    // exceeds the one-venue figures by 3 wristbands and 2 people, which is all of venue 2.
    QCOMPARE(newCustomers.at(0).at(1).toInt() + newCustomers.at(1).at(1).toInt(), 28);
    QCOMPARE(newCustomers.at(0).at(2).toInt() + newCustomers.at(1).at(2).toInt(), 25);
}

void DailySalesQueriesTest::allVenuesWithoutVenueCondition()
{
    QSqlQuery dataQuery;
    QSqlQuery totalsQuery;
    const QString error = fixture.db->getDailySalesQuery(ReportQueriesFixture::dayStartUtc(),
                                                         ReportQueriesFixture::dayEndUtc(), true, true, true,
                                                         QString(), false, dataQuery, totalsQuery);
    QCOMPARE(error, QString());
    const QList<QVariantList> rows = ReportQueriesFixture::rows(dataQuery);
    QCOMPARE(rows.size(), 6);
    const QVariantList kiwi = ReportQueriesFixture::rowsWith(rows, 0, 3).value(0);
    // Venue 3 shows 1 wristband and 23 here, but 3 and 69 in oneVenueUsesTheVenuesTaxRate. All
    // venues share the one range passed in, and it is not shifted to the New Zealand day.
    QCOMPARE(kiwi.value(2).toInt(), 1);
    QCOMPARE(kiwi.value(3).toDouble(), 10.0);
    QCOMPARE(kiwi.value(5).toDouble(), 23.0);
    QCOMPARE(ReportQueriesFixture::rowsWith(rows, 0, 5).value(0).value(5).toDouble(), 10.0);

    const QList<QVariantList> totals = ReportQueriesFixture::rows(totalsQuery);
    QCOMPARE(totals.value(0).value(3).toDouble(), 718.0 + 23 + 10);
    // The printer total now includes venue 3: 32.5 + 20 + 10.
    QCOMPARE(totals.value(1).value(1).toDouble(), 62.5);
}

void DailySalesQueriesTest::queryTimeFollowsClockOffset_data()
{
    QTest::addColumn<int>("offsetSeconds");
    // Server UTC minus local clock: negative where local time is ahead of UTC.
    QTest::newRow("local ahead of UTC") << -36000;
    QTest::newRow("local behind UTC") << 3600;
    QTest::newRow("no offset") << 0;
}

void DailySalesQueriesTest::queryTimeFollowsClockOffset()
{
    QFETCH(int, offsetSeconds);
    ReportQueriesFixture::setUtcOffsetSeconds(offsetSeconds);

    QSqlQuery dataQuery;
    QSqlQuery totalsQuery;
    const QString error = fixture.db->getDailySalesQuery(ReportQueriesFixture::dayStartUtc(),
                                                         ReportQueriesFixture::dayEndUtc(), true, true, true,
                                                         australia, false, dataQuery, totalsQuery);
    // The offset is shared by all tests, so it is put back before the first check. A failing check
    // returns at once and would leave it set for the tests that follow.
    ReportQueriesFixture::setUtcOffsetSeconds(0);
    QCOMPARE(error, QString());
    QCOMPARE(fixture.db->lastError, QString());

    QVERIFY(totalsQuery.first());
    QDateTime queryTime = totalsQuery.value(6).toDateTime();
    // setTimeSpec keeps the date and time digits and only relabels them as UTC. Converting them
    // instead would move the value by the time zone of the machine running the test.
    queryTime.setTimeSpec(Qt::UTC);
    // The offset is subtracted because it is server time minus local time: with -36000 the
    // expected time is ten hours ahead of UTC. The two minutes of leeway below cover the time the
    // statements take.
    const QDateTime expected = QDateTime::currentDateTimeUtc().addSecs(-offsetSeconds);
    QVERIFY2(qAbs(queryTime.secsTo(expected)) < 120, qPrintable(queryTime.toString(Qt::ISODate)));
}

void DailySalesQueriesTest::oneVenueModeHandsOver()
{
    // Puts an old message in place to show that it does not find its way into the returned text,
    // which has to be empty.
    fixture.db->lastError = QStringLiteral("stale");
    QSqlQuery dataQuery;
    QSqlQuery totalsQuery;
    // The third and the last flag are the reverse of those in the all-venue tests. The venue
    // condition is still passed, yet the row counts are those of venue 1 alone, the venue set by
    // init.
    const QString error = fixture.db->getDailySalesQuery(ReportQueriesFixture::dayStartUtc(),
                                                         ReportQueriesFixture::dayEndUtc(), true, true, false,
                                                         australia, true, dataQuery, totalsQuery);
    QCOMPARE(error, QString());
    // The current venue's product lines and its totals with the printer row.
    QCOMPARE(ReportQueriesFixture::rows(dataQuery).size(), 12);
    const QList<QVariantList> totals = ReportQueriesFixture::rows(totalsQuery);
    QCOMPARE(totals.size(), 8);
    QCOMPARE(ReportQueriesFixture::rowsWith(totals, 0, QStringLiteral("Total Wristbands Reported by Printer (10\")"))
                 .value(0)
                 .value(1)
                 .toDouble(),
             32.5);
}

void DailySalesQueriesTest::allVenuesNeedBothEnds()
{
    // The printers' placeholders always want both ends: an open end is reported, not run.
    QSqlQuery dataQuery;
    QSqlQuery totalsQuery;
    const QString error = fixture.db->getDailySalesQuery(QDateTime(), ReportQueriesFixture::dayEndUtc(), true, true,
                                                         true, australia, false, dataQuery, totalsQuery);
    // Both messages are expected in one text, so a failure of the data statement must not hide the
    // report about the totals. The same text has to be in lastError.
    QVERIFY(error.contains(QStringLiteral("Database::getDailySalesQuery->")));
    QVERIFY(error.contains(QStringLiteral("\nError getting Daily Sales Data.\nError is ")));
    QVERIFY(error.contains(QStringLiteral("\nError getting Daily Sales Total Data.\nError is ")));
    QCOMPARE(fixture.db->lastError, error);
    QVERIFY(!dataQuery.isActive());
}

void DailySalesQueriesTest::allVenuesRepeatOnOneConnection()
{
    // The lines are summed once into a temporary table: a second call on the same
    // connection makes it afresh, gives the same rows, and none of it is left behind, nor
    // the isolation level that the summing runs with.
    QSqlQuery level(fixture.db->database);
    QVERIFY(level.exec(QStringLiteral("SELECT @@tx_isolation")) && level.next());
    const QVariant isolation = level.value(0);
    QList<QList<QVariantList>> calls;
    for (int call = 0; call < 2; ++call) {
        // Declared inside the loop so that each call starts with new query objects and the results
        // of the first are released before the second.
        QSqlQuery dataQuery;
        QSqlQuery totalsQuery;
        QCOMPARE(fixture.db->getDailySalesQuery(ReportQueriesFixture::dayStartUtc(), ReportQueriesFixture::dayEndUtc(),
                                                true, true, true, australia, false, dataQuery, totalsQuery),
                 QString());
        QList<QVariantList> totals = ReportQueriesFixture::rows(totalsQuery);
        QVERIFY(!totals.isEmpty());
        // The first totals row ends with the time of the query, which may differ between the calls
        // and would spoil the comparison.
        totals.first().removeLast(); // the time of the query
        calls << ReportQueriesFixture::rows(dataQuery) + totals;
    }
    QCOMPARE(calls.at(1), calls.at(0));
    QSqlQuery leftOver(fixture.db->database);
    // Here the statement is meant to fail: selecting from the table succeeds only if it still
    // exists.
    QVERIFY(!leftOver.exec(QStringLiteral("SELECT 1 FROM DailySalesVenueLines")));
    QVERIFY(leftOver.exec(QStringLiteral("SELECT @@tx_isolation")) && leftOver.next());
    QCOMPARE(leftOver.value(0), isolation);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code is included below, after the full definition.
TARN_TEST_MAIN(DailySalesQueriesTest)
#include "tst_DailySalesQueries.moc"
