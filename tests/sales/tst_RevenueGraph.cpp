// The revenue graph, its series selector, the revenue comparison dialog and the revenue
// report: bucketing, the plot's ranges, scroll bar and tool tip, the selector's ranges, adding
// series, and the printed report read back from its PDF.

#include "CutOffControls.h"
#include "Database.h"
#include "DeploymentConfig.h"
#include "FailedCallReplies.h"
#include "FakeHttpServer.h"
#include "InspectableReportFormatter.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "RevenueComparisonDateColourSelectorDlg.h"
#include "RevenueComparisonDlg.h"
#include "RevenueGraphWidget.h"
#include "RevenueReportPrinter.h"
#include "SeenMessageBox.h"
#include "TestBudgets.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtCrypto>
#include <QtTest>

#include <qcustomplot.h>

#include <ctime>

// Test columns are carried as meta-type values, so addColumn and QFETCH need both of these types
// declared, outside any namespace.
Q_DECLARE_METATYPE(FakeReply)

Q_DECLARE_METATYPE(RGW_TimeScale)

namespace {

// Must equal the venueDbId that initTestCase() inserts; the server routes and the database's
// venueId are built from it.
const int kVenue = 8;

// Switches the zone of the whole process. tzset() makes the C library read TZ again; without it
// local times could still be worked out in the zone before. init() puts UTC back, so a test may
// leave its own zone set.
void setZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}

// Reads a text with or without seconds as local time, so a test in another zone has to call
// setZone() first. A text in neither form gives an invalid time, not an error.
QDateTime local(const QString &text)
{
    const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return when.isValid() ? when : QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Orders from "yyyy-MM-dd hh:mm:ss=total" texts (local times).
QList<OrderSummary> ordersOf(const QStringList &texts)
{
    // Each text is cut at its first "=": "2024-03-01 10:00:00=5" gives the time and a total of 5.
    // A total that is no number would quietly become 0.
    QList<OrderSummary> orders;
    qint64 id = 1;
    for (const QString &text : texts) {
        OrderSummary order;
        order.orderDbId = id++;
        order.setDateTimeUTC(local(text.section(QLatin1Char('='), 0, 0)), 0);
        order.orderTotal = text.section(QLatin1Char('='), 1).toDouble();
        orders.append(order);
    }
    return orders;
}

// The API server's rows for the same orders (the clock offset is 0, so UTC reads as local).
QByteArray replyOf(const QStringList &texts)
{
    // The ISO text of a local time carries no zone mark, so these rows mean the same moments as
    // ordersOf() only while the zone is UTC, which init() sets.
    QJsonArray rows;
    qint64 id = 100;
    for (const QString &text : texts) {
        rows.append(QJsonObject{
            {"orderDbId", id++},
            {"dateTimeUTC", local(text.section(QLatin1Char('='), 0, 0)).toString(Qt::ISODate)},
            {"message", ""}, {"numberWristbands", 1}, {"numberPeople", 1},
            {"orderTotal", text.section(QLatin1Char('='), 1).toDouble()}});
    }
    return QJsonDocument(QJsonObject{{"success", true}, {"resource", rows}}).toJson();
}

// Both ends belong to the series: an order exactly at "to" is counted, so whole days are written
// to 23:59:59.
ComparisonDataSeries seriesOf(const QString &from, const QString &to, const QColor &colour = Qt::blue,
                              const QString &label = QStringLiteral("Kew"))
{
    return ComparisonDataSeries{colour, local(from), local(to), label};
}

// Looks the plot up by its object name. It is null if that name changes in the form, and the tests
// use it unchecked.
QCustomPlot *plotOf(QWidget *widget)
{
    return widget->findChild<QCustomPlot *>(QStringLiteral("customPlotSales"));
}

// A graph's points as "yyyy-MM-dd hh:mm=value", the key read as UTC seconds.
QStringList pointsOf(QCPGraph *graph)
{
    // The widget adds the local offset to its keys, as the plot draws them as UTC. Reading them
    // back as UTC therefore gives the local clock time a user sees on the axis.
    QStringList points;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        points << QStringLiteral("%1=%2")
                      .arg(QDateTime::fromSecsSinceEpoch(qint64(it->key), Qt::UTC)
                               .toString(QStringLiteral("yyyy-MM-dd hh:mm")))
                      .arg(it->value);
    return points;
}

} // namespace

// The tests share one database and one fake server, and each puts its own reply in place before
// the code under test asks for it. Widgets and dialogs are made anew in each test.
class TestRevenueGraph : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test.
    void initTestCase();
    // Runs before each test and before each data row of a test, so a row starts from the same
    // zone, settings, routes and request count.
    void init();

    void bucketing_data();
    void bucketing();
    void bucketKeysUseTheOffsetOfTheMomentOfPlotting();
    void bucketsAcrossOffsetChanges_data();
    void bucketsAcrossOffsetChanges();
    void defaultSeriesIsTheWholeHistory();
    void commonLabelBecomesAssorted();
    void timeRangeForOneAndTwoSeries();
    void hiddenAxisLabels();
    void toolTipTakesTheNearestPointWithinTolerance();
    void scrollBarFollowsDragAndZoom();
    void failingFetchIsShown_data();
    void failingFetchIsShown();
    void emptyFetchAddsNoSeries();
    void renderingWithoutViewportIsBlank();

    void selectorRanges_data();
    void selectorRanges();
    void selectorColourDialogCancelled();
    void selectorEmptyYearList();
    void selectorReadsWhole();

    void comparisonCancelAddsNothing();
    void comparisonAddsAnotherTwiceThenPlotsOnce();
    void yearlyComparisonKeepsTheRangeKind();
    void eighthSeriesHasNoColour();
    void yearListStartsAtTheFirstOrdersYear_data();
    void yearListStartsAtTheFirstOrdersYear();
    void unreadYearIsNoYear_data();
    void unreadYearIsNoYear();
    void comparisonReadsWhole();

    void report_data();
    void report();
    void printOpensTheReport();
    void printOfUnreadGraphIsRefused();

private:
    void answerOrders(const QStringList &orders);

    // Declared before m_db and so destroyed after it: the connection is closed before the database
    // it uses goes away.
    TestDatabase m_testDb;
    std::unique_ptr<Database> m_db;
    FakeHttpServer m_api;
};

void TestRevenueGraph::initTestCase()
{
    // QSignalSpy stores the arguments of dataSeriesUpdated as variants, which needs this list type
    // registered at run time.
    qRegisterMetaType<QList<ComparisonDataSeries>>();
    setZone("UTC");
    TARN_REQUIRE_DATABASE(m_testDb);
    // The name holds "&", "<" and ">" on purpose: titles, labels and the PDF must show it as plain
    // text, not as markup or a shortcut key.
    QVERIFY(m_testDb.execute(QStringLiteral("INSERT INTO Venue (venueDbId, name) VALUES (8, 'Kew & <Co>');\n")));
    // The connection below is opened from the deployment settings, so these have to point at the
    // test database first.
    m_testDb.configureDeployment();
    QString error;
    m_db = Database::fromDeployment(nullptr, &error);
    // The opening can fail with no object or with an object that holds an error; the message is
    // taken from whichever there is.
    QVERIFY2(m_db && m_db->lastError.isEmpty(), qPrintable(m_db ? m_db->lastError : error));
}

void TestRevenueGraph::init()
{
    setZone("UTC");
    // A difference of 0 keeps the server's order times unshifted, so the times in the test texts
    // can be compared as they stand.
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
        .setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), 0);
    DeploymentConfig::instance().setValue(QStringLiteral("api/defaultHost"), m_api.hostAndPort());
    DeploymentConfig::instance().setValue(QStringLiteral("api/signingKey"),
                                          QStringLiteral("revenue-test-signing-key-0123456789"));
    QSettings().remove(QStringLiteral("api-server"));
    // Sets the request count back, which several tests compare with 1. The routes are given again
    // right after it, so every test starts with a server that has no orders.
    m_api.reset();
    answerOrders({});
    m_db->venueId = kVenue;
    // The database object outlives the tests, so an error left by a failing read must not be taken
    // for one of the next test.
    m_db->lastError.clear();
}

// Sets both sales routes, and may be called again within a test to change the orders or to replace
// a failing reply. The first order's date is fixed in 2021 whatever orders are given, so the year
// list of the comparison dialog starts at 2021 unless a test sets that route itself.
void TestRevenueGraph::answerOrders(const QStringList &orders)
{
    m_api.setRoute(QStringLiteral("/api/Sales/detailedOrders/%1").arg(kVenue),
                   FakeReply::json(replyOf(orders)));
    m_api.setRoute(QStringLiteral("/api/Sales/firstOrderDateUtc/%1").arg(kVenue),
                   FakeReply::json(R"({"success": true, "resource": "2021-03-04T05:06:07"})"));
}

// ----- the graph -----

void TestRevenueGraph::bucketing_data()
{
    QTest::addColumn<RGW_TimeScale>("scale");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("orders");
    QTest::addColumn<QStringList>("points");

    // Two orders with equal times are both kept: 5 + 7 = 12 in the one day bucket.
    QTest::newRow("two orders at the same second")
        << RGW_Day << "2024-03-01 00:00:00" << "2024-03-01 23:59:59"
        << QStringList{"2024-03-01 10:00:00=5", "2024-03-01 10:00:00=7"}
        << QStringList{"2024-03-01 00:00=12"};
    // "to" is inclusive to the second. The hours 00 to 12 give 13 points, the last with the 5 from
    // 12:00:00; the 7 at 12:00:01 is left out.
    QTest::newRow("an order at to counts, one second later does not")
        << RGW_Hour << "2024-03-01 00:00:00" << "2024-03-01 12:00:00"
        << QStringList{"2024-03-01 12:00:00=5", "2024-03-01 12:00:01=7"}
        << QStringList{"2024-03-01 00:00=0", "2024-03-01 01:00=0", "2024-03-01 02:00=0",
                       "2024-03-01 03:00=0", "2024-03-01 04:00=0", "2024-03-01 05:00=0",
                       "2024-03-01 06:00=0", "2024-03-01 07:00=0", "2024-03-01 08:00=0",
                       "2024-03-01 09:00=0", "2024-03-01 10:00=0", "2024-03-01 11:00=0",
                       "2024-03-01 12:00=5"};
    // The points end with the bucket of the last order, so 4 to 10 March have none, while 2 March
    // between two orders gets a 0. The order of 28 February lies before "from" and adds nothing.
    QTest::newRow("days with a gap and no trailing points")
        << RGW_Day << "2024-03-01 00:00:00" << "2024-03-10 23:59:59"
        << QStringList{"2024-03-01 09:00:00=10", "2024-03-03 18:30:00=2.5", "2024-02-28 09:00:00=99"}
        << QStringList{"2024-03-01 00:00=10", "2024-03-02 00:00=0", "2024-03-03 00:00=2.5"};
    // The 15:00 of "from" is dropped for the bucket starts, which fall on midnight of 6, 13 and 20
    // March. The order at midnight on the 20th opens the third bucket and does not close the
    // second.
    QTest::newRow("weeks from the day of from")
        << RGW_Week << "2024-03-06 15:00:00" << "2024-03-31 23:59:59"
        << QStringList{"2024-03-06 16:00:00=1", "2024-03-20 00:00:00=4"}
        << QStringList{"2024-03-06 00:00=1", "2024-03-13 00:00=0", "2024-03-20 00:00=4"};
    // The month bucket from 31 January ends on 27 February; the clamped day carries on.
    QTest::newRow("months from 31 January")
        << RGW_Month << "2023-01-31 00:00:00" << "2023-12-31 23:59:59"
        << QStringList{"2023-02-27 23:59:59=1", "2023-02-28 00:00:00=2", "2023-03-28 00:00:00=3"}
        << QStringList{"2023-01-31 00:00=1", "2023-02-28 00:00=2", "2023-03-28 00:00=3"};
    // With "from" after "to" no order can lie in the series, and the plot still gets one point, at
    // the day of "from".
    QTest::newRow("from after to gives one zero point")
        << RGW_Day << "2024-03-05 00:00:00" << "2024-03-01 23:59:59"
        << QStringList{"2024-03-02 10:00:00=5", "2024-03-06 10:00:00=5"}
        << QStringList{"2024-03-05 00:00=0"};
    // An order of 0 still counts as the last order: the points run to its bucket on 2 March
    // although every value is 0.
    QTest::newRow("all-zero buckets")
        << RGW_Day << "2024-03-01 00:00:00" << "2024-03-02 23:59:59"
        << QStringList{"2024-03-02 10:00:00=0"}
        << QStringList{"2024-03-01 00:00=0", "2024-03-02 00:00=0"};
}

void TestRevenueGraph::bucketing()
{
    QFETCH(RGW_TimeScale, scale);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, orders);
    QFETCH(QStringList, points);

    // The orders are handed to plotOrders() directly, so this needs neither a database nor a
    // server. Scale and series have to be set before it, as it works out the buckets from them.
    RevenueGraphWidget graph;
    graph.timeScale = scale;
    graph.addDataSeries(seriesOf(from, to));
    graph.plotOrders(ordersOf(orders));
    QCustomPlot *plot = plotOf(&graph);
    // One series gives one graph; checked first, since the next line reads graph 0.
    QCOMPARE(plot->graphCount(), 1);
    QCOMPARE(pointsOf(plot->graph(0)), points);
}

void TestRevenueGraph::bucketKeysUseTheOffsetOfTheMomentOfPlotting()
{
    // Sydney leaves daylight saving on 7 April 2024. Every key carries today's offset, so
    // the days on one side of the change are labelled an hour off.
    setZone("Australia/Sydney");
    RevenueGraphWidget graph;
    graph.timeScale = RGW_Day;
    graph.addDataSeries(seriesOf("2024-04-05 00:00:00", "2024-04-08 23:59:59"));
    graph.plotOrders(ordersOf({"2024-04-05 12:00:00=1", "2024-04-08 12:00:00=2"}));
    // Taken from the present day, as the widget does it, so the expected texts depend on when the
    // test is run.
    const qint64 nowOffset = QDateTime::currentDateTime().offsetFromUtc();
    QStringList expected;
    const QList<double> values{1, 0, 0, 2};
    for (int day = 0; day < 4; ++day) {
        // With an offset of +10 now, midnight of 5 April is 13:00 UTC on the 4th and reads as
        // 23:00 on the 4th, while midnight of 8 April is 14:00 UTC on the 7th and reads as 00:00
        // on the 8th.
        const qint64 key = QDateTime(QDate(2024, 4, 5 + day), QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch() + nowOffset;
        expected << QStringLiteral("%1=%2")
                        .arg(QDateTime::fromSecsSinceEpoch(key, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm")))
                        .arg(values.at(day));
    }
    // Two days without orders lie between the two with one, hence the zeros in the expected
    // values.
    const QStringList points = pointsOf(plotOf(&graph)->graph(0));
    QCOMPARE(points, expected);
    // 5 April (+11) and 8 April (+10) cannot both read as midnight.
    QVERIFY(points.first().mid(11, 5) != points.last().mid(11, 5));
}

void TestRevenueGraph::bucketsAcrossOffsetChanges_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<RGW_TimeScale>("scale");
    // Sydney shifts its clock by an hour, Lord Howe by half an hour, so code that rounds to whole
    // hours or adds 86400 seconds a day fails on one of them.
    for (const char *zone : {"Australia/Sydney", "Australia/Lord_Howe"}) {
        QTest::addRow("%s, days", zone) << QByteArray(zone) << RGW_Day;
        QTest::addRow("%s, weeks", zone) << QByteArray(zone) << RGW_Week;
        QTest::addRow("%s, months", zone) << QByteArray(zone) << RGW_Month;
    }
    // Here the clock went forward at midnight, so on such a day there is no local 00:00 for a
    // bucket to start at.
    QTest::addRow("Sao Paulo, change at midnight, days") << QByteArray("America/Sao_Paulo") << RGW_Day;
}

void TestRevenueGraph::bucketsAcrossOffsetChanges()
{
    // A year and a half of an order at noon and one late in the evening each day, over both
    // of the year's offset changes: each bucket starts where stepping a local midnight by the
    // bucket's length lands, and every order falls in the bucket of its own local day.
    QFETCH(QByteArray, zone);
    QFETCH(RGW_TimeScale, scale);
    // Has to come before the first local time is made, or the orders and the expected starts would
    // be worked out in UTC.
    setZone(zone.constData());
    const QDate first(2017, 10, 1);
    const QDate last(2019, 3, 31);
    // The digits and signs after the date hold no format letters, so toString() copies them: each
    // day yields texts such as "2017-10-01 12:00:00=1". The 547 days give 1094 orders.
    QStringList orders;
    for (QDate day = first; day <= last; day = day.addDays(1))
        orders << day.toString(QStringLiteral("yyyy-MM-dd 12:00:00=1"))
               << day.toString(QStringLiteral("yyyy-MM-dd 23:30:00=1"));
    RevenueGraphWidget graph;
    graph.timeScale = scale;
    graph.addDataSeries(seriesOf(first.toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                                 last.toString(QStringLiteral("yyyy-MM-dd 23:59:59"))));
    graph.plotOrders(ordersOf(orders));

    const qint64 nowOffset = QDateTime::currentDateTime().offsetFromUtc();
    QList<double> expectedKeys;
    // Steps in local time, not in seconds, so a day of 23 or 25 hours is still one day. Each start
    // is taken from the one before it, not counted from the first.
    QDateTime start(first, QTime(0, 0), Qt::LocalTime);
    const QDateTime lastOrder(last, QTime(23, 30), Qt::LocalTime);
    // Stops at the last order and not at the end of the series, as the plot has no trailing
    // points. The starts are 547 days, 79 weeks (the last one begins on 31 March 2019 itself) or
    // 18 months.
    while (start <= lastOrder) {
        expectedKeys << double(start.toSecsSinceEpoch() + nowOffset);
        start = scale == RGW_Day ? start.addDays(1) : scale == RGW_Week ? start.addDays(7) : start.addMonths(1);
    }
    QCPGraph *plotted = plotOf(&graph)->graph(0);
    QList<double> keys;
    double total = 0;
    for (auto it = plotted->data()->constBegin(); it != plotted->data()->constEnd(); ++it) {
        keys << it->key;
        total += it->value;
    }
    QCOMPARE(keys, expectedKeys);
    // Each order is worth 1, so the sum shows an order that was lost at a bucket's edge or counted
    // in two buckets.
    QCOMPARE(total, double(orders.size()));
    // The sum alone would not show an evening order that slid into the next day; two orders in
    // each day's bucket do.
    if (scale == RGW_Day) {
        for (auto it = plotted->data()->constBegin(); it != plotted->data()->constEnd(); ++it)
            QCOMPARE(it->value, 2.0);
    }
}

void TestRevenueGraph::defaultSeriesIsTheWholeHistory()
{
    // The orders are not in order of time: the series must take the earliest and the latest of
    // them, not the first and the last of the reply.
    answerOrders({"2024-03-03 09:00:00=10", "2024-03-01 08:00:00=5", "2024-03-05 20:00:00=1"});
    RevenueGraphWidget graph;
    graph.db = m_db.get();
    // The spies have to be connected before populateSalesGraph(), which has fetched and plotted by
    // the time it returns.
    QSignalSpy updated(&graph, &RevenueGraphWidget::dataSeriesUpdated);
    QSignalSpy busy(&graph, &RevenueGraphWidget::showBusyScreen);
    graph.populateSalesGraph();

    QCOMPARE(graph.dataSeries.size(), 1);
    const ComparisonDataSeries series = graph.dataSeries.first();
    QCOMPARE(series.colour, QColor(QStringLiteral("blue")));
    // With no series chosen, the ends are the exact times of the first and last order, not rounded
    // to days.
    QCOMPARE(series.from, local("2024-03-01 08:00:00"));
    QCOMPARE(series.to, local("2024-03-05 20:00:00"));
    // The reply holds no venue name; this is the name stored in the database for venueId.
    QCOMPARE(series.label, QStringLiteral("Kew & <Co>"));
    QCOMPARE(graph.stadiumName, QStringLiteral("Kew & <Co>"));
    QCOMPARE(updated.size(), 1);
    QCOMPARE(updated.first().at(1).toString(), QStringLiteral("Kew & <Co>"));
    // The busy screen is shown and taken away once each, in that order, so a caller is not left
    // with it.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.first().first().toBool(), true);
    QCOMPARE(busy.last().first().toBool(), false);

    QCustomPlot *plot = plotOf(&graph);
    QCOMPARE(plot->graphCount(), 1);
    // The graph's name doubles as its legend text: the days of both ends and the sum of the
    // orders, 10 + 5 + 1 = 16.
    QCOMPARE(plot->graph(0)->name(), QStringLiteral("Fri 01/03/2024 to Tue 05/03/2024 ($16.00)"));
    QCOMPARE(plot->xAxis->range().lower, double(local("2024-03-01 08:00:00").toSecsSinceEpoch()));
    QCOMPARE(plot->xAxis->range().upper, double(local("2024-03-05 20:00:00").toSecsSinceEpoch()));
    // Hour buckets: the largest is 10, so the value axis has a margin of 1 each way.
    QCOMPARE(plot->yAxis->range().lower, -1.0);
    QCOMPARE(plot->yAxis->range().upper, 11.0);
    QCOMPARE(m_api.requestCount(), 1);
    // The whole history is asked for without a start time, and in one request.
    QVERIFY(!m_api.lastRequest().query.hasQueryItem(QStringLiteral("fromDateTimeUtc")));
}

void TestRevenueGraph::commonLabelBecomesAssorted()
{
    RevenueGraphWidget graph;
    QStringList labels;
    // The label is checked through the signal because this is how a dialog learns it, once for
    // each series added.
    connect(&graph, &RevenueGraphWidget::dataSeriesUpdated, this,
            [&labels](const QList<ComparisonDataSeries> &, const QString &name) { labels << name; });
    graph.addDataSeries(seriesOf("2024-01-01 00:00", "2024-01-02 00:00", Qt::red, "Kew"));
    graph.addDataSeries(seriesOf("2024-01-01 00:00", "2024-01-02 00:00", Qt::red, "Kew"));
    graph.addDataSeries(seriesOf("2024-01-01 00:00", "2024-01-02 00:00", Qt::red, "Hove"));
    graph.addDataSeries(seriesOf("2024-01-01 00:00", "2024-01-02 00:00", Qt::red, "Kew"));
    // One other label is enough: after "Hove" the common name stays "Assorted", even when the next
    // series is "Kew" again.
    QCOMPARE(labels, (QStringList{"Kew", "Kew", "Assorted", "Assorted"}));
}

void TestRevenueGraph::timeRangeForOneAndTwoSeries()
{
    // A zone away from UTC shows whether the ranges are worked out in local time. It has to be set
    // before the orders are made.
    setZone("Europe/Berlin");
    const QList<OrderSummary> orders =
        ordersOf({"2023-02-10 10:00:00=3", "2023-06-01 10:00:00=4", "2024-02-10 10:00:00=5"});

    RevenueGraphWidget one;
    one.timeScale = RGW_Month;
    one.addDataSeries(seriesOf("2023-01-01 00:00:00", "2023-12-31 23:59:59"));
    // Only two of the three orders lie in this series, yet all three are given to the plot.
    one.plotOrders(orders);
    QCPRange range = plotOf(&one)->xAxis->range();
    QCOMPARE(range.lower, double(local("2023-02-10 10:00:00").toSecsSinceEpoch()));
    // With one series the axis spans the orders given, not the series: the order of February 2024
    // sets its upper end although it lies outside 2023.
    QCOMPARE(range.upper, double(local("2024-02-10 10:00:00").toSecsSinceEpoch()));
    QScrollBar *bar = one.findChild<QScrollBar *>(QStringLiteral("horizontalScrollBar"));
    // A scroll bar works in int, so the range in seconds has to fit one. Present-day times, about
    // 1.7 thousand million, do.
    QCOMPARE(bar->minimum(), int(range.lower));
    QCOMPARE(bar->maximum(), int(range.upper));

    // Two calendar years lie over 1970 in local time, February over February.
    RevenueGraphWidget two;
    two.timeScale = RGW_Month;
    two.addDataSeries(seriesOf("2023-01-01 00:00:00", "2023-12-31 23:59:59"));
    two.addDataSeries(seriesOf("2024-01-01 00:00:00", "2024-12-31 23:59:59", Qt::red));
    two.plotOrders(orders);
    range = plotOf(&two)->xAxis->range();
    // Local midnight of 1 January 1970 in Berlin is 23:00 UTC of the day before, so this end is
    // -3600 and not 0.
    QCOMPARE(range.lower, double(QDateTime(QDate(1970, 1, 1), QTime(0, 0)).toSecsSinceEpoch()));
    QCOMPARE(range.upper, double(QDateTime(QDate(1970, 12, 31), QTime(23, 59, 59)).toSecsSinceEpoch()));
    QCustomPlot *plot = plotOf(&two);
    QCOMPARE(plot->graphCount(), 2);
    // Point 0 is January, which has no orders, and point 1 is February. Equal keys put the two
    // years' months one over the other, 3 for 2023 and 5 for 2024.
    QCOMPARE(plot->graph(0)->data()->at(1)->key, plot->graph(1)->data()->at(1)->key);
    QCOMPARE(plot->graph(0)->data()->at(1)->value, 3.0);
    QCOMPARE(plot->graph(1)->data()->at(1)->value, 5.0);
}

void TestRevenueGraph::hiddenAxisLabels()
{
    RevenueGraphWidget graph;
    graph.addDataSeries(seriesOf("2024-03-01 00:00:00", "2024-03-02 23:59:59"));
    // The switch takes effect at the next plot, so it is set before plotOrders(), and the orders
    // are plotted again after it is turned back.
    graph.set_showXAxisLabels(false);
    graph.plotOrders(ordersOf({"2024-03-01 10:00:00=5"}));
    QCustomPlot *plot = plotOf(&graph);
    QVERIFY(!plot->xAxis->tickLabels());
    QCOMPARE(plot->xAxis->label(), QString());
    // Only the time axis loses its texts; the value axis keeps its label.
    QCOMPARE(plot->yAxis->label(), QStringLiteral("Value\n$"));

    graph.set_showXAxisLabels(true);
    graph.plotOrders(ordersOf({"2024-03-01 10:00:00=5"}));
    QVERIFY(plot->xAxis->tickLabels());
    QCOMPARE(plot->xAxis->label(), QStringLiteral("Date"));
    // The cast gives null for another kind of ticker, so this checks that the axis is marked with
    // dates and not with plain seconds.
    QVERIFY(plot->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>());
}

void TestRevenueGraph::toolTipTakesTheNearestPointWithinTolerance()
{
    RevenueGraphWidget graph;
    graph.resize(800, 500);
    // The pixel positions below come from the laid-out axes, so the plot needs a real size first.
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    graph.timeScale = RGW_Day;
    // Series of two years are laid over each other, so their points share the same days of the
    // axis and only the value tells them apart: 100, 0, 40 against 20, 0, 80.
    graph.addDataSeries(seriesOf("2024-03-01 00:00:00", "2024-03-03 23:59:59", Qt::red));
    graph.addDataSeries(seriesOf("2023-03-01 00:00:00", "2023-03-03 23:59:59", Qt::darkGreen));
    graph.plotOrders(ordersOf({"2024-03-01 10:00:00=100", "2024-03-03 10:00:00=40",
                               "2023-03-01 10:00:00=20", "2023-03-03 10:00:00=80"}));
    QCustomPlot *plot = plotOf(&graph);
    // Leaves a day free on each side of the three points, so the mouse can also be put far from
    // them and still be over the plot.
    plot->xAxis->setRange(plot->graph(0)->data()->at(0)->key - 86400,
                          plot->graph(0)->data()->at(2)->key + 86400);
    plot->replot();

    // Sends the move straight to the plot, without moving the real pointer. The position is given
    // in axis units and rounded to whole pixels.
    const auto moveTo = [plot](double key, double value) {
        const QPoint pos(qRound(plot->xAxis->coordToPixel(key)), qRound(plot->yAxis->coordToPixel(value)));
        QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
    };
    // Near the first point of the 2024 series: its date and value; the other graph is farther.
    const double key0 = plot->graph(0)->data()->at(0)->key;
    // An hour and 2 units off the point at 100; the other series has 20 on that day, much farther
    // away.
    moveTo(key0 + 3600, 98);
    QCOMPARE(graph.toolTip(), QStringLiteral("01/03/2024\n$100.00"));
    // The text takes the colour of the series it speaks of, which is what tells the two years
    // apart.
    QCOMPARE(QToolTip::palette().color(QPalette::Active, QPalette::ToolTipText), QColor(Qt::red));
    // Near the 2023 series' last point.
    moveTo(plot->graph(1)->data()->at(2)->key, 79);
    // The true date of the order's day is shown, although the point is drawn on the shared 1970
    // axis.
    QCOMPARE(graph.toolTip(), QStringLiteral("03/03/2023\n$80.00"));
    // Far from every point along the time axis: the tool tip stays as it was.
    moveTo(key0 - 80000, 0);
    // 80000 seconds is some 22 hours before the first point, still within the day left free at the
    // edge.
    QCOMPARE(graph.toolTip(), QStringLiteral("03/03/2023\n$80.00"));
    // A graph added behind the widget's back has no series: it is not read.
    plot->addGraph()->setData(QVector<double>{key0 + 3600}, QVector<double>{98});
    // The extra point lies exactly under the mouse and would be nearest if it were looked at. The
    // tool tip must index the series only for graphs that have one.
    moveTo(key0 + 3600, 98);
    QCOMPARE(graph.toolTip(), QStringLiteral("01/03/2024\n$100.00"));
}

void TestRevenueGraph::scrollBarFollowsDragAndZoom()
{
    RevenueGraphWidget graph;
    graph.timeScale = RGW_Day;
    graph.addDataSeries(seriesOf("2024-03-01 00:00:00", "2024-03-31 23:59:59"));
    // The orders on the first and last day make the scroll bar run over all of March, so the moves
    // below stay clear of its ends, where values would be cut off.
    graph.plotOrders(ordersOf({"2024-03-01 10:00:00=5", "2024-03-31 10:00:00=5"}));
    QCustomPlot *plot = plotOf(&graph);
    QScrollBar *bar = graph.findChild<QScrollBar *>(QStringLiteral("horizontalScrollBar"));

    // A drag or zoom changes the axis; the scroll bar follows its centre and size.
    const double start = local("2024-03-10 00:00:00").toSecsSinceEpoch();
    plot->xAxis->setRange(start, start + 4 * 86400);
    // The axis shows 10 to 14 March, so the bar stands at its middle, 12 March, with a page of
    // four days.
    QCOMPARE(bar->value(), int(start + 2 * 86400));
    QCOMPARE(bar->pageStep(), 4 * 86400);
    // Moving the scroll bar centres the axis on it, keeping its size.
    bar->setValue(int(start + 5 * 86400));
    QCOMPARE(plot->xAxis->range().center(), start + 5 * 86400);
    // Bar and axis drive each other, so this also shows that the change coming back from the axis
    // does not alter the zoom.
    QCOMPARE(plot->xAxis->range().size(), 4.0 * 86400);
    // One step of the scroll bar moves a day on the day scale (plus its own single step).
    const int before = bar->value();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The widget adds the day on top of the step that Qt itself makes, hence the sum.
    QCOMPARE(bar->value(), before + 86400 + bar->singleStep());
}

// A fetch that fails is told with the server's words, and the empty plot says that the sales
// could not be read until a fetch reads them.
void TestRevenueGraph::failingFetchIsShown_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("told");
    // A refusal comes as a well-formed reply that says success is false; the second row fails by
    // its HTTP status instead.
    QTest::newRow("refused") << FakeReply::json(R"({"success": false, "message": "Venue is closed"})")
                             << "Venue is closed";
    QTest::newRow("server error") << FakeReply::withStatus(500, "sales offline") << "sales offline";
    // An HTTP error status fails the read whatever the body says, even with orders in it.
    const QJsonArray rows{QJsonObject{{"orderDbId", 9}, {"orderedDateTimeUtc", "2024-03-01T10:00:00"},
                                      {"totalPrice", 7}}};
    // The same order rows are put under several failing replies, and the box must then name the
    // status.
    for (const FailedCallReply &failed : failedCallReplies(rows))
        QTest::newRow(qPrintable(failed.tag)) << failed.reply << failed.status;
}

void TestRevenueGraph::failingFetchIsShown()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, told);
    m_api.setRoute(QStringLiteral("/api/Sales/detailedOrders/%1").arg(kVenue), reply);
    RevenueGraphWidget graph;
    graph.db = m_db.get();
    // Plots one graph from given orders first, so that the test can see the failing fetch take it
    // away.
    graph.addDataSeries(seriesOf("2024-03-01 00:00:00", "2024-03-02 23:59:59"));
    graph.plotOrders(ordersOf({"2024-03-01 10:00:00=5"}));
    QCOMPARE(plotOf(&graph)->graphCount(), 1);
    QSignalSpy busy(&graph, &RevenueGraphWidget::showBusyScreen);
    ModalAnswerer answerer;
    SeenMessageBox box;
    // Has to be queued before the fetch: the message box is modal and holds populateSalesGraph()
    // until it is answered.
    answerer.handle(noteMessageBox(&box));
    graph.populateSalesGraph();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("error")});
    QVERIFY2(box.text.startsWith(QStringLiteral("The sales could not be read.\n")), qPrintable(box.text));
    // The server's words may stand in the box itself or in its details, so both are searched.
    const QString toldText = box.text + box.details;
    QVERIFY2(toldText.contains(QStringLiteral("Error getting DetailedOrders.")), qPrintable(toldText));
    QVERIFY2(toldText.contains(told), qPrintable(toldText));
    QVERIFY2(box.fitsScreen(), qPrintable(box.sizeText()));
    // The earlier plot is gone, not only covered.
    QCOMPARE(plotOf(&graph)->graphCount(), 0);
    // Counts plottables of other kinds too, so nothing drawn from the earlier sales can remain.
    QCOMPARE(plotOf(&graph)->plottableCount(), 0);
    QCOMPARE(notReadMarkText(plotOf(&graph)), QStringLiteral("The sales could not be read."));
    QList<bool> shown;
    for (const QList<QVariant> &call : busy)
        shown << call.first().toBool();
    // The failure path has to take the busy screen away as well, or the window would stay covered.
    QCOMPARE(shown, (QList<bool>{true, false}));

    // A later fetch that succeeds draws the graph, takes the mark off and shows no further box.
    answerOrders({"2024-03-01 10:00:00=5"});
    graph.populateSalesGraph();
    QCOMPARE(plotOf(&graph)->graphCount(), 1);
    QCOMPARE(notReadMarkText(plotOf(&graph)), QString());
    QCOMPARE(answerer.seenTitles().size(), 1);
}

void TestRevenueGraph::emptyFetchAddsNoSeries()
{
    // No order: no default series from the sentinel times, and the empty plot stays on a
    // range the scroll bar can hold, near today.
    RevenueGraphWidget graph;
    graph.db = m_db.get();
    QSignalSpy updated(&graph, &RevenueGraphWidget::dataSeriesUpdated);
    // init() left the server with an empty list of orders, and no series is chosen yet.
    graph.populateSalesGraph();
    QVERIFY(graph.dataSeries.isEmpty());
    // Without a series there is nothing to tell a dialog, so its key and title are left alone.
    QCOMPARE(updated.size(), 0);
    QCustomPlot *plot = plotOf(&graph);
    QCOMPARE(plot->graphCount(), 0);
    const QCPRange range = plot->xAxis->range();
    const double now = QDateTime::currentSecsSinceEpoch();
    QVERIFY(range.lower < range.upper);
    // The range has to be real and close to the present; times far outside it would not fit the
    // scroll bar's int.
    QVERIFY(range.lower > now - 3 * 86400 && range.upper <= now + 86400);
    QScrollBar *bar = graph.findChild<QScrollBar *>(QStringLiteral("horizontalScrollBar"));
    QCOMPARE(bar->minimum(), int(range.lower));

    // One chosen series without orders keeps its own range.
    graph.addDataSeries(seriesOf("2024-03-01 00:00:00", "2024-03-02 23:59:59"));
    graph.populateSalesGraph();
    QCOMPARE(plot->graphCount(), 1);
    // A chosen series is plotted even without orders, as one zero point at its start.
    QCOMPARE(pointsOf(plot->graph(0)), QStringList{"2024-03-01 00:00=0"});
    QCOMPARE(plot->xAxis->range().lower, double(local("2024-03-01 00:00:00").toSecsSinceEpoch()));
}

void TestRevenueGraph::renderingWithoutViewportIsBlank()
{
    RevenueGraphWidget graph;
    // An empty viewport has no proportions to scale by, as with a plot that was never laid out.
    plotOf(&graph)->setViewport(QRect(0, 0, 0, 0));
    // The picture still gets the size asked for, so the caller has something to place.
    const QPixmap blank = graph.renderToPixmap(300, 200);
    QCOMPARE(blank.size(), QSize(300, 200));
    QCOMPARE(blank.toImage().pixelColor(150, 100), QColor(Qt::white));
    // A size without width can hold no picture, so the result is null; a caller has to expect
    // that.
    QVERIFY(graph.renderToPixmap(0, 200).isNull());

    // A laid-out plot keeps its proportions: 600 x 300 drawn 1200 wide is 600 high.
    plotOf(&graph)->setViewport(QRect(0, 0, 600, 300));
    // Width decides: 1200 / 600 = 2, and 300 * 2 = 600. The 1000 given is not filled.
    QCOMPARE(graph.renderToPixmap(1200, 1000).size(), QSize(1200, 600));
}

// ----- the series selector -----

void TestRevenueGraph::selectorRanges_data()
{
    QTest::addColumn<int>("rangeKind");  // -1: the custom page
    QTest::addColumn<QString>("fromDate");  // custom page: the "from" calendar's date
    QTest::addColumn<QString>("button");    // custom page: the range button pressed
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("rangeType");

    // The year chosen in the test is 2022 for all rows of the year page. The end is the last
    // second of its day.
    QTest::newRow("calendar year") << 0 << "" << "" << "2022-01-01 00:00:00" << "2022-12-31 23:59:59" << 0;
    // A financial year goes by the year it ends in: 2022 runs from July 2021 to June 2022.
    QTest::newRow("financial year") << 1 << "" << "" << "2021-07-01 00:00:00" << "2022-06-30 23:59:59" << 1;
    QTest::newRow("January to March") << 2 << "" << "" << "2022-01-01 00:00:00" << "2022-03-31 23:59:59" << 2;
    QTest::newRow("April to June") << 3 << "" << "" << "2022-04-01 00:00:00" << "2022-06-30 23:59:59" << 3;
    QTest::newRow("July to September") << 4 << "" << "" << "2022-07-01 00:00:00" << "2022-09-30 23:59:59" << 4;
    QTest::newRow("October to December") << 5 << "" << "" << "2022-10-01 00:00:00" << "2022-12-31 23:59:59" << 5;
    // A kind outside 0 to 5 falls back to the calendar year, and 0 is reported as the range type.
    QTest::newRow("unknown kind shows the year page only") << 9 << "" << "" << "2022-01-01 00:00:00" << "2022-12-31 23:59:59" << 0;
    // The end is "from" plus 28 days, 28 February, with that whole day included. The custom page
    // does not touch the range type, which stays 0.
    QTest::newRow("custom range, 4 weeks from 31 January")
        << -1 << "2023-01-31" << "pushButton4Weeks" << "2023-01-31 00:00:00" << "2023-02-28 23:59:59" << 0;
    // Twelve months on is the same day a year later, 31 January 2024, also included whole.
    QTest::newRow("custom range, 12 months from 31 January")
        << -1 << "2023-01-31" << "pushButton12Months" << "2023-01-31 00:00:00" << "2024-01-31 23:59:59" << 0;
}

void TestRevenueGraph::selectorRanges()
{
    QFETCH(int, rangeKind);
    QFETCH(QString, fromDate);
    QFETCH(QString, button);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, rangeType);

    // The list of years runs from the one given here to the current one.
    RevenueComparisonDateColourSelectorDlg selector(Qt::red, 2020, nullptr);
    auto *years = selector.findChild<QComboBox *>(QStringLiteral("comboBoxCalendarYear"));
    QCOMPARE(years->itemText(0), QStringLiteral("2020"));
    QCOMPARE(years->itemText(years->count() - 1), QString::number(QDate::currentDate().year()));
    if (rangeKind >= 0) {
        selector.selectRange(rangeKind);
        // Picks the entry with this text, which exists as the list starts at 2020. The ends are
        // read only afterwards, so they have to follow the year and not the moment of
        // selectRange().
        years->setCurrentText(QStringLiteral("2022"));
        QCOMPARE(selector.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->currentWidget()->objectName(),
                 QStringLiteral("tabYear"));
    } else {
        selector.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetFrom"))
            ->setSelectedDate(QDate::fromString(fromDate, Qt::ISODate));
        // The button works out the end from the "from" calendar, so the date is set before it is
        // pressed.
        selector.findChild<QPushButton *>(button)->click();
    }
    QCOMPARE(selector.fromDateTime(), local(from));
    QCOMPARE(selector.toDateTime(), local(to));
    QCOMPARE(selector.rangeType(), rangeType);
}

void TestRevenueGraph::selectorColourDialogCancelled()
{
    RevenueComparisonDateColourSelectorDlg selector(Qt::red, 2020, nullptr);
    auto *button = selector.findChild<QToolButton *>(QStringLiteral("toolButtonColour"));
    // Kept so that the cancelled dialog can be shown to leave the button as it was.
    const QString shown = button->styleSheet();
    QCOMPARE(shown, QStringLiteral("QToolButton{ background: #ff0000; }"));

    ModalAnswerer answerer;
    // Queued before the click, which does not return until the colour dialog is closed.
    answerer.reject();
    button->click();
    // Nothing left to answer means that the colour dialog did open; without this a dead button
    // would pass as well.
    QCOMPARE(answerer.pendingCount(), 0);
    QCOMPARE(selector.colour, QColor(Qt::red));
    QCOMPARE(button->styleSheet(), shown);

    // The same button again, this time accepted: both the colour and the button's style have to
    // follow.
    answerer.handle([](QWidget *dialog) {
        auto *colours = qobject_cast<QColorDialog *>(dialog);
        colours->setCurrentColor(QColor(QStringLiteral("#123456")));
        colours->accept();
    });
    button->click();
    QCOMPARE(selector.colour, QColor(QStringLiteral("#123456")));
    QCOMPARE(button->styleSheet(), QStringLiteral("QToolButton{ background: #123456; }"));
}

void TestRevenueGraph::selectorEmptyYearList()
{
    // A first year after the current one leaves the list without entries.
    RevenueComparisonDateColourSelectorDlg selector(Qt::red, QDate::currentDate().year() + 1, nullptr);
    QCOMPARE(selector.findChild<QComboBox *>(QStringLiteral("comboBoxCalendarYear"))->count(), 0);
    // With no year to build from, both ends have to be invalid for each kind, not some default
    // date that would be saved as a series.
    for (int kind = 0; kind <= 5; ++kind) {
        selector.selectRange(kind);
        QVERIFY(!selector.fromDateTime().isValid());
        QVERIFY(!selector.toDateTime().isValid());
    }
}

void TestRevenueGraph::selectorReadsWhole()
{
    RevenueComparisonDateColourSelectorDlg selector(Qt::red, 2020, nullptr);
    // The check is made on a window that is really laid out, once as it opens and once with
    // another range kind chosen.
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    TARN_VERIFY_READS_WHOLE(&selector);
    selector.selectRange(1);
    TARN_VERIFY_READS_WHOLE(&selector);
}

// ----- the comparison dialog -----

void TestRevenueGraph::comparisonCancelAddsNothing()
{
    // The constructor asks the server for the first order's date; that is the one request counted
    // at the end.
    RevenueComparisonDlg dialog(m_db.get(), nullptr);
    const QString title = dialog.windowTitle();
    ModalAnswerer answerer;
    answerer.reject();
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAddDataSeries"))->click();
    QCOMPARE(answerer.pendingCount(), 0);
    QVERIFY(dialog.findChild<RevenueGraphWidget *>()->dataSeries.isEmpty());
    QCOMPARE(dialog.windowTitle(), title);
    // Only the first order date was asked for: no plot.
    QCOMPARE(m_api.requestCount(), 1);
}

void TestRevenueGraph::comparisonAddsAnotherTwiceThenPlotsOnce()
{
    answerOrders({"2022-02-01 10:00:00=5"});
    RevenueComparisonDlg dialog(m_db.get(), nullptr);
    // The colours are one static list shared by the dialogs, filled when the first is made.
    QCOMPARE(RevenueComparisonDlg::seriesColours().size(), 7);
    // Drops the constructor's request from the count, so that what is counted later comes from the
    // click alone. The orders are then set again.
    m_api.reset();
    answerOrders({"2022-02-01 10:00:00=5"});

    QList<QColor> offered;
    ModalAnswerer answerer;
    // Makes the answer for one selector. The button and date are copied into the inner function,
    // as it runs only after this one has returned; the list of offered colours is shared by all
    // three.
    const auto choose = [&offered](const QString &button, const QDate &from) {
        return [&offered, button, from](QWidget *widget) {
            auto *selector = qobject_cast<RevenueComparisonDateColourSelectorDlg *>(widget);
            offered << selector->colour;
            // The date comes before the "4 weeks" button, which reckons from it, and saving comes
            // last.
            selector->findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetFrom"))->setSelectedDate(from);
            selector->findChild<QPushButton *>(QStringLiteral("pushButton4Weeks"))->click();
            selector->findChild<QPushButton *>(button)->click();
        };
    };
    // The answers are used in the order they are queued, one for each selector that opens.
    answerer.handle(choose(QStringLiteral("pushButtonSaveAndAddAnother"), QDate(2022, 1, 1)));
    answerer.handle(choose(QStringLiteral("pushButtonSaveAndAddAnother"), QDate(2022, 2, 1)));
    answerer.handle(choose(QStringLiteral("pushButtonSaveAndPlot"), QDate(2022, 3, 1)));
    // One click leads through all three selectors: "add another" opens the next and "plot" ends
    // the chain.
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAddDataSeries"))->click();
    QCOMPARE(answerer.pendingCount(), 0);

    // Each series is offered the next colour of the list, counted by the series already there.
    QCOMPARE(offered, (QList<QColor>{QColor("blue"), QColor("red"), QColor("darkGreen")}));
    QCOMPARE(dialog.findChild<RevenueGraphWidget *>()->dataSeries.size(), 3);
    // Three series, but the orders are fetched once, when the last is saved.
    QCOMPARE(m_api.requestCount(), 1);
    const QList<QLabel *> keys = dialog.findChild<QGroupBox *>(QStringLiteral("groupBoxKey"))->findChildren<QLabel *>();
    QCOMPARE(keys.size(), 3);
    // 1 February plus 28 days is 1 March. Unlike the graph's name, the key carries no total.
    QCOMPARE(keys.at(1)->text(), QStringLiteral("Tue 01/02/2022 to Tue 01/03/2022"));
    QCOMPARE(keys.at(1)->styleSheet(), QStringLiteral("QLabel {color: #ff0000}"));
    // The three series share the venue's name, so the title shows that and not "Assorted".
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Revenue Comparison - Kew & <Co>"));

    // A second dialog does not fill the shared colours again.
    RevenueComparisonDlg second(m_db.get(), nullptr);
    QCOMPARE(RevenueComparisonDlg::seriesColours().size(), 7);
}

void TestRevenueGraph::yearlyComparisonKeepsTheRangeKind()
{
    RevenueComparisonDlg dialog(m_db.get(), nullptr);
    QList<int> openedOn;
    ModalAnswerer answerer;
    // The first selector opens on kind 0 and is switched to the financial year before it is saved.
    answerer.handle([&openedOn](QWidget *widget) {
        auto *selector = qobject_cast<RevenueComparisonDateColourSelectorDlg *>(widget);
        openedOn << selector->rangeType();
        selector->findChild<QRadioButton *>(QStringLiteral("radioButtonAddFinancialYear"))->setChecked(true);
        selector->findChild<QPushButton *>(QStringLiteral("pushButtonSaveAndAddAnother"))->click();
    });
    // This one is left as it opens, so its recorded kind shows what was carried over from the
    // first.
    answerer.handle([&openedOn](QWidget *widget) {
        auto *selector = qobject_cast<RevenueComparisonDateColourSelectorDlg *>(widget);
        openedOn << selector->rangeType();
        selector->findChild<QPushButton *>(QStringLiteral("pushButtonSaveAndPlot"))->click();
    });
    auto *graph = dialog.findChild<RevenueGraphWidget *>();
    // Switched on beforehand, so that the last check proves the yearly comparison turns it off:
    // laid over each other, the years share one axis.
    graph->set_showYearOnXAxisLabels(true);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonYearlyComparisons"))->click();
    QCOMPARE(openedOn, (QList<int>{0, 1}));
    QCOMPARE(graph->dataSeries.size(), 2);
    QCOMPARE(graph->timeScale, RGW_Month);
    // The button for the scale has to agree with the scale the graph was given.
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonSalesByMonth"))->isChecked());
    QVERIFY(graph->showXAxisLabels);
    QVERIFY(!graph->showYearOnXAxisLabels);
}

void TestRevenueGraph::eighthSeriesHasNoColour()
{
    // The series are put straight into the graph, which uses up the seven colours without opening
    // a selector seven times.
    RevenueComparisonDlg dialog(m_db.get(), nullptr);
    auto *graph = dialog.findChild<RevenueGraphWidget *>();
    for (int i = 0; i < 7; ++i)
        graph->addDataSeries(seriesOf("2022-01-01 00:00", "2022-01-02 00:00"));
    // Starts as a valid colour, so the check at the end also fails if the selector never opened.
    QColor offered(Qt::white);
    ModalAnswerer answerer;
    answerer.handle([&offered](QWidget *widget) {
        offered = qobject_cast<RevenueComparisonDateColourSelectorDlg *>(widget)->colour;
        qobject_cast<QDialog *>(widget)->reject();
    });
    dialog.selectAndAddDataSeries(false, 0);
    // Past the end of the list the selector gets an invalid colour, not the first one again.
    QVERIFY(!offered.isValid());
}

void TestRevenueGraph::yearListStartsAtTheFirstOrdersYear_data()
{
    QTest::addColumn<QByteArray>("firstOrderReply");
    QTest::addColumn<int>("firstYear"); // 0: the years were not read
    QTest::addColumn<QString>("reason"); // what the box says, where the years were not read
    // The list ends with the running year, so the expected years are worked out when the test
    // runs.
    const int currentYear = QDate::currentDate().year();
    QTest::newRow("first order read") << QByteArray(R"({"success": true, "resource": "2021-03-04T05:06:07"})")
                                      << 2021 << "";
    // A venue without orders has no year before the current one.
    QTest::newRow("no orders") << QByteArray(R"({"success": true, "resource": null})") << currentYear << "";
    // A read that failed offers no year as if it were all there is: it is told, and the list
    // says that the years could not be read. A date in another form is such a read: taken for
    // no date, it would offer the current year alone.
    QTest::newRow("server refuses") << QByteArray(R"({"success": false, "message": "No orders"})") << 0
                                    << "No orders";
    QTest::newRow("date in another form") << QByteArray(R"({"success": true, "resource": "04/03/2021"})") << 0
                                          << "its member resource is no time of the form";
}

void TestRevenueGraph::yearListStartsAtTheFirstOrdersYear()
{
    QFETCH(QByteArray, firstOrderReply);
    QFETCH(int, firstYear);
    QFETCH(QString, reason);
    // Set before the dialog is made, because the dialog reads the years while it is being built.
    m_api.setRoute(QStringLiteral("/api/Sales/firstOrderDateUtc/%1").arg(kVenue),
                   FakeReply::json(firstOrderReply));
    ModalAnswerer answerer;
    SeenMessageBox box;
    // Queued only where a box is expected; otherwise the answer would be left over and meet the
    // selector instead.
    if (firstYear == 0)
        answerer.handle(noteMessageBox(&box));
    RevenueComparisonDlg dialog(m_db.get(), nullptr);
    QCOMPARE(answerer.pendingCount(), 0);
    if (firstYear == 0) {
        QCOMPARE(box.title, QStringLiteral("Years Not Read"));
        QVERIFY2(box.text.startsWith(QStringLiteral("The years with orders could not be read.\n")),
                 qPrintable(box.text));
        // The server's reason may be in the text or in the details, as the box divides them.
        QVERIFY2((box.text + box.details).contains(reason), qPrintable(box.text + box.details));
    }
    QStringList offered;
    QString mark;
    // Copies the list and its mark while the selector is open, then cancels it, as it is gone once
    // the call returns.
    answerer.handle([&offered, &mark](QWidget *widget) {
        auto *years = widget->findChild<QComboBox *>(QStringLiteral("comboBoxCalendarYear"));
        for (int i = 0; i < years->count(); ++i)
            offered << years->itemText(i);
        mark = notReadMarkText(years);
        qobject_cast<QDialog *>(widget)->reject();
    });
    dialog.selectAndAddDataSeries(true, 0);
    QStringList expected;
    // Gives no years at all when firstYear is 0; otherwise 2021, 2022 and so on up to the running
    // year.
    for (int year = firstYear; firstYear > 0 && year <= QDate::currentDate().year(); ++year)
        expected << QString::number(year);
    // A failed read leaves a single entry saying so, rather than an empty list.
    QCOMPARE(offered, firstYear > 0 ? expected : QStringList{QStringLiteral("Not read")});
    // One window, the selector, or two when the box about the years came before it.
    QCOMPARE(answerer.seenTitles().size(), firstYear > 0 ? 1 : 2);
}

void TestRevenueGraph::unreadYearIsNoYear_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("addsAnother");
    // Both ways of saving must refuse; they differ in what follows a save that works, hence the
    // second column.
    QTest::newRow("save, and plot") << "pushButtonSaveAndPlot" << false;
    QTest::newRow("save, and add another") << "pushButtonSaveAndAddAnother" << true;
}

// Where the years could not be read, "Not read" is no year to save a series for: the selector
// refuses it and stays open, so no series of no dates is plotted or printed; a range of days,
// which needs no years, is still saved.
void TestRevenueGraph::unreadYearIsNoYear()
{
    QFETCH(QString, button);
    QFETCH(bool, addsAnother);
    m_api.setRoute(QStringLiteral("/api/Sales/firstOrderDateUtc/%1").arg(kVenue),
                   FakeReply::json(R"({"success": false, "message": "No orders"})"));
    ModalAnswerer answerer;
    // For the box that the constructor shows, so it has to be queued before the dialog is made.
    answerer.pressButton(QMessageBox::Ok);
    RevenueComparisonDlg dialog(m_db.get(), nullptr);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Years Not Read")});
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // Forgets that box, so that the titles checked later count from the first selector.
    answerer.clearSeen();
    QStringList years;
    // Tries to save with the year page as it opened, and notes what the list showed as its year.
    answerer.handle([&years, button](QWidget *widget) {
        auto *yearBox = widget->findChild<QComboBox *>(QStringLiteral("comboBoxCalendarYear"));
        years << yearBox->currentText();
        UserDuringWork::click(widget->findChild<QPushButton *>(button));
    });
    // For the refusal, which appears over the selector while that stays open.
    answerer.pressButton(QMessageBox::Ok);
    // Still open on its year page: the user turns to a range of days instead.
    answerer.handle([button](QWidget *widget) {
        auto *pages = widget->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QTabBar *tabs = pages->tabBar();
        // Tabs are no widgets of their own, so the click goes to the middle of the tab's rectangle
        // on the bar. The page is found by name, so the order of the tabs does not matter.
        UserDuringWork::clickAt(tabs, tabs->tabRect(pages->indexOf(widget->findChild<QWidget *>(QStringLiteral("tabCustomRange")))).center());
        UserDuringWork::click(widget->findChild<QPushButton *>(QStringLiteral("pushButton4Weeks")));
        UserDuringWork::click(widget->findChild<QPushButton *>(button));
    });
    // "Add another" opens one more selector after the save that works; it is cancelled so that the
    // chain ends.
    if (addsAnother)
        answerer.reject();
    UserDuringWork::click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonYearlyComparisons")));
    // Waits for the queued answers to be used up; on a timeout the titles seen so far tell where
    // it stopped.
    QTRY_VERIFY2_WITH_TIMEOUT(answerer.pendingCount() == 0, qPrintable(answerer.seenTitles().join(QLatin1String(", "))), TestBudgets::ComingMs);
    QCOMPARE(years, QStringList{QStringLiteral("Not read")});
    const QString selectorTitle = answerer.seenTitles().value(0);
    // Selector, refusal, then the same selector again. The cut to two titles leaves out the
    // further selector of the "add another" row.
    QCOMPARE(answerer.seenTitles().mid(1, 2), (QStringList{QStringLiteral("Not Saved"), selectorTitle}));
    QVERIFY2(answerer.seenTexts().value(1).startsWith(
                 QStringLiteral("The years with orders could not be read, so nothing was saved or sent.")),
             qPrintable(answerer.seenTexts().value(1)));
    auto *graph = dialog.findChild<RevenueGraphWidget *>();
    // Only the range of days was saved; the refused year left no series behind.
    QCOMPARE(graph->dataSeries.size(), 1);
    const ComparisonDataSeries &saved = graph->dataSeries.first();
    QVERIFY(saved.from.isValid());
    // The four weeks counted between the dates of the two ends; the time of day plays no part.
    QCOMPARE(saved.from.daysTo(saved.to), qint64(28));
}

void TestRevenueGraph::comparisonReadsWhole()
{
    RevenueComparisonDlg dialog(m_db.get(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TARN_VERIFY_READS_WHOLE(&dialog);
}

// ----- the report -----

void TestRevenueGraph::report_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("title");
    // A graph without series still gives a report when the printer is called directly; its title
    // then has no venue part.
    QTest::newRow("empty graph, no label") << "" << "Revenue Report";
    QTest::newRow("venue name written as text") << "Kew & <Co>" << "Revenue Report - Kew & <Co>";
}

void TestRevenueGraph::report()
{
    QFETCH(QString, label);
    QFETCH(QString, title);
    RevenueGraphWidget graph;
    graph.resize(900, 500);
    // The report takes a picture of the graph, and a plot that was never laid out would come out
    // blank.
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    if (!label.isEmpty()) {
        graph.addDataSeries(seriesOf("2024-03-01 00:00:00", "2024-03-03 23:59:59", Qt::red, label));
        graph.plotOrders(ordersOf({"2024-03-01 10:00:00=5"}));
    }
    // Removes the PDF together with the directory when the test ends, also when a check fails.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("revenue.pdf"));
    InspectableReportFormatter formatter(QPrinter::Landscape);
    RevenueReportPrinter printer(&formatter);
    // The PDF is read straight after this, so it has to be complete when the call returns.
    printer.printReport(&graph, file.toStdString());

    const PrintedText text = PdfReadBack::printedText(file);
    QVERIFY2(text.contains(title), qPrintable(text.asRead()));
    QVERIFY2(text.contains(QStringLiteral("As at: ")), qPrintable(text.asRead()));
    // The logo and the graph.
    QCOMPARE(PdfReadBack::imageCount(file), 2);
    QCOMPARE(PdfReadBack::pageCount(file), 1);
}

// A graph that has read no sales yet (no series added) is no report: Print says so and makes
// none; once a series is plotted, Print opens the report.
void TestRevenueGraph::printOpensTheReport()
{
    // Made before anything can print, so that a report opened by mistake is caught too.
    OpenedUrlRecorder opened;
    RevenueComparisonDlg dialog(m_db.get(), nullptr);
    QSignalSpy busy(&dialog, &RevenueComparisonDlg::showBusyScreen);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrint"))->click();
    QCOMPARE(answerer.pendingCount(), 0);
    QCOMPARE(answerer.seenTitles(), QStringList{"Report Not Made"});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QStringLiteral("No report is made of data that has not been read yet:\nThe sales")),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY(opened.urls().isEmpty());
    // The refusal comes before any work, so the busy screen is not even shown.
    QCOMPARE(busy.size(), 0);

    // A series alone is not enough; the Replot button below is what reads its sales.
    dialog.findChild<RevenueGraphWidget *>()->addDataSeries(seriesOf("2024-03-01 00:00:00", "2024-03-02 23:59:59"));
    answerOrders({"2024-03-01 10:00:00=5"});
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonReplot"))->click();
    // Drops what the replot may have signalled, so that the two signals counted below belong to
    // the printing.
    busy.clear();
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrint"))->click();
    // Still the one title of the refusal before: this time Print asked nothing.
    QCOMPARE(answerer.seenTitles().size(), 1);
    QCOMPARE(opened.urls().size(), 1);
    const QString file = opened.urls().first().toLocalFile();
    QVERIFY2(QFileInfo(file).fileName().startsWith(QStringLiteral("RevenueReport_")), qPrintable(file));
    QVERIFY(PdfReadBack::printedText(file).contains(QStringLiteral("Revenue Report")));
    QCOMPARE(busy.size(), 2);
    // The dialog picks the file's place itself, outside any directory of the test, so the test has
    // to remove it.
    QFile::remove(file);
}

// A graph whose sales could not be read is no report: Print says so and makes none, until a
// plot reads them.
void TestRevenueGraph::printOfUnreadGraphIsRefused()
{
    OpenedUrlRecorder opened;
    RevenueComparisonDlg dialog(m_db.get(), nullptr);
    // With a series present, the refusal can only come from the failed read and not from an empty
    // graph.
    dialog.findChild<RevenueGraphWidget *>()->addDataSeries(seriesOf("2024-03-01 00:00:00", "2024-03-02 23:59:59"));
    m_api.setRoute(QStringLiteral("/api/Sales/detailedOrders/%1").arg(kVenue),
                   FakeReply::withStatus(500, "sales offline"));
    ModalAnswerer answerer;
    // Two boxes are expected: one from the replot that fails, one from Print.
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonReplot"))->click();
    // Made after the replot, so that only signals from Print are counted.
    QSignalSpy busy(&dialog, &RevenueComparisonDlg::showBusyScreen);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrint"))->click();
    QCOMPARE(answerer.pendingCount(), 0);
    QCOMPARE(answerer.seenTitles(), (QStringList{"error", "Report Not Made"}));
    // Worded differently from the refusal of a graph that was never read, so the user can tell a
    // failure from a step not yet taken.
    QVERIFY2(answerer.seenTexts().value(1).startsWith(QStringLiteral("The sales could not be read, so no report")),
             qPrintable(answerer.seenTexts().value(1)));
    QVERIFY(opened.urls().isEmpty());
    QCOMPARE(busy.size(), 0);

    // The failed state lasts only until a read works: the same dialog and series print after one
    // good replot.
    answerOrders({"2024-03-01 10:00:00=5"});
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonReplot"))->click();
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrint"))->click();
    QCOMPARE(opened.urls().size(), 1);
    // No third box: neither the replot nor Print had anything to tell.
    QCOMPARE(answerer.seenTitles().size(), 2);
    QFile::remove(opened.urls().first().toLocalFile());
}

TARN_TEST_MAIN(TestRevenueGraph)
#include "tst_RevenueGraph.moc"
