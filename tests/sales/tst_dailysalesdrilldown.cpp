// The daily sales dialog's drill-down menu: each of its three actions opens its dialog on the
// clicked row's venue, which stays the current venue; no menu without a current row; nothing
// opened when the venue cannot be loaded; the pre-bookings are listed once.

#include "DailySalesDlg.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "PreBookingsDlg.h"
#include "SalesHistoryDlg.h"
#include "SalesTestFixture.h"
#include "TestBudgets.h"

#include <QtCrypto>
#include <QtTest>

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

namespace {

const QDate ReportDay(2024, 3, 10);

QTableView *salesView(QWidget *dialog)
{
    return dialog->findChild<QTableView *>("tableViewDailySales");
}

// The shown row of the venue whose name starts with the text.
QModelIndex rowOf(QTableView *view, const QString &name)
{
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 1);
        if (index.data().toString().startsWith(name))
            return index;
    }
    return QModelIndex();
}

QMenu *shownMenu(QWidget *dialog)
{
    for (QMenu *menu : dialog->findChildren<QMenu *>()) {
        if (menu->isVisible())
            return menu;
    }
    return nullptr;
}

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestDailySalesDrillDown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void actions_data();
    void actions();
    void noCurrentRowNoMenu();
    void venueThatCannotBeLoaded_data();
    void venueThatCannotBeLoaded();
    void preBookedAreListedOnce();

private:
    std::unique_ptr<DailySalesDlg> openAustralia();
    SalesTestFixture fixture;
};

void TestDailySalesDrillDown::initTestCase()
{
    QString reason;
    if (!fixture.setUp(&reason))
        TARN_DATABASE_UNAVAILABLE(reason);
}

void TestDailySalesDrillDown::init()
{
    fixture.resetServer();
    TestEnvironment::clearSettings();
    QVERIFY(fixture.db->setVenueId(1));
}

std::unique_ptr<DailySalesDlg> TestDailySalesDrillDown::openAustralia()
{
    auto dialog = std::make_unique<DailySalesDlg>(fixture.db.get(), ReportDay, ReportDay, nullptr);
    dialog->setGlobalMode(true);
    dialog->setVenueWhereClause(QStringLiteral("Venue.country='Australia'"));
    dialog->initialise(true, QStringLiteral("Australia"));
    dialog->show();
    return dialog;
}

void TestDailySalesDrillDown::actions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<QString>("title");
    QTest::newRow("pre-booked") << "View Pre Booked" << "PreBookingsDlg"
                                << "Pre Bookings - Bravo <B> (bravo)";
    QTest::newRow("daily sales") << "View Daily Sales" << "DailySalesDlg"
                                 << "Daily Sales - Bravo <B> (bravo)";
    QTest::newRow("sales history") << "View Sales History" << "SalesHistoryDlg"
                                   << "Sales History - Bravo <B> (bravo)";
}

void TestDailySalesDrillDown::actions()
{
    QFETCH(QString, action);
    QFETCH(QString, dialogClass);
    QFETCH(QString, title);
    auto dialog = openAustralia();
    QTableView *view = salesView(dialog.get());
    // The menu acts on the current row, not on the row under the pointer.
    view->setCurrentIndex(rowOf(view, "Bravo"));
    const QPoint overAnotherRow = view->visualRect(rowOf(view, "Level")).center();
    emit view->customContextMenuRequested(overAnotherRow);
    QMenu *menu = shownMenu(dialog.get());
    QVERIFY(menu);
    QStringList texts;
    for (QAction *entry : menu->actions())
        texts << entry->text();
    QCOMPARE(texts, QStringList({"View Pre Booked", "View Daily Sales", "View Sales History"}));

    // The menu closes before the answerer starts, so that it answers only the opened dialog.
    QAction *chosen = menuAction(menu, action);
    menu->hide();

    QString seenClass;
    QString seenTitle;
    int seenVenue = 0;
    bool singleVenueView = false;
    bool viewOnly = false;
    QDate salesHistoryTo;
    QList<bool> busyWhenRun;
    QList<bool> busy;
    connect(dialog.get(), &DailySalesDlg::showBusyScreen, [&busy](bool show) { busy << show; });
    ModalAnswerer answerer;
    answerer.handle([&](QWidget *opened) {
        busyWhenRun = busy;
        seenClass = QString::fromLatin1(opened->metaObject()->className());
        seenTitle = opened->windowTitle();
        seenVenue = fixture.db->venueId;
        // A drill-down daily sales dialog has no menu of its own.
        if (auto *drillDown = qobject_cast<DailySalesDlg *>(opened))
            singleVenueView = salesView(drillDown)->contextMenuPolicy() != Qt::CustomContextMenu;
        // The pre-bookings are listed only: nothing can be removed.
        if (qobject_cast<PreBookingsDlg *>(opened)) {
            auto *remove = opened->findChild<QPushButton *>("pushButtonRemoveSelectedOrder");
            viewOnly = remove && !remove->isEnabled();
        }
        // The sales history covers the calendars' days.
        if (qobject_cast<SalesHistoryDlg *>(opened))
            salesHistoryTo = SalesTestFixture::calendar(opened, "calendarWidgetTo")->selectedDate();
        qobject_cast<QDialog *>(opened)->reject();
    });
    chosen->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.pendingCount(), 0, TestBudgets::ComingMs);
    QCOMPARE(seenClass, dialogClass);
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenVenue, 2);
    QCOMPARE(fixture.db->venueId, 2);
    // The busy screen is down when the opened dialog runs (whatever it forwarded before).
    QVERIFY(!busyWhenRun.isEmpty());
    QCOMPARE(busyWhenRun.first(), true);
    QCOMPARE(busyWhenRun.last(), false);
    if (dialogClass == "DailySalesDlg") {
        QVERIFY(singleVenueView);
        QVERIFY(QSettings().contains("DailySalesDlg stadium drilldown/geometry"));
    }
    if (dialogClass == "PreBookingsDlg")
        QVERIFY(viewOnly);
    if (dialogClass == "SalesHistoryDlg")
        QCOMPARE(salesHistoryTo, ReportDay);
}

void TestDailySalesDrillDown::noCurrentRowNoMenu()
{
    auto dialog = openAustralia();
    QTableView *view = salesView(dialog.get());
    view->setCurrentIndex(QModelIndex());
    emit view->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(!shownMenu(dialog.get()));
}

void TestDailySalesDrillDown::venueThatCannotBeLoaded_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("pre-booked") << "View Pre Booked";
    QTest::newRow("daily sales") << "View Daily Sales";
    QTest::newRow("sales history") << "View Sales History";
}

void TestDailySalesDrillDown::venueThatCannotBeLoaded()
{
    QFETCH(QString, action);
    auto dialog = openAustralia();
    QTableView *view = salesView(dialog.get());
    view->setCurrentIndex(rowOf(view, "Bravo"));
    emit view->customContextMenuRequested(QPoint(5, 5));
    QMenu *menu = shownMenu(dialog.get());
    QVERIFY(menu);
    QList<bool> busy;
    connect(dialog.get(), &DailySalesDlg::showBusyScreen, [&busy](bool show) { busy << show; });
    QAction *chosen = menuAction(menu, action);
    menu->hide();
    HiddenTable hidden(fixture.testDb, QStringLiteral("Venue"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    chosen->trigger();
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    QCOMPARE(answerer.seenTitles(), QStringList("Error"));
    // The box names the venue that was not read, and why nothing opened.
    QVERIFY2(answerer.seenTexts().value(0).startsWith("The venue Bravo <B> (bravo) could not be read.\n\n"
                                                      "Nothing was opened."),
             qPrintable(answerer.seenTexts().value(0)));
    // No venue is current, not the one current before.
    QCOMPARE(fixture.db->venueId, Database::NoVenue);
    QCOMPARE(busy, QList<bool>({true, false}));
}

// "View Pre Booked" lists the venue's pre-bookings once: with the orders unreadable, one box
// tells it before the dialog shows, and none after.
void TestDailySalesDrillDown::preBookedAreListedOnce()
{
    auto dialog = openAustralia();
    QTableView *view = salesView(dialog.get());
    view->setCurrentIndex(rowOf(view, "Bravo"));
    emit view->customContextMenuRequested(QPoint(5, 5));
    QMenu *menu = shownMenu(dialog.get());
    QVERIFY(menu);
    QAction *chosen = menuAction(menu, "View Pre Booked");
    QVERIFY(chosen);
    menu->hide();
    HiddenTable hidden(fixture.testDb, QStringLiteral("Order"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    // Boxes are accepted and the dialog closed, however many come.
    for (int i = 0; i < 4; ++i)
        answerer.handle([](QWidget *window) {
            if (auto *box = qobject_cast<QMessageBox *>(window))
                box->accept();
            else
                qobject_cast<QDialog *>(window)->reject();
        });
    chosen->trigger();
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    QCOMPARE(answerer.seenTitles(), QStringList({"TARN Error", "Pre Bookings - Bravo <B> (bravo)"}));
    QVERIFY2(answerer.seenTexts().value(0).startsWith("The pre-booked orders could not be read."),
             qPrintable(answerer.seenTexts().value(0)));
}

TARN_TEST_MAIN(TestDailySalesDrillDown)
#include "tst_dailysalesdrilldown.moc"
