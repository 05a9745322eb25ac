#include "CutOffControls.h"
#include "DateTimeSelector.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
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
    void noHourWarnsAndStaysOpen();
    void confirmationNoKeepsTheChoices();
    void confirmationYesAccepts();
    void daysBeforeTodayCannotBePicked();
    void noControlIsCutOff();

private:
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
    QTest::newRow("14:20") << QTime(14, 20) << "2 PM" << "15";
    QTest::newRow("14:55 stays in its hour") << QTime(14, 55) << "2 PM" << "00";
    QTest::newRow("22:40") << QTime(22, 40) << "10 PM" << "45";
    QTest::newRow("7:06") << QTime(7, 6) << "7 AM" << "00";
    QTest::newRow("12:37") << QTime(12, 37) << "12 Noon" << "45";
    QTest::newRow("13:22") << QTime(13, 22) << "1 PM" << "30";
    QTest::newRow("6:30 no hour") << QTime(6, 30) << "" << "30";
    QTest::newRow("23:52 no hour") << QTime(23, 52) << "" << "00";
}

void TestDateTimeSelector::opensWithTheOrdersTime()
{
    QFETCH(QTime, time);
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    DateTimeSelector selector(42, QDateTime(QDate::currentDate().addDays(3), time));
    QCOMPARE(box(selector, "comboBoxHour")->currentText(), hour);
    QCOMPARE(box(selector, "comboBoxMinute")->currentText(), minute);
}

void TestDateTimeSelector::everyMinuteOfTheHour()
{
    // Quarter boundaries at 7, 22, 37 and 52; 52 and above go back to "00" of the same hour.
    const QStringList minutes{"00", "15", "30", "45"};
    for (int minute = 0; minute < 60; ++minute) {
        const QString expected = minute < 7    ? minutes[0]
                                 : minute < 22 ? minutes[1]
                                 : minute < 37 ? minutes[2]
                                 : minute < 52 ? minutes[3]
                                               : minutes[0];
        DateTimeSelector selector(1, QDateTime(QDate::currentDate(), QTime(10, minute)));
        QCOMPARE(box(selector, "comboBoxMinute")->currentText(), expected);
        QCOMPARE(box(selector, "comboBoxHour")->currentText(), QStringLiteral("10 AM"));
    }
}

void TestDateTimeSelector::selectedTime_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QTime>("time");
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
    DateTimeSelector selector(1, QDateTime(day, QTime(9, 0)));
    box(selector, "comboBoxHour")->setCurrentText(hour);
    box(selector, "comboBoxMinute")->setCurrentText(minute);
    QCOMPARE(selector.getSelectedTime(), time);
    QCOMPARE(selector.getSelectedDateTime(), QDateTime(day, time));
}

void TestDateTimeSelector::noHourWarnsAndStaysOpen()
{
    DateTimeSelector selector(1, QDateTime(QDate::currentDate(), QTime(6, 30)));
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    selector.accept();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("TARN")});
    QCOMPARE(answerer.seenTexts(),
             QStringList{QStringLiteral("You have not selected a valid hour for the party.")});
    // The program's box, which fits its screen.
    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("Kalvex::FittedMessageBox")});
    QVERIFY(selector.isVisible());
}

void TestDateTimeSelector::confirmationNoKeepsTheChoices()
{
    const QDate day(QDate::currentDate().addDays(10));
    DateTimeSelector selector(1, QDateTime(day, QTime(14, 20)));
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::No);
    selector.accept();
    QCOMPARE(answerer.seenTexts(),
             QStringList{QStringLiteral("Please confirm that you want to create a Party on <b>%1</b> at "
                                        "<b>2:15 PM</b>.")
                             .arg(QLocale().toString(day, QStringLiteral("ddd dd MMM")))});
    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("Kalvex::FittedMessageBox")});
    QVERIFY(selector.isVisible());
    QCOMPARE(selector.getSelectedDateTime(), QDateTime(day, QTime(14, 15)));
}

void TestDateTimeSelector::confirmationYesAccepts()
{
    const QDate day(QDate::currentDate().addDays(2));
    DateTimeSelector selector(1, QDateTime(day, QTime(9, 0)));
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
    DateTimeSelector selector(1, QDateTime(QDate::currentDate().addDays(-5), QTime(10, 0)));
    auto *calendar = selector.findChild<QCalendarWidget *>(QStringLiteral("calendarWidget"));
    QCOMPARE(calendar->minimumDate(), QDate::currentDate());
    QCOMPARE(calendar->selectedDate(), QDate::currentDate());
}

void TestDateTimeSelector::noControlIsCutOff()
{
    DateTimeSelector selector(1, QDateTime(QDate::currentDate().addDays(1), QTime(14, 20)));
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    TARN_VERIFY_READS_WHOLE(&selector);
}

TARN_TEST_MAIN(TestDateTimeSelector)

#include "tst_DateTimeSelector.moc"
