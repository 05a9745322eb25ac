// The sales history dialog: the products bar graph (bars, labels, axes, busy screen, a failed
// query), its calendars, title and comparison button, the revenue page and the dialogs it
// opens.

#include "ClockHelpers.h"
#include "CustomBars.h"
#include "CutOffControls.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "QtAppTestMain.h"
#include "RevenueComparisonDlg.h"
#include "RevenueGraphWidget.h"
#include "SalesHistoryDlg.h"
#include "SalesTestFixture.h"
#include "SeenMessageBox.h"
#include "TestBudgets.h"
#include "TransactionHistoryDlg.h"
#include "UserDuringWork.h"

#include <QtCrypto>
#include <QtTest>

#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <qcustomplot.h>

#include <memory>

namespace {

// Venue 7 sells nothing but refunds a 20.00 pass on 17 March 2024.
const int RefundVenue = 7;
// The date must stay the same as that of order 7001, which initTestCase inserts for venue 7. If
// only one of them moves, the refund row of productsGraph finds no bar.
const QDate RefundDay(2024, 3, 17);

// The lookup goes by object name, and the helpers below use the result unchecked, so the string
// must match the plot's name in the dialog.
QCustomPlot *productsPlot(QWidget *dialog)
{
    return dialog->findChild<QCustomPlot *>(QStringLiteral("customPlotProducts"));
}

// The bars as "key=value", in key order.
QStringList barsOf(QCustomPlot *plot)
{
    // An empty list has two meanings: the plot holds no plottable, as after a failed read, or it
    // holds bars without data, as for a day without sales. Tests that care about the difference
    // check plottableCount() themselves.
    QStringList bars;
    if (plot->plottableCount() == 0)
        return bars;
    // Only the first plottable is read, and it must be a QCPBars.
    auto *plottable = qobject_cast<QCPBars *>(plot->plottable(0));
    // QCustomPlot keeps the data sorted by key, so no sort is needed here. Numbers are written in
    // their short form: a bar of 50.0 at key 1 becomes "1=50".
    for (auto it = plottable->data()->constBegin(); it != plottable->data()->constEnd(); ++it)
        bars << QStringLiteral("%1=%2").arg(it->key).arg(it->value);
    return bars;
}

// The labels as "key,value|text|colour".
QStringList labelsOf(QCustomPlot *plot)
{
    // The labels come in the order the dialog added them to the plot, not sorted by key, so a
    // comparison also pins that order.
    QStringList labels;
    for (int i = 0; i < plot->itemCount(); ++i) {
        auto *label = qobject_cast<QCPItemText *>(plot->item(i));
        // Items that are not text are skipped, so a test that wants the plot wholly empty must
        // check itemCount() as well.
        if (!label)
            continue;
        // The position is read in plot coordinates, not pixels, so the window's size does not
        // matter. A black label above a bar of 50 reads "1,250|$50.00\n$45.45|#000000". The text
        // and the colour go in with one arg call, so a percent sign in the text cannot be taken
        // for a place marker.
        labels << QStringLiteral("%1,%2|%3|%4")
                      .arg(label->position->key())
                      .arg(label->position->value())
                      .arg(label->text(), label->color().name());
    }
    return labels;
}

// Gives the product names under the bars as "key=name". An empty list means either that the axis
// has no text ticker or that its ticker has no ticks.
QStringList ticksOf(QCustomPlot *plot)
{
    auto ticker = plot->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    if (!ticker)
        return {};
    QStringList ticks;
    // The ticks are a map sorted by key, so the result does not depend on the order in which the
    // dialog added them.
    for (auto it = ticker->ticks().constBegin(); it != ticker->ticks().constEnd(); ++it)
        ticks << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    return ticks;
}

// Writes the lower and upper end as one string, such as "0..250", so that a failed comparison
// shows both ends at once.
QString rangeOf(const QCPAxis *axis)
{
    return QStringLiteral("%1..%2").arg(axis->range().lower).arg(axis->range().upper);
}

} // namespace

// Drives a real SalesHistoryDlg against the fixture's test database and fake server. Each test
// builds its dialog through open(), which picks the venue first, then clicks or calls it and reads
// the plot back as strings through the helpers above. The database is shared by the whole run, so
// a test that adds sales must remove them again, while init() puts the server, the settings and
// the venue back before the next test. A fake clock is likewise undone by a scope guard in the
// test that set it.
class TestSalesHistoryDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest runs this before each test function and again before each of its data rows.
    void init();

    // QtTest pairs this with productsGraph by its name: it runs first and supplies the rows that
    // QFETCH reads there.
    void productsGraph_data();
    void productsGraph();
    void fromAfterToCoversThatDay();
    void toTodayEndsNow_data();
    void toTodayEndsNow();
    void busyScreenOnlyForAClick();
    void clickDuringAGraphIsDropped();
    void failedQueryIsShown();
    void titleAndComparisonButton();
    void futureToShownAsToday();
    void transactionHistoryGetsTheCalendarsDates();
    void comparisonGraphsOpen();
    void revenuePage();

private:
    // Returns null when the venue cannot be set, so callers check the pointer before they use it.
    std::unique_ptr<SalesHistoryDlg> open(int venueId, const QDate &from, const QDate &to);
    // Lives as long as the test object and so outlasts the dialogs, which are given a bare pointer
    // to its database.
    SalesTestFixture fixture;
};

void TestSalesHistoryDlg::initTestCase()
{
    QString reason;
    // Without a database no test here can run, so the reason from setUp is passed on instead of
    // letting each test fail by itself.
    if (!fixture.setUp(&reason))
        TARN_DATABASE_UNAVAILABLE(reason);
    // Venue 7 has an offset of 0 hours, so its local times equal the stored UTC times;
    // toTodayEndsNow relies on that. The tax rate of 10 gives the second figure of the refund's
    // label: 20 / 1.1 = 18.18. Today Pass gets no sale here, since toTodayEndsNow adds its own.
    QVERIFY(fixture.testDb.execute(QStringLiteral(
        "INSERT INTO Venue (venueDbId, name, userId, country, region, taxRate, gmtOffsetHours) "
        "VALUES (7, 'Refunds Only', 'refunds', 'Test', 'Test', 10, 0);\n"
        "INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, "
        "numberOfWristbands, price, active, partyItemStatus, productCommissionRate) VALUES "
        "(71, 7, 'Refund', 0, 0, -20, 1, 'NonPartyItem', 0), "
        "(72, 7, 'Today Pass', 1, 1, 5, 1, 'NonPartyItem', 0);\n"
        "INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, messagePrinted, preBooked) "
        "VALUES (7001, 7, '2024-03-17 09:00:00', NULL, 0);\n"
        "INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople, "
        "numberOfWristbands, price, returningCustomer) VALUES (7001, 7, 71, 0, 0, -20, 0);\n")));
}

void TestSalesHistoryDlg::init()
{
    // revenuePage expects a request count of zero after its dialog has opened, so no traffic or
    // route of an earlier test may remain.
    fixture.resetServer();
    TestEnvironment::clearSettings();
    // Some tests switch the shared database object to venue 7, so the next one starts from venue 1
    // again.
    QVERIFY(fixture.db->setVenueId(1));
}

std::unique_ptr<SalesHistoryDlg> TestSalesHistoryDlg::open(int venueId, const QDate &from,
                                                           const QDate &to)
{
    // The dialog is given no venue of its own, only the database object, so the venue must be set
    // before the dialog is built and reads its first graph.
    if (!fixture.db->setVenueId(venueId))
        return nullptr;
    auto dialog = std::make_unique<SalesHistoryDlg>(fixture.db.get(), from, to);
    // The dialog is shown without a modal loop, so the test goes on at once. It has to be shown
    // because isVisible() is false for children of a hidden window, which titleAndComparisonButton
    // would trip over.
    dialog->show();
    return dialog;
}

// The expected figures follow from the bars. A label stands 200 above the size of its bar, without
// the sign: 125 gives 325 and -25 gives 225. The value axis ends at the highest label, and the key
// axis ends one past the last bar, so three bars give 0..4. The label's second line is the price
// without 10 percent tax: 125 / 1.1 = 113.64.
void TestSalesHistoryDlg::productsGraph_data()
{
    QTest::addColumn<int>("venue");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("bars");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QString>("keyRange");
    QTest::addColumn<QString>("valueRange");

    // With no bars the key axis ends at 0 + 1 and the value axis at the bare 200.
    // failedQueryIsShown expects the same two ranges from a cleared graph.
    QTest::newRow("no rows") << 1 << QDate(2024, 3, 11) << QStringList() << QStringList()
                             << QStringList() << "0..1" << "0..200";
    // One bar of 50: the label stands at 50 + 200 = 250, which is also the end of the value axis,
    // and 50 / 1.1 = 45.45.
    QTest::newRow("one row") << 1 << QDate(2024, 3, 3) << QStringList{"1=50"}
                             << QStringList{"1,250|$50.00\n$45.45|#000000"}
                             << QStringList{"1=Jump Pass"} << "0..2" << "0..250";
    // The data keeps the negative value, -20, while the label stands at 20 + 200 = 220, above the
    // axis. The colour, not the position, marks the refund.
    QTest::newRow("a refund rises in red")
        << RefundVenue << RefundDay << QStringList{"1=-20"}
        << QStringList{"1,220|$-20.00\n$-18.18|#ff0000"} << QStringList{"1=Refund"} << "0..2"
        << "0..220";
    // The order without lines gives a line without product or price: a bar of 0.
    QTest::newRow("sales, a refund and an empty order")
        << 1 << QDate(2024, 3, 10) << QStringList{"1=0", "2=125", "3=-25"}
        << QStringList{"1,200|$0.00\n$0.00|#000000", "2,325|$125.00\n$113.64|#000000",
                       "3,225|$-25.00\n$-22.73|#ff0000"}
        << QStringList{"1=", "2=Jump Pass", "3=Refund <Pass>"} << "0..4" << "0..325";
}

void TestSalesHistoryDlg::productsGraph()
{
    QFETCH(int, venue);
    QFETCH(QDate, day);
    QFETCH(QStringList, bars);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, ticks);
    QFETCH(QString, keyRange);
    QFETCH(QString, valueRange);

    // The same day is passed as From and To, so the range is exactly that one day.
    auto dialog = open(venue, day, day);
    QVERIFY(dialog);
    QCustomPlot *plot = productsPlot(dialog.get());
    // This holds for the row without sales too: the dialog then adds bars without data rather than
    // no bars at all.
    QCOMPARE(plot->plottableCount(), 1);
    // dynamic_cast asks the C++ type, so the check works whether or not CustomBars carries
    // Q_OBJECT.
    QVERIFY(dynamic_cast<CustomBars *>(plot->plottable(0)));
    QCOMPARE(plot->plottable(0)->name(), QStringLiteral("Products"));
    QCOMPARE(barsOf(plot), bars);
    QCOMPARE(labelsOf(plot), labels);
    QCOMPARE(ticksOf(plot), ticks);
    QCOMPARE(rangeOf(plot->xAxis), keyRange);
    QCOMPARE(rangeOf(plot->yAxis), valueRange);
    QCOMPARE(plot->xAxis->tickLabelRotation(), 60.0);
    QVERIFY(!plot->xAxis->grid()->visible());
    QCOMPARE(dialog->productsRangeStartLocal(), QDateTime(day, QTime(0, 0)));
    // A past day ends at its last millisecond, not at the next midnight, so a sale at 00:00 of the
    // following day stays out.
    QCOMPARE(dialog->productsRangeEndLocal(), QDateTime(day, QTime(23, 59, 59, 999)));

    // A second draw replaces the first: no labels or bars left over.
    SalesTestFixture::clickDate(dialog.get(), "calendarWidgetTo", day);
    QCOMPARE(plot->plottableCount(), 1);
    // Labels are plot items apart from the bars, so leftovers of the first draw would show up here
    // as doubled entries.
    QCOMPARE(labelsOf(plot), labels);
}

void TestSalesHistoryDlg::fromAfterToCoversThatDay()
{
    // Both calendars start on 3 March, so the click on 10 March puts From a week after To.
    auto dialog = open(1, QDate(2024, 3, 3), QDate(2024, 3, 3));
    QVERIFY(dialog);
    // The To calendar follows the From date up, so the graph covers that single day.
    SalesTestFixture::clickDate(dialog.get(), "calendarWidgetFrom", QDate(2024, 3, 10));
    QCOMPARE(SalesTestFixture::calendar(dialog.get(), "calendarWidgetTo")->selectedDate(),
             QDate(2024, 3, 10));
    QCOMPARE(dialog->productsRangeStartLocal(), QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    QCOMPARE(dialog->productsRangeEndLocal(),
             QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 999)));
    // The bar of 50 from 3 March must be gone. These are the three bars of 10 March, the same as
    // in the last row of productsGraph_data.
    QCOMPARE(barsOf(productsPlot(dialog.get())), QStringList({"1=0", "2=125", "3=-25"}));
}

void TestSalesHistoryDlg::toTodayEndsNow_data()
{
    // The computer's clock, and the sales of the Today Pass of venue 7: one before that moment
    // on the same day (5.00), one later that day (7.00) and one the day before (11.00).
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("soldBefore");
    QTest::addColumn<QDateTime>("soldLater");
    // Venue 7's only other order is in March, so the sales that toTodayEndsNow inserts are the
    // only ones near this day.
    const QDate day(2024, 5, 6);
    // The sale at 11:59 lies before the clock's 12:00 and counts; the one at 12:05 is on the same
    // day but still to come, so it must not.
    QTest::newRow("midday") << QDateTime(day, QTime(12, 0)) << QDateTime(day, QTime(11, 59))
                            << QDateTime(day, QTime(12, 5));
    QTest::newRow("a minute before midnight")
        << QDateTime(day, QTime(23, 59)) << QDateTime(day, QTime(23, 58))
        << QDateTime(day, QTime(23, 59, 30));
    // The day is only 30 seconds old. The sale at 00:00:10 counts, and the one exactly a day
    // earlier belongs to 5 May.
    QTest::newRow("just after midnight")
        << QDateTime(day, QTime(0, 0, 30)) << QDateTime(day, QTime(0, 0, 10))
        << QDateTime(day, QTime(0, 0, 40));
}

void TestSalesHistoryDlg::toTodayEndsNow()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, soldBefore);
    QFETCH(QDateTime, soldLater);
    // The clock stands still at this moment, so the end of the range can be compared exactly
    // instead of within a margin.
    setLocalNowForTesting([now] { return now; });
    // An empty function brings the real clock back. The guard also runs when a failed check
    // returns early, so the fake time cannot leak into later tests.
    const auto realClock = qScopeGuard([] { setLocalNowForTesting({}); });
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // The three prices make each wrong range recognisable by its sum: 5 is right, 5 + 7 = 12 would
    // include the later sale, 5 + 11 = 16 the day before, and 23 all three.
    QVERIFY(fixture.testDb.execute(
        QStringLiteral("INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, messagePrinted, "
                       "preBooked) VALUES (7101, 7, '%1', NULL, 0), (7102, 7, '%2', NULL, 0), "
                       "(7103, 7, '%3', NULL, 0);\n"
                       "INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, "
                       "numberOfPeople, numberOfWristbands, price, returningCustomer) VALUES "
                       "(7101, 7, 72, 1, 1, 5, 0), (7102, 7, 72, 1, 1, 7, 0), "
                       "(7103, 7, 72, 1, 1, 11, 0);\n")
            .arg(soldBefore.toString(format), soldLater.toString(format),
                 soldBefore.addDays(-1).toString(format))));
    // The next data row inserts the same three order ids, so the sales must be gone by then, even
    // after a failed check.
    const auto removeSales = qScopeGuard([this] {
        fixture.testDb.execute(
            QStringLiteral("DELETE FROM OrderProduct WHERE orderDbId IN (7101, 7102, 7103);\n"
                           "DELETE FROM `Order` WHERE orderDbId IN (7101, 7102, 7103);\n"));
    });
    // The dialog is asked for today to a day after it: To shows today, which ends now.
    auto dialog = open(RefundVenue, now.date(), now.date().addDays(1));
    QVERIFY(dialog);
    // To was asked for tomorrow and is pulled back to today.
    QCOMPARE(SalesTestFixture::calendar(dialog.get(), "calendarWidgetTo")->selectedDate(), now.date());
    QCOMPARE(dialog->productsRangeStartLocal(), QDateTime(now.date(), QTime(0, 0)));
    QCOMPARE(dialog->productsRangeEndLocal(), now);
    // Only the sale of 5.00 is left: the range starts at midnight, after the sale of 11.00, and
    // ends now, before the one of 7.00.
    QCOMPARE(barsOf(productsPlot(dialog.get())), QStringList({"1=5"}));
}

void TestSalesHistoryDlg::busyScreenOnlyForAClick()
{
    auto dialog = open(1, QDate(2024, 3, 3), QDate(2024, 3, 3));
    QVERIFY(dialog);
    QList<bool> busy;
    // The connection is made after open(), too late to see the opening graph, so the direct call
    // below stands in for it.
    connect(dialog.get(), &SalesHistoryDlg::showBusyScreen, [&busy](bool show) { busy << show; });
    // The opening graph is a direct call like this one: no busy screen.
    dialog->populateProductsGraph();
    QCOMPARE(busy, QList<bool>());
    QCOMPARE(barsOf(productsPlot(dialog.get())), QStringList({"1=50"}));
    SalesTestFixture::clickDate(dialog.get(), "calendarWidgetTo", QDate(2024, 3, 10));
    // One click gives exactly one pair, up and then down, so it drew the graph once.
    QCOMPARE(busy, QList<bool>({true, false}));
}

void TestSalesHistoryDlg::clickDuringAGraphIsDropped()
{
    auto dialog = open(1, QDate(2024, 3, 3), QDate(2024, 3, 3));
    QVERIFY(dialog);
    // The test sends user input to the window, so it waits until the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCalendarWidget *from = SalesTestFixture::calendar(dialog.get(), "calendarWidgetFrom");
    QCalendarWidget *to = SalesTestFixture::calendar(dialog.get(), "calendarWidgetTo");
    QList<bool> busy;
    // Limits the nested click to the first busy screen. The later click in this test raises the
    // busy screen again and must run undisturbed.
    bool clickedDuringTheRun = false;
    connect(dialog.get(), &SalesHistoryDlg::showBusyScreen, [&](bool show) {
        busy << show;
        // The graph lets events through while it works, and the user clicks another day: like
        // all input during a command, the click is dropped.
        if (show && !clickedDuringTheRun) {
            // Set before the click: if the click did get through, it would raise the busy screen
            // again and come back into this handler.
            clickedDuringTheRun = true;
            UserDuringWork::clickDate(from, QDate(2024, 3, 10));
        }
    });
    UserDuringWork::clickDate(to, QDate(2024, 3, 11));
    // A single pair shows that the nested click started no draw of its own, neither at once nor
    // after the first one ended.
    QCOMPARE(busy, QList<bool>({true, false}));
    // The dropped click left no trace in the calendar either, so calendar and graph still agree on
    // the start date.
    QCOMPARE(from->selectedDate(), QDate(2024, 3, 3));
    QCOMPARE(dialog->productsRangeStartLocal(), QDateTime(QDate(2024, 3, 3), QTime(0, 0)));

    // Once the graph is drawn, the same click draws it again.
    UserDuringWork::clickDate(from, QDate(2024, 3, 10));
    // The list keeps growing, so the second pair belongs to the repeated click.
    QCOMPARE(busy, QList<bool>({true, false, true, false}));
    QCOMPARE(dialog->productsRangeStartLocal(), QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    // The range is now 10 to 11 March. The 11th has no sales, as the first row of
    // productsGraph_data shows, so the bars are those of the 10th alone.
    QCOMPARE(barsOf(productsPlot(dialog.get())), QStringList({"1=0", "2=125", "3=-25"}));
    QCOMPARE(labelsOf(productsPlot(dialog.get())).size(), 3);
}

void TestSalesHistoryDlg::failedQueryIsShown()
{
    auto dialog = open(1, QDate(2024, 3, 10), QDate(2024, 3, 10));
    QVERIFY(dialog);
    QCustomPlot *plot = productsPlot(dialog.get());
    // The graph must hold bars first; otherwise the empty graph after the failure would prove
    // nothing.
    QVERIFY(!barsOf(plot).isEmpty());
    QList<bool> busy;
    // A copy of the busy signals taken at the moment the box opens. The final list alone could not
    // tell whether the busy screen went down before or after the box.
    QList<bool> busyWhenTold;
    connect(dialog.get(), &SalesHistoryDlg::showBusyScreen, [&busy](bool show) { busy << show; });
    ModalAnswerer answerer;
    SeenMessageBox box;
    const auto note = noteMessageBox(&box);
    // The handler copies the signals first and only then lets note record the box.
    answerer.handle([&](QWidget *window) {
        busyWhenTold = busy;
        note(window);
    });
    // With its table hidden, the sales query fails in the database itself, so the real error path
    // runs.
    HiddenTable hidden(fixture.testDb, QStringLiteral("OrderProduct"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    SalesTestFixture::clickDate(dialog.get(), "calendarWidgetTo", QDate(2024, 3, 10));
    // The table is put back straight after the click, before the checks, so that a failing check
    // does not leave the shared database without it.
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    QCOMPARE(answerer.seenTitles(), QStringList("Error"));
    // The box names what was not read and fits the screen; the database's words and the
    // statement it could not run stand whole in it.
    QVERIFY2(box.text.startsWith("The product sales could not be read.\n"), qPrintable(box.text));
    // Text and details are joined because the check does not care which of the two holds the
    // database's words.
    QVERIFY2((box.text + box.details).contains("Error getting Daily Sales Data"), qPrintable(box.text));
    QVERIFY2(box.details.contains("SELECT"), qPrintable(box.details));
    QVERIFY2(box.fitsScreen(), qPrintable(box.sizeText()));
    // The busy screen is gone before the box, and the graph is left empty.
    QCOMPARE(busyWhenTold, QList<bool>({true, false}));
    QCOMPARE(barsOf(plot), QStringList());
    // The labels are items, not plottables, so they need a check of their own.
    QCOMPARE(plot->itemCount(), 0);
    QCOMPARE(rangeOf(plot->xAxis), QStringLiteral("0..1"));
    QCOMPARE(rangeOf(plot->yAxis), QStringLiteral("0..200"));
    // An empty graph is no range without sales: it says so until a date the user clicks
    // reads them.
    QCOMPARE(notReadMarkText(plot), QStringLiteral("The product sales could not be read."));
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    UserDuringWork::clickDate(dialog->findChild<QCalendarWidget *>("calendarWidgetTo"), QDate(2024, 3, 10));
    QVERIFY(!barsOf(plot).isEmpty());
    // The second dialog is a temporary that lives until the end of this statement, long enough for
    // its bars to be read. It shows that recovery gives the same graph as a fresh start.
    QCOMPARE(barsOf(plot), barsOf(productsPlot(open(1, QDate(2024, 3, 10), QDate(2024, 3, 10)).get())));
    QCOMPARE(notReadMarkText(plot), QString());
    // Still the one box from the failure: the read that worked opened none.
    QCOMPARE(answerer.seenTitles().size(), 1);
}

void TestSalesHistoryDlg::titleAndComparisonButton()
{
    auto dialog = open(1, QDate(2024, 3, 10), QDate(2024, 3, 10));
    QVERIFY(dialog);
    auto *comparison = dialog->findChild<QPushButton *>("pushButtonViewComparisonGraphs");
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Sales History"));
    // Until a venue title is set, the comparison button stays hidden.
    QVERIFY(!comparison->isVisible());
    // Checked here and again after the title is set, because the button that then appears takes up
    // room in the layout.
    TARN_VERIFY_READS_WHOLE(dialog.get());

    // The quotes, the ampersand and the brackets must reach the window title unchanged.
    dialog->setVenueTitle(QStringLiteral("Fun, \"Jump\" & Co (fun)"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Sales History - Fun, \"Jump\" & Co (fun)"));
    QVERIFY(comparison->isVisible());
    TARN_VERIFY_READS_WHOLE(dialog.get());
}

void TestSalesHistoryDlg::futureToShownAsToday()
{
    const QDate today(2024, 5, 6);
    setLocalNowForTesting([today] { return QDateTime(today, QTime(15, 30)); });
    const auto realClock = qScopeGuard([] { setLocalNowForTesting({}); });
    // The range is asked for five days into the future; only To is pulled back, and From keeps its
    // date.
    auto dialog = open(1, today.addDays(-2), today.addDays(5));
    QVERIFY(dialog);
    QCOMPARE(SalesTestFixture::calendar(dialog.get(), "calendarWidgetTo")->selectedDate(), today);
    QCOMPARE(SalesTestFixture::calendar(dialog.get(), "calendarWidgetFrom")->selectedDate(),
             today.addDays(-2));
    // Only the date is compared here; toTodayEndsNow checks the exact end time.
    QCOMPARE(dialog->productsRangeEndLocal().date(), today);
}

void TestSalesHistoryDlg::transactionHistoryGetsTheCalendarsDates()
{
    auto dialog = open(1, QDate(2024, 3, 3), QDate(2024, 3, 3));
    QVERIFY(dialog);
    // From is moved back first and To forward second, so From never passes To and neither calendar
    // has to follow the other.
    SalesTestFixture::clickDate(dialog.get(), "calendarWidgetFrom", QDate(2024, 3, 1));
    SalesTestFixture::clickDate(dialog.get(), "calendarWidgetTo", QDate(2024, 3, 10));
    // Connected after the two calendar clicks, so the list holds only the signals of the button.
    QList<bool> busy;
    connect(dialog.get(), &SalesHistoryDlg::showBusyScreen, [&busy](bool show) { busy << show; });
    QDateTime shownStart;
    QDateTime shownEnd;
    QString seenClass;
    ModalAnswerer answerer;
    answerer.handle([&](QWidget *opened) {
        // The class name is noted before the cast, so if a different dialog opens, the failure
        // names it.
        seenClass = QString::fromLatin1(opened->metaObject()->className());
        if (auto *history = qobject_cast<TransactionHistoryDlg *>(opened)) {
            shownStart = history->rangeStartLocal();
            shownEnd = history->rangeEndLocal();
        }
        // The dialog runs modally, so it must be closed here for the click below to return. Its
        // range was copied above because the dialog is not available afterwards.
        qobject_cast<QDialog *>(opened)->reject();
    });
    UserDuringWork::click(dialog->findChild<QPushButton *>("pushButtonViewTransactionHistory"));
    // Waits until the handler has been used, that is, until a dialog has really opened.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.pendingCount(), 0, TestBudgets::ComingMs);
    QCOMPARE(seenClass, QStringLiteral("TransactionHistoryDlg"));
    QCOMPARE(shownStart, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    QCOMPARE(shownEnd, QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 999)));
    // The busy screen covers the building of the list and is down when it runs.
    QCOMPARE(busy, QList<bool>({true, false}));
}

void TestSalesHistoryDlg::comparisonGraphsOpen()
{
    auto dialog = open(1, QDate(2024, 3, 10), QDate(2024, 3, 10));
    QVERIFY(dialog);
    // The comparison button is hidden without a venue title, so it could not be clicked before
    // this.
    dialog->setVenueTitle(QStringLiteral("Fun"));
    // The venue's first order, which the comparison reads for its years.
    fixture.server.setRoute(QStringLiteral("/api/Sales/firstOrderDateUtc/1"),
                            FakeReply::json(R"({"success": true, "resource": "2023-05-01T09:00:00"})"));
    QString seenClass;
    // Starts at 0, which is no venue used here, so a handler that never ran cannot pass for venue
    // 1.
    int seenVenue = 0;
    ModalAnswerer answerer;
    answerer.handle([&](QWidget *opened) {
        seenClass = QString::fromLatin1(opened->metaObject()->className());
        // Read while the dialog is open, to see which venue the database object stands on at that
        // moment.
        seenVenue = fixture.db->venueId;
        qobject_cast<QDialog *>(opened)->reject();
    });
    UserDuringWork::click(dialog->findChild<QPushButton *>("pushButtonViewComparisonGraphs"));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.pendingCount(), 0, TestBudgets::ComingMs);
    QCOMPARE(seenClass, QStringLiteral("RevenueComparisonDlg"));
    QCOMPARE(seenVenue, 1);
}

void TestSalesHistoryDlg::revenuePage()
{
    // The server takes its time, as it does on a loaded machine: the user's next click,
    // made after the fetch, still counts.
    FakeReply orders = FakeReply::json(R"({"success": true, "resource": [
            {"orderDbId": 1, "dateTimeUTC": "2024-03-10T02:00:00", "message": "",
             "numberWristbands": 1, "numberPeople": 1, "orderTotal": 75},
            {"orderDbId": 2, "dateTimeUTC": "2024-03-10T04:30:00", "message": "",
             "numberWristbands": 1, "numberPeople": 1, "orderTotal": 50}]})");
    // The delay keeps the fetch running for most of a second, so the click on the day button
    // really follows a slow answer.
    orders.delayMs = 800;
    fixture.server.setRoute(QStringLiteral("/api/Sales/detailedOrders/1"), orders);
    auto dialog = open(1, QDate(2024, 3, 10), QDate(2024, 3, 10));
    QVERIFY(dialog);
    auto *pages = dialog->findChild<QStackedWidget *>("stackedWidgetRevenueGraph");
    auto *graph = dialog->findChild<RevenueGraphWidget *>("revenueGraphWidget");
    auto *revenuePlot = graph->findChild<QCustomPlot *>("customPlotSales");
    // Nothing is fetched until the user asks for it.
    QCOMPARE(pages->currentIndex(), 0);
    // The products graph has been drawn by now, but from the database, so the server has seen no
    // request.
    QCOMPARE(fixture.server.requestCount(), 0);
    QCOMPARE(revenuePlot->graphCount(), 0);

    QList<bool> busy;
    connect(dialog.get(), &SalesHistoryDlg::showBusyScreen, [&busy](bool show) { busy << show; });
    // Week is chosen beforehand so that the hour scale found below must have been set by the
    // button and cannot be a leftover.
    dialog->findChild<QRadioButton *>("radioButtonSalesByWeek")->setChecked(true);
    UserDuringWork::click(dialog->findChild<QPushButton *>("pushButtonShowRevenueFigures"));
    QCOMPARE(pages->currentIndex(), 1);
    QVERIFY(dialog->findChild<QRadioButton *>("radioButtonSalesByHour")->isChecked());
    QCOMPARE(graph->timeScale, RGW_Hour);
    QCOMPARE(fixture.server.requestCount(), 1);
    QCOMPARE(fixture.server.lastRequest().path, QStringLiteral("/api/Sales/detailedOrders/1"));
    QCOMPARE(revenuePlot->graphCount(), 1);
    // The time axis shows its dates and says so.
    QVERIFY(revenuePlot->xAxis->tickLabels());
    QCOMPARE(revenuePlot->xAxis->label(), QStringLiteral("Date"));
    QVERIFY(revenuePlot->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>());
    // Several hourly buckets, then one for the day.
    QVERIFY(revenuePlot->graph(0)->dataCount() > 1);
    QCOMPARE(busy, QList<bool>({true, false}));

    UserDuringWork::click(dialog->findChild<QRadioButton *>("radioButtonSalesByDay"));
    QCOMPARE(graph->timeScale, RGW_Day);
    // Changing the scale fetches the orders again rather than regrouping those already held.
    QCOMPARE(fixture.server.requestCount(), 2);
    QCOMPARE(revenuePlot->graph(0)->dataCount(), 1);
    // Both orders fall on the same day, so they add up to one point: 75 + 50 = 125.
    QCOMPARE(revenuePlot->graph(0)->data()->constBegin()->value, 125.0);
    TARN_VERIFY_READS_WHOLE(dialog.get());
}

// The moc file is included after this because the class with Q_OBJECT is declared in this source
// file and not in a header.
TARN_QTAPP_TEST_MAIN(TestSalesHistoryDlg)
#include "tst_saleshistorydlg.moc"
