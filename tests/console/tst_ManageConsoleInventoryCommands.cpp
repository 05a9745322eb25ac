/*
 * Drives the inventory and "set dirty" commands of ManageConsoleDlg against a fake HTTP server and
 * checks what leaves the dialog and what the user is told. Each test opens a dialog through
 * openDialog(), sets the server's replies, queues the answers to the modal boxes to come, and then
 * starts one command by name or by a button. Afterwards it compares the scripts requested, in
 * order and with their data, the titles and texts of the boxes, and how often the equipment list
 * was loaded again. The server is shared by all tests, so replies have to be set after
 * openDialog(), which resets it. The answers have to be queued before the command starts, because
 * a modal box holds up the call until it is answered.
 */
#include "APICall.h"
#include "CallByName.h"
#include "ConsoleDialogFixture.h"
#include "ModalAnswerer.h"
#include "QtAppTestMain.h"
#include "UserDuringWork.h"
#include "VenuePicking.h"

#include <QInputDialog>

// Lets a FakeReply travel through the QVariant-based test tables: one table has a FakeReply column
// and two have QList<FakeReply> columns, and addColumn and QFETCH need a known metatype for these.
Q_DECLARE_METATYPE(FakeReply)

using namespace ConsoleDialogFixture;
using Access = ManageConsoleDlgTestAccess;

// Qt Test runs the private slots as tests in the order declared here. A slot whose name ends in
// _data fills the table for the slot of the same name without that ending, which then runs once
// for each row.
class TestManageConsoleInventoryCommands : public QObject
{
    Q_OBJECT

private slots:
    // Called by Qt Test once, before the first test.
    void initTestCase();
    // Called by Qt Test before each test and before each row of a table, so no row starts with the
    // settings another one left.
    void init();

    void assignWithPickerCancelledOnlyReloads();
    void assignMarksTheVenueDirty_data();
    void assignMarksTheVenueDirty();
    void removalMarksEachVenueInReplyOrder_data();
    void removalMarksEachVenueInReplyOrder();
    void removalWithVenuesOfAnotherFormMarksNone_data();
    void removalWithVenuesOfAnotherFormMarksNone();
    void removalAnsweredNoSendsNothing();
    void moveAsksOnceAndAssignsTheSameItems();
    void moveWithPickerCancelledRemovesNothing();
    void allVenuesDirtyWithoutQuestion();
    void limitedDeploymentMarksEachVenueSeen_data();
    void limitedDeploymentMarksEachVenueSeen();
    void oneVenueDirty_data();
    void oneVenueDirty();
    void oneItemSuggestsCountryPrefix();
    void oneItemsSerialNumberIsTrimmedOrAskedAgain_data();
    void oneItemsSerialNumberIsTrimmedOrAskedAgain();
    void blowers_data();
    void blowers();

    // Failures: each shows its box and changes nothing it should not.
    void refusedRemovalMarksNothingDirty();
    void refusedAllVenuesDirty_data();
    void refusedAllVenuesDirty();
    void refusedBlowersAreNotAssigned();
    void refusedItemIsToldAndReloads();

private:
    // Gives a dialog with S-1 and S-3 selected and a server freshly reset. The caller owns the
    // dialog, which goes away at the end of the test.
    std::unique_ptr<ManageConsoleDlg> openDialog();

    // Outlives every dialog, since those are local to the tests. Routes and queued replies set on
    // it are meant for one test and are dropped by the reset in openDialog().
    FakeHttpServer m_server;
};

void TestManageConsoleInventoryCommands::initTestCase()
{
    configure(m_server);
}

void TestManageConsoleInventoryCommands::init()
{
    TestEnvironment::clearSettings();
    answerLoads(m_server);
}

// Reset comes after the dialog is built, so what the constructor loads is not counted among the
// requests a test looks at. A test that expects one equipment request therefore means one reload
// by the command itself.
std::unique_ptr<ManageConsoleDlg> TestManageConsoleInventoryCommands::openDialog()
{
    auto dialog = std::make_unique<ManageConsoleDlg>(venues(), QString(), nullptr);
    // The selection is set directly rather than through the views. These two serial numbers come
    // back in the request data that the assign, remove and move tests expect.
    Access::selectedSerialNumbers(*dialog) = QStringList{"S-1", "S-3"};
    m_server.reset();
    // The reset also takes away the replies to the normal loads that init() had set, and the
    // reload after a command needs them again.
    answerLoads(m_server);
    return dialog;
}

void TestManageConsoleInventoryCommands::assignWithPickerCancelledOnlyReloads()
{
    auto dialog = openDialog();
    ModalAnswerer answerer;
    // Assigning asks no question first: the venue picker is the first box to appear, so this
    // answer goes to it.
    answerer.pressButton(QStringLiteral("Cancel"));
    TARN_CALL_BY_NAME(dialog.get(), "assignToStadium");
    QCOMPARE(scriptNames(m_server), QStringList{});
    QCOMPARE(requestsTo(m_server, equipmentPath()), 1);
}

// Every row expects the same two requests; the rows differ in the reply to the assignment and in
// the box that follows from it.
void TestManageConsoleInventoryCommands::assignMarksTheVenueDirty_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("success") << QByteArray(R"({"success": true})") << "Updated"
                             << "Equipment added to stadium - refreshing.";
    // The box shows the error but not the "sql" list that came with it: the text is compared in
    // full and ends at "already there".
    QTest::newRow("refused") << QByteArray(R"({"success": false, "error": "already there", "sql": ["a", "b"]})")
                             << "Update Error" << "Couldn't add equipment to stadium.\n\nalready there";
    // A failure the answer gives no reason for still says why it is taken as failed.
    QTest::newRow("text true") << QByteArray(R"({"success": "true"})") << "Update Error"
                               << "Couldn't add equipment to stadium.\n\n" + Kalvex::APICall::noMessageText();
    // An answer without "success" counts as failed, even though it names an updated venue.
    QTest::newRow("no result named") << QByteArray(R"({"stadiumIdsUpdated": [13]})") << "Update Error"
                                     << "Couldn't add equipment to stadium.\n\nThe console server's answer named no result.";
}

void TestManageConsoleInventoryCommands::assignMarksTheVenueDirty()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, title);
    QFETCH(QString, text);
    auto dialog = openDialog();
    m_server.setRoute("/addInventoryToStadium.php", FakeReply::json(reply));
    ModalAnswerer answerer;
    // The picker entry ends in the user id u13, and the requests below have to carry the number 13
    // as stadiumId.
    answerVenuePicker(answerer, "Tarn North (u13)");
    answerer.pressButton(QMessageBox::Ok);
    TARN_CALL_BY_NAME(dialog.get(), "assignToStadium");
    const QList<ScriptRequest> requests = scriptRequests(m_server);
    // The venue is marked dirty in the refused rows too: the mark does not depend on the answer to
    // the assignment. It goes out second, after the items were sent.
    QCOMPARE(scriptNames(m_server), (QStringList{"addInventoryToStadium.php", "updateStadiumAsDirty.php"}));
    QCOMPARE(requests.at(0).data, (QJsonObject{{"stadiumId", 13}, {"serialNumbers", QJsonArray{"S-1", "S-3"}}}));
    QCOMPARE(requests.at(1).data, (QJsonObject{{"stadiumId", 13}}));
    // Skips the title of the picker. What is left has to be exactly one box, so the mark that
    // succeeds adds none of its own.
    QCOMPARE(answerer.seenTitles().mid(1), QStringList{title});
    // Index 0 is the picker, index 1 the result box. value() gives an empty string if that box
    // never came, so the comparison fails cleanly instead of the list asserting.
    QCOMPARE(answerer.seenTexts().value(1), text);
    // One reload, after a refusal as well as after a success.
    QCOMPARE(requestsTo(m_server, equipmentPath()), 1);
    // The busy screen has to be gone once the command returns, whichever way it ended.
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

void TestManageConsoleInventoryCommands::removalMarksEachVenueInReplyOrder_data()
{
    // The replies to the marks in turn; success once they run out.
    QTest::addColumn<QList<FakeReply>>("markReplies");
    QTest::addColumn<QStringList>("titles");
    // The box of a mark not made, naming its venue.
    QTest::addColumn<QString>("markFailure");
    QTest::newRow("each venue marked") << QList<FakeReply>() << QStringList{"Remove Item", "Removed"}
                                       << QString();
    // A refused mark does not end the run. Its box comes between the question and "Removed", and
    // the second venue is still marked, unlike the limited deployment below, which stops at the
    // first failure.
    QTest::newRow("first mark refused")
        << QList<FakeReply>{FakeReply::json(R"({"success": false, "error": "venue locked"})")}
        << QStringList{"Remove Item", "Error setting stadium dirty", "Removed"}
        << "venue locked\n\nThis was the mark of Tarn North (u13).";
}

void TestManageConsoleInventoryCommands::removalMarksEachVenueInReplyOrder()
{
    QFETCH(QList<FakeReply>, markReplies);
    QFETCH(QStringList, titles);
    QFETCH(QString, markFailure);
    auto dialog = openDialog();
    // The ids are given in falling order on purpose for the check: marks sent in sorted order
    // would go to 12 first and fail the comparisons below.
    m_server.setRoute("/removeInventoryFromStadium.php",
                      FakeReply::json(R"({"success": true, "stadiumIdsUpdated": [13, 12]})"));
    // The removal and the loads have routes of their own, so the queued replies are left for the
    // marks, which have none here.
    for (const FakeReply &reply : markReplies)
        m_server.queueReply(reply);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    // Needed when a mark fails and one more box appears. The row without a failure leaves this
    // answer over, so pendingCount() cannot be expected to be 0 here.
    answerer.pressButton(QMessageBox::Ok);
    TARN_CALL_BY_NAME(dialog.get(), "removeFromStadium");
    const QList<ScriptRequest> requests = scriptRequests(m_server);
    QCOMPARE(scriptNames(m_server), (QStringList{"removeInventoryFromStadium.php", "updateStadiumAsDirty.php",
                                                 "updateStadiumAsDirty.php"}));
    QCOMPARE(requests.at(0).data, (QJsonObject{{"serialNumbers", QJsonArray{"S-1", "S-3"}}}));
    QCOMPARE(requests.at(1).data.value("stadiumId").toInt(), 13);
    QCOMPARE(requests.at(2).data.value("stadiumId").toInt(), 12);
    QCOMPARE(answerer.seenTitles(), titles);
    // The failure box is the second one seen, after the question at index 0.
    if (!markFailure.isEmpty())
        QCOMPARE(answerer.seenTexts().value(1), markFailure);
    QCOMPARE(requestsTo(m_server, equipmentPath()), 1);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

void TestManageConsoleInventoryCommands::removalWithVenuesOfAnotherFormMarksNone_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Where the failure names the venues the script gave.
    QTest::addColumn<QString>("member");
    // One bad entry spoils the whole list: 13 is a good id, yet it is not marked either. The
    // trailing space in the expected text pins the message to exactly this member.
    QTest::newRow("an id as words") << QByteArray(R"({"success": true, "stadiumIdsUpdated": [13, "twelve"]})")
                                    << "stadiumIdsUpdated[1] ";
    QTest::newRow("an id of 0") << QByteArray(R"({"success": true, "stadiumIdsUpdated": [13, 0]})")
                                << "stadiumIdsUpdated[1] ";
    // 4294967309 is 2^32 + 13. Cut to 32 bits it would become 13, a real venue, and the wrong mark
    // would look right.
    QTest::newRow("an id beyond 32 bits")
        << QByteArray(R"({"success": true, "stadiumIdsUpdated": [13, 4294967309]})") << "stadiumIdsUpdated[1] ";
    // With no index after the name, the complaint is about the member as a whole and not about one
    // of its entries.
    QTest::newRow("the ids as an object") << QByteArray(R"({"success": true, "stadiumIdsUpdated": {"13": 13}})")
                                          << "stadiumIdsUpdated ";
    QTest::newRow("the ids missing") << QByteArray(R"({"success": true})") << "stadiumIdsUpdated is missing";
}

// The items are removed, but venues that the script names in another form are no venues to
// mark: none is set dirty (never the venue 0 or a venue of a cut id), and the user is told.
void TestManageConsoleInventoryCommands::removalWithVenuesOfAnotherFormMarksNone()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, member);
    auto dialog = openDialog();
    m_server.setRoute("/removeInventoryFromStadium.php", FakeReply::json(reply));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    // The removal itself succeeded, so the command still ends with "Removed" and a reload. The box
    // about the venues comes before that.
    TARN_CALL_BY_NAME(dialog.get(), "removeFromStadium");
    QCOMPARE(scriptNames(m_server), QStringList{"removeInventoryFromStadium.php"});
    QCOMPARE(answerer.seenTitles(), (QStringList{"Remove Item", "Venues Not Set Dirty", "Removed"}));
    QVERIFY2(answerer.seenTexts().value(1).contains(member), qPrintable(answerer.seenTexts().value(1)));
    QCOMPARE(requestsTo(m_server, equipmentPath()), 1);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

void TestManageConsoleInventoryCommands::removalAnsweredNoSendsNothing()
{
    auto dialog = openDialog();
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::No);
    TARN_CALL_BY_NAME(dialog.get(), "removeFromStadium");
    QCOMPARE(scriptNames(m_server), QStringList{});
    // "Remove From Stadium" reloads whatever the answer.
    QCOMPARE(requestsTo(m_server, equipmentPath()), 1);

    // Second part, on the same dialog: with nothing selected the removal reports false and sends
    // nothing. Yes is queued so that, should the question come up, a refusal by the user cannot be
    // the reason.
    Access::selectedSerialNumbers(*dialog).clear();
    answerer.pressButton(QMessageBox::Yes);
    QVERIFY(!dialog->doremoveFromStadium(true));
    QCOMPARE(scriptNames(m_server), QStringList{});
}

void TestManageConsoleInventoryCommands::moveAsksOnceAndAssignsTheSameItems()
{
    auto dialog = openDialog();
    // Venue 12 is where the items were. The move has to mark it as well as the venue they go to,
    // 13.
    m_server.setRoute("/removeInventoryFromStadium.php",
                      FakeReply::json(R"({"success": true, "stadiumIdsUpdated": [12]})"));
    ModalAnswerer answerer;
    // Both answers are needed before anything is sent: first the question, then the picker. The
    // single Ok afterwards is for "Updated".
    answerer.pressButton(QMessageBox::Yes);
    answerVenuePicker(answerer, "Tarn North (u13)");
    answerer.pressButton(QMessageBox::Ok);
    TARN_CALL_BY_NAME(dialog.get(), "moveToStadium");
    const QList<ScriptRequest> requests = scriptRequests(m_server);
    // The old venue is handled completely, removal and mark, before the items are added to the new
    // one and that is marked in turn.
    QCOMPARE(scriptNames(m_server), (QStringList{"removeInventoryFromStadium.php", "updateStadiumAsDirty.php",
                                                 "addInventoryToStadium.php", "updateStadiumAsDirty.php"}));
    // The serial numbers have to survive the removal step: the assignment sends the same two, in
    // the same order.
    QCOMPARE(requests.at(2).data, (QJsonObject{{"stadiumId", 13}, {"serialNumbers", QJsonArray{"S-1", "S-3"}}}));
    // The removal shows no "Removed" box when it is part of a move, so the user sees one question,
    // one picker and one result.
    QCOMPARE(answerer.seenTitles(), (QStringList{"Remove Item", "Select Venue To Assign To", "Updated"}));
}

void TestManageConsoleInventoryCommands::moveWithPickerCancelledRemovesNothing()
{
    auto dialog = openDialog();
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QStringLiteral("Cancel"));
    TARN_CALL_BY_NAME(dialog.get(), "moveToStadium");
    // Although the question was answered Yes, cancelling the picker has to stop the move before
    // the removal is sent; otherwise the items would be left without a venue.
    QCOMPARE(scriptNames(m_server), QStringList{});
    // Both answers were used, which proves that the question and the picker did appear and that
    // the move did not end earlier for some other reason.
    QCOMPARE(answerer.pendingCount(), 0);
}

void TestManageConsoleInventoryCommands::allVenuesDirtyWithoutQuestion()
{
    auto dialog = openDialog();
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // No limitForcedDeploymentTo() was called, so the button takes the path that marks all venues
    // with one request.
    Access::ui(*dialog).pushButtonTrainingForceDeployment->click();
    const QList<ScriptRequest> requests = scriptRequests(m_server);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().script, QStringLiteral("updateStadiumAsDirty.php"));
    // Checked apart from the data, because an empty object would also be equal to the default
    // value of a request that carried none. The script has to get a real but empty object, without
    // stadiumId.
    QVERIFY(requests.first().hasData);
    QCOMPARE(requests.first().data, QJsonObject());
    QCOMPARE(answerer.seenTitles(), QStringList{"All stadiums dirty"});
    // Marking venues does not change the equipment, so the list is not loaded again.
    QCOMPARE(requestsTo(m_server, equipmentPath()), 0);
}

void TestManageConsoleInventoryCommands::limitedDeploymentMarksEachVenueSeen_data()
{
    QTest::addColumn<QList<int>>("seen");
    // The reply to each mark in turn; success once they run out.
    QTest::addColumn<QList<FakeReply>>("replies");
    // The venues a request went out for, whether or not it succeeded: a refused mark is in the
    // list, the ones after it are not.
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QList<FakeReply> accepted;
    // Only the venues seen were marked, each named: never "all stadiums".
    QTest::newRow("each venue seen")
        << QList<int>{12, 13, 21} << accepted << QList<int>{12, 13, 21} << "Stadiums dirty"
        << "Set to dirty: Tarn (u12), Tarn North (u13), Tarn South (u21) - they will download "
           "fresh information on next startup. Venues you may not see were not marked.";
    // An empty map is a limit too. It has to end in a box and no request, and must not be taken
    // for "no limit".
    QTest::newRow("no venue seen") << QList<int>() << accepted << QList<int>() << "No Venues"
                                   << "There is no venue to set dirty.";
    // The run stops at a failed mark; the box names whose it was, those marked before it and
    // those never tried.
    QTest::newRow("first refused")
        << QList<int>{12, 13, 21}
        << QList<FakeReply>{FakeReply::json(R"({"success": false, "error": "venue locked"})")}
        << QList<int>{12} << "Error setting stadiums dirty"
        << "venue locked\n\nThis was the mark of Tarn (u12).\nNot tried: Tarn North (u13), "
           "Tarn South (u21).";
    // With one mark made, one refused and one never sent, the box has to account for all three
    // venues.
    QTest::newRow("second refused")
        << QList<int>{12, 13, 21}
        << QList<FakeReply>{FakeReply::json(R"({"success": true})"),
                            FakeReply::json(R"({"success": false, "error": "venue locked"})")}
        << QList<int>{12, 13} << "Error setting stadiums dirty"
        << "venue locked\n\nThis was the mark of Tarn North (u13).\nSet to dirty before it: "
           "Tarn (u12).\nNot tried: Tarn South (u21).";
    // Whether the third mark was made is not known: the box says so, and how far it got.
    QTest::newRow("third answered with nothing")
        << QList<int>{12, 13, 21}
        << QList<FakeReply>{FakeReply::json(R"({"success": true})"),
                            FakeReply::json(R"({"success": true})"), FakeReply::ok("")}
        << QList<int>{12, 13, 21} << "Error setting stadiums dirty - Not Confirmed"
        << "The change sent to the console server was not confirmed: "
           "no answer said whether it arrived, so it may have been done all the same.  Check the "
           "consoles' data in this dialog once it has reloaded before you try again.\n\nThe "
           "console server's answer was empty.\n\nThis was the mark of Tarn South (u21).\nSet "
           "to dirty before it: Tarn (u12), Tarn North (u13).";
}

// An administrator who does not see every venue marks those they see, and no others: never
// the empty request that marks every venue.
void TestManageConsoleInventoryCommands::limitedDeploymentMarksEachVenueSeen()
{
    QFETCH(QList<int>, seen);
    QFETCH(QList<FakeReply>, replies);
    QFETCH(QList<int>, marked);
    QFETCH(QString, title);
    QFETCH(QString, text);
    auto dialog = openDialog();
    // Queued replies are used up first, one for each mark; the default reply below serves the
    // marks that come after them.
    for (const FakeReply &reply : replies)
        m_server.queueReply(reply);
    m_server.setDefaultReply(FakeReply::json(R"({"success": true})"));
    QMap<int, VenueRecord> seenVenues;
    for (int id : seen) {
        VenueRecord venue = venues().value(id);
        // venues() has no venue 21, so value() gives a default record whose id does not match. The
        // record is then filled in by hand and shows as "Tarn South (u21)". Venues 12 and 13 are
        // taken as they are.
        if (venue.venueDbId != id) {
            venue.venueDbId = id;
            venue.name = QStringLiteral("Tarn South");
            venue.userId = QStringLiteral("u%1").arg(id);
        }
        seenVenues.insert(id, venue);
    }
    // Has to be set before the click, since the limit decides which of the two ways of marking is
    // used.
    dialog->limitForcedDeploymentTo(seenVenues);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    Access::ui(*dialog).pushButtonTrainingForceDeployment->click();
    QList<int> sent;
    for (const ScriptRequest &request : scriptRequests(m_server)) {
        QCOMPARE(request.script, QStringLiteral("updateStadiumAsDirty.php"));
        // Tested before the value is read, because toInt() gives 0 for a missing member: a request
        // without stadiumId, which marks all venues, would otherwise show up as a mark of venue 0.
        QVERIFY2(request.data.contains(QStringLiteral("stadiumId")),
                 qPrintable(QJsonDocument(request.data).toJson()));
        sent << request.data.value(QStringLiteral("stadiumId")).toInt();
    }
    QCOMPARE(sent, marked);
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    // Comparing the whole list also proves that there was no other box, such as a question before
    // the marks.
    QCOMPARE(answerer.seenTexts(), QStringList{text});
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

void TestManageConsoleInventoryCommands::oneVenueDirty_data()
{
    QTest::addColumn<QString>("venue");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("titles");
    // The number of requests to expect. Without a selected venue it is 0: the command has to stop
    // before sending, as a request without an id would concern all venues.
    QTest::addColumn<int>("requests");
    QTest::newRow("marked") << "Tarn (u12)" << QByteArray(R"({"success": true})") << QStringList{"Venue Dirty"} << 1;
    QTest::newRow("refused") << "Tarn (u12)" << QByteArray(R"({"success": false, "error": "no"})")
                             << QStringList{"Error setting stadium dirty"} << 1;
    QTest::newRow("no venue selected") << QString() << QByteArray(R"({"success": true})")
                                       << QStringList{"No Venue Selected"} << 0;
}

void TestManageConsoleInventoryCommands::oneVenueDirty()
{
    QFETCH(QString, venue);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, titles);
    QFETCH(int, requests);
    auto dialog = openDialog();
    m_server.setRoute("/updateStadiumAsDirty.php", FakeReply::json(reply));
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    // Without a name the tree is left as it was opened, with no venue chosen by the test.
    if (!venue.isEmpty()) {
        QTreeView *tree = ui.widgetSelectVenueWidget->findChild<QTreeView *>();
        // Searches from the first top-level row down through all children for the exact text and
        // stops at the first hit, so the venue is found wherever it sits in the tree.
        const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, venue, 1,
                                                           Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        // Selects the whole row and drops what was selected before, as a user's click on the row
        // would.
        tree->selectionModel()->select(found.first(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    ui.pushButtonForceCleanDownloadOfDatabase->click();
    QCOMPARE(answerer.seenTitles(), titles);
    QCOMPARE(scriptRequests(m_server).size(), requests);
    // first() must not be called on an empty list, and the row without a venue sends nothing.
    if (requests)
        QCOMPARE(scriptRequests(m_server).first().data, (QJsonObject{{"stadiumId", 12}}));
}

void TestManageConsoleInventoryCommands::oneItemSuggestsCountryPrefix()
{
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    // The country is part of the suggested number, so it has to be chosen before the item is
    // added.
    ui.radioButtonNZ->setChecked(true);
    QAbstractItemModel *catalogue = ui.treeView_inventory_Equipment->model();
    ui.treeView_inventory_Equipment->selectionModel()->select(catalogue->index(0, 0),
                                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QString suggested;
    ModalAnswerer answerer;
    // Reads the suggestion while the input box is open, then adds to it as a user would. The value
    // is kept outside because the box is gone when the command returns.
    answerer.handle([&suggested](QWidget *widget) {
        auto *input = qobject_cast<QInputDialog *>(widget);
        suggested = input->textValue();
        input->setTextValue(suggested + "0042");
        input->accept();
    });
    answerer.pressButton(QMessageBox::Ok);
    ui.pushButton_inventory_AddEquipmentToInventory->click();
    // The first catalogue row has the code CASTLE-A. The suggestion drops its hyphen and adds the
    // country, giving "CASTLEA-NZ-"; with 0042 typed behind it the request carries
    // CASTLEA-NZ-0042, while equipmentCode keeps the hyphen.
    QCOMPARE(suggested, QStringLiteral("CASTLEA-NZ-"));
    const QList<ScriptRequest> requests = scriptRequests(m_server);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().data, (QJsonObject{{"serialNumber", "CASTLEA-NZ-0042"}, {"equipmentCode", "CASTLE-A"}}));
    QCOMPARE(answerer.seenTitles(), (QStringList{"Serial Number", "Added"}));
    QCOMPARE(requestsTo(m_server, equipmentPath()), 1);
}

void TestManageConsoleInventoryCommands::oneItemsSerialNumberIsTrimmedOrAskedAgain_data()
{
    QTest::addColumn<QString>("typed");
    // What the server has to receive; empty means that nothing may be sent and the number is asked
    // for again.
    QTest::addColumn<QString>("sent");
    // The serial number is what the item is found by: none is added without one, nor with the
    // spaces typed around it.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only spaces") << "   " << "";
    QTest::newRow("spaces around") << "  CASTLEA-AU-0042 " << "CASTLEA-AU-0042";
}

void TestManageConsoleInventoryCommands::oneItemsSerialNumberIsTrimmedOrAskedAgain()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    auto dialog = openDialog();
    // Unlike the other tests, this one clicks through UserDuringWork and not by click() on the
    // button, so the dialog is shown and the castles tab brought to the front first.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    ui.tabWidget->setCurrentWidget(ui.tabInventoryCastles);
    ui.treeView_inventory_Equipment->selectionModel()->select(ui.treeView_inventory_Equipment->model()->index(0, 0),
                                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ModalAnswerer answerer;
    answerer.fillAndAccept(typed);
    QString askedAgainWith;
    if (sent.isEmpty()) {
        // Refused, and asked again with what was typed; the user then gives up.
        answerer.pressButton(QMessageBox::Ok);
        answerer.handle([&askedAgainWith](QWidget *widget) {
            auto *input = qobject_cast<QInputDialog *>(widget);
            // A box of another kind would leave input null. The marker text then makes the
            // comparison below fail with a readable reason instead of a crash.
            askedAgainWith = input ? input->textValue() : QStringLiteral("(no input)");
            if (input)
                input->reject();
        });
    } else {
        answerer.pressButton(QMessageBox::Ok); // "Added"
    }
    UserDuringWork::click(ui.pushButton_inventory_AddEquipmentToInventory);
    // All answers used: in the rows without a usable number this proves that the input box really
    // came back a second time.
    QCOMPARE(answerer.pendingCount(), 0);
    const QList<ScriptRequest> requests = scriptRequests(m_server);
    if (sent.isEmpty()) {
        QCOMPARE(answerer.seenTitles(), (QStringList{"Serial Number", "Serial Number Missing", "Serial Number"}));
        QVERIFY2(answerer.seenTexts().value(1).contains(QStringLiteral("\"Serial Number\"")),
                 qPrintable(answerer.seenTexts().value(1)));
        // The box has to return with the text as typed, spaces included, and not with a trimmed or
        // newly suggested one.
        QCOMPARE(askedAgainWith, typed);
        QVERIFY(requests.isEmpty());
    } else {
        QCOMPARE(answerer.seenTitles(), (QStringList{"Serial Number", "Added"}));
        QCOMPARE(requests.size(), 1);
        // "  CASTLEA-AU-0042 " has to arrive as "CASTLEA-AU-0042", with no spaces on either side.
        QCOMPARE(requests.first().data, (QJsonObject{{"serialNumber", sent}, {"equipmentCode", "CASTLE-A"}}));
    }
}

void TestManageConsoleInventoryCommands::blowers_data()
{
    QTest::addColumn<QByteArray>("inventoryReply");
    // How many blowers the user asks for in the input box.
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("serials");
    // The full text of the box when the venue's blowers cannot be read; empty when the reading
    // succeeds and the numbering goes on.
    QTest::addColumn<QString>("readFailure");

    // Builds a successful inventory reply in which venue 12 holds blowers with the given serial
    // numbers.
    const auto blowers = [](const QStringList &serials) {
        QJsonArray array;
        for (const QString &serial : serials)
            array.append(QJsonObject{{"serialNumber", serial}});
        return QJsonDocument(QJsonObject{{"success", true}, {"inventory", QJsonObject{{"Blower", array}}}}).toJson();
    };
    // An empty list is a good answer and starts the numbering at 1, written with three digits. A
    // missing list, further down, is a failure.
    QTest::newRow("none yet") << blowers({}) << 1 << QStringList{"BLOWER-12-001"} << QString();
    // The next number is the highest one plus one, wherever it stands in the list: 998 and 4 give
    // 999, then 1000 and 1001. Three digits are a minimum, so numbers above 999 are not cut.
    // Compared as text, 1000 would sort below 999.
    QTest::newRow("past 999") << blowers({"BLOWER-12-998", "BLOWER-12-004"}) << 3
                              << QStringList{"BLOWER-12-999", "BLOWER-12-1000", "BLOWER-12-1001"} << QString();
    // "abc" is passed over and BLOWER-13-070 belongs to another venue's numbers, so 5 is the
    // highest that counts and 6 comes next.
    QTest::newRow("non-numeric rest") << blowers({"BLOWER-12-abc", "BLOWER-12-005", "BLOWER-13-070"}) << 1
                                      << QStringList{"BLOWER-12-006"} << QString();
    // The prefix is compared with regard to case: the 900 does not count and numbering starts at
    // 1.
    QTest::newRow("lower-case prefix") << blowers({"blower-12-900"}) << 1 << QStringList{"BLOWER-12-001"} << QString();
    // Asking for none ends the command after the inventory was read, with no request to add
    // anything.
    QTest::newRow("count 0") << blowers({}) << 0 << QStringList{} << QString();
    const QString notRead = QStringLiteral("The venue's blowers could not be read.\n\n");
    QTest::newRow("read refused") << QByteArray(R"({"success": false, "error": "inventory locked"})") << 1
                                  << QStringList{} << notRead + "inventory locked";
    // An answer that is not JSON is shown to the user as it came.
    QTest::newRow("read not JSON") << QByteArray("<html>oops</html>") << 1 << QStringList{}
                                   << notRead + "<html>oops</html>";
    QTest::newRow("read naming no result") << QByteArray("{}") << 1 << QStringList{}
                                           << notRead + "The console server's answer named no result.";
    // Blowers told as one object, or an inventory told as a text, are no list of blowers: the
    // numbering would start again at 1.
    QTest::newRow("blowers as an object")
        << QByteArray(R"({"success": true, "inventory": {"Blower": {"serialNumber": "BLOWER-12-004"}}})") << 1
        << QStringList{} << notRead + "The server's answer holds no list.";
    QTest::newRow("inventory as a text") << QByteArray(R"({"success": true, "inventory": "BLOWER-12-004"})") << 1
                                         << QStringList{} << notRead + "The server's answer holds no list.";
    // An inventory or a list of blowers that is not there, a blower that is no record, or a
    // serial number of another form would number the new blowers from one already on a label.
    const QString member = notRead + QStringLiteral("The server's answer could not be read: its member ");
    QTest::newRow("no inventory") << QByteArray(R"({"success": true})") << 1 << QStringList{}
                                  << member + "inventory is missing.";
    QTest::newRow("inventory as a list of rows")
        << QByteArray(R"({"success": true, "inventory": [{"serialNumber": "BLOWER-12-004", "equipmentCode": "BLOWER"}]})")
        << 1 << QStringList{} << member + "inventory is a list, not a record.";
    QTest::newRow("no blowers list") << QByteArray(R"({"success": true, "inventory": {"Castle": []}})") << 1
                                     << QStringList{} << member + "inventory.Blower is missing.";
    QTest::newRow("a blower that is no record")
        << QByteArray(R"({"success": true, "inventory": {"Blower": ["BLOWER-12-004"]}})") << 1 << QStringList{}
        << member + "inventory.Blower[0] is a text, not a record (\"BLOWER-12-004\").";
    QTest::newRow("a serial number that is a number")
        << QByteArray(R"({"success": true, "inventory": {"Blower": [{"serialNumber": 4}]}})") << 1 << QStringList{}
        << member + "inventory.Blower[0].serialNumber is a number, not a text (4).";
    // The first blower is fine and the second has no number. The whole reading fails, as going on
    // from 4 could give out a number that the second one already has.
    QTest::newRow("a blower without its serial number")
        << QByteArray(R"({"success": true, "inventory": {"Blower": [{"serialNumber": "BLOWER-12-004"}, {}]}})") << 1
        << QStringList{} << member + "inventory.Blower[1].serialNumber is missing.";
}

void TestManageConsoleInventoryCommands::blowers()
{
    QFETCH(QByteArray, inventoryReply);
    QFETCH(int, count);
    QFETCH(QStringList, serials);
    QFETCH(QString, readFailure);
    auto dialog = openDialog();
    m_server.setRoute("/getStadiumInventory.php", FakeReply::ok(inventoryReply, "application/json"));
    ModalAnswerer answerer;
    // The first question comes before the venue is picked.
    answerer.pressButton(QMessageBox::Yes);
    answerVenuePicker(answerer, "Tarn (u12)");
    // A failed reading shows its box where the number of blowers would be asked for, so the
    // answers part ways here.
    if (!readFailure.isEmpty()) {
        answerer.pressButton(QMessageBox::Ok);
    } else {
        answerer.handle([count](QWidget *widget) {
            auto *input = qobject_cast<QInputDialog *>(widget);
            input->setIntValue(count);
            input->accept();
        });
        answerer.pressButton(QMessageBox::Yes);
        // Declines the last question, whether to assign the new blowers. That keeps the expected
        // requests at two: the reading and the adding.
        answerer.pressButton(QMessageBox::No);
    }
    Access::ui(*dialog).pushButton_inventory_AddBlowers->click();

    const QList<ScriptRequest> requests = scriptRequests(m_server);
    QCOMPARE(requests.first().script, QStringLiteral("getStadiumInventory.php"));
    QCOMPARE(requests.first().data, (QJsonObject{{"stadiumId", 12}}));
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
    if (!readFailure.isEmpty()) {
        QCOMPARE(requests.size(), 1);
        QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Error Getting Data"));
        QCOMPARE(answerer.seenTexts().last(), readFailure);
        // The single request proves that nothing was added after a failed reading; the checks
        // below are for added blowers.
        return;
    }
    if (serials.isEmpty()) {
        QCOMPARE(requests.size(), 1);
        return;
    }
    // All new blowers go out in one batch, however many there are.
    QCOMPARE(requests.size(), 2);
    QJsonArray items;
    for (const QString &serial : serials)
        items.append(QJsonObject{{"serialNumber", serial}, {"equipmentCode", "BLOWER"}});
    QCOMPARE(requests.at(1).data, (QJsonObject{{"itemsToAdd", items}}));
    // The new numbers take the place of S-1 and S-3 in the selection, so that an assignment that
    // follows would concern the blowers just added.
    QCOMPARE(Access::selectedSerialNumbers(*dialog), serials);
    // Index 3 comes after the first question, the picker and the number input. section('-', 2)
    // takes what follows the second hyphen: "BLOWER-12-999" gives 999, and "BLOWER-12-001" gives 1
    // without its zeros.
    QCOMPARE(answerer.seenTexts().at(3),
             QStringLiteral("Add %1 blowers, starting at %2?").arg(count).arg(serials.first().section('-', 2).toInt()));
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Assign To Stadium"));
    QCOMPARE(requestsTo(m_server, equipmentPath()), 1);
}

void TestManageConsoleInventoryCommands::refusedRemovalMarksNothingDirty()
{
    auto dialog = openDialog();
    // The refusal names a venue as updated. That must not count: the ids are used after a success
    // and not otherwise.
    m_server.setRoute("/removeInventoryFromStadium.php",
                      FakeReply::json(R"({"success": false, "error": "archive locked", "stadiumIdsUpdated": [12]})"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    TARN_CALL_BY_NAME(dialog.get(), "removeFromStadium");
    QCOMPARE(scriptNames(m_server), QStringList{"removeInventoryFromStadium.php"});
    QCOMPARE(answerer.seenTitles(), (QStringList{"Remove Item", "Error removing item"}));
    QCOMPARE(answerer.seenTexts().last(),
             QStringLiteral("Couldn't archive or remove equipment from stadium.\n\narchive locked"));
    // Reloads although nothing was removed, as the command does after any of the outcomes tested
    // here.
    QCOMPARE(requestsTo(m_server, equipmentPath()), 1);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

void TestManageConsoleInventoryCommands::refusedAllVenuesDirty_data()
{
    // A whole FakeReply and not just its body, because one row needs another HTTP status.
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << FakeReply::json(R"({"success": false, "error": "venues locked"})") << "venues locked";
    // A server error leaves open whether the venues were marked: the box says so.
    QTest::newRow("server error") << FakeReply::withStatus(500, "down")
                                  << "The change sent to the console server was not confirmed: no answer said whether it arrived, so it may have been done all the same.  Check ";
}

void TestManageConsoleInventoryCommands::refusedAllVenuesDirty()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, text);
    auto dialog = openDialog();
    m_server.setRoute("/updateStadiumAsDirty.php", reply);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    Access::ui(*dialog).pushButtonTrainingForceDeployment->click();
    QCOMPARE(scriptNames(m_server), QStringList{"updateStadiumAsDirty.php"});
    QCOMPARE(answerer.seenTitles().size(), 1);
    // Just the start is compared: when it is unknown whether a change was made, the title can go
    // on, as with " - Not Confirmed" in the limited deployment.
    QVERIFY(answerer.seenTitles().first().startsWith(QStringLiteral("Error setting stadiums dirty")));
    QVERIFY(!answerer.seenTexts().first().isEmpty());
    if (!text.isEmpty())
        QVERIFY2(answerer.seenTexts().first().startsWith(text), qPrintable(answerer.seenTexts().first()));
    QCOMPARE(requestsTo(m_server, equipmentPath()), 0);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

// The batch is refused: nothing is assigned and nothing reloads, but the numbers tried stay
// selected, so the user can see what was sent.
void TestManageConsoleInventoryCommands::refusedBlowersAreNotAssigned()
{
    auto dialog = openDialog();
    // The highest number is 4, so the two blowers asked for below are tried as 005 and 006.
    m_server.setRoute("/getStadiumInventory.php",
                      FakeReply::json(R"({"success": true, "inventory": {"Blower": [{"serialNumber": "BLOWER-12-004"}]}})"));
    m_server.setRoute("/addEquipmentToInventory.php",
                      FakeReply::json(R"({"success": false, "error": "BLOWER-12-005 exists"})"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    answerVenuePicker(answerer, "Tarn (u12)");
    answerer.handle([](QWidget *widget) {
        auto *input = qobject_cast<QInputDialog *>(widget);
        input->setIntValue(2);
        input->accept();
    });
    answerer.pressButton(QMessageBox::Yes);
    // Goes to the error box. After a success the question whether to assign would stand in this
    // place.
    answerer.pressButton(QMessageBox::Ok);
    Access::ui(*dialog).pushButton_inventory_AddBlowers->click();
    QCOMPARE(scriptNames(m_server), (QStringList{"getStadiumInventory.php", "addEquipmentToInventory.php"}));
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Add Blower Error"));
    QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Couldn't add blowers.\n\nBLOWER-12-005 exists"));
    QCOMPARE(Access::selectedSerialNumbers(*dialog), (QStringList{"BLOWER-12-005", "BLOWER-12-006"}));
    // Differs from a single refused item, which does reload, as the next test shows.
    QCOMPARE(requestsTo(m_server, equipmentPath()), 0);
    QCOMPARE(answerer.pendingCount(), 0);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

void TestManageConsoleInventoryCommands::refusedItemIsToldAndReloads()
{
    // No country is chosen and the number is typed in full, so this test does not depend on the
    // suggested prefix.
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    ui.treeView_inventory_Equipment->selectionModel()->select(ui.treeView_inventory_Equipment->model()->index(0, 0),
                                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_server.setRoute("/addEquipmentToInventory.php", FakeReply::json(R"({"success": false, "error": "duplicate"})"));
    ModalAnswerer answerer;
    answerer.fillAndAccept(QStringLiteral("CASTLEA-AU-0001"));
    answerer.pressButton(QMessageBox::Ok);
    ui.pushButton_inventory_AddEquipmentToInventory->click();
    QCOMPARE(scriptNames(m_server), QStringList{"addEquipmentToInventory.php"});
    QCOMPARE(answerer.seenTitles(), (QStringList{"Serial Number", "Add Error"}));
    QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Couldn't add.  Maybe serial No already exists?\n\nduplicate"));
    // The refusal is told first and the equipment is still loaded again, once.
    QCOMPARE(requestsTo(m_server, equipmentPath()), 1);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

// The .moc file has to be included after the class, because a class with Q_OBJECT that is declared
// in a .cpp file has its meta-object code generated there; without it the program would not link.
TARN_QTAPP_TEST_MAIN(TestManageConsoleInventoryCommands)
#include "tst_ManageConsoleInventoryCommands.moc"
