// The transaction history against the test database: its rows, the orders' tool tips, the
// range and its errors.

#include "CutOffControls.h"
#include "HiddenTable.h"
#include "LocalTimeZone.h"
#include "SummaryMaterial.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "SalesTestFixture.h"
#include "SeenMessageBox.h"
#include "ShownList.h"
#include "TooltipOrderDataQSqlQueryModel.h"
#include "TransactionHistoryDlg.h"
#include "UserDuringWork.h"

#include <QtCrypto>
#include <QtTest>

#include <QCalendarWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// The fixture's four orders, 1001 to 1004, fall on this day, so a dialog opened from Day to Day
// lists exactly those.
const QDate Day(2024, 3, 10);

QTableView *table(QWidget *dialog)
{
    return dialog->findChild<QTableView *>("tableViewTransactions");
}

// Finds an order by the id in column 0. The view hides that column, but the model still holds it.
// Returns -1 when the order is not listed, so callers check the row before they use it.
int rowOfOrder(const QAbstractItemModel *model, qint64 orderDbId)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toLongLong() == orderDbId)
            return row;
    }
    return -1;
}

} // namespace

// Opens TransactionHistoryDlg on the fixture's orders and checks what its table and tool tips say.
// The dialog reads as it is constructed, so a test prepares the database, the clock's zone and the
// ModalAnswerer before it creates the dialog. init() resets only the venue: tests that change
// rows, columns or tables in the shared database put them back themselves, mostly straight after
// the read and before the comparisons.
class TestTransactionHistoryDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void ordersNewestFirst();
    void toolTips_data();
    void toolTips();
    void rangeEnd_data();
    void rangeEnd();
    void fromAfterToIsEmptyWithoutError();
    void failingQueryShowsErrorEachTime_data();
    void failingQueryShowsErrorEachTime();
    void failedReadIsMarkedUntilRead_data();
    void failedReadIsMarkedUntilRead();
    void orderLinesAreReadOnceWhenTheTableFills();
    void unreadOrderLinesAreToldOnce();
    void calendarsAndKeyboard();
    void venueTimeInThisComputersClockChange_data();
    void venueTimeInThisComputersClockChange();

private:
    SalesTestFixture fixture;
};

void TestTransactionHistoryDlg::initTestCase()
{
    QString reason;
    if (!fixture.setUp(&reason))
        TARN_DATABASE_UNAVAILABLE(reason);
}

void TestTransactionHistoryDlg::init()
{
    QVERIFY(fixture.db->setVenueId(1));
}

void TestTransactionHistoryDlg::ordersNewestFirst()
{
    TransactionHistoryDlg dialog(fixture.db.get(), Day, Day);
    QAbstractItemModel *model = table(&dialog)->model();
    QList<qint64> ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, 0).data().toLongLong();
    // The ids stand for the times here: the latest order comes first and 1001, the earliest, last.
    QCOMPARE(ids, QList<qint64>({1004, 1003, 1002, 1001}));
    // Column 0 carries the order id for the program; the user does not see it.
    QVERIFY(table(&dialog)->isColumnHidden(0));
    QCOMPARE(table(&dialog)->columnWidth(3), 120);
    dialog.show();
    TARN_VERIFY_READS_WHOLE(&dialog);
}

void TestTransactionHistoryDlg::toolTips_data()
{
    // The statement runs before the dialog is built; an empty one leaves the fixture as it is.
    QTest::addColumn<QString>("update");
    QTest::addColumn<qint64>("order");
    QTest::addColumn<QString>("toolTip");
    // Order 1001 has two lines, of 50 and 25. Deleting the one of 25 leaves a single line behind
    // the "Pre booked" mark.
    QTest::newRow("pre-booked single line")
        << "DELETE FROM OrderProduct WHERE orderDbId = 1001 AND price = 25" << qint64(1001)
        << "<b>Pre booked</b> Jump Pass - $50.00 new customer (2 wristband(s), 2 person(s))";
    // Two lines, in the order the order products query gives them (see toolTips).
    QTest::newRow("two lines")
        << "UPDATE `Order` SET preBooked = 0 WHERE orderDbId = 1001" << qint64(1001)
        << "Jump Pass - $50.00 new customer (2 wristband(s), 2 person(s))<BR/><BR/>"
           "Jump Pass - $25.00 returning customer (1 wristband(s), 1 person(s))";
    // An order without lines has an empty tool tip, unlike one whose lines could not be read,
    // which says so (see unreadOrderLinesAreToldOnce).
    QTest::newRow("no lines") << "" << qint64(1004) << "";
    // The tool tip is shown as rich text, so the angle brackets of the product name must be
    // escaped or they would vanish as a tag.
    QTest::newRow("name holding markup")
        << "" << qint64(1003)
        << "Refund &lt;Pass&gt; - $-25.00 new customer (0 wristband(s), 0 person(s))";
    // If the text were filled in one argument after another, the markers inside the name would be
    // replaced by later values. The name must come out as it was stored.
    QTest::newRow("name holding place markers")
        << "UPDATE Product SET name = 'Promo %1 %2 %3 %4 %5 %6' WHERE venueProductDbId = 12" << qint64(1003)
        << "Promo %1 %2 %3 %4 %5 %6 - $-25.00 new customer (0 wristband(s), 0 person(s))";
}

void TestTransactionHistoryDlg::toolTips()
{
    QFETCH(QString, update);
    QFETCH(qint64, order);
    QFETCH(QString, toolTip);
    // The order of the two lines is whatever the query gives, so the test asks the same query
    // first and turns the expected text round if the line of 25 comes before the one of 50.
    if (QTest::currentDataTag() == QLatin1String("two lines")) {
        QList<OrderProductDetails> lines;
        QVERIFY(fixture.db->getOrderProducts(1001, &lines));
        QCOMPARE(lines.size(), 2);
        if (lines.first().price < lines.last().price) {
            const QStringList entries = toolTip.split("<BR/><BR/>");
            toolTip = entries.last() + "<BR/><BR/>" + entries.first();
        }
    }
    if (!update.isEmpty())
        QVERIFY(fixture.testDb.execute(update));
    TransactionHistoryDlg dialog(fixture.db.get(), Day, Day);
    QAbstractItemModel *model = table(&dialog)->model();
    const int row = rowOfOrder(model, order);
    QVERIFY(row >= 0);
    // The text is copied before the database is put back, so the comparisons can come last and a
    // mismatch does not leave changed rows behind.
    const QString shown = model->index(row, 3).data(Qt::ToolTipRole).toString();
    // Put the fixture back before comparing.
    QVERIFY(fixture.testDb.execute("DELETE FROM OrderProduct WHERE orderDbId = 1001"));
    // Both lines of order 1001 are written anew, whichever data row ran, so the next row starts
    // from the same two lines.
    QVERIFY(fixture.testDb.execute(
        "INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople, "
        "numberOfWristbands, price, returningCustomer) VALUES (1001, 1, 11, 2, 2, 50, 0), "
        "(1001, 1, 11, 1, 1, 25, 1)"));
    QVERIFY(fixture.testDb.execute("UPDATE `Order` SET preBooked = 1 WHERE orderDbId = 1001"));
    QVERIFY(fixture.testDb.execute("UPDATE Product SET name = 'Refund <Pass>' WHERE venueProductDbId = 12"));
    QCOMPARE(shown, toolTip);
    // Other roles are the query's own values.
    QCOMPARE(model->index(row, 0).data().toLongLong(), order);
}

void TestTransactionHistoryDlg::rangeEnd_data()
{
    QTest::addColumn<int>("daysBack");
    QTest::newRow("today ends now") << 0;
    QTest::newRow("an earlier day ends at midnight") << 3;
}

void TestTransactionHistoryDlg::rangeEnd()
{
    QFETCH(int, daysBack);
    const QDate to = QDate::currentDate().addDays(-daysBack);
    // This test uses the real clock. The dialog takes its own "now" somewhere between the two
    // readings, so the end must lie between them.
    const QDateTime before = QDateTime::currentDateTime();
    TransactionHistoryDlg dialog(fixture.db.get(), to.addDays(-1), to);
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(dialog.rangeStartLocal(), QDateTime(to.addDays(-1), QTime(0, 0)));
    if (daysBack == 0) {
        // The millisecond of slack allows for an end that falls just short of the clock.
        QVERIFY(dialog.rangeEndLocal() >= before.addMSecs(-1) && dialog.rangeEndLocal() <= after);
    } else {
        QCOMPARE(dialog.rangeEndLocal(), QDateTime(to, QTime(23, 59, 59, 999)));
    }
}

void TestTransactionHistoryDlg::fromAfterToIsEmptyWithoutError()
{
    // Created before the dialog, because the dialog reads in its constructor and an error box
    // would open there.
    ModalAnswerer answerer;
    // From lies one day after To: the range is simply empty and is not treated as a failed read.
    TransactionHistoryDlg dialog(fixture.db.get(), Day.addDays(1), Day);
    QCOMPARE(table(&dialog)->model()->rowCount(), 0);
    QVERIFY(answerer.seenTitles().isEmpty());
}

void TestTransactionHistoryDlg::failingQueryShowsErrorEachTime_data()
{
    QTest::addColumn<QString>("hiddenTable");
    QTest::newRow("order lines") << QStringLiteral("OrderProduct");
    // The orders' statement names a column "Pre Booked?": the reason is still the server's.
    QTest::newRow("orders") << QStringLiteral("Order");
}

// Each failed read is told, with the server's own reason (the table it lacks) and nothing of
// the statement or the program's places in its summary.
void TestTransactionHistoryDlg::failingQueryShowsErrorEachTime()
{
    QFETCH(QString, hiddenTable);
    HiddenTable hidden(fixture.testDb, hiddenTable);
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    // Two answers are queued: one for the read in the constructor and one for the read after the
    // click.
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    TransactionHistoryDlg dialog(fixture.db.get(), Day, Day);
    QList<bool> busy;
    // Connected after construction, so the list holds only the signals of the click.
    connect(&dialog, &TransactionHistoryDlg::showBusyScreen, [&busy](bool show) { busy << show; });
    SalesTestFixture::clickDate(&dialog, "calendarWidgetFrom", Day.addDays(-1));
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    QCOMPARE(answerer.seenTitles(), QStringList({"Error", "Error"}));
    for (const QString &summary : answerer.seenTexts()) {
        QVERIFY2(summary.contains("Error getting Daily Orders Data."), qPrintable(summary));
        // Only the end of the quoted table name is matched, so whatever stands before it does not
        // matter. The closing quote also keeps "Order" from being satisfied by a message about
        // OrderProduct.
        QVERIFY2(summary.contains(QStringLiteral("%1' doesn't exist").arg(hiddenTable)), qPrintable(summary));
        // machineTalk returns the offending words, so a failure shows them together with the whole
        // summary.
        QVERIFY2(machineTalk(summary).isEmpty(), qPrintable(machineTalk(summary) + QLatin1String(" in\n") + summary));
    }
    QCOMPARE(busy, QList<bool>({true, false}));
    QCOMPARE(table(&dialog)->model()->rowCount(), 0);
}

void TestTransactionHistoryDlg::failedReadIsMarkedUntilRead_data()
{
    QTest::addColumn<bool>("failsAtOpening");
    QTest::newRow("failing as it opens") << true;
    QTest::newRow("failing after a read that worked") << false;
}

// A read that fails, as the dialog opens or after one that worked: no order of an earlier range
// stays, the table says that the orders could not be read until a date the user clicks reads
// them, and the box names what was not read and fits the screen. Read again, the table shows
// what a fresh dialog shows, its hidden id column hidden.
void TestTransactionHistoryDlg::failedReadIsMarkedUntilRead()
{
    QFETCH(bool, failsAtOpening);
    // Read before the table is hidden, as the pattern for what the other dialog must show once it
    // has recovered.
    TransactionHistoryDlg fresh(fixture.db.get(), Day, Day);
    const QStringList freshShows = shownListLines(table(&fresh));
    // One line more than the four orders.
    QCOMPARE(freshShows.size(), 5);

    ModalAnswerer answerer;
    SeenMessageBox box;
    answerer.handle(noteMessageBox(&box));
    // The table is hidden at one of two points but must stay hidden until restore() below, so the
    // object is held outside both branches.
    std::unique_ptr<HiddenTable> hidden;
    const auto hideOrderProducts = [&hidden, this] {
        hidden = std::make_unique<HiddenTable>(fixture.testDb, QStringLiteral("OrderProduct"));
        return hidden->isHidden();
    };
    if (failsAtOpening)
        QVERIFY2(hideOrderProducts(), qPrintable(hidden->error()));
    TransactionHistoryDlg dialog(fixture.db.get(), Day, Day);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCalendarWidget *from = SalesTestFixture::calendar(&dialog, "calendarWidgetFrom");
    // Here the first read works and fills four rows. Only then is the table hidden, so the failing
    // click has rows to clear away.
    if (!failsAtOpening) {
        QCOMPARE(table(&dialog)->model()->rowCount(), 4);
        QVERIFY2(hideOrderProducts(), qPrintable(hidden->error()));
        UserDuringWork::clickDate(from, Day.addDays(-1));
    }
    // Put back before the checks, and needed for the click further down, which must read
    // successfully.
    QVERIFY2(hidden->restore(), qPrintable(hidden->error()));
    QCOMPARE(answerer.seenTitles(), QStringList({"Error"}));
    QVERIFY2(box.text.startsWith("The orders could not be read.\n"), qPrintable(box.text));
    QVERIFY2((box.text + box.details).contains("Error getting Daily Orders Data."),
             qPrintable(box.text + box.details));
    QVERIFY2(box.fitsScreen(), qPrintable(box.sizeText()));
    QCOMPARE(table(&dialog)->model()->rowCount(), 0);
    QCOMPARE(notReadMarkText(table(&dialog)), QStringLiteral("The orders could not be read."));

    UserDuringWork::clickDate(from, Day);
    // The same lines as the fresh dialog, so the hidden id column has not come back with the new
    // read.
    QCOMPARE(shownListLines(table(&dialog)), freshShows);
    // The column width has to survive the failed read and the new one as well.
    QCOMPARE(table(&dialog)->columnWidth(3), table(&fresh)->columnWidth(3));
    QCOMPARE(notReadMarkText(table(&dialog)), QString());
    QCOMPARE(answerer.seenTitles().size(), 1);
}

// An order's lines are read with the table: resting on a row asks the database nothing, so a
// line changed later does not show until the table is read again.
void TestTransactionHistoryDlg::orderLinesAreReadOnceWhenTheTableFills()
{
    TransactionHistoryDlg dialog(fixture.db.get(), Day, Day);
    QAbstractItemModel *model = table(&dialog)->model();
    const int row = rowOfOrder(model, 1003);
    QVERIFY(row >= 0);
    const QString before = model->index(row, 3).data(Qt::ToolTipRole).toString();
    QVERIFY2(before.contains(QStringLiteral("Refund &lt;Pass&gt;")), qPrintable(before));
    QVERIFY(fixture.testDb.execute("UPDATE Product SET name = 'Renamed' WHERE venueProductDbId = 12"));
    const auto restore = qScopeGuard(
        [this] { fixture.testDb.execute("UPDATE Product SET name = 'Refund <Pass>' WHERE venueProductDbId = 12"); });
    // The product has a new name in the database by now; the old one still showing means that
    // asking for the tip ran no query.
    QCOMPARE(model->index(row, 3).data(Qt::ToolTipRole).toString(), before);
    // The tip belongs to the order, so a different column of the row gives the same text.
    QCOMPARE(model->index(row, 1).data(Qt::ToolTipRole).toString(), before);
}

// Order lines that could not be read are told once, with the database's reason, and each
// order's tool tip says they were not read, never that the order has no lines.
void TestTransactionHistoryDlg::unreadOrderLinesAreToldOnce()
{
    // Renaming one column breaks the query for the lines but not the one for the orders. Hiding
    // the whole table, as the tests above do, would make the orders fail too.
    QVERIFY(fixture.testDb.execute("ALTER TABLE OrderProduct RENAME COLUMN numberOfPeople TO numberOfPeopleAway"));
    auto restore = qScopeGuard([this] {
        fixture.testDb.execute("ALTER TABLE OrderProduct RENAME COLUMN numberOfPeopleAway TO numberOfPeople");
    });
    ModalAnswerer answerer;
    SeenMessageBox box;
    answerer.handle(noteMessageBox(&box));
    TransactionHistoryDlg dialog(fixture.db.get(), Day, Day);
    // The column is renamed back by hand on the next line so that the result can be checked. The
    // guard must be dismissed first, or it would try to rename the column a second time.
    restore.dismiss();
    QVERIFY(fixture.testDb.execute("ALTER TABLE OrderProduct RENAME COLUMN numberOfPeopleAway TO numberOfPeople"));

    // The orders themselves were read.
    QAbstractItemModel *model = table(&dialog)->model();
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(notReadMarkText(table(&dialog)), QString());
    QCOMPARE(answerer.seenTitles(), QStringList{"Error"});
    QVERIFY2(box.text.startsWith("The orders' product lines could not be read.\n\n"), qPrintable(box.text));
    QVERIFY2((box.text + box.details).contains("numberOfPeople"), qPrintable(box.text + box.details));
    QVERIFY2(box.fitsScreen(), qPrintable(box.sizeText()));
    // This includes order 1004, which really has no lines: after a failed read that cannot be
    // known, so its tip must not be empty.
    for (int row = 0; row < model->rowCount(); ++row)
        QCOMPARE(model->index(row, 3).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("The product lines of this order could not be read."));
    // Asking for four tool tips has opened no further box.
    QCOMPARE(answerer.seenTitles().size(), 1);
}

void TestTransactionHistoryDlg::calendarsAndKeyboard()
{
    const QDate future = QDate::currentDate().addDays(5);
    TransactionHistoryDlg dialog(fixture.db.get(), Day, future);
    auto *to = SalesTestFixture::calendar(&dialog, "calendarWidgetTo");
    auto *from = SalesTestFixture::calendar(&dialog, "calendarWidgetFrom");
    QCOMPARE(to->selectedDate(), QDate::currentDate());
    // Both calendars stop at today, so a future day cannot be picked by hand either.
    QCOMPARE(to->maximumDate(), QDate::currentDate());
    QCOMPARE(from->maximumDate(), QDate::currentDate());

    QSignalSpy busy(&dialog, &TransactionHistoryDlg::showBusyScreen);
    dialog.show();
    from->setFocus();
    from->setSelectedDate(Day);
    // The key goes to the calendar's inner view, which handles the arrow keys. It moves the date
    // from 10 to 11 March.
    QTest::keyClick(from->findChild<QAbstractItemView *>(), Qt::Key_Right);
    QCOMPARE(from->selectedDate(), Day.addDays(1));
    // Neither setting the date from code nor moving it with the keyboard reads the table.
    QCOMPARE(busy.count(), 0);
    SalesTestFixture::clickDate(&dialog, "calendarWidgetFrom", Day);
    // Two signals for the one click: the busy screen goes up and comes down.
    QCOMPARE(busy.count(), 2);
}

// An order's time at its venue (UTC and the venue's ten hours) is shown as the database gives
// it, with this computer in Sydney: a time in the hour Sydney's clock skips (02:00 to 03:00
// on 6 October 2024) is shown, not left empty, and an ordinary one as before.
void TestTransactionHistoryDlg::venueTimeInThisComputersClockChange_data()
{
    QTest::addColumn<QString>("utc");
    QTest::addColumn<QDateTime>("venueTime");
    // 16:30 UTC plus ten hours is 02:30 on the next day, a time Sydney's clock never showed. The
    // expected value is held as UTC because a local time in that gap is not a valid one.
    QTest::newRow("in the gap") << "2024-10-05 16:30:00" << QDateTime(QDate(2024, 10, 6), QTime(2, 30), Qt::UTC);
    // 20:00 UTC plus ten hours is 06:00, well after the clock change.
    QTest::newRow("after the gap") << "2024-10-05 20:00:00" << QDateTime(QDate(2024, 10, 6), QTime(6, 0), Qt::UTC);
}

void TestTransactionHistoryDlg::venueTimeInThisComputersClockChange()
{
    QFETCH(QString, utc);
    QFETCH(QDateTime, venueTime);
    // Stays in force until the end of the test, so the dialog both reads and formats with this
    // computer in Sydney.
    const LocalTimeZone zone("Australia/Sydney");
    QVERIFY(fixture.testDb.execute(QStringLiteral("UPDATE `Order` SET dateTimeUTC = '%1' WHERE orderDbId = 1001").arg(utc)));
    // Order 1001 goes back to its own time on 10 March, where the other tests look for it.
    const auto restore = qScopeGuard([this] {
        fixture.testDb.execute(QStringLiteral("UPDATE `Order` SET dateTimeUTC = '2024-03-10 02:00:00' WHERE orderDbId = 1001"));
    });
    TransactionHistoryDlg dialog(fixture.db.get(), QDate(2024, 10, 5), QDate(2024, 10, 6));
    QAbstractItemModel *model = table(&dialog)->model();
    int column = -1;
    // The column is found by its heading, so the test does not depend on the column order.
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Date/Time Of Order"))
            column = c;
    }
    QVERIFY(column >= 0);
    const int row = rowOfOrder(model, 1001);
    QVERIFY(row >= 0);
    const QModelIndex cell = model->index(row, column);
    // The table formats the time through its delegate, so the test asks that delegate for the text
    // the user would see.
    auto *delegate = qobject_cast<QStyledItemDelegate *>(table(&dialog)->itemDelegate(cell));
    QVERIFY(delegate);
    // As the view writes a time of those fields, whatever clock it is on.
    const QString expected = QLocale().toString(venueTime, QLocale::ShortFormat);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(delegate->displayText(cell.data(), QLocale()), expected);
    // Date and time are compared field by field, since the cell's value and the expected one need
    // not share a time spec and would then differ as moments.
    QCOMPARE(cell.data().toDateTime().date(), venueTime.date());
    QCOMPARE(cell.data().toDateTime().time(), venueTime.time());
}

TARN_TEST_MAIN(TestTransactionHistoryDlg)
#include "tst_transactionhistorydlg.moc"
