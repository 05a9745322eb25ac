/*
 * Drives the product orders window against an HTTP server run inside the test, so that both the
 * requests it sends and its handling of replies can be checked. A test sets the server's route for
 * a path, builds the dialog, runs its Go slot through loadedModel or a simulated click, and then
 * reads the view's model, the tool tips and the message boxes that were answered. The server, the
 * settings and the details cache are shared by the tests, which is why init resets the server and
 * the cache before each test and data row. A message box blocks until it is closed, so its answer
 * has to be queued before the step that opens it.
 */
#include "CallByName.h"
#include "DeploymentConfig.h"
#include "FailedCallReplies.h"
#include "FakeHttpServer.h"
#include "CutOffControls.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "ProductOrdersDlg.h"
#include "QtAppTestMain.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>

#include <memory>

// QTest::addColumn and QFETCH keep their values in a QVariant, which needs the type declared.
// failedListShowsNoOtherRange takes whole replies as a data column and would not compile without
// this.
Q_DECLARE_METATYPE(FakeReply)

// Product orders from the API server's "Orders" resource: the list call, its error box, the
// date column and its sorting, and the order-details tool tips with their program-wide cache.
class TestProductOrdersDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, which suits settings that stay the same for
    // the whole run.
    void initTestCase();
    // Qt Test calls this before every test function and again before each row of a data-driven
    // one, so a row cannot see the requests or cached details of the row before it.
    void init();

    void goSendsTheDatesAsPicked();
    void listFillsTheTable();
    void listKeepsTheVisibleVenuesOfTheCountry_data();
    void listKeepsTheVisibleVenuesOfTheCountry();
    void errorReplyIsShownWithTheBusyScreenHidden();
    void failedListShowsNoOtherRange_data();
    void failedListShowsNoOtherRange();
    void ordersOfAnotherForm_data();
    void ordersOfAnotherForm();
    void sortsByDateNotByDayName();
    void toolTipAsksOncePerOrder();
    void toolTipEscapesServerNames();
    void emptyOrder_data();
    void emptyOrder();
    void failedDetailsAreNotCached();
    void detailsOfAnotherForm_data();
    void detailsOfAnotherForm();
    void failedReadDropsWhatWasKept_data();
    void failedReadDropsWhatWasKept();
    void cacheOutlivesTheDialog();
    void toolTipAskedWhileWaitingStartsNoSecondCall();

    void noControlIsCutOff();
private:
    // Runs Go and returns the view's model with the rows in the order of their ids. The model
    // belongs to the dialog's side, so the pointer must not be used once the dialog is destroyed.
    QAbstractItemModel *loadedModel(ProductOrdersDlg &dialog);
    // Asks as the view does on a hover. The call may wait for the server and may open an error box
    // before it returns, so a test that expects a box queues its answer first.
    QVariant toolTip(QAbstractItemModel *model, int row, int column);
    // Counts the details calls for one order since the last reset of the server. This is how the
    // tests tell a cached tool tip from a fetched one, as both give the same text.
    int detailsRequests(qlonglong orderId) const;

    // Created with the test object, so its host and port are known by the time initTestCase writes
    // them into the settings.
    FakeHttpServer m_server;
};

namespace {
// The three orders are chosen so that different sortings give different results. By id the venues
// run Northside, Southside, Eastside; by date Southside (January 7), Eastside (February 1),
// Northside (March 2); by the shown day names Northside (Mon), Eastside (Sun), Southside (Wed). A
// change to these dates must keep the orders apart, or sortsByDateNotByDayName proves nothing.
const QByteArray OrderList = R"({"success": true, "resource": [
    {"orderDbId": 901, "venueName": "Northside", "orderedDateTimeUtc": "2026-03-02 10:00:00",
     "orderedByStaffName": "Ann", "extraInformation": "Urgent"},
    {"orderDbId": 902, "venueName": "Southside", "orderedDateTimeUtc": "2026-01-07 23:30:00",
     "orderedByStaffName": "Bob", "extraInformation": ""},
    {"orderDbId": 903, "venueName": "Eastside", "orderedDateTimeUtc": "2026-02-01 08:00:00",
     "orderedByStaffName": "Cy", "extraInformation": ""}]})";

// Venues as "name:country" texts, as an administrator who may see them.
VisibleVenues visibleOf(const QStringList &namesAndCountries)
{
    // Keyed by the venue's id, not by its name, so that two venues of the same name in different
    // countries can both be held.
    QMap<int, VenueRecord> venues;
    for (const QString &text : namesAndCountries) {
        VenueRecord venue;
        // The size is read before the insert, so the first venue gets id 1, the second 2 and so
        // on. No id repeats and no insert replaces an earlier venue.
        venue.venueDbId = venues.size() + 1;
        // "Northside:New Zealand" gives "Northside" here and "New Zealand" in the next line, which
        // takes everything after the first colon. A text without a colon would give a venue with
        // an empty country.
        venue.name = text.section(QLatin1Char(':'), 0, 0);
        venue.country = text.section(QLatin1Char(':'), 1);
        venues.insert(venue.venueDbId, venue);
    }
    return VisibleVenues(venues);
}

// Every venue of the order list.
VisibleVenues listedVenues()
{
    // The names and the country must match OrderList and the country the dialogs are opened with,
    // since the dialog leaves out orders of venues it does not find here. A name changed in one
    // place alone would lower the row counts of many tests.
    return visibleOf({"Northside:New Zealand", "Southside:New Zealand", "Eastside:New Zealand"});
}
} // namespace

// Points the program's own settings at the fake server, so the dialog makes its calls by its
// normal path and needs no test hook.
void TestProductOrdersDlg::initTestCase()
{
    // The settings object is one for the whole process, so this has to be done before the first
    // dialog makes a call and holds for all tests after it.
    DeploymentConfig::instance().setValue(QStringLiteral("api/defaultHost"), m_server.hostAndPort());
    DeploymentConfig::instance().setValue(QStringLiteral("api/signingKey"), QStringLiteral("k"));
}

// Gives each test the same start: no requests counted, a list route that answers with the three
// orders, and no details kept. A test that needs another reply sets the route again and so
// replaces this one.
void TestProductOrdersDlg::init()
{
    // Comes before the route is set so that it cannot undo it. The request counts must start at
    // zero too: details of order 902 are asked for in several tests, and cacheOutlivesTheDialog
    // expects exactly one call.
    m_server.reset();
    m_server.setRoute(QStringLiteral("/api/Orders/ordersForCountry/New Zealand"),
                      FakeReply::json(OrderList));
    // The cache is static and outlives every dialog. Left filled, it would answer
    // toolTipEscapesServerNames with the text that toolTipAsksOncePerOrder fetched for the same
    // order 901, and the new route would not be asked.
    ProductOrdersDlg::orderDetailsCache().clear();
}

// The slot returns once the reply has been handled, so callers can read the rows straight away. It
// can be called again on the same dialog to load once more, and a model pointer from an earlier
// call still shows the new rows.
QAbstractItemModel *TestProductOrdersDlg::loadedModel(ProductOrdersDlg &dialog)
{
    // A slot that is gone fails the test; the view's model is handed back all the same, so
    // the caller's checks fail instead of reading through a null model.
    static_cast<void>(CallByName::call(__FILE__, __LINE__, &dialog, "on_pushButtonGo_clicked"));
    // The rows in the server's order (the view starts sorted by its first column).
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeViewProductOrders"));
    // Column 0 holds the order id, so row 0 is order 901, row 1 is 902 and row 2 is 903. The tool
    // tip tests rely on these rows when they set the route for one order and ask for the tip of
    // one row.
    view->sortByColumn(0, Qt::AscendingOrder);
    return view->model();
}

QVariant TestProductOrdersDlg::toolTip(QAbstractItemModel *model, int row, int column)
{
    return model->index(row, column).data(Qt::ToolTipRole);
}

// Compares the path without its query and with the id filled in, so details calls for other orders
// and the list calls are left out.
int TestProductOrdersDlg::detailsRequests(qlonglong orderId) const
{
    int count = 0;
    // Each comparison is a bool that adds 1 when the path matches and 0 when it does not.
    for (const FakeRequest &request : m_server.requests())
        count += request.path == QStringLiteral("/api/Orders/orderDetails/%1").arg(orderId);
    return count;
}

// Checks the whole request made by Go: one call, its method, and both dates in the given order and
// form.
void TestProductOrdersDlg::goSendsTheDatesAsPicked()
{
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    // Nothing is fetched before Go; a from date after the to date is sent unchanged.
    QCOMPARE(m_server.requestCount(), 0);
    // March 5 as the start and February 1 as the end form a reversed range. A dialog that swapped
    // or corrected the dates would fail the comparison of the query below.
    dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetFrom"))
        ->setSelectedDate(QDate(2026, 3, 5));
    dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetTo"))
        ->setSelectedDate(QDate(2026, 2, 1));
    loadedModel(dialog);
    // One request in all, so opening the dialog, picking two dates and loading the list together
    // cause a single call.
    QCOMPARE(m_server.requestCount(), 1);
    const FakeRequest request = m_server.lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    // The comparison covers the order of the parameters as well as their values. Months and days
    // are padded to two digits, so March 5 is sent as 20260305.
    QCOMPARE(request.query.queryItems(),
             (QList<QPair<QString, QString>>{{"fromDateyyyyMMdd", "20260305"},
                                              {"toDateyyyyMMdd", "20260201"}}));
}

void TestProductOrdersDlg::listFillsTheTable()
{
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeViewProductOrders"));
    // The second pass loads into a table that is already filled. Rows that were appended and not
    // replaced would give 6, and a reload that rebuilt the model could lose the headers or show
    // the id column again.
    for (int refresh = 0; refresh < 2; ++refresh) {
        QAbstractItemModel *model = loadedModel(dialog);
        QCOMPARE(model->rowCount(), 3);
        // Row 0 is order 901 because loadedModel sorts by id. Column 1 is the venue, 2 the date
        // and 4 the extra information.
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Northside"));
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("Mon Mar 2 2026"));
        // The UTC date as sent, not moved to local time.
        QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("Wed Jan 7 2026"));
        QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("Urgent"));
        QStringList headers;
        for (int column = 0; column < model->columnCount(); ++column)
            headers << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"orderdbid", "Venue", "Date/Time Ordered", "Ordered By",
                                       "Extra Information"}));
        // The id stays in the model for sorting and for asking for the details, but the user does
        // not see it. Its header is therefore the plain member name.
        QVERIFY(view->isColumnHidden(0));
    }
    // A list without a resource array is not read: the table is emptied and says so, never a
    // range without orders.
    m_server.setRoute(QStringLiteral("/api/Orders/ordersForCountry/New Zealand"),
                      FakeReply::json(R"({"success": true})"));
    // Queued before loadedModel, because the error box opens inside that call and would otherwise
    // wait for a user.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QCOMPARE(loadedModel(dialog)->rowCount(), 0);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Information")});
    QVERIFY2(answerer.seenTexts().value(0).contains("resource is missing"),
             qPrintable(answerer.seenTexts().value(0)));
    // The mark lies on the view itself, so the empty table explains itself even after the box has
    // been closed.
    QCOMPARE(notReadMarkText(view), QStringLiteral("The product orders could not be read."));
}

// Each row gives the venues the user may see and the names expected in the table. The expected
// names are in alphabetical order because the test sorts what it reads.
void TestProductOrdersDlg::listKeepsTheVisibleVenuesOfTheCountry_data()
{
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("every venue") << QStringList{"Eastside:New Zealand", "Northside:New Zealand",
                                                "Southside:New Zealand"}
                                 << QStringList{"Eastside", "Northside", "Southside"};
    QTest::newRow("one venue") << QStringList{"Southside:New Zealand"} << QStringList{"Southside"};
    // A visible venue of another country that bears the same name is not the one ordering.
    QTest::newRow("same name in another country")
        << QStringList{"Northside:New Zealand", "Eastside:Australia"} << QStringList{"Northside"};
    // An empty set of visible venues must give an empty list. Treating it as no filter at all
    // would show all three orders to a user who may see none.
    QTest::newRow("no venue") << QStringList{} << QStringList{};
}

void TestProductOrdersDlg::listKeepsTheVisibleVenuesOfTheCountry()
{
    QFETCH(QStringList, visible);
    QFETCH(QStringList, listed);
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), visibleOf(visible));
    QAbstractItemModel *model = loadedModel(dialog);
    QStringList venues;
    for (int row = 0; row < model->rowCount(); ++row)
        venues << model->index(row, 1).data().toString();
    // Which orders are listed is under test here, not their order, so the names are sorted before
    // they are compared.
    venues.sort();
    QCOMPARE(venues, listed);
}

// An error box under a full-screen busy window could not be reached by the user. The dialog must
// hide that window for as long as the box is open and bring it back afterwards.
void TestProductOrdersDlg::errorReplyIsShownWithTheBusyScreenHidden()
{
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    // Loads a good list first, so that the empty table at the end is the result of the failure and
    // not the state the dialog opened in.
    QAbstractItemModel *model = loadedModel(dialog);
    QCOMPARE(model->rowCount(), 3);

    m_server.setRoute(QStringLiteral("/api/Orders/ordersForCountry/New Zealand"),
                      FakeReply::json(R"({"success": false, "message": "No such country"})"));
    Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
    // Stands in for a caller that is busy when the list is asked for; without it the window would
    // be hidden anyway and the check would prove nothing.
    app->showBusyScreen(true);
    bool busyHiddenDuringBox = false;
    ModalAnswerer answerer;
    // The handler runs while the box is open, the one moment at which the hidden busy screen can
    // be observed. It only notes the result, since a failed check inside the lambda would leave
    // the lambda and not the test.
    answerer.handle([&](QWidget *box) {
        busyHiddenDuringBox = app->busyScreen() && !app->busyScreen()->isVisible();
        // The handler has to close the box itself, or the dialog's call would not return.
        static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    });
    loadedModel(dialog);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Information")});
    QCOMPARE(answerer.seenTexts().value(0),
             QStringLiteral("The product orders could not be read.\n\n"
                            "Sorry - I couldn't get Product Order Information.  Please try "
                            "again.\n\nNo such country"));
    QVERIFY(busyHiddenDuringBox);
    // Hidden for the box but not switched off: the work that had shown the busy screen may still
    // be going on.
    QVERIFY(app->busyScreen()->isVisible());
    // The application object is shared by the tests, so the busy screen is taken down again for
    // those that follow.
    app->showBusyScreen(false);
    // The pointer was taken before the failed load, which shows that the failure emptied the same
    // model the view was already using.
    QCOMPARE(model->rowCount(), 0);
}

// A list that could not be read is told with the server's words and its status, and the
// orders of the range shown before do not stand under the new dates: the list says that it
// could not be read, until a range is read again.
void TestProductOrdersDlg::failedListShowsNoOtherRange_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("told"); // a pattern the box's text holds
    QTest::newRow("refused") << FakeReply::json(R"({"success": false, "message": "No such country"})")
                             << "\\n\\nNo such country";
    // The dot in a regular expression does not match a line break by default, so the pattern
    // allows either. The server's words and the status may then stand any number of lines apart,
    // as long as they come in this order.
    QTest::newRow("server error") << FakeReply::withStatus(500, "orders offline")
                                  << "orders offline(.|\\n)*HTTP status 500";
    // These shared sets of replies add their own rows, so a case added there is tried here as well
    // without a change to this test.
    for (const FailedCallReply &failed : failedCallReplies())
        QTest::newRow(qPrintable(failed.tag)) << failed.reply << failed.told;
    // A healthy reply that holds no list is no range without orders.
    for (const NotAListReply &notAList : notAListReplies())
        QTest::newRow(qPrintable(notAList.tag)) << notAList.reply << QRegularExpression::escape(notAList.reason);
}

// Goes through three states: a good list, a failed one and a good one again. It uses real clicks
// on a shown window, so it also proves that the Go button and the calendar can still be used after
// a failure.
void TestProductOrdersDlg::failedListShowsNoOtherRange()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, told);
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    dialog.show();
    // Simulated mouse clicks need a window that is really on the screen, so the test waits until
    // it is.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeViewProductOrders"));
    auto *go = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonGo"));
    auto *from = dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetFrom"));
    UserDuringWork::click(go);
    QCOMPARE(view->model()->rowCount(), 3);

    m_server.setRoute(QStringLiteral("/api/Orders/ordersForCountry/New Zealand"), reply);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // The first day of the month the calendar shows is on the page without turning it, so it can
    // be clicked whatever today's date is. It changes the range, so that rows left over from the
    // first load would stand under dates they do not belong to.
    UserDuringWork::clickDate(from, QDate(from->yearShown(), from->monthShown(), 1));
    UserDuringWork::click(go);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Information")});
    const QString text = answerer.seenTexts().value(0);
    // The start of the text is the same for every failure and is compared literally. The reason
    // that follows differs by row and is matched as a pattern.
    QVERIFY2(text.startsWith(QStringLiteral("The product orders could not be read.\n\n"
                                            "Sorry - I couldn't get Product Order Information.  Please try again.\n\n")),
             qPrintable(text));
    QVERIFY2(QRegularExpression(told).match(text).hasMatch(), qPrintable(text));
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(notReadMarkText(view), QStringLiteral("The product orders could not be read."));

    m_server.setRoute(QStringLiteral("/api/Orders/ordersForCountry/New Zealand"), FakeReply::json(OrderList));
    UserDuringWork::click(go);
    QCOMPARE(view->model()->rowCount(), 3);
    // The mark must go once a list has been read, or a filled table would still claim that it was
    // not.
    QCOMPARE(notReadMarkText(view), QString());
    // Still the one box from the failed load: the good load after it has opened none.
    QCOMPARE(answerer.seenTitles().size(), 1);
}

// Each order is listed as the service sent it: its id whole (its details are asked by it) and
// its date in the service's form; an order without its id, or with a date or a venue of another
// form, is not read: the box names the member and its order, and the list shows no order.
void TestProductOrdersDlg::ordersOfAnotherForm_data()
{
    QTest::addColumn<QString>("member");
    // The value is written as JSON source, so a text carries its own quotes. The two characters of
    // an empty JSON text are therefore a different case from an empty string here, which removes
    // the member altogether.
    QTest::addColumn<QString>("json"); // the member's value in the second order; empty: left out
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown"); // as the list shows it; empty where it is not read
    // The T between date and time is accepted, and the table shows the same day as it does for the
    // form with a blank.
    QTest::newRow("date with a T") << "orderedDateTimeUtc" << R"("2026-01-07T23:30:00")" << 2
                                   << "Wed Jan 7 2026";
    // 4294967297 is 2 to the power of 32, plus 1. Cut to 32 bits it would become 1, and the
    // details of a different order would be asked for.
    QTest::newRow("id beyond 32 bits") << "orderDbId" << "4294967297" << 0 << "4294967297";
    QTest::newRow("id as a text of digits") << "orderDbId" << R"("902")" << 0 << "902";
    // These values must be refused and not guessed at. February 30 has the right form but is no
    // date, and 20260107 has the right digits but is a number and not a text.
    for (const char *json : {R"("07/01/2026 23:30")", R"("Jan 7 2026")", R"("2026-02-30 10:00:00")",
                             R"("")", "null", "20260107", ""})
        QTest::addRow("date %s", *json ? json : "left out") << "orderedDateTimeUtc" << json << 2 << "";
    // An id has to be a whole number above zero. "902a" starts with usable digits, so a reader
    // that stopped at the first letter would wrongly take it for order 902.
    for (const char *json : {"null", "0", "-902", "902.5", R"("902a")", R"("")", ""})
        QTest::addRow("id %s", *json ? json : "left out") << "orderDbId" << json << 0 << "";
    for (const char *json : {"7", "null", ""})
        QTest::addRow("venue %s", *json ? json : "left out") << "venueName" << json << 1 << "";
}

void TestProductOrdersDlg::ordersOfAnotherForm()
{
    QFETCH(QString, member);
    QFETCH(QString, json);
    QFETCH(int, column);
    QFETCH(QString, shown);
    // Qt's JSON values are copies, not references into the document. The changed order must be put
    // back into the array, and the array into the reply, or the server would send the list
    // unchanged.
    QJsonObject reply = QJsonDocument::fromJson(OrderList).object();
    QJsonArray orders = reply.value("resource").toArray();
    QJsonObject second = orders.at(1).toObject();
    // A missing member and a member set to null are separate cases, so the empty string removes it
    // and "null" inserts a JSON null.
    if (json.isEmpty())
        second.remove(member);
    else
        second.insert(member, QJsonDocument::fromJson(("[" + json + "]").toUtf8()).array().at(0));
    // Replaces the middle order. The other two stay well formed, so the empty table checked below
    // shows that one bad order makes the whole list unread.
    orders.replace(1, second);
    reply.insert("resource", orders);
    m_server.setRoute(QStringLiteral("/api/Orders/ordersForCountry/New Zealand"),
                      FakeReply::json(QJsonDocument(reply).toJson()));
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeViewProductOrders"));
    // Queued for the good rows as well. If a box opened there against expectation, it would be
    // closed and then reported by the check on the titles, where otherwise it would block the run.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonGo")));
    if (!shown.isEmpty()) {
        QCOMPARE(answerer.seenTitles(), QStringList());
        QCOMPARE(view->model()->rowCount(), 3);
        // Sorting by venue puts the changed order at row 2 whatever its id is. By id its place
        // would move: 4294967297 would come last, while 902 stays in the middle.
        view->sortByColumn(1, Qt::AscendingOrder); // Eastside, Northside, Southside
        QCOMPARE(view->model()->index(2, column).data().toString(), shown);
        return;
    }
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Information")});
    const QString text = answerer.seenTexts().value(0);
    QVERIFY2(text.startsWith(QStringLiteral("The product orders could not be read.")), qPrintable(text));
    // The index counts from zero, so the second order is named as, for example,
    // resource[1].orderDbId.
    QVERIFY2(text.contains("resource[1]." + member), qPrintable(text));
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(notReadMarkText(view), QStringLiteral("The product orders could not be read."));
}

void TestProductOrdersDlg::sortsByDateNotByDayName()
{
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    QAbstractItemModel *model = loadedModel(dialog);
    // Sorts through the model as a click on the date header would. The rows were in the order of
    // their ids before, which differs from the order expected here, so a sort that did nothing
    // would fail.
    model->sort(2, Qt::AscendingOrder);
    QStringList venues;
    for (int row = 0; row < model->rowCount(); ++row)
        venues << model->index(row, 1).data().toString();
    // Sorting by the shown text would give Northside, Eastside, Southside, because Mon comes
    // before Sun and Sun before Wed.
    QCOMPARE(venues, (QStringList{"Southside", "Eastside", "Northside"}));
}

void TestProductOrdersDlg::toolTipAsksOncePerOrder()
{
    // One quantity is a JSON number and the other a text of digits. Both forms are accepted and
    // show alike in the tip.
    m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/901"),
                      FakeReply::json(R"({"success": true, "resource": {"venueName": "Northside",
                          "items": [{"categoryName": "Socks", "productName": "Small", "quantity": 3},
                                    {"categoryName": "Cups", "productName": "Blue", "quantity": "12"}]}})"));
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    QAbstractItemModel *model = loadedModel(dialog);
    const QString expected =
        QStringLiteral("<b>Order for Northside</b><br/>Socks: Small (3)<br/>Cups: Blue (12)");
    // Three different columns of the same row give the same tip, so it belongs to the order and
    // not to the cell. The one request counted at the end shows that the second and third tips
    // came from the cache.
    QCOMPARE(toolTip(model, 0, 1).toString(), expected);
    QCOMPARE(toolTip(model, 0, 3).toString(), expected);
    QCOMPARE(toolTip(model, 0, 2).toString(), expected);
    QCOMPARE(detailsRequests(901), 1);
}

// The tip is rich text with its own bold tag and line breaks. Names from the server have to appear
// as plain characters, or a product name with an angle bracket in it would be taken for formatting
// and partly vanish.
void TestProductOrdersDlg::toolTipEscapesServerNames()
{
    m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/901"),
                      FakeReply::json(R"({"success": true, "resource": {"venueName": "Bounce & <b>Co</b>",
                          "items": [{"categoryName": "<i>Cat</i>", "productName": "A<B", "quantity": 1}]}})"));
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    QCOMPARE(toolTip(loadedModel(dialog), 0, 1).toString(),
             QStringLiteral("<b>Order for Bounce &amp; &lt;b&gt;Co&lt;/b&gt;</b><br/>"
                            "&lt;i&gt;Cat&lt;/i&gt;: A&lt;B (1)"));
}

// An order that was read and has no items is told apart from one that is not there. The first
// gives a tip and no box, the other two give the not-read text and a box.
void TestProductOrdersDlg::emptyOrder_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("told");
    QTest::newRow("an order without items") << QByteArray(R"({"success": true, "resource": {"venueName": "Southside", "items": []}})")
                                            << "Empty Order" << QString();
    // An order removed since the list was read has no details: it is no empty order.
    const QString notRead = QStringLiteral("The details of the product order could not be read.");
    // The box's text has three parts: the same sentence as the tip, the general request to try
    // again, and the reason, which names the order by its id.
    const QString told = notRead + QStringLiteral("\n\nSorry - I couldn't get details for the Product Order.  "
                                                  "Please try again.\n\nThe product order 902 could not be "
                                                  "read: it is not there.");
    QTest::newRow("no order") << QByteArray(R"({"success": true, "resource": null})") << notRead << told;
    QTest::newRow("an empty order object") << QByteArray(R"({"success": true, "resource": {}})") << notRead << told;
}

void TestProductOrdersDlg::emptyOrder()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    QFETCH(QString, told);
    m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/902"), FakeReply::json(reply));
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    QAbstractItemModel *model = loadedModel(dialog);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // Row 1 is order 902, the id the route was set for and the one named in the expected text.
    QCOMPARE(toolTip(model, 1, 1).toString(), shown);
    QCOMPARE(answerer.seenTexts(), told.isEmpty() ? QStringList() : QStringList{told});
    // Once the order is there, its details are read.
    m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/902"),
                      FakeReply::json(R"({"success": true, "resource": {"venueName": "Southside", "items": []}})"));
    // For the two failing rows this proves that the failure was not kept, since the tip changes as
    // soon as the server has the order. For the row without items the text is the same as before.
    QCOMPARE(toolTip(model, 1, 1).toString(), QStringLiteral("Empty Order"));
}

// A failure must be asked about again, but a box on every movement of the mouse would make the
// table unusable. The test keeps count of the boxes and the requests separately to check both.
void TestProductOrdersDlg::failedDetailsAreNotCached()
{
    m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/903"),
                      FakeReply::json(R"({"success": false, "message": "Try later"})"));
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    QAbstractItemModel *model = loadedModel(dialog);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok); // a second box, were there one
    const QString notRead = QStringLiteral("The details of the product order could not be read.");
    // Row 2 is order 903. The tip carries the short sentence, while the server's own words go into
    // the box.
    QCOMPARE(toolTip(model, 2, 1).toString(), notRead);
    QCOMPARE(answerer.seenTexts(),
             QStringList{notRead + QStringLiteral("\n\nSorry - I couldn't get details for the Product Order.  "
                                                  "Please try again.\n\nTry later")});
    // Each hover asks again; a failure that was told says so in the tool tip, with no box.
    for (int column : {1, 3})
        QCOMPARE(toolTip(model, 2, column).toString(), notRead);
    QCOMPARE(answerer.seenTexts().size(), 1);
    // One request from the first tip and two from the loop. A cached failure would have left the
    // count at 1.
    QCOMPARE(detailsRequests(903), 3);

    m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/903"),
                      FakeReply::json(R"({"success": true, "resource": {"venueName": "E", "items": []}})"));
    QCOMPARE(toolTip(model, 2, 1).toString(), QStringLiteral("Empty Order"));
    // The fourth request succeeds on the same dialog, so the silence about repeated failures does
    // not stop the dialog from asking.
    QCOMPARE(detailsRequests(903), 4);
}

// Details are read as the server sends them: a quantity beyond 32 bits shows whole, items or
// quantities of another form are not read (never an empty order or a number cut short).
void TestProductOrdersDlg::detailsOfAnotherForm_data()
{
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<QString>("shown");
    // The names end in a blank on purpose. "resource.items " cannot match a message about
    // "resource.items[0]", so the test tells a bad list of items from one bad item.
    QTest::addColumn<QString>("told"); // the member the box names; empty: no box
    const QString notRead = QStringLiteral("The details of the product order could not be read.");
    // 3000000000 lies above 2147483647, the largest signed 32-bit number, and would show as
    // -1294967296 if it were cut to that type.
    QTest::newRow("quantity beyond 32 bits")
        << QByteArray(R"({"venueName": "S", "items": [{"categoryName": "Socks", "productName": "Small", "quantity": 3000000000}]})")
        << "<b>Order for S</b><br/>Socks: Small (3000000000)" << "";
    QTest::newRow("items as an object")
        << QByteArray(R"({"venueName": "S", "items": {"categoryName": "Socks", "productName": "Small", "quantity": 1}})")
        << notRead << "resource.items ";
    QTest::newRow("quantity as words")
        << QByteArray(R"({"venueName": "S", "items": [{"categoryName": "Socks", "productName": "Small", "quantity": "three"}]})")
        << notRead << "resource.items[0].quantity ";
    QTest::newRow("quantity negative")
        << QByteArray(R"({"venueName": "S", "items": [{"categoryName": "Socks", "productName": "Small", "quantity": -1}]})")
        << notRead << "resource.items[0].quantity ";
    QTest::newRow("product name missing")
        << QByteArray(R"({"venueName": "S", "items": [{"categoryName": "Socks", "quantity": 1}]})")
        << notRead << "resource.items[0].productName ";
}

void TestProductOrdersDlg::detailsOfAnotherForm()
{
    QFETCH(QByteArray, order);
    QFETCH(QString, shown);
    QFETCH(QString, told);
    // The row holds just the order's object, so the reply is put together around it and the last
    // brace closes the outer object.
    m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/902"),
                      FakeReply::json(R"({"success": true, "resource": )" + order + "}"));
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    QAbstractItemModel *model = loadedModel(dialog);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QCOMPARE(toolTip(model, 1, 1).toString(), shown);
    // Checked before the texts are read below, since taking the first entry of an empty list is
    // not allowed.
    QCOMPARE(answerer.seenTexts().size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty()) {
        // A long message may be split between the box's text and its details, so the member's name
        // is looked for in both.
        const QString text = answerer.seenTexts().first() + answerer.seenDetails().first();
        QVERIFY2(text.contains(told), qPrintable(text));
    }
}

// A failed read drops the details kept of earlier reads, a failed read of an order's details
// as a failed read of the list: once the service answers again, the details are read afresh,
// in a fresh window as by Go in the same one, instead of showing what the service said before.
void TestProductOrdersDlg::failedReadDropsWhatWasKept_data()
{
    QTest::addColumn<QString>("failing");   // the read that fails: "details" or "list"
    QTest::addColumn<bool>("freshWindow"); // read again in a fresh window, else by Go again
    QTest::newRow("details, fresh window") << "details" << true;
    QTest::newRow("list, fresh window") << "list" << true;
    QTest::newRow("list, Go again") << "list" << false;
}

// Reads order 902 so that it is cached, lets another read fail, changes what the server says about
// 902 and asks again. The tip shown at the end reveals whether the old answer was still kept.
void TestProductOrdersDlg::failedReadDropsWhatWasKept()
{
    QFETCH(QString, failing);
    QFETCH(bool, freshWindow);
    const QString listPath = QStringLiteral("/api/Orders/ordersForCountry/New Zealand");
    m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/902"),
                      FakeReply::json(R"({"success": true, "resource": {"venueName": "S", "items": []}})"));
    // Items given as an object are refused, so asking for order 903 is a read that fails on its
    // form while the server itself still answers.
    m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/903"),
                      FakeReply::json(R"({"success": true, "resource": {"venueName": "E", "items": {}}})"));
    // Held by a pointer because one of the cases has to replace the dialog halfway through the
    // test.
    auto dialog = std::make_unique<ProductOrdersDlg>(QStringLiteral("New Zealand"), listedVenues());
    QAbstractItemModel *model = loadedModel(*dialog);
    // Puts order 902 into the cache with no items. The later reply for it has one item, so an old
    // answer and a new one cannot be mistaken for each other.
    QCOMPARE(toolTip(model, 1, 1).toString(), QStringLiteral("Empty Order"));
    {
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        // The failing read is for order 903, yet the entry that must go is the one for 902. One
        // failed details read therefore clears the whole cache and not just its own order.
        if (failing == QLatin1String("details")) {
            QCOMPARE(toolTip(model, 2, 1).toString(), QStringLiteral("The details of the product order could not be read."));
        } else {
            m_server.setRoute(listPath, FakeReply::withStatus(500, "orders offline"));
            loadedModel(*dialog);
            QCOMPARE(model->rowCount(), 0);
            // Put back at once, because the list has to load again before any row can be asked for
            // its tip.
            m_server.setRoute(listPath, FakeReply::json(OrderList));
        }
        QCOMPARE(answerer.seenTexts().size(), 1);
    }
    m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/902"),
                      FakeReply::json(R"({"success": true, "resource": {"venueName": "S", "items": [
                          {"categoryName": "Socks", "productName": "Small", "quantity": 2}]}})"));
    // The new dialog is built before the old one is destroyed. The cache belongs to neither, so a
    // fresh window does not by itself clear anything, which is what makes this case worth testing.
    if (freshWindow)
        dialog = std::make_unique<ProductOrdersDlg>(QStringLiteral("New Zealand"), listedVenues());
    const QString shown = toolTip(loadedModel(*dialog), 1, 1).toString();
    QVERIFY2(shown == QStringLiteral("<b>Order for S</b><br/>Socks: Small (2)"),
             qPrintable(QStringLiteral("the details kept from before the failed %1 read were shown: %2").arg(failing, shown)));
    // One request before the failure and one after it. A total of 1 would mean that the kept
    // details had been used again.
    QCOMPARE(detailsRequests(902), 2);
}

// The opposite case to failedReadDropsWhatWasKept: with no failure between them, a second window
// uses what the first one read and sends no details call of its own.
void TestProductOrdersDlg::cacheOutlivesTheDialog()
{
    m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/902"),
                      FakeReply::json(R"({"success": true, "resource": {"venueName": "S", "items": []}})"));
    {
        ProductOrdersDlg first(QStringLiteral("New Zealand"), listedVenues());
        QCOMPARE(toolTip(loadedModel(first), 1, 1).toString(), QStringLiteral("Empty Order"));
    }
    ProductOrdersDlg second(QStringLiteral("New Zealand"), listedVenues());
    // Asks for another column than the first window did, as the cache goes by the order and not by
    // the cell.
    QCOMPARE(toolTip(loadedModel(second), 1, 4).toString(), QStringLiteral("Empty Order"));
    QCOMPARE(detailsRequests(902), 1);
}

// Waiting for the reply runs an event loop, in which the view may ask for the same tip again. That
// inner question must return at once with nothing, and the outer one still gets the real text.
void TestProductOrdersDlg::toolTipAskedWhileWaitingStartsNoSecondCall()
{
    m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/901"),
                      FakeReply::json(R"({"success": true, "resource": {"venueName": "N", "items": []}})")
                          .heldUntilReleased());
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    QAbstractItemModel *model = loadedModel(dialog);
    // Starts with a text that differs from the expected empty one, so the test also fails if the
    // handler below was not run at all.
    QVariant nested = QStringLiteral("not asked");
    // The view asks again from inside the first call's nested event loop.
    UserDuringWork user;
    // Set up before the tip is asked for, because that call does not return until the reply has
    // come. The count is one more than the present one, as the list call has already been made and
    // the details call is the next.
    user.whenRequests(m_server, m_server.requestCount() + 1, [&] {
        // Must come before the reply is released, or the first call could be finished by then and
        // the inner question would simply be answered from the cache.
        nested = toolTip(model, 0, 3);
        m_server.releaseHeldReplies();
    });
    QCOMPARE(toolTip(model, 0, 1).toString(), QStringLiteral("Empty Order"));
    QCOMPARE(nested.toString(), QString());
    QCOMPARE(detailsRequests(901), 1);
}

// Looks for texts that do not fit their controls, with the table filled, as an empty one has no
// cells that could be cut.
void TestProductOrdersDlg::noControlIsCutOff()
{
    // A cut cell gives the order's details as its tool tip, fetched when asked for.
    for (const int orderId : {901, 902, 903})
        m_server.setRoute(QStringLiteral("/api/Orders/orderDetails/%1").arg(orderId),
                          FakeReply::json(R"({"success": true, "resource": {"venueName": "Northside",
                              "items": [{"categoryName": "Socks", "productName": "Small", "quantity": 3}]}})"));
    ProductOrdersDlg dialog(QStringLiteral("New Zealand"), listedVenues());
    loadedModel(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QStringList cutOff = cutOffControls(&dialog);
    // On a failure the message lists the controls concerned, so the test names what to widen.
    QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(QStringLiteral("; "))));
}

// Supplies the main function that runs the test class. The include after it is needed because the
// Q_OBJECT class is defined in a source file, where the generated meta-object code has to be
// compiled along with it.
TARN_QTAPP_TEST_MAIN(TestProductOrdersDlg)

#include "tst_ProductOrdersDlg.moc"
