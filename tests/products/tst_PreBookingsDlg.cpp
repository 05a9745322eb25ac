/*
 * Drives the pre-bookings dialog against a real test database and checks both what its list shows
 * and what ends up in the Order table. A typical test inserts orders through the orders fixture,
 * then builds the dialog, which lists them as it is constructed, so the rows have to exist first.
 * Boxes and selectors the dialog opens are modal, so their answers are queued on a ModalAnswerer
 * before the press or call that opens them. One database connection, the UTC offset and the
 * captured mail are shared by the tests and put back to a known state before each run. Failures
 * come from an injected error, a hidden table, or a proxy or row lock that makes the client lose
 * the server's answer.
 */
#include "CapturedMail.h"
#include "CodePlaces.h"
#include "CutOffControls.h"
#include "DeploymentConfig.h"
#include "DateTimeSelector.h"
#include "HeldLock.h"
#include "HiddenTable.h"
#include "LocalTimeZone.h"
#include "ModalAnswerer.h"
#include "MysqlDropProxy.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "PartyOrdersFixture.h"
#include "PreBookingsDlg.h"
#include "RunningStatements.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

// The pre-bookings list on the test database: its two rows per order, rounding, editable and
// view-only cells, selection, date change, removal and failures.
class TestPreBookingsDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, and init and cleanup around each test function. For a
    // function with a _data partner they run around each data row, so every row starts with fresh
    // orders.
    void initTestCase();
    void init();
    void cleanup();

    void roundToNearestHour_data();
    void roundToNearestHour();
    void emptyListKeepsHeaders();
    void rowsOfTodaysOrders();
    void selectingEitherRowSelectsThePair();
    void dateChangeGetsTheUnroundedTime();
    void failedDateChangeIsShown();
    void updateWithNothingChosenWritesNothing();
    void cellsByState_data();
    void cellsByState();
    void rangeChoices();
    void timesAcrossThisComputersClockChange_data();
    void timesAcrossThisComputersClockChange();
    void failedListing_data();
    void failedListing();
    void removalAsksAndStoresUtcReason();
    void failedRemovalIsShown();
    void lostAnswerIsToldAsItStands_data();
    void lostAnswerIsToldAsItStands();
    void readsWholeAtTheDesignedSize_data();
    void readsWholeAtTheDesignedSize();
    void parkingPrintsTheAddedGuests();

private:
    // Looks the view up by its object name, so that name has to stay the same in the dialog's
    // form. The callers use the pointer without testing it for null.
    QTreeView *tree(PreBookingsDlg &dialog)
    {
        return dialog.findChild<QTreeView *>(QStringLiteral("treeViewUpcomingEntries"));
    }
    // Reads the display text of a top-level row. An order fills two such rows: order n, counted
    // from 0, has its name line at row 2n and its details at row 2n + 1.
    QString cell(PreBookingsDlg &dialog, int row, int column)
    {
        return tree(dialog)->model()->index(row, column).data().toString();
    }
    // A click on a disabled button does nothing in Qt, so a test using this has to check the
    // effect and not just that the call came back.
    void press(PreBookingsDlg &dialog, const char *name)
    {
        dialog.findChild<QPushButton *>(QLatin1String(name))->click();
    }
    // Gives a time on this computer's clock. It can be stored as the order's UTC time unchanged
    // because init sets the offset to 0; a test with another offset has to add that offset itself.
    QDateTime today(int hour, int minute) const
    {
        return QDateTime(QDate::currentDate(), QTime(hour, minute));
    }

    // Has to be declared before m_orders, which is initialised from it: members are built in the
    // order of their declaration and destroyed in reverse.
    DatabaseTestFixture m_fixture;
    PartyOrdersFixture m_orders{m_fixture};
    CapturedMail m_mail;
    // Opened once and used by most of the tests, so an error left on it by one test would be seen
    // by the next if init did not clear it. The lost-answer test opens its own connection instead.
    std::unique_ptr<Database> m_db;
};

void TestPreBookingsDlg::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_db = m_fixture.open();
    QVERIFY(m_db && m_db->lastError.isEmpty());
}

void TestPreBookingsDlg::init()
{
    // The offset is set by a static call and outlives a test. The clock-change and removal tests
    // leave it at other values, and without this line later tests would list their orders hours
    // away from where they expect them.
    DatabaseTestFixture::setUtcOffsetSeconds(0);
    QVERIFY(m_orders.reset());
    QVERIFY(m_db->setVenueId(PartyOrdersFixture::Venue));
    m_db->lastError.clear();
    m_mail.reset();
}

void TestPreBookingsDlg::cleanup()
{
    // Done here and not at the end of the tests that inject a failure, because a failed QVERIFY or
    // QCOMPARE returns from the test at once and would leave the injection in place for the next
    // one.
    m_fixture.clearInjectedFailure();
    // Puts the table back if a test stopped while it was renamed away. Normally there is no
    // Order_away, the statement fails, and its result is deliberately not looked at.
    m_fixture.testDb.execute(QStringLiteral("RENAME TABLE Order_away TO `Order`"));
}

void TestPreBookingsDlg::roundToNearestHour_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QTime>("rounded");
    // Times less than five minutes from a full hour move to that hour: 13:03 goes back 3 minutes
    // and 13:57 forward 3. Exactly 5 or 55 minutes past is already outside that range and stays.
    QTest::newRow("13:03") << QTime(13, 3) << QTime(13, 0);
    QTest::newRow("13:57") << QTime(13, 57) << QTime(14, 0);
    QTest::newRow("13:05") << QTime(13, 5) << QTime(13, 5);
    QTest::newRow("13:55") << QTime(13, 55) << QTime(13, 55);
    QTest::newRow("13:00") << QTime(13, 0) << QTime(13, 0);
    // Rounding shifts by whole minutes and leaves the seconds alone: 10:57:30 plus 3 minutes is
    // 11:00:30.
    QTest::newRow("seconds kept") << QTime(10, 57, 30) << QTime(11, 0, 30);
    // 23:58 plus 2 minutes passes midnight. The test compares only the time part, so this row
    // shows 0:00 but does not check that the date moved on.
    QTest::newRow("into the next day") << QTime(23, 58) << QTime(0, 0);
}

void TestPreBookingsDlg::roundToNearestHour()
{
    QFETCH(QTime, time);
    QFETCH(QTime, rounded);
    const QDateTime when(QDate(2026, 3, 1), time);
    QCOMPARE(PreBookingsDlg::roundToNearestHour(when).time(), rounded);
}

void TestPreBookingsDlg::emptyListKeepsHeaders()
{
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    QAbstractItemModel *model = tree(dialog)->model();
    QCOMPARE(model->rowCount(), 0);
    QStringList headers;
    // The headers are read from an empty list, which shows that they do not depend on any order
    // having been listed.
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Number", "Order Id", "Date / Time of Booking", "Party Started",
                                   "Settle Account", "Edit Guests", "Num Wristbands",
                                   "Num People on Booking"}));
    // The Order Id column is 0 wide: the id is in the model, where rows can be tied to their
    // order, but the user does not see it.
    QList<int> widths;
    for (int column = 0; column < model->columnCount(); ++column)
        widths << tree(dialog)->columnWidth(column);
    QCOMPARE(widths, (QList<int>{80, 0, 150, 100, 100, 100, 140, 140}));
}

void TestPreBookingsDlg::rowsOfTodaysOrders()
{
    // Larger than 4294967295, the highest value of an unsigned 32-bit number, so an id squeezed
    // into 32 bits anywhere between the table and the cells would come out different here.
    const qint64 bigId = 6000000001LL;
    // The orders go in out of time order, 13:03, 13:57 and 13:05, with ids that do not follow the
    // times either, so the expected sequence can only come from sorting by time.
    QVERIFY(m_orders.insertOrder(bigId, today(13, 3), QStringLiteral("201:300:6:6, 207:5:0:1"), QStringLiteral("Mia")));
    QVERIFY(m_orders.insertOrder(11, today(13, 57), QStringLiteral("206:25:2:2"), QStringLiteral("Zed")));
    QVERIFY(m_orders.insertOrder(12, today(13, 5), QStringLiteral("206:25:1:1"), QStringLiteral("Ann")));
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    // Three orders at two rows each.
    QCOMPARE(tree(dialog)->model()->rowCount(), 6);
    // The name line holds the order's position in the list, 20 spaces and the name, and spans the
    // whole width. Both rows carry the order id, so either one leads back to the order.
    QCOMPARE(cell(dialog, 0, 0), QStringLiteral("1") + QString(20, QLatin1Char(' ')) + QStringLiteral("Mia"));
    QVERIFY(tree(dialog)->isFirstColumnSpanned(0, QModelIndex()));
    QCOMPARE(cell(dialog, 0, 1), QString::number(bigId));
    QCOMPARE(cell(dialog, 1, 1), QString::number(bigId));
    // Shown rounded, 13:03 as 13:00, while 13:05 two rows further down stays as it is and 13:57
    // shows as 14:00.
    QCOMPARE(cell(dialog, 1, 2), QLocale().toString(today(13, 0), QStringLiteral("ddd dd MMM, h:mm AP")));
    // Earliest first.
    QCOMPARE(cell(dialog, 3, 2), QLocale().toString(today(13, 5), QStringLiteral("ddd dd MMM, h:mm AP")));
    QCOMPARE(cell(dialog, 5, 2), QLocale().toString(today(14, 0), QStringLiteral("ddd dd MMM, h:mm AP")));
    // In an editable list these cells hold text for a delegate: the order id, the label and a
    // flag, separated by double semicolons. The flag is 1 while the party is open and 0 once it is
    // finalised.
    QCOMPARE(cell(dialog, 1, 4), QStringLiteral("%1;;Finalise Party;;1").arg(bigId));
    QCOMPARE(cell(dialog, 1, 5), QStringLiteral("%1;;Edit Guest List;;1").arg(bigId));
    // The two items are 201:300:6:6 and 207:5:0:1. Their third figures add up to 6, the
    // wristbands, and their fourth to 7, the people.
    QCOMPARE(cell(dialog, 1, 6), QStringLiteral("6"));
    QCOMPARE(cell(dialog, 1, 7), QStringLiteral("7"));
    // Started goes by the stored 13:03 and not by the 13:00 on show, so at 13:01 the row must not
    // have its icon yet.
    const bool started = QDateTime::currentDateTime() > today(13, 3);
    QCOMPARE(!tree(dialog)->model()->index(1, 3).data(Qt::DecorationRole).isNull(), started);
}

void TestPreBookingsDlg::selectingEitherRowSelectsThePair()
{
    QVERIFY(m_orders.insertOrder(10, today(9, 0), QStringLiteral("206:25:1:1"), QStringLiteral("A")));
    QVERIFY(m_orders.insertOrder(11, today(10, 0), QStringLiteral("206:25:1:1"), QStringLiteral("B")));
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    QAbstractItemModel *model = tree(dialog)->model();
    // Rows 2 and 3 are the second order's pair. Choosing either one must select exactly these two,
    // neither a single row nor a row of the first order.
    for (int row : {2, 3}) {
        dialog.updateSelection(model->index(row, 0));
        QModelIndexList rows = tree(dialog)->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(qMin(rows[0].row(), rows[1].row()), 2);
        QCOMPARE(qMax(rows[0].row(), rows[1].row()), 3);
    }
}

void TestPreBookingsDlg::dateChangeGetsTheUnroundedTime()
{
    QVERIFY(m_orders.insertOrder(11, today(13, 57), QStringLiteral("206:25:1:1"), QStringLiteral("Zed")));
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    // Nothing selected: nothing opens.
    press(dialog, "pushButtonEditDateTimeOfSelected");

    dialog.updateSelection(tree(dialog)->model()->index(0, 0));
    // The order at 13:57 is listed as 14:00. The hour is noted while the selector is open, and 1
    // PM shows that it was given the stored time; from the rounded one it would read 2 PM.
    QString hourShown;
    const QDate newDay = QDate::currentDate().addDays(3);
    ModalAnswerer answerer;
    answerer.handle([&](QWidget *selector) {
        hourShown = selector->findChild<QComboBox *>(QStringLiteral("comboBoxHour"))->currentText();
        selector->findChild<QCalendarWidget *>()->setSelectedDate(newDay);
        static_cast<DateTimeSelector *>(selector)->accept();
    });
    // Answers are used in the order they are queued: first the selector is accepted with the new
    // day, then the confirming box gets its Yes.
    answerer.pressButton(QMessageBox::Yes);
    press(dialog, "pushButtonEditDateTimeOfSelected");
    QCOMPARE(hourShown, QStringLiteral("1 PM"));
    // The day chosen; the time as stored, as the user left it.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT dateTimeUTC FROM `Order` WHERE orderDbId = 11")).toDateTime(),
             QDateTime(newDay, QTime(13, 57)));
    QCOMPARE(tree(dialog)->model()->rowCount(), 0); // moved off today's list
}

void TestPreBookingsDlg::failedDateChangeIsShown()
{
    QVERIFY(m_orders.insertOrder(11, today(10, 0), QStringLiteral("206:25:1:1")));
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    // Selects by the details row this time; the other date tests select by the name row.
    dialog.updateSelection(tree(dialog)->model()->index(1, 0));
    // Placed after the dialog is built and only for UPDATE, so the listing and the later
    // re-reading of the order still work and just the change itself fails.
    m_fixture.injectFailure(QStringLiteral("Order"), QStringLiteral("UPDATE"));
    ModalAnswerer answerer;
    answerer.handle([](QWidget *selector) {
        selector->findChild<QCalendarWidget *>()->setSelectedDate(QDate::currentDate().addDays(1));
        static_cast<DateTimeSelector *>(selector)->accept();
    });
    answerer.pressButton(QMessageBox::Yes);
    // The third answer is for the error box. Without it the box would stay open and the press
    // would not return.
    answerer.pressButton(QMessageBox::Ok);
    press(dialog, "pushButtonEditDateTimeOfSelected");
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Order Not Updated"));
    QVERIFY(answerer.seenTexts().last().startsWith(QStringLiteral("Your order could not be updated.\n")));
    QVERIFY(answerer.seenTexts().last().contains(QStringLiteral("injected failure")));
    QCOMPARE(tree(dialog)->model()->rowCount(), 2);
}

// Update without another day or time chosen moves the party nowhere: not to a quarter hour, not
// into the box's hours, and its last change stays as it was.
void TestPreBookingsDlg::updateWithNothingChosenWritesNothing()
{
    QVERIFY(m_orders.insertOrder(11, today(6, 5), QStringLiteral("206:25:1:1")));
    // Makes the time 6:05:17. Seconds are not shown in the list, so a write that merely dropped
    // them would go unnoticed there but is caught by comparing the stored row.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("UPDATE `Order` SET dateTimeUTC = dateTimeUTC + INTERVAL 17 SECOND WHERE orderDbId = 11")));
    // Takes all columns, so a changed last-change stamp counts as a write even if the party's time
    // is the same.
    const QStringList before = m_fixture.rows(QStringLiteral("SELECT * FROM `Order` WHERE orderDbId = 11"));
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    dialog.updateSelection(tree(dialog)->model()->index(0, 0));
    ModalAnswerer answerer;
    answerer.handle([](QWidget *selector) { static_cast<DateTimeSelector *>(selector)->accept(); });
    answerer.pressButton(QMessageBox::Yes);
    press(dialog, "pushButtonEditDateTimeOfSelected");
    // The confirming box is still shown and answered with Yes, so what is tested is that even a
    // confirmed update without a new choice leaves the row alone.
    QCOMPARE(answerer.seenTitles(), (QStringList{QStringLiteral("Date/Time of Party"), QStringLiteral("TARN")}));
    QVERIFY2(answerer.seenTexts().last().contains(QStringLiteral("6:05 AM")), qPrintable(answerer.seenTexts().last()));
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT * FROM `Order` WHERE orderDbId = 11")), before);
}

void TestPreBookingsDlg::cellsByState_data()
{
    QTest::addColumn<bool>("viewOnly");
    QTest::addColumn<bool>("finalised");
    QTest::addColumn<QString>("settle");
    QTest::addColumn<QString>("guests");
    // In the editable list the cells hold the delegate's id;;label;;flag text; in the view-only
    // list they are plain words, as no delegate is there to take the text apart.
    QTest::newRow("editable, open") << false << false << "21;;Finalise Party;;1" << "21;;Edit Guest List;;1";
    QTest::newRow("editable, finalised") << false << true << "21;;PARTY;;0" << "21;;FINALISED;;0";
    QTest::newRow("view-only, finalised") << true << true << "Party" << "Finalised";
    QTest::newRow("view-only, open") << true << false << "Not yet" << "Open";
}

void TestPreBookingsDlg::cellsByState()
{
    QFETCH(bool, viewOnly);
    QFETCH(bool, finalised);
    QFETCH(QString, settle);
    QFETCH(QString, guests);
    QVERIFY(m_orders.insertOrder(21, today(12, 0), QStringLiteral("201:300:6:6"), QStringLiteral("M"), finalised));
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    if (viewOnly)
        dialog.setViewOnly(QStringLiteral("Kew"));
    QCOMPARE(cell(dialog, 1, 4), settle);
    QCOMPARE(cell(dialog, 1, 5), guests);
    // Red marks a finalised party in both modes, so the colour depends on the order's state alone.
    const QVariant colour = tree(dialog)->model()->index(1, 5).data(Qt::ForegroundRole);
    QCOMPARE(colour.isValid() && colour.value<QBrush>().color() == Qt::red, finalised);
    // View-only takes the delegate off the guests column, and with it the way to edit guests from
    // the list.
    QCOMPARE(tree(dialog)->itemDelegateForColumn(5) == nullptr, viewOnly);
    if (viewOnly) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Pre Bookings - Kew"));
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRemoveSelectedOrder"))->isEnabled());
        // The dialog is not shown in this test, so isVisible would be false for any child.
        // isHidden is true only for a widget that was explicitly hidden, which is what has to be
        // checked.
        QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonShowAllBookings"))->isHidden());
    }
}

void TestPreBookingsDlg::rangeChoices()
{
    const QDate tomorrow = QDate::currentDate().addDays(1);
    // Half past midnight is near the start of today, and the order of yesterday at 23:00 is only
    // an hour and a half earlier, so a day boundary placed a little wrong changes the counts.
    QVERIFY(m_orders.insertOrder(30, today(0, 30), QStringLiteral("206:25:1:1")));
    QVERIFY(m_orders.insertOrder(31, QDateTime(tomorrow, QTime(10, 0)), QStringLiteral("206:25:1:1")));
    QVERIFY(m_orders.insertOrder(32, QDateTime(QDate::currentDate().addDays(-1), QTime(23, 0)), QStringLiteral("206:25:1:1")));
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    QCOMPARE(tree(dialog)->model()->rowCount(), 2);
    dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonShowAllBookings"))->click();
    // Four rows are two of the three orders: even the choice to show all leaves one out. The
    // calendar range below, from yesterday to tomorrow, lists all three as six rows.
    QCOMPARE(tree(dialog)->model()->rowCount(), 4);
    dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonShowTodaysBookings"))->click();
    QCOMPARE(tree(dialog)->model()->rowCount(), 2);

    // View-only lists the calendars' days.
    dialog.setViewOnly(QStringLiteral("Kew"));
    dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetFrom"))->setSelectedDate(QDate::currentDate().addDays(-1));
    dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetTo"))->setSelectedDate(tomorrow);
    dialog.populateUpcomingEntries();
    QCOMPARE(tree(dialog)->model()->rowCount(), 6);
}

// With this computer in Sydney and the measured offset fixed at login, an order's time on the
// administrator's clock is its UTC time less the offset, exactly: a UTC time in the hour
// Sydney's clock skips (02:00 to 03:00 on 4 October 2026) is read as stored, and moving a
// time by the offset or by the rounding's minutes across a change of Sydney's offset moves
// the shown time by those seconds, not an hour more or less.
void TestPreBookingsDlg::timesAcrossThisComputersClockChange_data()
{
    QTest::addColumn<int>("offset"); // TimeDiff_Sec_From_UTC
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<QDateTime>("shown");
    const QDate october(2026, 10, 4);
    const QDate april(2026, 4, 5);
    // Built as UTC times so that Qt applies no clock change to them. As local times in Sydney,
    // 2:30 on the October day would not exist and the expected value itself would be shifted.
    const auto at = [](const QDate &day, int hour, int minute) { return QDateTime(day, QTime(hour, minute), Qt::UTC); };
    // The shown time is the UTC time minus the offset, and minus -36000 seconds is plus 10 hours:
    // 2:30 becomes 12:30.
    QTest::newRow("UTC time in the gap") << -36000 << at(october, 2, 30) << at(october, 12, 30);
    QTest::newRow("local time in the gap") << -36000 << at(october.addDays(-1), 16, 30) << at(october, 2, 30);
    // Both steps in one row: 15:57 plus 10 hours is 1:57 on the next day, which rounds forward 3
    // minutes to 2:00, the first minute Sydney's clock skips.
    QTest::newRow("rounded into the gap") << -36000 << at(october.addDays(-1), 15, 57) << at(october, 2, 0);
    // Sydney is 11 hours ahead by then, but the offset measured at login stays in force, so 5:00
    // shows as 15:00 and not 16:00.
    QTest::newRow("after the October change") << -36000 << at(october, 5, 0) << at(october, 15, 0);
    QTest::newRow("across the April change") << -39600 << at(april, 1, 0) << at(april, 12, 0);
    // 15:30 plus 11 hours is 2:30 on the next day, a time that comes twice on Sydney's clock that
    // night, so a conversion through local time could pick either one.
    QTest::newRow("local time in the overlap") << -39600 << at(april.addDays(-1), 15, 30) << at(april, 2, 30);
}

void TestPreBookingsDlg::timesAcrossThisComputersClockChange()
{
    QFETCH(int, offset);
    QFETCH(QDateTime, utc);
    QFETCH(QDateTime, shown);
    // Declared before the order is inserted and the dialog built, so that both happen with Sydney
    // as the local zone.
    const LocalTimeZone zone("Australia/Sydney");
    DatabaseTestFixture::setUtcOffsetSeconds(offset);
    QVERIFY(m_orders.insertOrder(50, utc, QStringLiteral("206:25:1:1")));
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    dialog.setViewOnly(QStringLiteral("Kew"));
    // The orders lie on fixed days in 2026, which today's list would not normally include. A day
    // is added on each side so that a time shown on the wrong date still appears and fails the
    // text comparison, not the row count.
    dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetFrom"))->setSelectedDate(shown.date().addDays(-1));
    dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetTo"))->setSelectedDate(shown.date().addDays(1));
    dialog.populateUpcomingEntries();
    QCOMPARE(tree(dialog)->model()->rowCount(), 2);
    QCOMPARE(cell(dialog, 1, 2), QLocale().toString(shown, QStringLiteral("ddd dd MMM, h:mm AP")));
    // The party has started once its moment has passed, whatever the clocks.
    QCOMPARE(!tree(dialog)->model()->index(1, 3).data(Qt::DecorationRole).isNull(),
             QDateTime::currentDateTimeUtc() > utc);
}

void TestPreBookingsDlg::failedListing_data()
{
    QTest::addColumn<bool>("withMailer");
    QTest::newRow("with mailer") << true;
    QTest::newRow("without mailer") << false;
}

// A listing that fails after one that read the orders: no order of the earlier listing stays,
// the list says it was not read (its columns stay), the box names what was not read, the
// error goes out by mail where there is a mailer; a listing that reads them clears the mark.
void TestPreBookingsDlg::failedListing()
{
    QFETCH(bool, withMailer);
    QVERIFY(m_orders.insertOrder(30, today(12, 0), QStringLiteral("206:25:1:1")));
    PreBookingsDlg dialog(m_db.get(), withMailer ? &m_mail.sender : nullptr);
    QCOMPARE(tree(dialog)->model()->rowCount(), 2);
    // Hidden only after the first listing has succeeded, so there are rows on screen that the
    // failed listing has to remove.
    HiddenTable hidden(m_fixture.testDb, QStringLiteral("Order"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    // Queued before setViewOnly, which lists again and so opens the error box before it returns.
    answerer.pressButton(QMessageBox::Ok);
    QSignalSpy busy(&dialog, &PreBookingsDlg::showBusyScreen);
    dialog.setViewOnly(QStringLiteral("Kew"));
    QCOMPARE(answerer.seenTitles(), (QStringList{"TARN Error"}));
    // The database's words come with the box: in its text, or, being long, in its details.
    const QString told = answerer.seenTexts().first() + answerer.seenDetails().first();
    QVERIFY2(told.startsWith(QStringLiteral("The pre-booked orders could not be read.\n\n"
                                            "TARN has had an error looking up database data.  Please restart TARN\n")),
             qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("doesn't exist")), qPrintable(told));
    // One signal to show the busy screen and one to take it away. The last has to be false on the
    // failing path too, or the user would be left behind the busy screen.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.last().first().toBool(), false);
    QCOMPARE(tree(dialog)->model()->rowCount(), 0);
    QCOMPARE(tree(dialog)->model()->columnCount(), 8);
    QCOMPARE(notReadMarkText(tree(dialog)), QStringLiteral("The pre-booked orders could not be read."));
    const auto mails = m_mail.sent();
    QCOMPARE(mails.size(), withMailer ? 1 : 0);
    if (withMailer) {
        // The start of the subject names a place in the code, which changes with edits, so it is
        // replaced by a fixed mark before comparing.
        QVERIFY2(withCodePlacesMarked(mails.first().first).startsWith(QStringLiteral("Error in <place>")),
                 qPrintable(mails.first().first));
        // The mail carries the database's reason.
        QVERIFY2(mails.first().second.contains(QStringLiteral("doesn't exist")), qPrintable(mails.first().second));
    }

    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    dialog.populateUpcomingEntries();
    QCOMPARE(tree(dialog)->model()->rowCount(), 2);
    QCOMPARE(notReadMarkText(tree(dialog)), QString());
    // Still the one title from the failure: the listing that worked opened no box.
    QCOMPARE(answerer.seenTitles().size(), 1);
}

void TestPreBookingsDlg::removalAsksAndStoresUtcReason()
{
    DatabaseTestFixture::setUtcOffsetSeconds(3600);
    // The offset is UTC minus the local time, so noon here is stored as 13:00 and has to be listed
    // as an order of today.
    QVERIFY(m_orders.insertOrder(40, today(12, 0).addSecs(3600), QStringLiteral("206:25:1:1")));
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    QCOMPARE(tree(dialog)->model()->rowCount(), 2);
    dialog.updateSelection(tree(dialog)->model()->index(0, 0));

    ModalAnswerer answerer;
    // The first round answers No and the order must be untouched. The same selection then serves
    // for the second round, which answers Yes.
    answerer.pressButton(QMessageBox::No);
    press(dialog, "pushButtonRemoveSelectedOrder");
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Remove Order?")});
    // There is no WHERE here or in the two queries below, which relies on this test's order being
    // the only one in the table.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT removedByCustomer FROM `Order`")).toInt(), 0);

    answerer.pressButton(QMessageBox::Yes);
    // The local time plus the 3600 second offset is the expected UTC time. The stamp in the reason
    // has whole seconds and is made a moment later, so up to 5 seconds of difference is accepted.
    const QDateTime before = QDateTime::currentDateTime().addSecs(3600);
    press(dialog, "pushButtonRemoveSelectedOrder");
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT removedByCustomer FROM `Order`")).toInt(), 1);
    const QString reason = m_fixture.testDb.scalar(QStringLiteral("SELECT reasonRemoved FROM `Order`")).toString();
    const QString prefix = QStringLiteral("Removed by customer UTC Date Time ");
    QVERIFY2(reason.startsWith(prefix), qPrintable(reason));
    const QDateTime stamped = QDateTime::fromString(reason.mid(prefix.size()), Qt::TextDate);
    QVERIFY2(qAbs(stamped.secsTo(before)) <= 5, qPrintable(reason));
    QCOMPARE(tree(dialog)->model()->rowCount(), 0);
}

void TestPreBookingsDlg::failedRemovalIsShown()
{
    QVERIFY(m_orders.insertOrder(41, today(12, 0), QStringLiteral("206:25:1:1")));
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    dialog.updateSelection(tree(dialog)->model()->index(1, 0));
    m_fixture.injectFailure(QStringLiteral("Order"), QStringLiteral("UPDATE"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    press(dialog, "pushButtonRemoveSelectedOrder");
    QCOMPARE(answerer.seenTitles(), (QStringList{"Remove Order?", "Order Not Removed"}));
    QVERIFY2(answerer.seenTexts().last().startsWith(QStringLiteral("Your order could not be removed.\n")),
             qPrintable(answerer.seenTexts().last()));
    QVERIFY(answerer.seenTexts().last().contains(QStringLiteral("injected failure")));
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT removedByCustomer FROM `Order`")).toInt(), 0);
    // Listed again all the same: the order is still there.
    QCOMPARE(tree(dialog)->model()->rowCount(), 2);
}

Q_DECLARE_METATYPE(MysqlDropProxy::Drop)

// A date change or a removal whose answer is lost on its way back (or that another session's
// lock holds up on the server past the client's read time-out) is read back once it can run
// no more: the user is told what the order holds, never "not updated" for an order that moved.
void TestPreBookingsDlg::lostAnswerIsToldAsItStands_data()
{
    QTest::addColumn<QString>("button");
    // The loss: the answer dropped after the server ran the change, the change dropped before
    // it reached the server, or the order's row held by another session.
    QTest::addColumn<QString>("loss");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("changed");
    const QStringList move{QStringLiteral("Date/Time of Party"), QStringLiteral("TARN")};
    const QStringList remove{QStringLiteral("Remove Order?")};
    // With the answer lost after the change was made, the titles are the same as for a plain
    // success. An error box is expected only in the rows where the command never reached the
    // server.
    QTest::newRow("date change, answer lost") << "pushButtonEditDateTimeOfSelected" << "after"
                                              << move << true;
    QTest::newRow("date change, lost before the server") << "pushButtonEditDateTimeOfSelected"
                                                         << "before"
                                                         << move + QStringList{"Order Not Updated"}
                                                         << false;
    QTest::newRow("date change, held past the read time-out") << "pushButtonEditDateTimeOfSelected"
                                                              << "held" << move << true;
    QTest::newRow("removal, answer lost") << "pushButtonRemoveSelectedOrder" << "after" << remove
                                          << true;
    QTest::newRow("removal, lost before the server") << "pushButtonRemoveSelectedOrder" << "before"
                                                     << remove + QStringList{"Order Not Removed"}
                                                     << false;
    QTest::newRow("removal, held past the read time-out") << "pushButtonRemoveSelectedOrder"
                                                          << "held" << remove << true;
}

void TestPreBookingsDlg::lostAnswerIsToldAsItStands()
{
    QFETCH(QString, button);
    QFETCH(QString, loss);
    QFETCH(QStringList, titles);
    QFETCH(bool, changed);
    // The guard puts the deployment settings back however the test ends, including an early return
    // from a failed check, so the short time-outs do not reach later tests.
    const auto restore = qScopeGuard([this] { m_fixture.testDb.configureDeployment(); });
    // The waits are nested on purpose: the client stops reading after 2 s, the lock is held for up
    // to 6 s, and the server would wait 20 s for it. The change therefore outlives the client's
    // wait but still gets the row. They are set before the connection is opened.
    if (loss == QLatin1String("held")) {
        // The client gives up after 2 s, the server's lock wait after 20 s.
        DeploymentConfig::instance().setValue(QStringLiteral("database/readTimeoutSeconds"),
                                              QStringLiteral("2"));
        DeploymentConfig::instance().setValue(QStringLiteral("database/lockWaitSeconds"),
                                              QStringLiteral("20"));
    }
    MysqlDropProxy proxy(m_fixture.testDb.host(), m_fixture.testDb.port());
    QVERIFY(proxy.isListening());
    // A separate connection through the proxy, so that the loss strikes only the dialog's
    // statements. The test's own queries keep using the fixture's direct connection.
    std::unique_ptr<Database> db = m_fixture.openThrough(proxy.port());
    QVERIFY2(db && db->lastError.isEmpty(), db ? qPrintable(db->lastError) : "no database");
    QVERIFY(db->setVenueId(PartyOrdersFixture::Venue));
    QVERIFY(m_orders.insertOrder(11, today(10, 0), QStringLiteral("206:25:1:1")));
    // Joins the two columns the actions write, so one comparison serves both: a date change alters
    // the first part, a removal the second.
    const QString stored = QStringLiteral("SELECT CONCAT(dateTimeUTC, '/', removedByCustomer) "
                                          "FROM `Order` WHERE orderDbId = 11");
    const QString before = m_fixture.testDb.scalar(stored).toString();
    PreBookingsDlg dialog(db.get(), &m_mail.sender);
    dialog.updateSelection(tree(dialog)->model()->index(0, 0));

    // The other session holds the row for 6 s at most: the change waits on the server after
    // the client gave up on it, and is made when the row goes.
    HeldLock heldLock(m_fixture.testDb, 6);
    proxy.reset();
    if (loss == QLatin1String("held")) {
        QVERIFY(heldLock.take(
            QStringLiteral("BEGIN; SELECT orderDbId FROM `Order` WHERE orderDbId=11 FOR UPDATE")));
    } else {
        // Only the UPDATE is matched, so the query that reads the order back afterwards is not
        // what gets lost.
        proxy.dropWhere([](const MysqlDropProxy::Command &command) {
            return MysqlDropProxy::runs(command, QStringLiteral("UPDATE `Order`"));
        }, 1, loss == QLatin1String("after") ? MysqlDropProxy::Drop::AfterAnswer
                                             : MysqlDropProxy::Drop::BeforeCommand);
    }
    ModalAnswerer answerer;
    // Answers whichever comes first: the selector for a date change, the question box for a
    // removal. A date change then asks for confirmation, which is why a Yes is queued for that
    // button alone.
    answerer.handle([](QWidget *widget) {
        if (auto *selector = qobject_cast<DateTimeSelector *>(widget)) {
            selector->findChild<QCalendarWidget *>()->setSelectedDate(QDate::currentDate().addDays(2));
            selector->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            box->button(QMessageBox::Yes)->click();
        }
    });
    if (button == QLatin1String("pushButtonEditDateTimeOfSelected"))
        answerer.pressButton(QMessageBox::Yes);
    // Queued for all rows but needed only where an error box is expected. In the others it stays
    // unused, and the comparison of titles would reveal an unexpected box that took it.
    answerer.pressButton(QMessageBox::Ok);
    press(dialog, qPrintable(button));
    heldLock.release();
    QString still;
    // A statement the client gave up on may still be running on the server. The stored row is
    // compared only once none is left on the table, so a late change cannot slip in after the
    // check.
    QVERIFY2(RunningStatements::waitUntilNone(m_fixture.testDb, QStringLiteral("`Order`"),
                                              TestBudgets::ComingMs, &still),
             qPrintable(still));
    // Makes sure the loss really happened; otherwise the rows with a lost answer could pass as
    // ordinary successful changes.
    QVERIFY(loss == QLatin1String("held") || proxy.hasDropped());
    const QString told = answerer.seenTitles().join(QStringLiteral(", ")) + QStringLiteral(": ")
                         + answerer.seenTexts().join(QStringLiteral(" | "));
    QCOMPARE(m_fixture.testDb.scalar(stored).toString() != before, changed);
    QVERIFY2(answerer.seenTitles() == titles, qPrintable(told));
}

void TestPreBookingsDlg::readsWholeAtTheDesignedSize_data()
{
    QTest::addColumn<bool>("viewOnly");
    QTest::newRow("editable") << false;
    QTest::newRow("view-only, with the calendars") << true;
}

void TestPreBookingsDlg::readsWholeAtTheDesignedSize()
{
    QFETCH(bool, viewOnly);
    QVERIFY(m_orders.insertOrder(21, today(12, 0), QStringLiteral("201:300:6:6"), QStringLiteral("Mia")));
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    if (viewOnly)
        dialog.setViewOnly(QStringLiteral("Kew"));
    dialog.show();
    // Sizes are final only once the window is laid out and on screen, so the measurements wait for
    // that.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Opened at the designed size; wider only where the buttons' texts need it.
    QCOMPARE(dialog.height(), 599);
    QVERIFY(dialog.width() >= 974);
    TARN_VERIFY_READS_WHOLE(&dialog);
    for (const char *name : {"pushButtonRemoveSelectedOrder", "pushButtonEditDateTimeOfSelected",
                             "pushButtonClose"}) {
        const QSize size = dialog.findChild<QPushButton *>(QLatin1String(name))->size();
        // Smallest size accepted for the buttons; the name is passed as the message so that a
        // failure tells which one is too small.
        QVERIFY2(size.width() >= 120 && size.height() >= 40, name);
    }
}

void TestPreBookingsDlg::parkingPrintsTheAddedGuests()
{
    QVERIFY(m_orders.insertOrder(50, today(12, 0), QStringLiteral("201:300:6:6"), QStringLiteral("Mia")));
    QVERIFY(m_orders.insertGuestList(50, 6));
    PreBookingsDlg dialog(m_db.get(), &m_mail.sender);
    QAbstractItemModel *model = tree(dialog)->model();
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    // The first visit parks the order without adding anyone, and nothing may be printed for the
    // guests already on the list.
    answerer.handle([](QWidget *guests) {
        guests->findChild<QPushButton *>(QStringLiteral("pushButtonParkOrder"))->click();
    });
    // Called directly with the guests cell of the details row and the order's id, in place of a
    // click in the delegate.
    dialog.editGuestList(model->index(1, 5), 50);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Edit Guests")});
    QVERIFY(opened.urls().isEmpty());

    // The handler is queued anew for the second visit, in which two guests arrive before parking.
    // The whole visit leads to one document, not one for each guest.
    answerer.handle([](QWidget *guests) {
        guests->findChild<QPushButton *>(QStringLiteral("pushButtonAddGuestArrived"))->click();
        guests->findChild<QPushButton *>(QStringLiteral("pushButtonAddGuestArrived"))->click();
        guests->findChild<QPushButton *>(QStringLiteral("pushButtonParkOrder"))->click();
    });
    dialog.editGuestList(model->index(1, 5), 50);
    QCOMPARE(opened.urls().size(), 1); // the wristbands, to a PDF as no printer is set
    // The 6 guests inserted at the start plus the 2 added; the parking without additions did not
    // change the number.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT guestsRecorded FROM GuestListData")).toInt(), 8);
}

TARN_TEST_MAIN(TestPreBookingsDlg)

#include "tst_PreBookingsDlg.moc"
