// The audit summary and daily sales comparison queries of Database against a hand-made
// day of sales, and how every report query behaves when the connection cannot be opened.

#include "CodePlaces.h"
#include "ReportQueriesFixture.h"
#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

#include <cmath>

// The tests query through one shared fixture, copy the result into plain lists and compare it with
// fixed figures; unusableConnection alone opens a Database of its own. Qt Test runs a slot once
// per row of its _data partner, so the query runs again for every row. Venue rows are found by a
// column value, not by position, so their order is left unchecked.
class AuditComparisonQueriesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void auditSummary_data();
    void auditSummary();
    void auditSummaryNeedsVenueCondition();

    void comparisonRows_data();
    void comparisonRows();
    void comparisonTotals();
    void comparisonMergesVenuesOfOneName();
    void comparisonWithoutVenueCondition();
    void comparisonOpenRange();
    void comparisonOverlappingRanges();
    void comparisonFailures();

    void unusableConnection();

private:
    // Audit rows summed per (venue, category): count and value.
    QMap<QPair<int, QString>, QPair<double, double>> auditFigures();
    bool runComparison(const QString &venueCondition, QList<QVariantList> *data, QList<QVariantList> *totals,
                       const QDateTime &fromUtc2, const QDateTime &toUtc2);

    // Connected once in initTestCase and used by the later slots, so none of them may close or
    // redirect its connection.
    ReportQueriesFixture fixture;
    // SQL text handed to the queries as their venue condition. The comparison figures count on it
    // selecting exactly venues 1, 2, 4 and 6.
    QString australia = QStringLiteral("Venue.country='Australia'");
};

void AuditComparisonQueriesTest::initTestCase()
{
    QString reason;
    if (!fixture.connect(&reason))
        TARN_DATABASE_UNAVAILABLE(reason);
}

// Adds the day's audit rows up by venue id (column 0) and category (column 2). A failed query is
// only logged, because QVERIFY and QCOMPARE leave their function with a plain return and cannot
// stand in one that gives back a value; the caller has to check lastError.
QMap<QPair<int, QString>, QPair<double, double>> AuditComparisonQueriesTest::auditFigures()
{
    QSqlQuery query;
    const QString error = fixture.db->getAuditSummaryQuery(ReportQueriesFixture::dayStartUtc(),
                                                           ReportQueriesFixture::dayEndUtc(), australia, &query);
    if (!error.isEmpty())
        qWarning().noquote() << error;
    QMap<QPair<int, QString>, QPair<double, double>> figures;
    for (const QVariantList &row : ReportQueriesFixture::rows(query)) {
        // operator[] inserts a pair of zeros for a new key, so several rows of one category add up
        // from 0.
        auto &figure = figures[qMakePair(row.at(0).toInt(), row.at(2).toString())];
        figure.first += row.at(3).toDouble();
        figure.second += row.at(4).toDouble();
        if (row.at(0).toInt() == 1 && row.at(1).toString() != QStringLiteral("Alpha (alpha)"))
            qWarning() << "unexpected venue label" << row.at(1);
    }
    return figures;
}

// The ten rows are the complete expected result: seven categories for venue 1, two for venue 2,
// one for venue 4. The size check in auditSummary has to change with them.
void AuditComparisonQueriesTest::auditSummary_data()
{
    QTest::addColumn<int>("venue");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("count");
    QTest::addColumn<double>("value");

    // Standard products leave deposits out; the refunded deposit is a void; the booking
    // stored twice counts once; values are without the venue's tax.
    QTest::newRow("standard") << 1 << "Total Standard Products" << 30.0 << 662 / 1.1;
    QTest::newRow("voids") << 1 << "Total Void Transactions" << -2.0 << -90.0;
    QTest::newRow("deposits") << 1 << "Total Deposits Received" << 3.0 << 50.0;
    QTest::newRow("less deposit") << 1 << "Less Deposit" << 1.0 << -50.0;
    QTest::newRow("parties") << 1 << "Parties" << 1.0 << 300.0;
    QTest::newRow("wristbands") << 1 << "Wristbands Dispensed" << 28.0 << 32.5;
    QTest::newRow("passports") << 1 << "Passport Signups" << 2.0 << 0.0;
    QTest::newRow("second venue") << 2 << "Total Standard Products" << 3.0 << 45 / 1.1;
    QTest::newRow("restarted printer counter") << 2 << "Wristbands Dispensed" << 3.0 << 20.0;
    // A venue without orders still has its passport sign-ups.
    QTest::newRow("venue without orders") << 4 << "Passport Signups" << 1.0 << 0.0;
}

void AuditComparisonQueriesTest::auditSummary()
{
    QFETCH(int, venue);
    QFETCH(QString, category);
    QFETCH(double, count);
    QFETCH(double, value);

    const auto figures = auditFigures();
    QCOMPARE(fixture.db->lastError, QString());
    // Nothing else: no New Zealand venue, nothing for the venue without sales in the day,
    // no void or deposit rows for venue 2.
    QCOMPARE(figures.size(), 10);
    const auto key = qMakePair(venue, category);
    QVERIFY(figures.contains(key));
    QCOMPARE(figures.value(key).first, count);
    // QCOMPARE judges doubles by relative difference, which leaves no room around 0. With 1000
    // added to both sides, a tiny rounding rest where 0.0 is expected no longer counts, and -90.0
    // is compared as 910.0.
    QCOMPARE(figures.value(key).second + 1000, value + 1000);
}

// An empty condition is an error here, while the comparison then runs without a venue filter (see
// comparisonWithoutVenueCondition).
void AuditComparisonQueriesTest::auditSummaryNeedsVenueCondition()
{
    QSqlQuery query;
    const QString error = fixture.db->getAuditSummaryQuery(ReportQueriesFixture::dayStartUtc(),
                                                           ReportQueriesFixture::dayEndUtc(), QString(), &query);
    QVERIFY2(withCodePlacesMarked(error).startsWith(
                 QStringLiteral("<place>\nError getting Audit Data.\nError is ")),
             qPrintable(error));
    QCOMPARE(fixture.db->lastError, error);
    QVERIFY(!query.isActive());
}

// The first range is fixed to the fixture's day and the caller picks the second; a null QDateTime
// leaves that side open. Both lists are overwritten on every call, also after an error, so a test
// can reuse them. The error text is logged here and only its absence is returned, so callers wrap
// the call in QVERIFY.
bool AuditComparisonQueriesTest::runComparison(const QString &venueCondition, QList<QVariantList> *data,
                                               QList<QVariantList> *totals, const QDateTime &fromUtc2,
                                               const QDateTime &toUtc2)
{
    QSqlQuery dataQuery;
    QSqlQuery totalsQuery;
    const QString error = fixture.db->getDailySalesComparisonQuery(
        ReportQueriesFixture::dayStartUtc(), ReportQueriesFixture::dayEndUtc(), fromUtc2, toUtc2, venueCondition,
        &dataQuery, &totalsQuery);
    *data = ReportQueriesFixture::rows(dataQuery);
    *totals = ReportQueriesFixture::rows(totalsQuery);
    if (!error.isEmpty())
        qWarning().noquote() << error;
    return error.isEmpty();
}

// The percentage is (price1 - price2) / price2 * 100: Alpha has (673 - 154) / 154 * 100, about
// 337, and Delta (0 - 40) / 40 * 100 = -100. With price2 at 0 there is nothing to divide by and
// the column is null, even for Bravo's 45.
void AuditComparisonQueriesTest::comparisonRows_data()
{
    QTest::addColumn<int>("venue");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("wristbands1");
    QTest::addColumn<int>("wristbands2");
    QTest::addColumn<double>("price1");
    QTest::addColumn<double>("price2");
    QTest::addColumn<QVariant>("percent");

    // The day against the day before, tax included, every line counted.
    QTest::newRow("both ranges") << 1 << "Alpha (alpha)" << 28 << 7 << 673.0 << 154.0 << QVariant(519 / 154.0 * 100);
    QTest::newRow("first range only") << 2 << "Bravo (bravo)" << 3 << 0 << 45.0 << 0.0 << QVariant();
    QTest::newRow("no orders") << 4 << "Empty (empty)" << 0 << 0 << 0.0 << 0.0 << QVariant();
    QTest::newRow("second range only") << 6 << "Delta (delta)" << 0 << 2 << 0.0 << 40.0 << QVariant(-100.0);
}

void AuditComparisonQueriesTest::comparisonRows()
{
    QFETCH(int, venue);
    QFETCH(QString, name);
    QFETCH(int, wristbands1);
    QFETCH(int, wristbands2);
    QFETCH(double, price1);
    QFETCH(double, price2);
    QFETCH(QVariant, percent);

    QList<QVariantList> data;
    QList<QVariantList> totals;
    QVERIFY(runComparison(australia, &data, &totals, ReportQueriesFixture::dayStartUtc().addDays(-1),
                          ReportQueriesFixture::dayEndUtc().addDays(-1)));
    QCOMPARE(data.size(), 4);
    // value(0) turns a missing venue into an empty list, so the size check below reports it before
    // at() could run past the end.
    const QVariantList row = ReportQueriesFixture::rowsWith(data, 0, venue).value(0);
    QCOMPARE(row.size(), 9);
    QCOMPARE(row.at(1).toString(), name);
    QCOMPARE(row.at(2).toInt(), wristbands1);
    QCOMPARE(row.at(3).toInt(), wristbands2);
    QCOMPARE(row.at(4).toInt(), wristbands1 - wristbands2);
    QCOMPARE(row.at(5).toDouble(), price1);
    QCOMPARE(row.at(6).toDouble(), price2);
    QCOMPARE(row.at(7).toDouble(), price1 - price2);
    QCOMPARE(row.at(8).isNull(), percent.isNull());
    QCOMPARE(row.at(8).toDouble(), percent.toDouble());
}

void AuditComparisonQueriesTest::comparisonTotals()
{
    QList<QVariantList> data;
    QList<QVariantList> totals;
    QVERIFY(runComparison(australia, &data, &totals, ReportQueriesFixture::dayStartUtc().addDays(-1),
                          ReportQueriesFixture::dayEndUtc().addDays(-1)));
    QCOMPARE(totals.size(), 1);
    const QVariantList total = totals.first();
    // One column fewer than a venue row: the label replaces id and name, so each figure sits one
    // index lower than in comparisonRows.
    QCOMPARE(total.size(), 8);
    QCOMPARE(total.at(0).toString(), QStringLiteral("Total"));
    // Sums of the venue rows: 28 + 3 wristbands in the first range, 7 + 2 in the second; the
    // prices are 673 + 45 and 154 + 40.
    QCOMPARE(total.at(1).toInt(), 31);
    QCOMPARE(total.at(2).toInt(), 9);
    QCOMPARE(total.at(3).toInt(), 22);
    QCOMPARE(total.at(4).toDouble(), 718.0);
    QCOMPARE(total.at(5).toDouble(), 194.0);
    QCOMPARE(total.at(6).toDouble(), 524.0);
    // The change of the sums, not the mean of the venues' changes.
    QCOMPARE(total.at(7).toDouble(), 524 / 194.0 * 100);
}

// The wider condition lets in one more venue, yet there are still four rows, because its 1
// wristband and 10.0 go into the Alpha row: 28 + 1 = 29 and 673 + 10 = 683. The merged row is
// looked up by its 29 wristbands, so the test does not depend on the venue id it carries.
void AuditComparisonQueriesTest::comparisonMergesVenuesOfOneName()
{
    QList<QVariantList> data;
    QList<QVariantList> totals;
    QVERIFY(runComparison(QStringLiteral("Venue.country='Australia' OR Venue.country='Test'"), &data, &totals,
                          ReportQueriesFixture::dayStartUtc().addDays(-1), ReportQueriesFixture::dayEndUtc().addDays(-1)));
    QCOMPARE(data.size(), 4);
    const QList<QVariantList> alpha = ReportQueriesFixture::rowsWith(data, 2, 29);
    QCOMPARE(alpha.size(), 1);
    QCOMPARE(alpha.first().at(5).toDouble(), 683.0);
    QCOMPARE(totals.value(0).value(4).toDouble(), 728.0);
}

void AuditComparisonQueriesTest::comparisonWithoutVenueCondition()
{
    QList<QVariantList> data;
    QList<QVariantList> totals;
    QVERIFY(runComparison(QString(), &data, &totals, ReportQueriesFixture::dayStartUtc().addDays(-1),
                          ReportQueriesFixture::dayEndUtc().addDays(-1)));
    // The four Australian rows plus venue 3. The venue merged into Alpha has no row of its own,
    // but its 10.0 is in the total: 718 + 23 + 10 = 751.
    QCOMPARE(data.size(), 5);
    const QVariantList kiwi = ReportQueriesFixture::rowsWith(data, 0, 3).value(0);
    QCOMPARE(kiwi.value(5).toDouble(), 23.0);
    QCOMPARE(kiwi.value(6).toDouble(), 46.0);
    QCOMPARE(totals.value(0).value(4).toDouble(), 718.0 + 23 + 10);
    QCOMPARE(totals.value(0).value(5).toDouble(), 194.0 + 46);
}

void AuditComparisonQueriesTest::comparisonOpenRange()
{
    // An open second range covers every counted order, and binds nothing for itself.
    QList<QVariantList> data;
    QList<QVariantList> totals;
    QVERIFY(runComparison(australia, &data, &totals, QDateTime(), QDateTime()));
    // Alpha's 44 wristbands and 1025.0 are 28 and 673.0 of the day, 7 and 154.0 of the day before,
    // and 9 and 198.0 from outside those two days.
    const QVariantList alpha = ReportQueriesFixture::rowsWith(data, 0, 1).value(0);
    QCOMPARE(alpha.value(3).toInt(), 44);
    QCOMPARE(alpha.value(6).toDouble(), 1025.0);
    QCOMPARE(totals.value(0).value(5).toDouble(), 1025.0 + 45 + 40);

    // Only an end: strictly before it.
    QVERIFY(runComparison(australia, &data, &totals, QDateTime(), ReportQueriesFixture::dayStartUtc()));
    // The same sum as for the day before alone, so the day's own 673.0 stays out.
    QCOMPARE(ReportQueriesFixture::rowsWith(data, 0, 1).value(0).value(6).toDouble(), 154.0);
}

void AuditComparisonQueriesTest::comparisonOverlappingRanges()
{
    // The same day twice: each range counts every line of it, so the ranges match.
    QList<QVariantList> data;
    QList<QVariantList> totals;
    QVERIFY(runComparison(australia, &data, &totals, ReportQueriesFixture::dayStartUtc(),
                          ReportQueriesFixture::dayEndUtc()));
    const QVariantList alpha = ReportQueriesFixture::rowsWith(data, 0, 1).value(0);
    QCOMPARE(alpha.value(2).toInt(), 28);
    QCOMPARE(alpha.value(3).toInt(), 28);
    QCOMPARE(alpha.value(5).toDouble(), 673.0);
    QCOMPARE(alpha.value(6).toDouble(), 673.0);
    QCOMPARE(alpha.value(8).toDouble(), 0.0);
    QCOMPARE(totals.value(0).value(4).toDouble(), 718.0);
    QCOMPARE(totals.value(0).value(5).toDouble(), 718.0);

    // The day before and a range from it to the end of the day: the day counts in both.
    QVERIFY(runComparison(australia, &data, &totals, ReportQueriesFixture::dayStartUtc().addDays(-1),
                          ReportQueriesFixture::dayEndUtc()));
    QCOMPARE(totals.value(0).value(4).toDouble(), 718.0);
    // 718 + 194 = 912. A query that put each line into the first range it fits would leave only
    // 194 here.
    QCOMPARE(totals.value(0).value(5).toDouble(), 718.0 + 194);
}

// The unknown column makes both statements fail, and the failure of the first does not keep the
// second from being tried. The second message follows directly on the final dot of the first, and
// lastError holds the two together.
void AuditComparisonQueriesTest::comparisonFailures()
{
    QSqlQuery dataQuery;
    QSqlQuery totalsQuery;
    const QString error = fixture.db->getDailySalesComparisonQuery(
        ReportQueriesFixture::dayStartUtc(), ReportQueriesFixture::dayEndUtc(), ReportQueriesFixture::dayStartUtc(),
        ReportQueriesFixture::dayEndUtc(), QStringLiteral("Venue.noSuchColumn=1"), &dataQuery, &totalsQuery);
    const QString dataText = QStringLiteral("<place>\nError getting Daily Sales Comparison Data.\nError is ");
    const QString totalsText = QStringLiteral("<place>\nError getting Daily Sales Comparison Total Data.\nError is ");
    QVERIFY2(withCodePlacesMarked(error).startsWith(dataText), qPrintable(error));
    QVERIFY2(withCodePlacesMarked(error).contains(QStringLiteral(".") + totalsText), qPrintable(error));
    QCOMPARE(fixture.db->lastError, error);
}

void AuditComparisonQueriesTest::unusableConnection()
{
    // A second object whose connection points at a closed port: every report query hands
    // back the connection's error text and leaves fresh, unprepared queries.
    std::unique_ptr<Database> db = fixture.open();
    QVERIFY(db);
    // Host and port take effect only when a connection is opened, so the open one is closed first.
    // The next open, made inside the query methods, then goes to the loopback host and port set
    // here and fails without leaving the machine.
    db->database.close();
    db->database.setHostName(QStringLiteral("127.0.0.2"));
    db->database.setPort(1);

    QSqlQuery first(db->database);
    QSqlQuery second(db->database);
    first.prepare(QStringLiteral("SELECT 1"));
    const QDateTime from = ReportQueriesFixture::dayStartUtc();
    const QDateTime to = ReportQueriesFixture::dayEndUtc();
    const QStringList results{
        db->getDailySalesQuery(from, to, true, true, &first, &second),
        db->getDailySalesQuery(from, to, true, true, true, australia, true, first, second),
        db->getAuditSummaryQuery(from, to, australia, &first),
        db->getDailySalesComparisonQuery(from, to, from, to, australia, &first, &second)};
    for (const QString &result : results) {
        QVERIFY2(result.contains(QStringLiteral("Can't open database.")), qPrintable(result));
        QCOMPARE(first.lastQuery(), QString());
        QCOMPARE(second.lastQuery(), QString());
    }
}

TARN_TEST_MAIN(AuditComparisonQueriesTest)
#include "tst_AuditComparisonQueries.moc"
