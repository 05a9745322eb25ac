/*
 * Drives the guest list window of a pre-booked order against a real test database and checks what
 * it shows, stores, asks, mails and prints. A test normally inserts one order with its guest list,
 * builds the window on that order, presses its buttons and then reads the tables back over a
 * connection of its own. The tests share one fixture, one database connection and one mail
 * recorder, which init() puts back to a known state before each test while cleanup() undoes
 * changes to the tables. Answers to modal questions are prepared before the press that raises
 * them. Finalising keeps the original order and adds a replacement, so an order count of 1 means
 * nothing was finalised and 2 means it happened once.
 */
#include "CallByName.h"
#include "CapturedMail.h"
#include "CodePlaces.h"
#include "CutOffControls.h"
#include "EditGuestListDlg.h"
#include "ModalAnswerer.h"
#include "MysqlDropProxy.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "PartyOrdersFixture.h"
#include "PdfReadBack.h"
#include "QtAppTestMain.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtCrypto>
#include <QtTest>

// Guest lists of pre-booked orders on the test database: counting guests in and parking,
// allocating and finalising, catered parties, set value bookings, failures and closing.
class TestEditGuestListDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the tests, and init() and cleanup() around each
    // test function, again for each data row. A failed check in initTestCase() stops the whole
    // run; one in init() skips the test that was about to start.
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs the slots in the order of declaration. A slot whose name ends in _data is not a
    // test itself: it supplies the rows for the slot of the same name without the suffix, and the
    // two must keep matching names.
    void addAndRemoveThenPark();
    void quickTapsOnTheGuestCounterAllCount_data();
    void quickTapsOnTheGuestCounterAllCount();
    void allocation_data();
    void allocation();
    void unallocateReturnsTheGuests();
    void cateredOnlyParty_data();
    void cateredOnlyParty();
    void unallocatedCateredGuestsAskFirst();
    void setValueBooking();
    void failedReadOffersOnlyCancel();
    void refusedFinalisationIsShownAndRetriedOnce();
    void finalisedMeanwhileIsToldAndOffersOnlyCancel();
    void finalisationWhoseAnswerWasLostIsMadeOnce_data();
    void finalisationWhoseAnswerWasLostIsMadeOnce();
    void listChangedAfterALostAnswerIsStoredAsShown_data();
    void listChangedAfterALostAnswerIsStoredAsShown();
    void receiptWithoutPrinterDeclinedFinalisesNothing();
    void receiptPrintedOnFinalisation();
    void closesOnlyThroughCancel();

    void warningsKeepTheOrderEditable_data();
    void warningsKeepTheOrderEditable();
    void allocationNeedsTheProduct_data();
    void allocationNeedsTheProduct();
    void failedParkingIsShownAndMailed();
    void untouchedParkingChangesNothingStored();
    void parkingAPartyFinalisedMeanwhileIsTold();
    void namelessPartyProductTotalsAgree();
    void databaseTextsShowAsWritten();
    void noControlIsCutOff_data();
    void noControlIsCutOff();

private:
    // Looks the label up by object name and reads its text as set, whether or not the label can be
    // seen. The result of findChild() is used unchecked, so a name that is not in the window
    // crashes the test instead of failing it.
    QString label(EditGuestListDlg &dialog, const char *name) const
    {
        return dialog.findChild<QLabel *>(QLatin1String(name))->text();
    }
    // Uses click(), which fires the button's signal directly: it needs no shown window, but does
    // nothing on a disabled button. Use userPress() where the press should arrive as mouse input.
    void press(EditGuestListDlg &dialog, const char *name, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            dialog.findChild<QPushButton *>(QLatin1String(name))->click();
    }
    // Types value into the spin box as a user does: a click into it, everything selected,
    // the digits.
    static bool typeInto(EditGuestListDlg &dialog, const char *name, int value)
    {
        // The value must not be negative: a minus sign has no digit value and would be sent as an
        // unrelated key.
        auto *box = dialog.findChild<QSpinBox *>(QLatin1String(name));
        UserDuringWork::click(box);
        // Selecting the old content makes the first digit replace it; otherwise typing 2 into a
        // box showing 0 would add to the old number.
        UserDuringWork::pressKey(box, Qt::Key_A, Qt::ControlModifier);
        // The digit keys follow one another in Qt::Key, so 12 is sent as Key_0 + 1 and then Key_0
        // + 2.
        for (const QChar digit : QString::number(value))
            UserDuringWork::pressKey(box, Qt::Key(Qt::Key_0 + digit.digitValue()));
        // False when the box did not take the number as typed, for instance because it lies above
        // the box's maximum. Callers wrap this in QVERIFY so that a later check does not run on a
        // wrong count.
        return box->value() == value;
    }
    void userPress(EditGuestListDlg &dialog, const char *name)
    {
        UserDuringWork::click(dialog.findChild<QPushButton *>(QLatin1String(name)));
    }
    // The proxy must outlive the returned connection, and the connection must outlive a window
    // built on it. The callers get this from declaring the proxy first, then the connection, then
    // the dialog, as locals are destroyed in reverse order.
    std::unique_ptr<Database> partyThrough(MysqlDropProxy &proxy);
    // Counts over the fixture's own connection, so the result is what the server has committed,
    // even when the window's connection was dropped. Order is a reserved word in SQL and needs the
    // backquotes.
    int orderCount() { return m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM `Order`")).toInt(); }
    // Shown as the pre-bookings list runs it, so that what closes it can be seen.
    static bool showDialog(EditGuestListDlg &dialog)
    {
        // show() returns at once, where exec() would hold the test until the window closed. The
        // wait processes events until the window is on the screen and gives false when that takes
        // too long.
        dialog.show();
        return QTest::qWaitForWindowExposed(&dialog);
    }

    // Must stay above m_orders, which is built from it: members are initialised in the order of
    // their declaration, whatever the initialisers say.
    DatabaseTestFixture m_fixture;
    PartyOrdersFixture m_orders{m_fixture};
    // Its sender is handed to each window in place of a real one, so a test can read afterwards
    // what would have been mailed.
    CapturedMail m_mail;
    // Opened once in initTestCase() and lent to the windows as a raw pointer. Being the last
    // member, it is destroyed first, while the fixture that opened it still exists.
    std::unique_ptr<Database> m_db;
};

namespace {
// Larger than 32 bits can hold (4294967295 is the limit), so an order number squeezed into an int
// anywhere on the way would no longer find its order.
const qint64 kOrder = 6000000001LL;
const QDateTime kWhen(QDate(2030, 5, 4), QTime(1, 0));
}

// A party of six with ten guests recorded and no active catered product, so that no question
// comes before the finalisation; receipts go to a printer that is not there (a PDF, opened).
// The window's database is reached through proxy, which can drop the connection. Null when
// any of it could not be set up.
std::unique_ptr<Database> TestEditGuestListDlg::partyThrough(MysqlDropProxy &proxy)
{
    // The checks are joined with ||, so the first step that fails ends the setup and the later
    // ones are not tried.
    if (!m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6"))
        || !m_orders.insertGuestList(kOrder, 10)
        || !m_fixture.testDb.execute(QStringLiteral("UPDATE Product SET active = 0 WHERE venueProductDbId = 204"))
        || !proxy.isListening())
        return nullptr;
    // With a printer name set, finalising with a receipt goes straight to the receipt extras
    // instead of first asking about a missing printer.
    QSettings().setValue(QStringLiteral("CurrentStandardPrinter"), QStringLiteral("No Such Printer"));
    // Only this connection runs through the proxy. The fixture's own connection stays direct, so
    // the tests can still look at the tables after the window has lost its connection.
    std::unique_ptr<Database> viaProxy = m_fixture.openThrough(proxy.port());
    if (!viaProxy || !viaProxy->lastError.isEmpty() || !viaProxy->setVenueId(PartyOrdersFixture::Venue))
        return nullptr;
    return viaProxy;
}

// Without a working connection none of the tests can say anything, so the run ends here rather
// than failing once per test.
void TestEditGuestListDlg::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_db = m_fixture.open();
    QVERIFY(m_db && m_db->lastError.isEmpty());
}

// Each test must begin with the same tables, settings and empty mail recorder, whatever the one
// before it did or where it stopped.
void TestEditGuestListDlg::init()
{
    // Pins the offset to zero so that times do not depend on the machine the test runs on or on an
    // earlier test.
    DatabaseTestFixture::setUtcOffsetSeconds(0);
    // Several tests set a printer name. receiptWithoutPrinterDeclinedFinalisesNothing() depends on
    // finding none, so the setting must not carry over.
    TestEnvironment::clearSettings();
    QVERIFY(m_orders.reset());
    // m_db is shared, so its venue and its last error are set again here. An error left by a test
    // that provoked one would otherwise be there when the next test starts.
    QVERIFY(m_db->setVenueId(PartyOrdersFixture::Venue));
    m_db->lastError.clear();
    m_mail.reset();
}

// Runs also after a test that stopped at a failed check, which is why the tables are repaired here
// and not at the end of the tests that change them.
void TestEditGuestListDlg::cleanup()
{
    m_fixture.clearInjectedFailure();
    // Undoes the rename made by failedReadOffersOnlyCancel(). After any other test there is no
    // GuestListData_away, the statement fails, and its result is deliberately not looked at.
    m_fixture.testDb.execute(QStringLiteral("RENAME TABLE GuestListData_away TO GuestListData"));
}

// Starts with 4 guests, adds 3 and takes 1 away: 6 recorded, of which 2 are new and still need
// printing. The window must show both numbers, hand the 2 to its caller and store the 6.
void TestEditGuestListDlg::addAndRemoveThenPark()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 4));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), false);
    QVERIFY(showDialog(dialog));
    auto *remove = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRemoveUnallocatedGuest"));
    // Nothing has been added in this window yet, so there is nobody it may take away again.
    QVERIFY(!remove->isEnabled());
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonFinaliseOrder"))->isHidden());
    remove->click(); // guests recorded before the dialog opened stay
    QCOMPARE(label(dialog, "labelGuestsRecorded"), QStringLiteral("4"));

    press(dialog, "pushButtonAddGuestArrived", 3);
    press(dialog, "pushButtonRemoveUnallocatedGuest");
    QCOMPARE(label(dialog, "labelNumToPrint"), QStringLiteral("2"));
    QCOMPARE(label(dialog, "labelGuestsRecorded"), QStringLiteral("6"));
    QCOMPARE(label(dialog, "labelMessage"), QStringLiteral("Mia"));

    press(dialog, "pushButtonParkOrder");
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Read after the window has closed, as its caller does: the object still exists and keeps the
    // count.
    QCOMPARE(dialog.numberToPrint(), 2);
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT guestsRecorded FROM GuestListData "
                                                    "WHERE orderDbId = %1").arg(kOrder)).toInt(), 6);
}

void TestEditGuestListDlg::quickTapsOnTheGuestCounterAllCount_data()
{
    QTest::addColumn<int>("gapMs");
    // Taps this close on one button are double clicks for the window system.
    QTest::newRow("150 ms apart") << 150;
    QTest::newRow("300 ms apart") << 300;
}

// The second of two quick taps can reach the button as a double click instead of a plain press.
// Four guests were there and four taps follow, so a count below 8 means that some taps were
// swallowed.
void TestEditGuestListDlg::quickTapsOnTheGuestCounterAllCount()
{
    QFETCH(int, gapMs);

    // Four guests come in at once, and the counter is tapped four times.
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 4));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), false);
    QVERIFY(showDialog(dialog));
    auto *add = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAddGuestArrived"));
    UserDuringWork user;
    // At 150 ms apart the taps are due at 0, 150, 300 and 450 ms.
    for (int i = 0; i < 4; ++i)
        user.tapAt(i * gapMs, add);
    user.play();
    QVERIFY2(user.finishPlaying(), "the taps were not taken");
    QCOMPARE(label(dialog, "labelGuestsRecorded"), QStringLiteral("8"));
}

// Each row has a party of 6 at $300. The totals give the guest prices: 4 under age add $60, so $15
// each, and 3 under age with 1 over age add $65, so $20 for an over-age guest.
void TestEditGuestListDlg::allocation_data()
{
    QTest::addColumn<int>("recorded");
    QTest::addColumn<int>("underFives");
    QTest::addColumn<int>("voids");
    QTest::addColumn<int>("underAge");
    QTest::addColumn<int>("overAge");
    QTest::addColumn<QString>("total");
    // 10 recorded less 6 included leaves 4. Three are under five and one is left over: 300 + 3 *
    // 15 + 20 = 365.
    QTest::newRow("3 under five") << 10 << 3 << 0 << 3 << 1 << "$365.00";
    // Nine under-fives are entered but just 4 guests need a place, so the number is cut to 4 and
    // nobody is over age: 300 + 4 * 15 = 360.
    QTest::newRow("more under fives than guests") << 10 << 9 << 0 << 4 << 0 << "$360.00";
    // No-shows come off before the rest is shared out: 10 - 2 - 6 leaves 2, one under five and one
    // over age, so 300 + 15 + 20 = 335.
    QTest::newRow("voids first") << 10 << 1 << 2 << 1 << 1 << "$335.00";
    // 4 - 6 is negative and must count as nobody to allocate. The party still pays its full $300.
    QTest::newRow("fewer guests than included") << 4 << 3 << 0 << 0 << 0 << "$300.00";
}

// The window is never shown: labels, spin boxes and click() work without that. The quantities are
// compared in the data as well as on the labels, because the data is what is stored later while
// the labels are what the user agrees to.
void TestEditGuestListDlg::allocation()
{
    QFETCH(int, recorded);
    QFETCH(int, underFives);
    QFETCH(int, voids);
    QFETCH(int, underAge);
    QFETCH(int, overAge);
    QFETCH(QString, total);
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, recorded));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QCOMPARE(label(dialog, "labelGuestsIncluded"), QStringLiteral("6"));
    QCOMPARE(label(dialog, "labelPartyProductText"), QStringLiteral("Party Pack - includes 6 guests"));
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumGuestsUnder5"))->setValue(underFives);
    auto *voidBox = dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumGuestsToVoid"));
    // At most the guests beyond the 6 included can be voided: 4 of 10, and none of 4, where the
    // difference would be negative. setValue() clamps to this range, so a wrong maximum would also
    // spoil the void count set next.
    QCOMPARE(voidBox->maximum(), qMax(0, recorded - 6));
    QCOMPARE(voidBox->minimum(), 0);
    voidBox->setValue(voids);
    press(dialog, "pushButtonAllocateGuests");
    QCOMPARE(dialog.guestListData().underAgeQuantity, underAge);
    QCOMPARE(dialog.guestListData().overAgeQuantity, overAge);
    QCOMPARE(label(dialog, "labelUnderAgeNumber"), QString::number(underAge));
    QCOMPARE(label(dialog, "labelOverAgeNumber"), QString::number(overAge));
    QCOMPARE(label(dialog, "labelOrderTotalCost"), total);
}

// Allocates once and takes it back, to show that unallocating clears both quantities and the voids
// together. If the void stayed, 3 guests would be left to allocate instead of the original 4.
void TestEditGuestListDlg::unallocateReturnsTheGuests()
{
    // The second line is the deposit, entered with a negative price so that it lowers what is
    // outstanding.
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6, 205:-50:0:0")));
    QVERIFY(m_orders.insertGuestList(kOrder, 10));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QCOMPARE(label(dialog, "labelDepositPaid"), QStringLiteral("$-50.00"));
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumGuestsToVoid"))->setValue(1);
    press(dialog, "pushButtonAllocateGuests");
    QCOMPARE(label(dialog, "labelGuestsToAllocate"), QStringLiteral("0"));
    // One of the 10 is voided, which leaves 9 - 6 = 3 over-age guests at $20: 300 + 60 is 360,
    // less the $50 deposit 310.
    QCOMPARE(label(dialog, "labelOutstandingCost"), QStringLiteral("$310.00"));
    press(dialog, "pushButtonUnallocateGuests");
    QCOMPARE(label(dialog, "labelOverAgeNumber"), QStringLiteral("0"));
    QCOMPARE(label(dialog, "labelUnderAgeNumber"), QStringLiteral("0"));
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumGuestsToVoid"))->value(), 0);
    QCOMPARE(label(dialog, "labelGuestsToAllocate"), QStringLiteral("4"));
}

// The guests beyond the 6 included become catered guests without any press: 10 - 6 = 4, while 4 -
// 6 counts as none.
void TestEditGuestListDlg::cateredOnlyParty_data()
{
    QTest::addColumn<int>("recorded");
    QTest::addColumn<int>("catered");
    QTest::newRow("10 recorded, 6 included") << 10 << 4;
    QTest::newRow("fewer recorded than included") << 4 << 0;
}

// Here the party line costs nothing and a catered line stands beside it. The window then places
// the extra guests itself and hides the allocation controls, so finalising has nothing left to
// ask.
void TestEditGuestListDlg::cateredOnlyParty()
{
    QFETCH(int, recorded);
    QFETCH(int, catered);
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:0:6:6, 204:25:1:1")));
    QVERIFY(m_orders.insertGuestList(kOrder, recorded));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QVERIFY(showDialog(dialog));
    // isHidden() tells whether the widget itself was hidden, whatever its parents do. isVisible()
    // would also be false for a widget whose window or parent is not shown.
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("widgetAllocateGuests"))->isHidden());
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("labelOverAgeProductText"))->isHidden());
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("labelPartyProductText"))->isHidden());
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("labelCateredPartyProductText"))->isHidden());
    QCOMPARE(label(dialog, "labelCateredPartyNumber"), QString::number(catered));
    QCOMPARE(dialog.guestListData().cateredPartyQuantity, catered);

    ModalAnswerer answerer; // a question here would stay unanswered and fail the checks
    const int ordersBefore = orderCount();
    press(dialog, "pushButtonFinaliseOrder");
    QVERIFY2(answerer.seenTitles().isEmpty(), qPrintable(answerer.seenTexts().join(';')));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // One more order, not a changed one: the replacement is added and the original row stays.
    QCOMPARE(orderCount(), ordersBefore + 1);
}

// With a paid party and a catered line the window does not place the guests itself, so some can
// still be waiting when the user finalises. It must then ask, and a No has to leave the order and
// the window as they were.
void TestEditGuestListDlg::unallocatedCateredGuestsAskFirst()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6, 204:25:1:1")));
    QVERIFY(m_orders.insertGuestList(kOrder, 10, 1));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QVERIFY(showDialog(dialog));
    // 10 - 6 leaves 4 guests beyond the party, and the window already counts two of them as
    // placed.
    QCOMPARE(label(dialog, "labelGuestsToAllocate"), QStringLiteral("2"));
    ModalAnswerer answerer;
    // The answer has to be ready before the press, because the checks after it expect the question
    // to be over by the time the press returns.
    answerer.pressButton(QMessageBox::No);
    press(dialog, "pushButtonFinaliseOrder");
    QCOMPARE(answerer.seenTexts(),
             QStringList{QStringLiteral("You have not allocated all party guests.  Do you REALLY want "
                                        "to finalise this order with unallocated guests?  This can "
                                        "not be changed later.")});
    // Still just the order inserted above, so the No stopped the finalisation before anything was
    // written.
    QCOMPARE(orderCount(), 1);
    // The window must be usable again after the No, so that the user can go back and allocate the
    // guests.
    QVERIFY(dialog.isEnabled());
    QVERIFY(dialog.isVisible());
}

// A booking without a party product gets another page, with counts instead of an allocation. The
// same order is opened in both modes: finalising offers just the finalise button, and the plain
// guest list can neither be parked nor finalised, leaving Cancel as the way out.
void TestEditGuestListDlg::setValueBooking()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("206:25:2:2, 207:5:0:1")));
    QVERIFY(m_orders.insertGuestList(kOrder, 5));
    {
        // The inner block destroys this window before the second one is opened on the same order.
        EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Set"), true);
        auto *stack = dialog.findChild<QStackedWidget *>(QStringLiteral("stackedWidgetAllocationPart"));
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("pageNonPartyItem"));
        QCOMPARE(label(dialog, "labelNumInitialWristbands"), QStringLiteral("2"));
        QCOMPARE(label(dialog, "labelNumInitialSpectators"), QStringLiteral("1"));
        QCOMPARE(label(dialog, "labelNumGuestsAdded"), QStringLiteral("3"));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonFinaliseOrder"))->text(),
                 QStringLiteral("Finalise and Close Order"));
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("pushButtonParkOrder"))->isHidden());
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("checkBoxPrintReceipt"))->isHidden());
    }
    EditGuestListDlg guests(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Set"), false);
    QVERIFY(guests.findChild<QWidget *>(QStringLiteral("pushButtonParkOrder"))->isHidden());
    QVERIFY(guests.findChild<QWidget *>(QStringLiteral("pushButtonFinaliseOrder"))->isHidden());
    QVERIFY(!guests.findChild<QWidget *>(QStringLiteral("pushButtonCancel"))->isHidden());
}

// When the list cannot be read, showing zeros would look like an empty party and storing them
// would overwrite the real one. So the window has to say that nothing was read, hide what could
// write, and leave Cancel.
void TestEditGuestListDlg::failedReadOffersOnlyCancel()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    // Moving the table away makes the read fail on the server. cleanup() moves it back, also when
    // a check below fails first.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("RENAME TABLE GuestListData TO GuestListData_away")));
    // Created before the window, because the message already appears while the window is built or
    // shown.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QVERIFY(showDialog(dialog));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("TARN")});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QStringLiteral("The guest list of this order could not be read.")),
             qPrintable(answerer.seenTexts().value(0)));
    // No count or amount of a list not read passes for one: they say so.
    for (const char *name : {"labelGuestsRecorded", "labelGuestsIncluded", "labelGuestsToAllocate"})
        QCOMPARE(label(dialog, name), QStringLiteral("Not read"));
    QCOMPARE(notReadMarkText(dialog.findChild<QWidget *>(QStringLiteral("stackedWidgetAllocationPart"))),
             QStringLiteral("The guest list of this order could not be read."));
    for (const char *name : {"pushButtonParkOrder", "pushButtonFinaliseOrder",
                             "pushButtonAllocateGuests", "pushButtonAddGuestArrived"})
        QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("pushButtonCancel"))->isHidden());
    // Calls the handlers directly, past the hidden buttons: they must refuse by themselves to
    // write a list that was not read. The order count and the open window show that they did.
    TARN_CALL_BY_NAME(&dialog, "on_pushButtonFinaliseOrder_clicked");
    TARN_CALL_BY_NAME(&dialog, "on_pushButtonParkOrder_clicked");
    QCOMPARE(orderCount(), 1);
    QVERIFY(dialog.isVisible());
}

// The first press fails in the database, the second one succeeds. The failed try must leave no
// trace in the stored list or in the window's own data, or the no-shows would be taken off twice.
void TestEditGuestListDlg::refusedFinalisationIsShownAndRetriedOnce()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 10));
    // Without an active catered product no question comes before the finalisation.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("UPDATE Product SET active = 0 WHERE venueProductDbId = 204")));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QVERIFY(showDialog(dialog));
    // Two of the 10 guests did not come. The other 2 beyond the party stay unallocated, which
    // raises no question here.
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumGuestsToVoid"))->setValue(2);
    // Refuses inserts into the order table, so the finalisation breaks when it tries to write the
    // replacement order.
    m_fixture.injectFailure(QStringLiteral("Order"), QStringLiteral("INSERT"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    press(dialog, "pushButtonFinaliseOrder");
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("TARN")});
    QVERIFY2(answerer.seenTexts().value(0).contains(QStringLiteral("injected failure")),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.isEnabled());
    const auto mails = m_mail.sent();
    QCOMPARE(mails.size(), 1);
    // The place in the code is turned into a fixed mark first, so the check survives changes to
    // the code that reports the error.
    QVERIFY2(withCodePlacesMarked(mails.first().first).startsWith(QStringLiteral("Error in <place>")),
             qPrintable(mails.first().first));

    m_fixture.clearInjectedFailure();
    press(dialog, "pushButtonFinaliseOrder");
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The two no-shows come off once.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT guestsRecorded FROM GuestListData")).toInt(), 8);
    // One no-show entry holds the number for the party, so a second row here would come from the
    // failed try.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM NoShow")).toInt(), 1);
}

// Another administrator finalised the party while this window was open.
void TestEditGuestListDlg::finalisedMeanwhileIsToldAndOffersOnlyCancel()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 10));
    // Without an active catered product no question comes before the finalisation.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("UPDATE Product SET active = 0 WHERE venueProductDbId = 204")));
    // Lets the receipt get as far as its extras dialog, so the check below that nothing was opened
    // means something.
    QSettings().setValue(QStringLiteral("CurrentStandardPrinter"), QStringLiteral("No Such Printer"));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QVERIFY(showDialog(dialog));
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxPrintReceipt"))->setChecked(true);
    QWidget *finalise = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonFinaliseOrder"));

    // A second connection to the same database plays the other administrator. It finalises with
    // the very data this window holds, and returns the new order's number through the last
    // argument.
    const std::unique_ptr<Database> other = m_fixture.open();
    QVERIFY(other && other->setVenueId(PartyOrdersFixture::Venue));
    qint64 otherOrder = -1;
    const QString error = other->finaliseGuestListData(kOrder, dialog.guestListData(), 0, otherOrder);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(orderCount(), 2);

    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    // Answers are given in the order in which the dialogs come: first OK in the receipt extras,
    // then OK on the message that the party is already finalised.
    answerer.pressButton(QStringLiteral("OK"));
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(finalise);
    QCOMPARE(answerer.seenTitles(), (QStringList{QStringLiteral("Receipt Extras"), QStringLiteral("TARN")}));
    QVERIFY2(answerer.seenTexts().value(1).contains(QStringLiteral("already finalised")),
             qPrintable(answerer.seenTexts().value(1)));
    // Nothing more was written, no receipt printed, nothing is left to finalise or park, and
    // no error is mailed.
    QVERIFY(opened.urls().isEmpty());
    QCOMPARE(orderCount(), 2);
    // The replacement made by the other administrator has as many lines as the original, since
    // nobody was allocated. Any lines added by this window's press would make the numbers differ.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM OrderProduct WHERE "
                                                    "orderDbId <> %1").arg(kOrder)).toInt(),
             m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM OrderProduct WHERE "
                                                    "orderDbId = %1").arg(kOrder)).toInt());
    for (const char *name : {"pushButtonParkOrder", "pushButtonFinaliseOrder",
                             "pushButtonAllocateGuests", "pushButtonUnallocateGuests"})
        QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
    QVERIFY(m_mail.sent().isEmpty());
    QVERIFY(dialog.isVisible());

    // Cancel closes it at once: nothing typed here can be lost any more.
    answerer.clearSeen();
    UserDuringWork::click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonCancel")));
    QVERIFY(answerer.seenTitles().isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestEditGuestListDlg::finalisationWhoseAnswerWasLostIsMadeOnce_data()
{
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<bool>("commitReachedServer");
    // This window's press reached the server's COMMIT, whose answer never came back: the user
    // was told that it may have been saved, and presses again.
    QTest::newRow("with a receipt, saved") << true << true;
    QTest::newRow("without a receipt, saved") << false << true;
    // The COMMIT never arrived: the press again finalises the party.
    QTest::newRow("with a receipt, not saved") << true << false;
}

// A lost answer to COMMIT leaves the client unable to tell whether the server saved the order. The
// test presses twice and expects the same end for both truths: one replacement order and, if asked
// for, one receipt.
void TestEditGuestListDlg::finalisationWhoseAnswerWasLostIsMadeOnce()
{
    QFETCH(bool, receipt);
    QFETCH(bool, commitReachedServer);
    // Declared before the connection and the window so that it is destroyed after them.
    MysqlDropProxy proxy(m_fixture.testDb.host(), m_fixture.testDb.port());
    const std::unique_ptr<Database> viaProxy = partyThrough(proxy);
    QVERIFY2(viaProxy, "the party, or the connection through the proxy, could not be set up");
    EditGuestListDlg dialog(viaProxy.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QVERIFY(showDialog(dialog));
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxPrintReceipt"))->setChecked(receipt);
    QWidget *finalise = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonFinaliseOrder"));
    // The receipt extras come before the write on both presses, so the same list starts the
    // expected titles each time.
    const QStringList extras = receipt ? QStringList{QStringLiteral("Receipt Extras")} : QStringList();

    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    // AfterAnswer lets the server carry out the COMMIT and cuts the connection before the window
    // hears of it. BeforeCommand cuts it earlier, and the server rolls the open transaction back.
    proxy.dropAt(QStringLiteral("query: COMMIT"), 1,
                 commitReachedServer ? MysqlDropProxy::Drop::AfterAnswer
                                     : MysqlDropProxy::Drop::BeforeCommand);
    if (receipt)
        answerer.pressButton(QStringLiteral("OK"));
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(finalise);
    QVERIFY(proxy.hasDropped());
    QCOMPARE(answerer.seenTitles(), extras + QStringList{QStringLiteral("TARN")});
    QVERIFY2(answerer.seenTexts().last().contains(QStringLiteral("may have been saved")),
             qPrintable(answerer.seenTexts().join(QLatin1Char('\n'))));
    // Whether the party is finalised is not known: no receipt yet.
    QVERIFY(opened.urls().isEmpty());
    // The button has to stay, because pressing again is how the user finds out what happened.
    QVERIFY(finalise->isVisible());
    // Read over the direct connection: 2 when the COMMIT was carried out, 1 when the transaction
    // was rolled back. This confirms that the drop happened where the row wants it.
    QCOMPARE(orderCount(), commitReachedServer ? 2 : 1);
    // Clears whatever the first press may have mailed, so that the check at the end judges the
    // second press alone.
    m_mail.reset();

    answerer.clearSeen();
    if (receipt)
        answerer.pressButton(QStringLiteral("OK"));
    // Only a party that the first press had already finalised brings a message now. In the other
    // case the second press is an ordinary finalisation and closes the window silently.
    if (commitReachedServer)
        answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(finalise);
    // Finalised once, told where the earlier press had done it, and one receipt.
    QCOMPARE(answerer.seenTitles(),
             extras + (commitReachedServer ? QStringList{QStringLiteral("TARN")} : QStringList()));
    if (commitReachedServer)
        QVERIFY2(answerer.seenTexts().last().contains(QStringLiteral("finalised by your earlier press")),
                 qPrintable(answerer.seenTexts().last()));
    // The same number in all rows: the second press either recognised the earlier order or made
    // the only one.
    QCOMPARE(orderCount(), 2);
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM NoShow")).toInt(), 0);
    // The first press printed nothing, so the one receipt comes from the second press in both
    // cases.
    QCOMPARE(opened.urls().size(), receipt ? 1 : 0);
    QVERIFY(m_mail.sent().isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestEditGuestListDlg::listChangedAfterALostAnswerIsStoredAsShown_data()
{
    // The first press allocates 1 of the 4 guests beyond the party's 6 as under five (3 over
    // age, 1 under age, no no-shows); after its answer was lost the user changes the list.
    QTest::addColumn<int>("underFives");
    QTest::addColumn<int>("noShows");
    QTest::addColumn<QString>("storedCounts"); // recorded|over age|under age
    QTest::addColumn<bool>("commitReachedServer");
    // 10 recorded, 4 of them beyond the party: 3 under five leave 1 over age, hence 10, 1 and 3.
    // The no-shows are none, so the recorded count stays.
    QTest::newRow("other under-fives, first press saved") << 3 << 0 << "10|1|3" << true;
    // Two no-shows lower the count to 8. 8 - 6 leaves 2 guests, one under five and one over age,
    // hence 8, 1 and 1.
    QTest::newRow("two no-shows, first press saved") << 1 << 2 << "8|1|1" << true;
    QTest::newRow("two no-shows, first press not saved") << 1 << 2 << "8|1|1" << false;
}

// The user finalises with a receipt, the answer is lost, and the list is changed before the
// press again: the party holds what the window shows, once, and the one receipt prints it.
void TestEditGuestListDlg::listChangedAfterALostAnswerIsStoredAsShown()
{
    // The first press may already have stored the old list. Pressing again after a change must
    // then bring that order up to date rather than report the old one as done, and must not add a
    // second order.
    QFETCH(int, underFives);
    QFETCH(int, noShows);
    QFETCH(QString, storedCounts);
    QFETCH(bool, commitReachedServer);
    MysqlDropProxy proxy(m_fixture.testDb.host(), m_fixture.testDb.port());
    const std::unique_ptr<Database> viaProxy = partyThrough(proxy);
    QVERIFY2(viaProxy, "the party, or the connection through the proxy, could not be set up");
    EditGuestListDlg dialog(viaProxy.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QVERIFY(showDialog(dialog));
    UserDuringWork::click(dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxPrintReceipt")));
    QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxPrintReceipt"))->isChecked());
    QVERIFY(typeInto(dialog, "spinBoxNumGuestsUnder5", 1));
    userPress(dialog, "pushButtonAllocateGuests");
    const QString firstTotal = label(dialog, "labelOrderTotalCost");
    // 300 for the party, 3 over age at $20 and 1 under age at $15.
    QCOMPARE(firstTotal, QStringLiteral("$375.00"));

    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    proxy.dropAt(QStringLiteral("query: COMMIT"), 1,
                 commitReachedServer ? MysqlDropProxy::Drop::AfterAnswer
                                     : MysqlDropProxy::Drop::BeforeCommand);
    answerer.pressButton(QStringLiteral("OK"));
    answerer.pressButton(QMessageBox::Ok);
    userPress(dialog, "pushButtonFinaliseOrder");
    QVERIFY(proxy.hasDropped());
    QVERIFY2(answerer.seenTexts().last().contains(QStringLiteral("may have been saved")),
             qPrintable(answerer.seenTexts().join(QLatin1Char('\n'))));
    QVERIFY(opened.urls().isEmpty());
    QVERIFY(dialog.isEnabled());

    // The user corrects the list on the screen and presses again.
    userPress(dialog, "pushButtonUnallocateGuests");
    QVERIFY(typeInto(dialog, "spinBoxNumGuestsToVoid", noShows));
    QVERIFY(typeInto(dialog, "spinBoxNumGuestsUnder5", underFives));
    userPress(dialog, "pushButtonAllocateGuests");
    const QString shownTotal = label(dialog, "labelOrderTotalCost");
    // Were the two totals equal, the receipt check at the end could not tell the new list from the
    // old one. They are 365 or 335 against 375.
    QVERIFY(shownTotal != firstTotal);
    answerer.clearSeen();
    m_mail.reset();
    answerer.pressButton(QStringLiteral("OK"));
    if (commitReachedServer)
        answerer.pressButton(QMessageBox::Ok);
    userPress(dialog, "pushButtonFinaliseOrder");
    QCOMPARE(answerer.seenTitles(),
             QStringList{QStringLiteral("Receipt Extras")}
                 + (commitReachedServer ? QStringList{QStringLiteral("TARN")} : QStringList()));
    if (commitReachedServer)
        QVERIFY2(answerer.seenTexts().last().contains(QStringLiteral("now holds what this window shows")),
                 qPrintable(answerer.seenTexts().last()));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(m_mail.sent().isEmpty());

    // One replacement order, holding the list as the window showed it.
    QCOMPARE(orderCount(), 2);
    // A subquery and not a number: it finds the replacement through the link on the original
    // order, and is put into the queries below. If the original did not point to the order that
    // holds the guests, those checks would find nothing.
    const QString newOrder = QStringLiteral("(SELECT replacedByOrderDbId FROM `Order` WHERE orderDbId = %1)").arg(kOrder);
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT guestsRecorded, overAgeQuantity, underAgeQuantity FROM "
                                           "GuestListData WHERE orderDbId = %1").arg(newOrder)),
             QStringList{storedCounts});
    // The parts are recorded, over age and under age, as in the stored row. Index 1 belongs to
    // product 202 and index 2 to product 203.
    const QStringList counts = storedCounts.split(QLatin1Char('|'));
    // A group without rows does not appear in the query's result, so a count of zero must not give
    // an expected line. "10|1|3" expects "202|1" and "203|3".
    QStringList guestLines;
    if (counts.at(1).toInt() > 0)
        guestLines << QStringLiteral("202|%1").arg(counts.at(1));
    if (counts.at(2).toInt() > 0)
        guestLines << QStringLiteral("203|%1").arg(counts.at(2));
    // Counts lines, one per guest, and leaves out the party's own line. Lines from the first press
    // that were left beside the new ones would raise the counts.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT venueProductDbId, COUNT(*) FROM OrderProduct WHERE orderDbId = %1 "
                                           "AND venueProductDbId <> 201 GROUP BY 1 ORDER BY 1").arg(newOrder)),
             guestLines);
    // Nobody missing means no row at all, not a row with zero.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT number FROM NoShow WHERE orderDbId = %1").arg(newOrder)),
             noShows > 0 ? QStringList{QString::number(noShows)} : QStringList());

    // One receipt, of what is stored: its total is the stored lines' sum, which the window
    // showed.
    const QString storedTotal = QStringLiteral("$%1").arg(
        m_fixture.testDb.scalar(QStringLiteral("SELECT SUM(price) FROM OrderProduct WHERE orderDbId = %1").arg(newOrder))
            .toDouble(), 0, 'f', 2);
    QCOMPARE(storedTotal, shownTotal);
    QCOMPARE(opened.urls().size(), 1);
    const PrintedText receipt = PdfReadBack::printedText(opened.urls().first().toLocalFile());
    QVERIFY2(receipt.contains(storedTotal), qPrintable(receipt.asRead()));
    // The first list's total must not appear, as that would mean the receipt was made from the
    // data of the first press.
    QVERIFY2(!receipt.contains(firstTotal), qPrintable(receipt.asRead()));
}

// Two ways to back out before anything is written: refusing to go on without a printer, and
// closing the receipt extras. All 6 guests are included in the party, so no question about
// unallocated guests gets in between.
void TestEditGuestListDlg::receiptWithoutPrinterDeclinedFinalisesNothing()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 6));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QVERIFY(showDialog(dialog));
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxPrintReceipt"))->setChecked(true);
    ModalAnswerer answerer;
    // init() cleared the settings, so no printer is set and this question comes up.
    answerer.pressButton(QMessageBox::No);
    press(dialog, "pushButtonFinaliseOrder");
    QVERIFY(answerer.seenTexts().value(0).startsWith(QStringLiteral("You have not set a printer.")));
    QCOMPARE(orderCount(), 1);
    QVERIFY(dialog.isVisible());

    // Closing the extras dialog without OK finalises nothing either.
    QSettings().setValue(QStringLiteral("CurrentStandardPrinter"), QStringLiteral("Front Desk"));
    answerer.reject();
    press(dialog, "pushButtonFinaliseOrder");
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Receipt Extras"));
    QCOMPARE(orderCount(), 1);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.isEnabled());
}

// The plain case of a party with nobody to allocate: the extras dialog is the one thing that
// appears, one document is opened, and the window closes as accepted.
void TestEditGuestListDlg::receiptPrintedOnFinalisation()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 6));
    QSettings().setValue(QStringLiteral("CurrentStandardPrinter"), QStringLiteral("No Such Printer"));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QVERIFY(showDialog(dialog));
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxPrintReceipt"))->setChecked(true);
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.pressButton(QStringLiteral("OK"));
    press(dialog, "pushButtonFinaliseOrder");
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Receipt Extras")});
    QCOMPARE(opened.urls().size(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Guests counted in but not yet parked exist just in this window, so closing it by accident would
// lose them. The usual ways out are refused, and Cancel asks once something has changed.
void TestEditGuestListDlg::closesOnlyThroughCancel()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 6));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A plain QDialog is left by close() and by Escape. Here both must have no effect, even though
    // nothing has been changed yet.
    dialog.close();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());

    // One added guest is the change that makes Cancel ask. No keeps the window, Yes gives the
    // guest up.
    press(dialog, "pushButtonAddGuestArrived");
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::No);
    press(dialog, "pushButtonCancel");
    QCOMPARE(answerer.seenTexts(),
             QStringList{QStringLiteral("You have made changes.  Do you really want to close and lose them?")});
    QVERIFY(dialog.isVisible());
    answerer.pressButton(QMessageBox::Yes);
    press(dialog, "pushButtonCancel");
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Still 6 and not 7: the added guest was never written.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT guestsRecorded FROM GuestListData")).toInt(), 6);
}

void TestEditGuestListDlg::warningsKeepTheOrderEditable_data()
{
    QTest::addColumn<QString>("products");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("warning");
    // Head office edited the over-age product after the booking: a new row with a new key.
    QTest::newRow("line names an edited product")
        << "UPDATE Product SET active = 0 WHERE venueProductDbId = 202; "
           "INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, "
           "numberOfWristbands, price, active, partyItemStatus, oldVenueProductDbId) VALUES "
           "(212, 8, 'Extra Adult', 1, 1, 22, 1, 'OverAgeItem', 202)"
        << "201:300:6:6, 202:18:1:1"
        << "overAgeProductDbId is already 202, but we have just found it to be 212.";
    // Product 213 joins the active 202. The expected text stops before the number, so the check
    // holds whichever of the two is found first.
    QTest::newRow("two active over-age products")
        << "INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, "
           "numberOfWristbands, price, active, partyItemStatus) VALUES "
           "(213, 8, 'Extra Adult Weekend', 1, 1, 24, 1, 'OverAgeItem')"
        << "201:300:6:6"
        << "overAgeProductDbId is already ";
}

// Opens the same party twice, first to park it and then to finalise it. The warning has to appear
// both times without blocking the work, and the guests must be charged at the product the window
// settled on.
void TestEditGuestListDlg::warningsKeepTheOrderEditable()
{
    QFETCH(QString, products);
    QFETCH(QString, lines);
    QFETCH(QString, warning);
    QVERIFY(m_fixture.testDb.execute(products));
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, lines));
    QVERIFY(m_orders.insertGuestList(kOrder, 8));

    // Parked: the warning is shown, the guests can still be counted in.
    {
        // The warning comes up while the window opens, so its answer is prepared before the window
        // is built. The block ends the first window and its answerer before the second pair is
        // made.
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), false);
        QVERIFY(showDialog(dialog));
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("TARN")});
        QVERIFY2(answerer.seenTexts().value(0).contains(warning), qPrintable(answerer.seenTexts().value(0)));
        QVERIFY(answerer.seenTexts().value(0).contains(QStringLiteral("Overwriting and possibly stuffing things up.")));
        press(dialog, "pushButtonAddGuestArrived");
        press(dialog, "pushButtonParkOrder");
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    // 8 were recorded and one was added despite the warning.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT guestsRecorded FROM GuestListData")).toInt(), 9);

    // Finalised: the guests go to the venue's current over-age product.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QVERIFY(showDialog(dialog));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("TARN")});
    // Taken from the window instead of written into the test, because which product wins differs
    // between the rows. It is read before finalising, while the list is still open.
    const int overAgeProduct = dialog.guestListData().overAgeProductDbId;
    QVERIFY(overAgeProduct > 0);
    // 9 - 6 leaves 3 guests: 1 under five and 2 over age, the numbers expected below.
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumGuestsUnder5"))->setValue(1);
    press(dialog, "pushButtonAllocateGuests");
    QCOMPARE(label(dialog, "labelGuestsToAllocate"), QStringLiteral("0"));
    press(dialog, "pushButtonFinaliseOrder");
    // Still just the warning from opening: with nobody left unallocated, finalising asks nothing.
    QCOMPARE(answerer.seenTitles().size(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The allocated guests' lines: one line per guest at the product's own price.
    QMap<int, int> expected{{203, 1}};
    expected[overAgeProduct] += 2;
    QStringList expectedLines;
    for (auto line = expected.constBegin(); line != expected.constEnd(); ++line)
        expectedLines << QStringLiteral("%1|%2").arg(line.key()).arg(line.value());
    // Comparing the prices keeps out lines charged at another price than the product's own, such
    // as the old one at 18, which would show up here as missing guests.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT OrderProduct.venueProductDbId, COUNT(*) FROM OrderProduct "
                                           "JOIN `Order` ON `Order`.orderDbId = OrderProduct.orderDbId "
                                           "JOIN Product ON Product.venueProductDbId = OrderProduct.venueProductDbId "
                                           "WHERE preBookedIsFinalised = 1 AND OrderProduct.price = Product.price "
                                           "AND OrderProduct.venueProductDbId <> 201 "
                                           "GROUP BY OrderProduct.venueProductDbId ORDER BY 1")),
             expectedLines);
}

void TestEditGuestListDlg::allocationNeedsTheProduct_data()
{
    QTest::addColumn<int>("missingProduct");
    QTest::addColumn<int>("underFives");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("guestLines");
    // In each row 4 guests are beyond the party. Two of them need the under-age product, which is
    // missing, so the whole allocation is refused and no guest line is written.
    QTest::newRow("no under-age product, under-fives given") << 203 << 2 << "no product for guests under 5" << "";
    // A missing product does not matter while nobody needs it: with no under-fives, all 4 go to
    // the over-age product.
    QTest::newRow("no under-age product, nobody under five") << 203 << 0 << "" << "202|4";
    // One under five leaves 3 guests for the missing over-age product, so this is refused too.
    QTest::newRow("no over-age product, guests left over") << 202 << 1 << "no product for extra guests" << "";
    // The 4 under-fives use up all the guests, and the missing over-age product is not needed.
    QTest::newRow("no over-age product, all under five") << 202 << 4 << "" << "203|4";
}

// An allocation that cannot place everyone must place nobody. After the refusal the party can
// still be finalised, but the order may hold no guest line made up for the missing product.
void TestEditGuestListDlg::allocationNeedsTheProduct()
{
    QFETCH(int, missingProduct);
    QFETCH(int, underFives);
    QFETCH(QString, refusal);
    QFETCH(QString, guestLines);
    // Without a catered product no question comes before the finalisation.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("UPDATE Product SET active = 0 WHERE venueProductDbId IN (204, %1)")
                                         .arg(missingProduct)));
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 10));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QVERIFY(showDialog(dialog));
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumGuestsUnder5"))->setValue(underFives);
    ModalAnswerer answerer;
    if (!refusal.isEmpty())
        answerer.pressButton(QMessageBox::Ok);
    press(dialog, "pushButtonAllocateGuests");
    if (refusal.isEmpty()) {
        QVERIFY2(answerer.seenTitles().isEmpty(), qPrintable(answerer.seenTexts().join(';')));
        QCOMPARE(label(dialog, "labelGuestsToAllocate"), QStringLiteral("0"));
    } else {
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Guests Not Allocated")});
        QVERIFY2(answerer.seenTexts().value(0).contains(refusal), qPrintable(answerer.seenTexts().value(0)));
        // Both stay zero, even for the row where the under-age product exists and one guest could
        // have been placed.
        QCOMPARE(dialog.guestListData().underAgeQuantity, 0);
        QCOMPARE(dialog.guestListData().overAgeQuantity, 0);
        QCOMPARE(label(dialog, "labelGuestsToAllocate"), QStringLiteral("4"));
    }

    // In the refused rows 4 guests are still unallocated, but without a catered product the window
    // closes without asking.
    press(dialog, "pushButtonFinaliseOrder");
    QVERIFY(!dialog.isVisible());
    // Never a line for a product that does not exist.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM OrderProduct WHERE venueProductDbId < 1")).toInt(), 0);
    const QStringList expectedLines = guestLines.isEmpty() ? QStringList() : QStringList{guestLines};
    // Leaves out the party's own line and the original order, so what remains are the guest lines
    // of the replacement.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT venueProductDbId, COUNT(*) FROM OrderProduct WHERE venueProductDbId <> 201 "
                                           "AND orderDbId <> %1 GROUP BY venueProductDbId").arg(kOrder)),
             expectedLines);
}

// A failed write while parking must keep the window open with its data, show a short message with
// the reason in the details, and send one mail. The database has to stay as it was.
void TestEditGuestListDlg::failedParkingIsShownAndMailed()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 6));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), false);
    QVERIFY(showDialog(dialog));
    press(dialog, "pushButtonAddGuestArrived");
    // Set after the window has read the list, so that just the update made by parking is refused.
    m_fixture.injectFailure(QStringLiteral("GuestListData"), QStringLiteral("UPDATE"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    press(dialog, "pushButtonParkOrder");
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("TARN")});
    QCOMPARE(answerer.seenTexts(),
             QStringList{QStringLiteral("An error was experienced editing the order.  Vornholm have been notified.")});
    // The user is told why, too: the database's reason stands in the details.
    QVERIFY2(answerer.seenDetails().value(0).contains(QStringLiteral("Error updating Guest List Data.")),
             qPrintable(answerer.seenDetails().value(0)));
    QVERIFY(dialog.isVisible());
    const auto mails = m_mail.sent();
    QCOMPARE(mails.size(), 1);
    QVERIFY2(withCodePlacesMarked(mails.first().first)
                 .startsWith(QStringLiteral("ERROR TO INVESTIGATE: Error in <place>")),
             qPrintable(mails.first().first));
    // The mail names the step that failed.
    QVERIFY2(mails.first().second.contains(QStringLiteral("Error updating Guest List Data.")),
             qPrintable(mails.first().second));
    QVERIFY(mails.first().second.contains(QStringLiteral("injected failure")));
    // The added guest made it 7 in the window, but the update was refused and the stored count is
    // still 6.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT guestsRecorded FROM GuestListData")).toInt(), 6);
}

// Counts that hold no value are no zeros: parking the list as it was read leaves them so.
void TestEditGuestListDlg::untouchedParkingChangesNothingStored()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 6));
    // Sets both counts to NULL before the snapshot below, so the comparison starts from a list
    // without these counts.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "UPDATE GuestListData SET overAgeQuantity = NULL, underAgeQuantity = NULL WHERE orderDbId = %1").arg(kOrder)));
    const QStringList before = m_fixture.rows(QStringLiteral("SELECT * FROM GuestListData"));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), false);
    QVERIFY(showDialog(dialog));
    userPress(dialog, "pushButtonParkOrder");
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Nobody was added in this window, so there is nothing new to print.
    QCOMPARE(dialog.numberToPrint(), 0);
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT * FROM GuestListData")), before);
    // QUOTE() gives the bare word NULL for a missing value and puts quotes around anything else,
    // so a stored zero would be told apart here.
    QVERIFY(m_fixture.rows(QStringLiteral("SELECT QUOTE(overAgeQuantity) FROM GuestListData")) == QStringList{"NULL"});
}

// Parking comes too late: the party was finalised over another connection. The two guests added
// here must not reach the finalised list, and the user must be told instead of believing them
// saved.
void TestEditGuestListDlg::parkingAPartyFinalisedMeanwhileIsTold()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 6));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), false);
    QVERIFY(showDialog(dialog));
    press(dialog, "pushButtonAddGuestArrived", 2);

    // Another administrator finalises the party with the list as it was.
    const std::unique_ptr<Database> other = m_fixture.open();
    QVERIFY(other && other->setVenueId(PartyOrdersFixture::Venue));
    qint64 replacement = -1;
    // The window's data already contains its two added guests, 8 in total. Setting the count back
    // to 6 gives the list as the other administrator would have read it.
    GuestListData asStored = dialog.guestListData();
    asStored.guestsRecorded = 6;
    const QString error = other->finaliseGuestListData(kOrder, asStored, 0, replacement);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonParkOrder")));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("TARN")});
    QVERIFY2(answerer.seenTexts().value(0).contains(QStringLiteral("already been finalised")),
             qPrintable(answerer.seenTexts().value(0)));
    // The window stays open with nothing left to park or finalise; the finalised list is
    // as it was stored, and nothing is mailed.
    QVERIFY(dialog.isVisible());
    for (const char *name : {"pushButtonParkOrder", "pushButtonFinaliseOrder"})
        QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
    // Looks at the replacement order, where the finalised list now stands. A park that had gone
    // through to it would have made this 8.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT guestsRecorded FROM GuestListData "
                                                    "WHERE orderDbId = %1").arg(replacement)).toInt(),
             6);
    QVERIFY(m_mail.sent().isEmpty());
}

// The party product's label is hidden here, yet its price must still count in the window and on
// the receipt: 8 - 6 = 2 over-age guests make 300 + 2 * 20 = 340, less the 50 deposit 290.
void TestEditGuestListDlg::namelessPartyProductTotalsAgree()
{
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("UPDATE Product SET name = '' WHERE venueProductDbId = 201; "
                                                    "UPDATE Product SET active = 0 WHERE venueProductDbId = 204")));
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6, 205:-50:0:0")));
    QVERIFY(m_orders.insertGuestList(kOrder, 8));
    QSettings().setValue(QStringLiteral("CurrentStandardPrinter"), QStringLiteral("No Such Printer"));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QVERIFY(showDialog(dialog));
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("labelPartyProductText"))->isHidden());
    press(dialog, "pushButtonAllocateGuests");
    const QString total = label(dialog, "labelOrderTotalCost");
    const QString outstanding = label(dialog, "labelOutstandingCost");
    QCOMPARE(total, QStringLiteral("$340.00"));
    QCOMPARE(outstanding, QStringLiteral("$290.00"));

    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxPrintReceipt"))->setChecked(true);
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.pressButton(QStringLiteral("OK"));
    press(dialog, "pushButtonFinaliseOrder");
    QCOMPARE(opened.urls().size(), 1);
    // Reads the text back out of the opened document, so the totals are compared with what the
    // customer would hold and not with the window's own figures.
    const PrintedText receipt = PdfReadBack::printedText(opened.urls().first().toLocalFile());
    QVERIFY2(receipt.contains(QStringLiteral("Party - includes 6 guests")), qPrintable(receipt.asRead()));
    QVERIFY2(receipt.contains(total), qPrintable(receipt.asRead()));
    QVERIFY2(receipt.contains(outstanding), qPrintable(receipt.asRead()));
}

// Names and titles come from the database and may hold markup or a percent sign with a digit. They
// have to appear letter for letter, neither rendered nor taken for a placeholder to fill in.
void TestEditGuestListDlg::databaseTextsShowAsWritten()
{
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("UPDATE Product SET name = '<b>Party</b> %1 & Co' WHERE venueProductDbId = 201; "
                                                    "UPDATE Product SET name = '<i>Adult</i>' WHERE venueProductDbId = 202")));
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6, 204:25:1:1")));
    QVERIFY(m_orders.insertGuestList(kOrder, 8));
    const QString title = QStringLiteral("<h1>Mia</h1> <img src=x>");
    EditGuestListDlg guests(m_db.get(), &m_mail.sender, kOrder, title, false);
    auto *message = guests.findChild<QLabel *>(QStringLiteral("labelMessage"));
    QCOMPARE(message->text(), title);
    // text() returns what was set even when the label would render it as rich text, so comparing
    // the text is not enough and the format is checked as well.
    QCOMPARE(message->textFormat(), Qt::PlainText);

    EditGuestListDlg finalise(m_db.get(), &m_mail.sender, kOrder, title, true);
    // The %1 inside the name must survive the adding of the guest count. Filling the name in first
    // and then replacing the next placeholder would put the 6 into the name.
    QCOMPARE(label(finalise, "labelPartyProductText"), QStringLiteral("<b>Party</b> %1 & Co - includes 6 guests"));
    QCOMPARE(label(finalise, "labelOverAgeProductText"), QStringLiteral("<i>Adult</i>"));
    for (const char *name : {"labelPartyProductText", "labelOverAgeProductText", "labelUnderAgeProductText",
                             "labelCateredPartyProductText"})
        QVERIFY2(finalise.findChild<QLabel *>(QLatin1String(name))->textFormat() == Qt::PlainText, name);
}

// One row for each layout of the window: counting guests in, finalising a party with catering and
// deposit, and finalising a booking without a party product.
void TestEditGuestListDlg::noControlIsCutOff_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<bool>("finaliseMode");
    QTest::newRow("guest list") << "201:300:6:6" << false;
    QTest::newRow("finalising a party") << "201:300:6:6, 204:25:1:1, 205:-50:0:0" << true;
    QTest::newRow("finalising a set value booking") << "206:25:2:2, 207:5:0:1" << true;
}

void TestEditGuestListDlg::noControlIsCutOff()
{
    QFETCH(QString, lines);
    QFETCH(bool, finaliseMode);
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, lines));
    QVERIFY(m_orders.insertGuestList(kOrder, 9, 1, 1));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia's 7th birthday"), finaliseMode);
    // The window is shown before it is judged, because the sizes of its controls are settled when
    // the layout is applied.
    QVERIFY(showDialog(dialog));
    TARN_VERIFY_READS_WHOLE(&dialog);
}

// Supplies main() for this test class. The class and its Q_OBJECT stand in this source file and
// not in a header, so the moc output has to be included below.
TARN_QTAPP_TEST_MAIN(TestEditGuestListDlg)

#include "tst_EditGuestListDlg.moc"
