/*
 * Runs the dialog that lists campaigns or contact lists and deletes the chosen ones against a fake
 * gateway. A test scripts the gateway's replies and opens the dialog, which reads its list while
 * it is being constructed; most then press a button, and the items shown, the message boxes
 * answered and the forms received are compared. Replies and button presses must be queued before
 * the constructor or click that uses them, since a modal box would otherwise wait for an answer.
 * The server lasts for the whole run, while the gateway is made anew for each test.
 */
#include "CutOffControls.h"
#include "DeleteEmailItemDlg.h"
#include "DeploymentConfig.h"
#include "FakeGateway.h"
#include "FakeHttpServer.h"
#include "MarketingConfigKeys.h"
#include "ModalAnswerer.h"
#include "TestBudgets.h"
#include "NotReadMarkText.h"
#include "ReadFailure.h"
#include "TARNCommonFolders.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QtCrypto>
#include <QtTest>

// Lets FakeReply be a column type in a data table. The macro has to stand at global scope, before
// the first addColumn<FakeReply>.
Q_DECLARE_METATYPE(FakeReply)

namespace {
// Put into the configuration by init(), expected back in the listing's apikey field, and looked
// for in the log file, where it must not appear.
const QString MarketingKey =
    QStringLiteral("SG.marketingKeyAAAAAAAAAAA.BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");

// The gateway's answer to a deletion that went through.
const QByteArray Deleted = R"({"response": null})";

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The id and the number in the title are the same: campaignsPage(1, 3) gives ids 1 to 3, "Campaign
// 1" to "Campaign 3". A count of 0 gives an empty result array, the answer for a page beyond the
// last.
QByteArray campaignsPage(int first, int count)
{
    QJsonArray campaigns;
    for (int i = first; i < first + count; ++i)
        campaigns.append(QJsonObject{{"id", i}, {"title", QStringLiteral("Campaign %1").arg(i)}});
    return json({{"response", QJsonObject{{"result", campaigns}}}});
}

// Ids start at 200 while names count from 0, so row 1 is "List 1" with id 201, and a row number
// used in place of an id would show up in the checks.
QByteArray contactLists(int count)
{
    QJsonArray lists;
    for (int i = 0; i < count; ++i)
        lists.append(QJsonObject{{"id", 200 + i}, {"name", QStringLiteral("List %1").arg(i)}});
    return json({{"response", QJsonObject{{"lists", lists}}}});
}
} // namespace

// init() runs before each test, and again before each row of a data table, while initTestCase()
// and cleanupTestCase() run once around the whole.
class TestDeleteEmailItemDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void campaignsAreOnePageOfTheChosenSize();
    void contactListsHidePaging();
    void nothingSelectedIsTold_data();
    void nothingSelectedIsTold();
    void failureInTheMiddleStopsTheRun();
    void handledLineRepeatsTheId();
    void namesShowAsWritten_data();
    void namesShowAsWritten();
    void failedRefreshDropsTheEarlierItems();
    void failedListingLeavesLogFileForTheUserOnly();
    void listingWithErrorsIsNotShownAsComplete_data();
    void listingWithErrorsIsNotShownAsComplete();
    void idsKeepTheirWidthUpToTheDeletion_data();
    void idsKeepTheirWidthUpToTheDeletion();
    void itemsOfAnotherShapeAreNotOffered_data();
    void itemsOfAnotherShapeAreNotOffered();

private:
    void selectRows(DeleteEmailItemDlg &dialog, const QList<int> &rows);

    // Both are owned here and freed in cleanupTestCase(), the gateway first because it was given
    // the server. m_gateway stays null until the first init().
    FakeHttpServer *m_server = nullptr;
    FakeGateway *m_gateway = nullptr;
};

void TestDeleteEmailItemDlg::initTestCase()
{
    m_server = new FakeHttpServer;
    QDir().mkpath(TARNCommon::desktopLocation());
}

void TestDeleteEmailItemDlg::cleanupTestCase()
{
    delete m_gateway;
    delete m_server;
}

// Clears the server and puts a new gateway on it, so that the counts of forms start from zero. The
// host and the key must be configured here because the dialog sends its first request from its
// constructor. On the first call m_gateway is null, and delete does nothing.
void TestDeleteEmailItemDlg::init()
{
    m_server->reset();
    delete m_gateway;
    m_gateway = new FakeGateway(m_server);
    DeploymentConfig::instance().setValue(QStringLiteral("sendgrid/gatewayHost"), m_server->hostAndPort());
    DeploymentConfig::instance().setValue(QLatin1String(TARNCommon::MarketingConfig::AustraliaKey), MarketingKey);
}

// Selects through the selection model, so it works on a dialog that was never shown. The Select
// flag adds to the selection: after {0, 2} both rows are chosen and row 1 is not. The rows must
// exist, as the index is not checked.
void TestDeleteEmailItemDlg::selectRows(DeleteEmailItemDlg &dialog, const QList<int> &rows)
{
    auto *view = dialog.findChild<QListView *>("listViewItems");
    for (int row : rows)
        view->selectionModel()->select(dialog.itemModel()->index(row, 0), QItemSelectionModel::Select);
}

void TestDeleteEmailItemDlg::campaignsAreOnePageOfTheChosenSize()
{
    m_gateway->script("getAllCampaigns", {FakeReply::json(campaignsPage(1, 3)), FakeReply::json(campaignsPage(0, 0))});
    DeleteEmailItemDlg dialog(DeleteEmailItemDlg::Campaigns);
    QCOMPARE(dialog.findChild<QLabel *>("labelTypeOfItems")->text(), QStringLiteral("Campaigns"));
    dialog.show();
    TARN_VERIFY_READS_WHOLE(&dialog);
    QVERIFY(!dialog.findChild<QWidget *>("widgetCampaignOptions")->isHidden());
    QCOMPARE(dialog.itemModel()->rowCount(), 3);
    QCOMPARE(dialog.itemModel()->item(0)->text(), QStringLiteral("Campaign 1 (1)"));
    // The id is kept beside the text under Qt::UserRole + 1; with ids 1 to 3, row 2 holds 3.
    QCOMPARE(dialog.itemModel()->item(2)->data(Qt::UserRole + 1).toInt(), 3);
    QList<QUrlQuery> forms = m_gateway->forms("getAllCampaigns");
    QCOMPARE(forms.size(), 1);
    QCOMPARE(forms.first().queryItemValue("numOnPage"), QStringLiteral("500"));
    QCOMPARE(forms.first().queryItemValue("pageToGet"), QStringLiteral("0"));
    QCOMPARE(forms.first().queryItemValue("apikey", QUrl::FullyDecoded), MarketingKey);

    // A page beyond the last lists nothing; exactly one page is asked for.
    dialog.findChild<QSpinBox *>("spinBoxItemsPerPage")->setValue(2);
    dialog.findChild<QSpinBox *>("spinBoxPage")->setValue(7);
    // The refresh runs to its end inside click(), which is why the forms can be read on the next
    // line without waiting.
    dialog.findChild<QPushButton *>("pushButtonRefresh")->click();
    forms = m_gateway->forms("getAllCampaigns");
    QCOMPARE(forms.size(), 2);
    QCOMPARE(forms.last().queryItemValue("numOnPage"), QStringLiteral("2"));
    QCOMPARE(forms.last().queryItemValue("pageToGet"), QStringLiteral("7"));
    QCOMPARE(dialog.itemModel()->rowCount(), 0);
}

void TestDeleteEmailItemDlg::contactListsHidePaging()
{
    m_gateway->script("getAllContactLists", contactLists(2));
    DeleteEmailItemDlg dialog(DeleteEmailItemDlg::ContactLists);
    QCOMPARE(dialog.findChild<QLabel *>("labelTypeOfItems")->text(), QStringLiteral("Contact Lists"));
    // isHidden() works on a dialog that is not shown, as here; isVisible() would be false for any
    // of its widgets and prove nothing.
    QVERIFY(dialog.findChild<QWidget *>("widgetCampaignOptions")->isHidden());
    QCOMPARE(dialog.itemModel()->rowCount(), 2);
    QCOMPARE(dialog.itemModel()->item(1)->text(), QStringLiteral("List 1 (201)"));
    QCOMPARE(m_gateway->forms("getAllContactLists").size(), 1);
    QVERIFY(!m_gateway->forms("getAllContactLists").first().hasQueryItem("pageToGet"));
}

void TestDeleteEmailItemDlg::nothingSelectedIsTold_data()
{
    // titles holds the boxes in the order they open. A failed listing opens its own box during
    // construction, and the later box then speaks of the unread list instead of asking for a
    // selection.
    QTest::addColumn<FakeReply>("listing");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("told");
    QTest::newRow("list read") << FakeReply::json(campaignsPage(1, 2)) << QStringList{"Nothing Selected"}
                               << "Select the items to delete first.";
    QTest::newRow("list not read") << FakeReply::withStatus(502, "bad gateway")
                                   << QStringList{"Get Campaigns Error", "Nothing Selected"}
                                   << "The list was not read, so there is nothing to delete.  Press Refresh to read "
                                      "it again.";
}

// "Delete Select Items" over no selection deletes nothing and says so; never "Deleted".
void TestDeleteEmailItemDlg::nothingSelectedIsTold()
{
    QFETCH(FakeReply, listing);
    QFETCH(QStringList, titles);
    QFETCH(QString, told);
    m_gateway->script("getAllCampaigns", {listing});
    ModalAnswerer answerer;
    // One OK is queued for each box expected, ahead of the constructor, as the failed listing
    // already opens one there.
    for (int box = 0; box < titles.size(); ++box)
        answerer.pressButton(QMessageBox::Ok);
    DeleteEmailItemDlg dialog(DeleteEmailItemDlg::Campaigns);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    UserDuringWork::click(dialog.findChild<QPushButton *>("pushButtonDeleteSelectedItems"));
    QCOMPARE(answerer.seenTitles(), titles);
    QCOMPARE(answerer.seenTexts().last(), told);
    QCOMPARE(answerer.pendingCount(), 0);
    // Only the listing reached the gateway (tried again where it failed).
    QCOMPARE(m_gateway->actions().filter(QStringLiteral("getAllCampaigns")), m_gateway->actions());
}

void TestDeleteEmailItemDlg::failureInTheMiddleStopsTheRun()
{
    m_gateway->script("getAllCampaigns", campaignsPage(1, 4));
    // The second deletion fails at the gateway: it may have happened, so it is not posted again.
    m_gateway->script("deleteCampaign", {FakeReply::json(Deleted), FakeReply::withStatus(502, "bad gateway"),
                                         FakeReply::withStatus(502, "bad gateway"),
                                         FakeReply::json(Deleted)});
    // Rows 0 to 2 are campaigns 1 to 3. The script holds more replies than are wanted: a second
    // try for campaign 2 would take the next 502 and show up as a further form.
    DeleteEmailItemDlg dialog(DeleteEmailItemDlg::Campaigns);
    selectRows(dialog, {0, 1, 2});

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok); // the gateway's own box
    answerer.pressButton(QMessageBox::Ok); // "Delete Error"
    answerer.pressButton(QMessageBox::Ok); // "Errors with deletion"
    dialog.findChild<QPushButton *>("pushButtonDeleteSelectedItems")->click();

    QCOMPARE(answerer.seenTitles(),
             QStringList({"Delete Campaign Error", "Delete Error", "Errors with deletion"}));
    QCOMPARE(answerer.seenTexts().at(1), QStringLiteral("There was an error deleting campaign 2.  Aborting."));
    QStringList deleted;
    for (const QUrlQuery &form : m_gateway->forms("deleteCampaign"))
        deleted.append(form.queryItemValue("campaignId"));
    // Campaign 2 appears once, so it was not tried again, and campaign 3 is missing because the
    // run stopped before it.
    QCOMPARE(deleted, QStringList({"1", "2"}));
    QVERIFY2(answerer.seenTexts().at(0).startsWith(QStringLiteral("Deleting campaign 2 was not confirmed")),
             qPrintable(answerer.seenTexts().at(0)));
    // Handled rows are red and stay listed; the later row is untouched.
    QCOMPARE(dialog.itemModel()->rowCount(), 4);
    // Red marks a row whose deletion was asked for, not one known to be gone: row 1 is red
    // although its deletion was not confirmed.
    QCOMPARE(dialog.itemModel()->item(0)->foreground().color(), QColor(Qt::red));
    QCOMPARE(dialog.itemModel()->item(1)->foreground().color(), QColor(Qt::red));
    QVERIFY(dialog.itemModel()->item(2)->foreground().color() != QColor(Qt::red));
}

void TestDeleteEmailItemDlg::handledLineRepeatsTheId()
{
    m_gateway->script("getAllContactLists", contactLists(3));
    // This single scripted reply serves both deletions: the last one goes on being used when the
    // script runs out.
    m_gateway->script("deleteContactList", Deleted);
    DeleteEmailItemDlg dialog(DeleteEmailItemDlg::ContactLists);
    selectRows(dialog, {0, 2});
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonDeleteSelectedItems")->click();
    QCOMPARE(answerer.seenTitles(), QStringList{"Deleted"});
    // Each line is the item's text, which already ends in its id, followed by the id again: "List
    // 0 (200)" and then " (200)".
    QCOMPARE(answerer.seenTexts(), QStringList{"List 0 (200) (200)\nList 2 (202) (202)"});
    QCOMPARE(m_gateway->forms("deleteContactList").size(), 2);
    QCOMPARE(m_gateway->forms("deleteContactList").last().queryItemValue("listId"), QStringLiteral("202"));
}

// A name from the gateway that holds a place marker or a per cent sign shows as written, in
// the list and in the line of what was deleted.
void TestDeleteEmailItemDlg::namesShowAsWritten_data()
{
    // Chained arg() calls are what these names would upset. With "%1 (%2)", inserting "Sale %1"
    // and then 7 would give "Sale 7 (%2)"; inserting "Penrith %2 list" and then 7 would give
    // "Penrith 7 list (7)".
    QTest::addColumn<QString>("name");
    QTest::newRow("place marker") << "Sale %1";
    QTest::newRow("later place marker") << "Penrith %2 list";
    QTest::newRow("per cent") << "50% off";
}

void TestDeleteEmailItemDlg::namesShowAsWritten()
{
    QFETCH(QString, name);
    m_gateway->script("getAllContactLists",
                      json({{"response", QJsonObject{{"lists", QJsonArray{QJsonObject{{"id", 7}, {"name", name}}}}}}}));
    m_gateway->script("deleteContactList", Deleted);
    DeleteEmailItemDlg dialog(DeleteEmailItemDlg::ContactLists);
    QCOMPARE(dialog.itemModel()->item(0)->text(), name + " (7)");
    selectRows(dialog, {0});
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonDeleteSelectedItems")->click();
    QCOMPARE(answerer.seenTexts(), QStringList{name + " (7) (7)"});
}

// A refresh that fails after one that worked leaves none of the earlier items listed.
void TestDeleteEmailItemDlg::failedRefreshDropsTheEarlierItems()
{
    m_gateway->script("getAllContactLists", {FakeReply::json(contactLists(3)), FakeReply::withStatus(502, "bad gateway")});
    DeleteEmailItemDlg dialog(DeleteEmailItemDlg::ContactLists);
    QCOMPARE(dialog.itemModel()->rowCount(), 3);
    auto *list = dialog.findChild<QListView *>("listViewItems");
    QVERIFY(!TARNCommon::isNotRead(list));

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonRefresh")->click();
    QCOMPARE(answerer.seenTitles(), QStringList{"Get Lists Error"});
    QCOMPARE(dialog.itemModel()->rowCount(), 0);
    // An empty list alone could also mean an account without items, so the mark has to come on
    // with the failure and go off after the next good listing.
    QVERIFY(TARNCommon::isNotRead(list));

    // Without a new script the 502 would go on answering; scripting the action again replaces it.
    m_gateway->script("getAllContactLists", contactLists(2));
    dialog.findChild<QPushButton *>("pushButtonRefresh")->click();
    QCOMPARE(dialog.itemModel()->rowCount(), 2);
    QVERIFY(!TARNCommon::isNotRead(list));
    QCOMPARE(notReadMarkText(list), QString());
}

void TestDeleteEmailItemDlg::failedListingLeavesLogFileForTheUserOnly()
{
    m_gateway->script("getAllContactLists", {FakeReply::withStatus(502, "bad gateway")});
    const QString logPath = DeleteEmailItemDlg::logPathNow();
    // A file left from an earlier run in the same minute would make the check for its existence
    // pass without anything having been written.
    QFile::remove(logPath);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    DeleteEmailItemDlg dialog(DeleteEmailItemDlg::ContactLists);
    QCOMPARE(dialog.itemModel()->rowCount(), 0);
    QCOMPARE(answerer.seenTitles(), QStringList{"Get Lists Error"});
    // The empty list does not pass for an account without lists.
    auto *list = dialog.findChild<QListView *>("listViewItems");
    QVERIFY(TARNCommon::isNotRead(list));
    QCOMPARE(notReadMarkText(list), QStringLiteral("The contact lists could not be read."));

    // The minute may have turned between the two names.
    QString written = logPath;
    if (!QFileInfo::exists(written))
        written = DeleteEmailItemDlg::logPathNow();
    QVERIFY2(QFileInfo::exists(written), qPrintable(written));
    QVERIFY(QFileInfo(written).fileName().startsWith("DeleteEmailItemDlg_"));
    // The mask picks the read and write bits of group and others, and none may remain. Mode 0600
    // gives zero and passes; 0644 leaves ReadGroup and ReadOther and fails. The owner's bits are
    // not looked at.
    QCOMPARE(QFileInfo(written).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("There was an error getting all lists: "));
    // The key went out with the request that failed, and must not be copied into the text logged
    // about it.
    QVERIFY(!text.contains(MarketingKey.toUtf8()));
}

// Rows that came with the gateway's errors are no complete list: the list says it was not
// read, and one box tells why.
void TestDeleteEmailItemDlg::listingWithErrorsIsNotShownAsComplete_data()
{
    // items is the member of the reply that holds the rows, "result" for campaigns and "lists" for
    // contact lists; what opens both the box's text and the mark on the list.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("what");
    QTest::newRow("campaigns") << int(DeleteEmailItemDlg::Campaigns) << "getAllCampaigns" << "result"
                               << "Get Campaigns Error" << "The campaigns";
    QTest::newRow("contact lists") << int(DeleteEmailItemDlg::ContactLists) << "getAllContactLists" << "lists"
                                   << "Get Lists Error" << "The contact lists";
}

void TestDeleteEmailItemDlg::listingWithErrorsIsNotShownAsComplete()
{
    QFETCH(int, kind);
    QFETCH(QString, action);
    QFETCH(QString, items);
    QFETCH(QString, title);
    QFETCH(QString, what);
    // The row carries both name and title, so it is a complete item for either kind and the errors
    // array alone can make the listing fail.
    const QJsonArray rows{QJsonObject{{"id", 7}, {"name", "Seven"}, {"title", "Seven"}}};
    m_gateway->script(action, json({{"response", QJsonObject{{items, rows},
                                                             {"errors", QJsonArray{QJsonObject{
                                                                            {"message", "rate limit reached"}}}}}}}));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    DeleteEmailItemDlg dialog(kind);
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    const QString told = answerer.seenTexts().value(0);
    QVERIFY2(told.startsWith(what + QStringLiteral(" could not be read.\n\n")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("rate limit reached")), qPrintable(told));
    // The row that did arrive is dropped as well, so nothing from a partial listing can be
    // selected and deleted.
    QCOMPARE(dialog.itemModel()->rowCount(), 0);
    auto *list = dialog.findChild<QListView *>("listViewItems");
    QCOMPARE(notReadMarkText(list), what + QStringLiteral(" could not be read."));
    QVERIFY(!dialog.itemsRead());
}

namespace {
// Wraps one item in the reply form of its kind. The item is a QJsonValue, not an object, so that a
// test can also send a bare text.
QByteArray listing(int kind, const QJsonValue &item)
{
    return kind == DeleteEmailItemDlg::Campaigns ? json({{"response", QJsonObject{{"result", QJsonArray{item}}}}})
                                                 : json({{"response", QJsonObject{{"lists", QJsonArray{item}}}}});
}

QString listingAction(int kind)
{
    return kind == DeleteEmailItemDlg::Campaigns ? QStringLiteral("getAllCampaigns") : QStringLiteral("getAllContactLists");
}
} // namespace

// An id beyond 32 bits, or sent as a text of its digits, is shown and deleted as listed: no
// other item is deleted in its place.
void TestDeleteEmailItemDlg::idsKeepTheirWidthUpToTheDeletion_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("deleted");
    // 4294967497 is 2^32 + 201 and 4294972397 is 2^32 + 5101. Cut to 32 bits they would become 201
    // and 5101, which could be the ids of other items. Both are far below 2^53, so a JSON number
    // held as a double keeps them exactly.
    QTest::newRow("list beyond 32 bits") << int(DeleteEmailItemDlg::ContactLists)
                                         << QByteArray(R"({"id":4294967497,"name":"Party bookers 2026"})")
                                         << "Party bookers 2026 (4294967497)" << "4294967497";
    QTest::newRow("campaign beyond 32 bits") << int(DeleteEmailItemDlg::Campaigns)
                                             << QByteArray(R"({"id":4294972397,"title":"Summer holidays 2026"})")
                                             << "Summer holidays 2026 (4294972397)" << "4294972397";
    // Digits sent as a text are taken as an id, unlike the "abc" refused in the next test.
    QTest::newRow("list id as digits") << int(DeleteEmailItemDlg::ContactLists)
                                       << QByteArray(R"({"id":"201","name":"Old list"})") << "Old list (201)" << "201";
}

void TestDeleteEmailItemDlg::idsKeepTheirWidthUpToTheDeletion()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, item);
    QFETCH(QString, shown);
    QFETCH(QString, deleted);
    const QString action = listingAction(kind);
    m_gateway->script(action, listing(kind, QJsonDocument::fromJson(item).object()));
    const QString deletion = kind == DeleteEmailItemDlg::Campaigns ? QStringLiteral("deleteCampaign")
                                                                   : QStringLiteral("deleteContactList");
    m_gateway->script(deletion, Deleted);
    DeleteEmailItemDlg dialog(kind);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.itemModel()->rowCount(), 1);
    QCOMPARE(dialog.itemModel()->item(0)->text(), shown);

    UserDuringWork::clickItem(dialog.findChild<QListView *>("listViewItems"), dialog.itemModel()->index(0, 0));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(dialog.findChild<QPushButton *>("pushButtonDeleteSelectedItems"));
    // The box is waited for, up to the time budget, and the forms are read only after it, when the
    // deletion has been posted and answered.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTitles(), QStringList{"Deleted"}, TestBudgets::AnsweredCallMs);
    const QList<QUrlQuery> forms = m_gateway->forms(deletion);
    QCOMPARE(forms.size(), 1);
    QCOMPARE(forms.first().queryItemValue(kind == DeleteEmailItemDlg::Campaigns ? "campaignId" : "listId"), deleted);
}

// An item without an id, or with an id or a name of another form, is not offered: the
// listing is told as not read, and nothing can be deleted from it.
void TestDeleteEmailItemDlg::itemsOfAnotherShapeAreNotOffered_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("item");
    // member is the path that the message must name: the reply's array, the index and the field at
    // fault.
    QTest::addColumn<QString>("member");
    const int lists = DeleteEmailItemDlg::ContactLists;
    const int campaigns = DeleteEmailItemDlg::Campaigns;
    QTest::newRow("list without id") << lists << QByteArray(R"({"name":"Old list"})") << "lists[0].id";
    QTest::newRow("list id null") << lists << QByteArray(R"({"id":null,"name":"Old list"})") << "lists[0].id";
    QTest::newRow("list id as words") << lists << QByteArray(R"({"id":"abc","name":"Old list"})") << "lists[0].id";
    // Being a number is not enough: 20.5 is no whole id, and cutting it to 20 would name another
    // list.
    QTest::newRow("list id fraction") << lists << QByteArray(R"({"id":20.5,"name":"Old list"})") << "lists[0].id";
    QTest::newRow("list name as number") << lists << QByteArray(R"({"id":5,"name":17})") << "lists[0].name";
    QTest::newRow("campaign without id") << campaigns << QByteArray(R"({"title":"Summer"})") << "result[0].id";
    QTest::newRow("campaign without title") << campaigns << QByteArray(R"({"id":5101})") << "result[0].title";
    // The item itself is a text and not an object, so the path ends at result[0] without a field.
    QTest::newRow("campaign as text") << campaigns << QByteArray(R"("5101")") << "result[0]";
}

void TestDeleteEmailItemDlg::itemsOfAnotherShapeAreNotOffered()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, item);
    QFETCH(QString, member);
    // The brackets are needed for the item that is a bare text: QJsonDocument holds an object or
    // an array at the top, so the item is parsed inside an array and taken out again.
    const QJsonValue value = QJsonDocument::fromJson("[" + item + "]").array().first();
    m_gateway->script(listingAction(kind), listing(kind, value));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    DeleteEmailItemDlg dialog(kind);
    QCOMPARE(answerer.seenTitles().size(), 1);
    const QString told = answerer.seenTexts().value(0) + answerer.seenDetails().value(0);
    QVERIFY2(told.contains(member), qPrintable(told));
    QCOMPARE(dialog.itemModel()->rowCount(), 0);
    QVERIFY(TARNCommon::isNotRead(dialog.findChild<QListView *>("listViewItems")));
    QVERIFY(!dialog.itemsRead());
    QVERIFY(m_gateway->forms("deleteContactList").isEmpty());
    QVERIFY(m_gateway->forms("deleteCampaign").isEmpty());
}

TARN_TEST_MAIN(TestDeleteEmailItemDlg)
#include "tst_deleteemailitemdlg.moc"
