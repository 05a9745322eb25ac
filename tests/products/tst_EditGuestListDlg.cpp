#include "CapturedMail.h"
#include "EditGuestListDlg.h"
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "PartyOrdersFixture.h"
#include "TestEnvironment.h"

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
    void initTestCase();
    void init();
    void cleanup();

    void addAndRemoveThenPark();
    void allocation_data();
    void allocation();
    void unallocateReturnsTheGuests();
    void cateredOnlyParty_data();
    void cateredOnlyParty();
    void unallocatedCateredGuestsAskFirst();
    void setValueBooking();
    void failedReadOffersOnlyCancel();
    void refusedFinalisationIsShownAndRetriedOnce();
    void receiptWithoutPrinterDeclinedFinalisesNothing();
    void receiptPrintedOnFinalisation();
    void closesOnlyThroughCancel();

private:
    QString label(EditGuestListDlg &dialog, const char *name) const
    {
        return dialog.findChild<QLabel *>(QLatin1String(name))->text();
    }
    void press(EditGuestListDlg &dialog, const char *name, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            dialog.findChild<QPushButton *>(QLatin1String(name))->click();
    }
    int orderCount() { return m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM `Order`")).toInt(); }

    DatabaseTestFixture m_fixture;
    PartyOrdersFixture m_orders{m_fixture};
    CapturedMail m_mail;
    std::unique_ptr<Database> m_db;
};

namespace {
const qint64 kOrder = 6000000001LL;
const QDateTime kWhen(QDate(2030, 5, 4), QTime(1, 0));
}

void TestEditGuestListDlg::initTestCase()
{
    if (!m_fixture.testDb.isAvailable())
        QSKIP(qPrintable(m_fixture.testDb.skipReason()));
    m_db = m_fixture.open();
    QVERIFY(m_db && m_db->lastError.isEmpty());
}

void TestEditGuestListDlg::init()
{
    DatabaseTestFixture::setUtcOffsetSeconds(0);
    TestEnvironment::clearSettings();
    QVERIFY(m_orders.reset());
    QVERIFY(m_db->setVenueId(PartyOrdersFixture::Venue));
    m_db->lastError.clear();
    m_mail.reset();
}

void TestEditGuestListDlg::cleanup()
{
    m_fixture.clearInjectedFailure();
    m_fixture.testDb.execute(QStringLiteral("RENAME TABLE GuestListData_away TO GuestListData"));
}

void TestEditGuestListDlg::addAndRemoveThenPark()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 4));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), false);
    auto *remove = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRemoveUnallocatedGuest"));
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
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.numberToPrint(), 2);
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT guestsRecorded FROM GuestListData "
                                                    "WHERE orderDbId = %1").arg(kOrder)).toInt(), 6);
}

void TestEditGuestListDlg::allocation_data()
{
    QTest::addColumn<int>("recorded");
    QTest::addColumn<int>("underFives");
    QTest::addColumn<int>("voids");
    QTest::addColumn<int>("underAge");
    QTest::addColumn<int>("overAge");
    QTest::addColumn<QString>("total");
    QTest::newRow("3 under five") << 10 << 3 << 0 << 3 << 1 << "$365.00";
    QTest::newRow("more under fives than guests") << 10 << 9 << 0 << 4 << 0 << "$360.00";
    QTest::newRow("voids first") << 10 << 1 << 2 << 1 << 1 << "$335.00";
    QTest::newRow("fewer guests than included") << 4 << 3 << 0 << 0 << 0 << "$300.00";
}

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

void TestEditGuestListDlg::unallocateReturnsTheGuests()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6, 205:-50:0:0")));
    QVERIFY(m_orders.insertGuestList(kOrder, 10));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QCOMPARE(label(dialog, "labelDepositPaid"), QStringLiteral("$-50.00"));
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumGuestsToVoid"))->setValue(1);
    press(dialog, "pushButtonAllocateGuests");
    QCOMPARE(label(dialog, "labelGuestsToAllocate"), QStringLiteral("0"));
    QCOMPARE(label(dialog, "labelOutstandingCost"), QStringLiteral("$310.00"));
    press(dialog, "pushButtonUnallocateGuests");
    QCOMPARE(label(dialog, "labelOverAgeNumber"), QStringLiteral("0"));
    QCOMPARE(label(dialog, "labelUnderAgeNumber"), QStringLiteral("0"));
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumGuestsToVoid"))->value(), 0);
    QCOMPARE(label(dialog, "labelGuestsToAllocate"), QStringLiteral("4"));
}

void TestEditGuestListDlg::cateredOnlyParty_data()
{
    QTest::addColumn<int>("recorded");
    QTest::addColumn<int>("catered");
    QTest::newRow("10 recorded, 6 included") << 10 << 4;
    QTest::newRow("fewer recorded than included") << 4 << 0;
}

void TestEditGuestListDlg::cateredOnlyParty()
{
    QFETCH(int, recorded);
    QFETCH(int, catered);
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:0:6:6, 204:25:1:1")));
    QVERIFY(m_orders.insertGuestList(kOrder, recorded));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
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
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(orderCount(), ordersBefore + 1);
}

void TestEditGuestListDlg::unallocatedCateredGuestsAskFirst()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6, 204:25:1:1")));
    QVERIFY(m_orders.insertGuestList(kOrder, 10, 1));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QCOMPARE(label(dialog, "labelGuestsToAllocate"), QStringLiteral("2"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::No);
    press(dialog, "pushButtonFinaliseOrder");
    QCOMPARE(answerer.seenTexts(),
             QStringList{QStringLiteral("You have not allocated all party guests.  Do you REALLY want "
                                        "to finalise this order with unallocated guests?  This can "
                                        "not be changed later.")});
    QCOMPARE(orderCount(), 1);
    QVERIFY(dialog.isEnabled());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestEditGuestListDlg::setValueBooking()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("206:25:2:2, 207:5:0:1")));
    QVERIFY(m_orders.insertGuestList(kOrder, 5));
    {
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

void TestEditGuestListDlg::failedReadOffersOnlyCancel()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("RENAME TABLE GuestListData TO GuestListData_away")));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("TARN")});
    QVERIFY(answerer.seenTexts().value(0).contains(QStringLiteral("could not be read")));
    for (const char *name : {"pushButtonParkOrder", "pushButtonFinaliseOrder",
                             "pushButtonAllocateGuests", "pushButtonAddGuestArrived"})
        QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("pushButtonCancel"))->isHidden());
    QMetaObject::invokeMethod(&dialog, "on_pushButtonFinaliseOrder_clicked");
    QMetaObject::invokeMethod(&dialog, "on_pushButtonParkOrder_clicked");
    QCOMPARE(orderCount(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestEditGuestListDlg::refusedFinalisationIsShownAndRetriedOnce()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 10));
    // Without an active catered product no question comes before the finalisation.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("UPDATE Product SET active = 0 WHERE venueProductDbId = 204")));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumGuestsToVoid"))->setValue(2);
    m_fixture.injectFailure(QStringLiteral("Order"), QStringLiteral("INSERT"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    press(dialog, "pushButtonFinaliseOrder");
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("TARN")});
    QVERIFY2(answerer.seenTexts().value(0).contains(QStringLiteral("injected failure")),
             qPrintable(answerer.seenTexts().value(0)));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.isEnabled());
    const auto mails = m_mail.sent();
    QCOMPARE(mails.size(), 1);
    QVERIFY(mails.first().first.startsWith(
        QStringLiteral("Error in EditGuestListDlg::on_pushButtonFinaliseOrder_clicked->318")));

    m_fixture.clearInjectedFailure();
    press(dialog, "pushButtonFinaliseOrder");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The two no-shows come off once.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT guestsRecorded FROM GuestListData")).toInt(), 8);
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM NoShow")).toInt(), 1);
}

void TestEditGuestListDlg::receiptWithoutPrinterDeclinedFinalisesNothing()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 6));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxPrintReceipt"))->setChecked(true);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::No);
    press(dialog, "pushButtonFinaliseOrder");
    QVERIFY(answerer.seenTexts().value(0).startsWith(QStringLiteral("You have not set a printer.")));
    QCOMPARE(orderCount(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // Closing the extras dialog without OK finalises nothing either.
    QSettings().setValue(QStringLiteral("CurrentStandardPrinter"), QStringLiteral("Front Desk"));
    answerer.reject();
    press(dialog, "pushButtonFinaliseOrder");
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Receipt Extras"));
    QCOMPARE(orderCount(), 1);
}

void TestEditGuestListDlg::receiptPrintedOnFinalisation()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 6));
    QSettings().setValue(QStringLiteral("CurrentStandardPrinter"), QStringLiteral("No Such Printer"));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), true);
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxPrintReceipt"))->setChecked(true);
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.pressButton(QStringLiteral("OK"));
    press(dialog, "pushButtonFinaliseOrder");
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Receipt Extras")});
    QCOMPARE(opened.urls().size(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestEditGuestListDlg::closesOnlyThroughCancel()
{
    QVERIFY(m_orders.insertOrder(kOrder, kWhen, QStringLiteral("201:300:6:6")));
    QVERIFY(m_orders.insertGuestList(kOrder, 6));
    EditGuestListDlg dialog(m_db.get(), &m_mail.sender, kOrder, QStringLiteral("Mia"), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.close();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());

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
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT guestsRecorded FROM GuestListData")).toInt(), 6);
}

TARN_TEST_MAIN(TestEditGuestListDlg)

#include "tst_EditGuestListDlg.moc"
