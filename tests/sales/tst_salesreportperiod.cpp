// The local period of the sales reports.

#include "SalesReportPeriod.h"
#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

// Checks the two ends of a report's period: it starts at local midnight, and it ends now if the
// last day is today, otherwise at that day's last millisecond.
class TestSalesReportPeriod : public QObject
{
    Q_OBJECT

private slots:
    void period_data();
    void period();
};

void TestSalesReportPeriod::period_data()
{
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QDateTime>("expectedEnd");
    // Must equal the moment in period(), or no row would count as today.
    const QDateTime now(QDate(2026, 3, 5), QTime(14, 7, 31, 250));
    QTest::newRow("today ends now") << now.date() << now;
    QTest::newRow("yesterday ends at midnight")
        << QDate(2026, 3, 4) << QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59, 999));
    // A future day is not cut back to now.
    QTest::newRow("a later day ends at midnight")
        << QDate(2026, 3, 6) << QDateTime(QDate(2026, 3, 6), QTime(23, 59, 59, 999));
}

void TestSalesReportPeriod::period()
{
    QFETCH(QDate, to);
    QFETCH(QDateTime, expectedEnd);
    const QDateTime now(QDate(2026, 3, 5), QTime(14, 7, 31, 250));
    QCOMPARE(SalesReportPeriod::end(to, now), expectedEnd);
    QCOMPARE(SalesReportPeriod::start(QDate(2026, 3, 1)),
             QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    // QDateTime compares moments, so the time spec needs its own check.
    QCOMPARE(SalesReportPeriod::start(QDate(2026, 3, 1)).timeSpec(), Qt::LocalTime);
}

TARN_TEST_MAIN(TestSalesReportPeriod)
#include "tst_salesreportperiod.moc"
