/*
 * Opens the selector with stored times and checks what its hour, minute and calendar fields show,
 * what time it gives back and how the confirmation ends it. A stored value that a field cannot
 * offer is expected to be marked on that field and given back unchanged until the user chooses
 * another. Tests that type, click or confirm show the window first, and those that confirm set the
 * answer before the message box can open. Dates are counted from the current day, so the rows do
 * not age.
 */
#include "CutOffControls.h"
#include "DateTimeSelector.h"
#include "ModalAnswerer.h"
#include "ReadBackField.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QtCrypto>
#include <QtTest>

// The party date and time selector: the boxes an order's time opens with, the time read back,
// the warnings and the confirmation.
class TestDateTimeSelector : public QObject
{
    Q_OBJECT

private slots:
    void opensWithTheOrdersTime_data();
    void opensWithTheOrdersTime();
    void everyMinuteOfTheHour();
    void selectedTime_data();
    void selectedTime();
    void choiceReplacesOnlyItsPart_data();
    void choiceReplacesOnlyItsPart();
    void hourOutsideTheBoxIsKept();
    void confirmationNoKeepsTheChoices();
    void confirmationYesAccepts();
    void daysBeforeTodayCannotBePicked();
    void noControlIsCutOff();

private:
    // A property that was never set reads as an empty string, so an empty result means that the
    // field carries no mark.
    static QString markOf(QWidget *field)
    {
        return field->property(Kalvex::ReadBackField::MarkProperty).toString();
    }
    // Gives null when no child has that object name, and the callers use the result at once, so
    // the names here must match those in the dialog.
    static QComboBox *box(DateTimeSelector &selector, const char *name)
    {
        return selector.findChild<QComboBox *>(QLatin1String(name));
    }
};

void TestDateTimeSelector::opensWithTheOrdersTime_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    // Whether the hour and the minute say that their box has no such entry.
    QTest::addColumn<bool>("hourMarked");
    QTest::addColumn<bool>("minuteMarked");
    QTest::newRow("14:15 on the quarter") << QTime(14, 15) << "2 PM" << "15" << false << false;
    QTest::newRow("12:00") << QTime(12, 0) << "12 Noon" << "00" << false << false;
    // 20 is not one of the quarters, so it is shown and marked, while 2 PM is an entry of the hour
    // box and stays unmarked.
    QTest::newRow("14:20 off the quarter") << QTime(14, 20) << "2 PM" << "20" << false << true;
    QTest::newRow("14:55 in its hour") << QTime(14, 55) << "2 PM" << "55" << false << true;
    QTest::newRow("7:06") << QTime(7, 6) << "7 AM" << "06" << false << true;
    // The reverse case: 30 is a quarter, but 6 AM comes before the first hour of the box, so only
    // the hour is marked.
    QTest::newRow("6:30 before the first hour") << QTime(6, 30) << "6 AM" << "30" << true << false;
    QTest::newRow("23:52 after the last hour") << QTime(23, 52) << "11 PM" << "52" << true << true;
    // Hour 0 must read as 12 AM, not as 0 AM or as the 12 Noon entry.
    QTest::newRow("midnight") << QTime(0, 0) << "12 AM" << "00" << true << false;
}

void TestDateTimeSelector::opensWithTheOrdersTime()
{
    QFETCH(QTime, time);
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(bool, hourMarked);
    QFETCH(bool, minuteMarked);
    // A day well ahead keeps the calendar out of the result, even if midnight passes during the
    // run: a day before today would be marked and not selected.
    const QDateTime stored(QDate::currentDate().addDays(3), time);
    DateTimeSelector selector(42, stored);
    QCOMPARE(box(selector, "comboBoxHour")->currentText(), hour);
    QCOMPARE(box(selector, "comboBoxMinute")->currentText(), minute);
    QCOMPARE(!markOf(box(selector, "comboBoxHour")).isEmpty(), hourMarked);
    QCOMPARE(!markOf(box(selector, "comboBoxMinute")).isEmpty(), minuteMarked);
    // Left alone, the party keeps its time.
    QCOMPARE(selector.getSelectedDateTime(), stored);
    // An equal time could also have been put together from the boxes; this checks that opening the
    // selector does not itself count as a change.
    QVERIFY(!selector.isChanged());
}

void TestDateTimeSelector::everyMinuteOfTheHour()
{
    // Each minute is shown as it is; only the quarters are entries of the box.
    for (int minute = 0; minute < 60; ++minute) {
        // Neither box shows the 17 seconds, so getting them back proves that an untouched selector
        // returns the stored value and not one rebuilt from its boxes.
        const QDateTime stored(QDate::currentDate(), QTime(10, minute, 17));
        DateTimeSelector selector(1, stored);
        QComboBox *minutes = box(selector, "comboBoxMinute");
        QCOMPARE(minutes->currentText(), QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0')));
        // Minute 45 leaves no remainder and must be unmarked; minute 46 leaves 1 and must be
        // marked.
        QCOMPARE(markOf(minutes).isEmpty(), minute % 15 == 0);
        QCOMPARE(box(selector, "comboBoxHour")->currentText(), QStringLiteral("10 AM"));
        QCOMPARE(selector.getSelectedDateTime(), stored);
    }
}

void TestDateTimeSelector::selectedTime_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QTime>("time");
    // Noon is the edge of the PM hours: adding 12 to it would give 24, where 10 PM does need the
    // 12 to become 22.
    QTest::newRow("12 Noon") << "12 Noon" << "30" << QTime(12, 30);
    QTest::newRow("10 PM") << "10 PM" << "45" << QTime(22, 45);
    QTest::newRow("1 PM") << "1 PM" << "00" << QTime(13, 0);
    QTest::newRow("7 AM") << "7 AM" << "15" << QTime(7, 15);
}

void TestDateTimeSelector::selectedTime()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QTime, time);
    const QDate day = QDate::currentDate().addDays(1);
    // No row expects hour 9, so a choice of hour that had no effect would fail the comparison.
    DateTimeSelector selector(1, QDateTime(day, QTime(9, 0)));
    box(selector, "comboBoxHour")->setCurrentText(hour);
    box(selector, "comboBoxMinute")->setCurrentText(minute);
    QCOMPARE(selector.getSelectedTime(), time);
    QCOMPARE(selector.getSelectedDateTime(), QDateTime(day, time));
}

void TestDateTimeSelector::choiceReplacesOnlyItsPart_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QTime>("selected");
    // The hour chosen, the minute and the seconds as stored are kept.
    QTest::newRow("hour chosen") << "comboBoxHour" << "9" << QTime(9, 5);
    // A minute chosen: the stored hour stays, seconds go.
    QTest::newRow("minute chosen") << "comboBoxMinute" << "3" << QTime(6, 30);
}

void TestDateTimeSelector::choiceReplacesOnlyItsPart()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QTime, selected);
    const QDate day = QDate::currentDate().addDays(4);
    // 6:05:17 is outside both boxes, the hour too early and the minute off the quarter. Both rows
    // expect a time without seconds: typing 9 in the hour box gives 9:05:00, typing 3 in the
    // minute box gives 6:30:00.
    DateTimeSelector selector(1, QDateTime(day, QTime(6, 5, 17)));
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    // The fetched column is also called box and hides the helper of that name, so the field is
    // looked up directly.
    QComboBox *chosen = selector.findChild<QComboBox *>(box);
    // The user types the entry's first character, as a box offers.
    UserDuringWork::typeText(chosen, typed);
    // Once an entry is chosen the field no longer shows a value foreign to it, so its mark must be
    // gone.
    QCOMPARE(markOf(chosen), QString());
    QVERIFY(selector.isChanged());
    QCOMPARE(selector.getSelectedDateTime(), QDateTime(day, selected));
}

void TestDateTimeSelector::hourOutsideTheBoxIsKept()
{
    const QDate day = QDate::currentDate().addDays(1);
    DateTimeSelector selector(1, QDateTime(day, QTime(6, 30)));
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    ModalAnswerer answerer;
    // Set before the click, because a modal message box would hold the click until somebody
    // answers it.
    answerer.pressButton(QMessageBox::Yes);
    UserDuringWork::click(selector.findChild<QPushButton *>(QStringLiteral("pushButtonProcess")));
    // The stored time is confirmed, not refused and not moved into the box's hours.
    QCOMPARE(answerer.seenTexts(),
             QStringList{QStringLiteral("Please confirm that you want to create a Party on <b>%1</b> at "
                                        "<b>6:30 AM</b>.")
                             .arg(QLocale().toString(day, QStringLiteral("ddd dd MMM")))});
    QCOMPARE(selector.result(), int(QDialog::Accepted));
    QCOMPARE(selector.getSelectedDateTime(), QDateTime(day, QTime(6, 30)));
    // Confirming a time is not a change of it: the selector is accepted and still reports itself
    // unchanged.
    QVERIFY(!selector.isChanged());
}

void TestDateTimeSelector::confirmationNoKeepsTheChoices()
{
    const QDate day(QDate::currentDate().addDays(10));
    DateTimeSelector selector(1, QDateTime(day, QTime(14, 20)));
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::No);
    // Called without the button, accept must still ask for confirmation.
    selector.accept();
    QCOMPARE(answerer.seenTexts(),
             QStringList{QStringLiteral("Please confirm that you want to create a Party on <b>%1</b> at "
                                        "<b>2:20 PM</b>.")
                             .arg(QLocale().toString(day, QStringLiteral("ddd dd MMM")))});
    // The class is checked as well as the text, so a plain QMessageBox with the same words would
    // fail.
    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("Kalvex::FittedMessageBox")});
    // No returns the user to the open selector, with 14:20 still selected although 20 is not an
    // entry of the minute box.
    QVERIFY(selector.isVisible());
    QCOMPARE(selector.getSelectedDateTime(), QDateTime(day, QTime(14, 20)));
}

void TestDateTimeSelector::confirmationYesAccepts()
{
    const QDate day(QDate::currentDate().addDays(2));
    DateTimeSelector selector(1, QDateTime(day, QTime(9, 0)));
    // Moves the hour away from the stored 9:00, so that the last comparison can tell the chosen
    // time from the stored one after the selector has closed.
    box(selector, "comboBoxHour")->setCurrentText(QStringLiteral("12 Noon"));
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    selector.accept();
    QVERIFY(!selector.isVisible());
    QCOMPARE(selector.result(), int(QDialog::Accepted));
    QCOMPARE(selector.getSelectedDateTime(), QDateTime(day, QTime(12, 0)));
}

void TestDateTimeSelector::daysBeforeTodayCannotBePicked()
{
    const QDateTime stored(QDate::currentDate().addDays(-5), QTime(10, 0));
    DateTimeSelector selector(1, stored);
    auto *calendar = selector.findChild<QCalendarWidget *>(QStringLiteral("calendarWidget"));
    QCOMPARE(calendar->minimumDate(), QDate::currentDate());
    // The stored day is below the minimum, so the calendar can only show the nearest day allowed,
    // which is today.
    QCOMPARE(calendar->selectedDate(), QDate::currentDate());
    // The stored day is not lost for it: the calendar is marked with it, and it is kept.
    QVERIFY(markOf(calendar).contains(QLocale().toString(stored.date(), QLocale::LongFormat)));
    // The result must not be read from the calendar's selection here: that would move the party
    // five days on without the user having picked a day.
    QCOMPARE(selector.getSelectedDateTime(), stored);
}

void TestDateTimeSelector::noControlIsCutOff()
{
    // 20 is off the quarter, so the minute box is checked in its marked state. The window is shown
    // first because the sizes of its controls are settled only then.
    DateTimeSelector selector(1, QDateTime(QDate::currentDate().addDays(1), QTime(14, 20)));
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    TARN_VERIFY_READS_WHOLE(&selector);
}

TARN_TEST_MAIN(TestDateTimeSelector)

#include "tst_DateTimeSelector.moc"
