/*
 * Exercises the training, questions and administrator tabs of the console dialog against a fake
 * HTTP server. init() lays the same answers before each test. A test replaces a route before
 * opening the dialog to make a first load fail, or after it to make a later call fail. Modal
 * answers are queued before the action that raises the box, and the test then compares the boxes,
 * the JSON that was posted and the number of times a list was read. Questions and administrators
 * are read again after a save, accepted or refused, so several tests expect two reads: one from
 * the construction and one from the reload.
 */
#include "CallByName.h"
#include "ConsoleDialogFixture.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "PasswordHash.h"
#include "TARNCommonFolders.h"
#include "QtAppTestMain.h"
#include "UserDuringWork.h"

#include <QCryptographicHash>
#include <QFile>
#include <limits>

// Needed because failedListReads_data() and failedAdminChanges_data() have a column of this type.
Q_DECLARE_METATYPE(FakeReply)

using namespace ConsoleDialogFixture;
using Access = ManageConsoleDlgTestAccess;

namespace {

const char *const TrainingListPath = "/api/TrainingDocuments/getTrainingDocuments";
const char *const StatusPath = "/api/TrainingDocuments/changeTrainingDocumentCurrentStatus";

// Builds one training document as the server would list it. An undefined value for the flag leaves
// the member out, while a null value puts in a null, and failedListReads_data() needs both forms.
QJsonObject document(qint64 id, const QJsonValue &current)
{
    // The last digit of the id becomes the day: id 3 is released on 2026-01-03 and id 4294967297
    // on 2026-01-07. An id ending in 0 would give the day 00, which is no date.
    QJsonObject object{{"trainingDocumentDbId", id}, {"releaseDateUTC", "2026-01-0" + QString::number(id % 10)},
                       {"docName", QStringLiteral("Doc %1").arg(id)}, {"version", "1"}, {"staffType", "Floor Staff"}};
    if (!current.isUndefined())
        object.insert("current", current);
    return object;
}

// Builds the answer that holds the questions 5 to 8 and the given pairs of equipment code and
// question id. The pairs are not checked against the questions, so a test can map an id the list
// does not hold, or the same pair twice.
QByteArray questions(const QList<QPair<QString, int>> &mappings)
{
    QJsonArray list;
    for (int id : {5, 6, 7, 8})
        list.append(QJsonObject{{"equipmentQuestionDbId", id}, {"questionText", QStringLiteral("Question %1").arg(id)},
                                {"responseType", 1}, {"compulsory", true}});
    QJsonArray mapped;
    for (const auto &pair : mappings)
        mapped.append(QJsonObject{{"equipmentCode", pair.first}, {"equipmentQuestionDbId", pair.second}});
    return QJsonDocument(QJsonObject{{"success", true}, {"equipmentQuestions", list},
                                     {"equipmentQuestionMappings", mapped}})
        .toJson();
}

// One administrator with the id 4. The answer carries neither a password nor a digest, so the form
// has to stand something else in the password field.
QByteArray adminUsers()
{
    const QJsonArray users = {QJsonObject{{"adminUserDbId", 4}, {"name", "Ana Bell"}, {"userId", "ana"},
                                          {"email", "ana@example.test"}, {"qualifications", "First aid"}}};
    return QJsonDocument(QJsonObject{{"success", true}, {"adminUsers", users}}).toJson();
}

// Reads a column of the top-level rows through the view's own model, so rows that a filter hides
// are left out.
QStringList shownColumn(QTreeView *tree, int column)
{
    QStringList texts;
    for (int row = 0; row < tree->model()->rowCount(); ++row)
        texts << tree->model()->index(row, column).data().toString();
    // Sorted as text, so the result does not depend on the order in the view. A "10" would come
    // before a "2".
    texts.sort();
    return texts;
}

// The dialog's lists that say they could not be read, sorted.
QStringList listsMarkedNotRead(QWidget *dialog)
{
    QStringList names;
    // The trees of the whole dialog are searched, whatever tab they are on, so a mark on the wrong
    // list is found as well.
    for (QTreeView *list : dialog->findChildren<QTreeView *>())
        if (!notReadMarkText(list).isEmpty())
            names << list->objectName();
    names.sort();
    return names;
}

} // namespace

// Each test opens a dialog of its own, and only the server is shared. Qt Test calls init() before
// each data row too, so a route replaced for one row is laid again for the next.
class TestManageConsoleTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void constructionLoadsEveryTab();
    void trainingStatusFilter_data();
    void trainingStatusFilter();
    void toggleSendsTheOppositeState_data();
    void toggleSendsTheOppositeState();
    void failedToggleKeepsTheList();

    void questionDifference_data();
    void questionDifference();
    void unlistedQuestionStaysMapped();
    void declinedMakeChangesUnticks();
    void tabChangeAsksOnce();
    void closingSavesChanges();

    void adminApplyNeedsAUser();
    void adminDigestSentOrNot_data();
    void adminDigestSentOrNot();
    void adminAddNewAfterClear();
    void adminApplyUntouchedSendsWhatWasRead_data();
    void adminApplyUntouchedSendsWhatWasRead();
    void adminRefusals_data();
    void adminRefusals();
    void adminUserNameIsTrimmedOrRefused_data();
    void adminUserNameIsTrimmedOrRefused();

    // Failures: each shows its box and changes nothing it should not.
    void failedListReads_data();
    void failedListReads();
    void notReadMarkGoesOnceRead_data();
    void notReadMarkGoesOnceRead();
    void failedAdminChanges_data();
    void failedAdminChanges();
    void failedQuestionSaveReloads();

private:
    std::unique_ptr<ManageConsoleDlg> openDialog();
    QList<ScriptRequest> scriptsNamed(const QString &name) const;

    // Has to outlive the dialogs, because a dialog can still save while it is being destroyed, as
    // closingSavesChanges() shows.
    FakeHttpServer m_server;
};

void TestManageConsoleTabs::initTestCase()
{
    configure(m_server);
}

// Lays the answers that a dialog loads without trouble. notReadMarkGoesOnceRead() also calls it
// directly, to make a failing server answer again.
void TestManageConsoleTabs::init()
{
    TestEnvironment::clearSettings();
    // Runs before the routes below, so that they have the last word where both lay the same path.
    answerLoads(m_server);
    m_server.setRoute(TrainingListPath, FakeReply::json(envelope(QJsonArray{
                                            document(1, true), document(2, false), document(3, false)})));
    // The mappings are uneven on purpose. CASTLE-A has question 6 twice, and question 7 belongs to
    // GHOST only, so ticking 7 for CASTLE-A counts as an addition.
    m_server.setRoute("/getEquipmentQuestions.php",
                      FakeReply::json(questions({{"CASTLE-A", 5}, {"CASTLE-A", 6}, {"CASTLE-A", 6}, {"GHOST", 7}})));
    m_server.setRoute("/getAdminUsers.php", FakeReply::json(adminUsers()));
}

// The dialog is shown but not executed, so control comes back to the test at once. The caller owns
// it and can destroy it early.
std::unique_ptr<ManageConsoleDlg> TestManageConsoleTabs::openDialog()
{
    auto dialog = std::make_unique<ManageConsoleDlg>(venues(), QString(), nullptr);
    dialog->show();
    return dialog;
}

// Returns the requests to one script in the order the server lists them. Those sent while the
// dialog was constructed are among them, so the first read of a list is already counted.
QList<ScriptRequest> TestManageConsoleTabs::scriptsNamed(const QString &name) const
{
    QList<ScriptRequest> found;
    for (const ScriptRequest &request : scriptRequests(m_server)) {
        if (request.script == name)
            found << request;
    }
    return found;
}

void TestManageConsoleTabs::constructionLoadsEveryTab()
{
    auto dialog = openDialog();
    QVERIFY(dialog->loaded);
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    QVERIFY(ui.radioButtonTrainingDocumentsCurrent->isChecked());
    // The filter starts on the current documents, and of the three only document 1 is current.
    QCOMPARE(shownColumn(ui.treeView_training_TrainingDocuments, 0), QStringList{"1"});
    QCOMPARE(ui.treeView_training_TrainingDocuments->model()->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("releaseDateUTC"));
    // One row for each question, no matter that the mappings name one of them twice.
    QCOMPARE(ui.treeView_questions_questions->model()->rowCount(), 4);
    QCOMPARE(shownColumn(ui.treeView_admin_AdminUsers, 1), QStringList{"Ana Bell"});
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
    // The list is asked for without any data in the request.
    QCOMPARE(scriptsNamed("getAdminUsers.php").first().hasData, false);
}

void TestManageConsoleTabs::trainingStatusFilter_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("current") << "radioButtonTrainingDocumentsCurrent" << QStringList{"1"};
    QTest::newRow("non current") << "radioButtonTrainingDocumentsNonCurrent" << QStringList{"2", "3"};
    QTest::newRow("all") << "radioButtonTrainingDocumentsAll" << QStringList{"1", "2", "3"};
}

void TestManageConsoleTabs::trainingStatusFilter()
{
    QFETCH(QString, radio);
    QFETCH(QStringList, shown);
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    // The button is found by its object name, which the data table gives.
    dialog->findChild<QRadioButton *>(radio)->click();
    QCOMPARE(shownColumn(ui.treeView_training_TrainingDocuments, 0), shown);
    // A reload keeps the choice.
    dialog->populateTrainingDocuments();
    // The filter has to be applied to the newly read rows too, and must not fall back to the
    // current documents.
    QCOMPARE(shownColumn(ui.treeView_training_TrainingDocuments, 0), shown);
}

void TestManageConsoleTabs::toggleSendsTheOppositeState_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("newState");
    QTest::newRow("current") << "1" << "Make Document Uncurrent" << false;
    QTest::newRow("not current") << "2" << "Make Document Current" << true;
    // The id is 2 to the power of 32 plus 1. Cut down to 32 bits it would be 1, the id of another
    // document.
    QTest::newRow("id beyond 32 bits") << "4294967297" << "Make Document Current" << true;
}

// Chooses a document, picks the entry from its context menu and checks that the request carries
// the opposite of its present state.
void TestManageConsoleTabs::toggleSendsTheOppositeState()
{
    QFETCH(QString, id);
    QFETCH(QString, entry);
    QFETCH(bool, newState);
    // The big id is not in the usual list, so the list is replaced by one that holds this document
    // alone, in the state opposite to the one to be sent.
    if (id.toLongLong() > std::numeric_limits<int>::max())
        m_server.setRoute(TrainingListPath, FakeReply::json(envelope(QJsonArray{document(id.toLongLong(), !newState)})));
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    // Documents that are not current are hidden by the starting filter and could not be chosen.
    ui.radioButtonTrainingDocumentsAll->click();
    selectRow(ui.treeView_training_TrainingDocuments, 0, id);
    // The construction has read the list already, so the reload is checked as one read more than
    // this.
    const int listsBefore = requestsTo(m_server, TrainingListPath);
    ModalAnswerer answerer;
    answerer.chooseMenuEntry(entry);
    answerer.pressButton(QMessageBox::Ok);
    // The signal is sent by hand with an invalid index. The menu has to go by the selected row and
    // not by the index it is given.
    emit ui.treeView_training_TrainingDocuments->rightButtonPressed(QModelIndex());
    // The menu's entries come back joined by a bar, so this checks that the menu offers View and
    // the one fitting entry, and nothing more.
    QCOMPARE(answerer.seenTexts().first(), QStringLiteral("View|") + entry);
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Done"));
    // The last request is the reload of the list, so the change of state is the one before it.
    QCOMPARE(QJsonDocument::fromJson(m_server.requests().at(m_server.requestCount() - 2).body).object(),
             (QJsonObject{{"trainingDocumentDbId", id.toLongLong()}, {"newCurrentState", newState}}));
    QCOMPARE(requestsTo(m_server, TrainingListPath), listsBefore + 1);
}

void TestManageConsoleTabs::failedToggleKeepsTheList()
{
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    // Document 1 is current and so in view under the starting filter.
    selectRow(ui.treeView_training_TrainingDocuments, 0, "1");
    // Replaced only now, as the change of state is the one call that is to fail.
    m_server.setRoute(StatusPath, FakeReply::json(R"({"success": false, "message": "locked"})"));
    const int listsBefore = requestsTo(m_server, TrainingListPath);
    ModalAnswerer answerer;
    answerer.chooseMenuEntry("Make Document Uncurrent");
    answerer.pressButton(QMessageBox::Ok);
    emit ui.treeView_training_TrainingDocuments->rightButtonPressed(QModelIndex());
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Error"));
    QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Error toggling Training Document Current Status"));
    // The server's reason stands in the details.
    QVERIFY2(answerer.seenDetails().last().contains(QStringLiteral("locked")), qPrintable(answerer.seenDetails().last()));
    // A refused change does not read the list again.
    QCOMPARE(requestsTo(m_server, TrainingListPath), listsBefore);
}

void TestManageConsoleTabs::questionDifference_data()
{
    QTest::addColumn<QStringList>("toggled");
    // The ids expected in the request, as numbers, while the toggled ids are texts because they
    // are looked up as shown.
    QTest::addColumn<QJsonArray>("added");
    QTest::addColumn<QJsonArray>("removed");
    // CASTLE-A has 5 and, listed twice, 6.
    QTest::newRow("pair listed twice kept") << QStringList{"8"} << QJsonArray{8} << QJsonArray{};
    // Question 6 is mapped twice, so it is named twice for removal, once for each mapping.
    QTest::newRow("pair listed twice unticked") << QStringList{"6"} << QJsonArray{} << QJsonArray{6, 6};
    // Question 5 was ticked and goes off, question 7 was not and goes on. One save carries both
    // changes.
    QTest::newRow("added and removed") << QStringList{"5", "7"} << QJsonArray{7} << QJsonArray{5};
    // Two clicks on question 7 leave the ticks as they were. The save is still offered and sent,
    // with both lists empty.
    QTest::newRow("toggled back") << QStringList{"7", "7"} << QJsonArray{} << QJsonArray{};
}

// Chooses CASTLE-A, toggles questions and saves. The request has to hold only the difference
// between the mappings that were read and the ticks at the time of saving.
void TestManageConsoleTabs::questionDifference()
{
    QFETCH(QStringList, toggled);
    QFETCH(QJsonArray, added);
    QFETCH(QJsonArray, removed);
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    selectRow(ui.treeView_questions_Equipment, 0, "CASTLE-A");
    // The slot is called with an empty index, so it has to take the equipment from the selected
    // row.
    TARN_CALL_BY_NAME(dialog.get(), "on_treeView_questions_Equipment_clicked", Q_ARG(QModelIndex, {}));
    QItemSelectionModel *ticks = ui.treeView_questions_questions->selectionModel();
    // Three mappings but two ticks, since question 6 has a single row.
    QCOMPARE(ticks->selectedRows().size(), 2);

    ModalAnswerer answerer;
    // One Yes serves the whole loop: the dialog asks before the first change and not again for the
    // next.
    answerer.pressButton(QMessageBox::Yes);
    for (const QString &id : toggled) {
        // Toggling the row first and then calling the slot follows the order of a real click,
        // where the selection has changed by the time the slot runs.
        const QModelIndex clicked = selectRow(ui.treeView_questions_questions, 0, id, QItemSelectionModel::Toggle);
        TARN_CALL_BY_NAME(dialog.get(), "on_treeView_questions_questions_clicked", Q_ARG(QModelIndex, clicked));
    }
    // Yes goes to the question whether to save, Ok to the box that confirms it.
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    dialog->promptAndSaveEquipmentQuestionMapping();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Make Changes", "Save Changes", "Updated"}));
    const QList<ScriptRequest> updates = scriptsNamed("updateQuestionsForEquipment.php");
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates.first().data, (QJsonObject{{"equipmentCode", "CASTLE-A"}, {"questionDbIdsToAdd", added},
                                                {"questionDbIdsToRemove", removed}}));
    // The reload drops every tick.
    QCOMPARE(ticks->selectedRows().size(), 0);
}

// A question mapped to the equipment that the list does not hold (one archived since, say)
// cannot be unticked: a change of the other ticks keeps its mapping.
void TestManageConsoleTabs::unlistedQuestionStaysMapped()
{
    // Question 9 is mapped to CASTLE-A but is not among the questions 5 to 8.
    m_server.setRoute("/getEquipmentQuestions.php", FakeReply::json(questions({{"CASTLE-A", 5}, {"CASTLE-A", 9}})));
    auto dialog = openDialog();
    // The simulated mouse clicks need a window that is on the screen, and so does the tab with the
    // lists, which is brought to the front below.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    ui.tabWidget->setCurrentWidget(ui.tabQuestions);
    UserDuringWork::clickItem(ui.treeView_questions_Equipment,
                              selectRow(ui.treeView_questions_Equipment, 0, "CASTLE-A"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    // value(0) gives an invalid index when nothing matches, where first() on an empty list would
    // be an error.
    const QModelIndex eight = ui.treeView_questions_questions->model()->match(
        ui.treeView_questions_questions->model()->index(0, 0), Qt::DisplayRole, "8", 1, Qt::MatchExactly).value(0);
    UserDuringWork::clickItem(ui.treeView_questions_questions, eight);
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    dialog->promptAndSaveEquipmentQuestionMapping();
    const QList<ScriptRequest> updates = scriptsNamed("updateQuestionsForEquipment.php");
    QCOMPARE(updates.size(), 1);
    // The mappings are 5 and 9, the ticks 5 and 8. Plain subtraction would remove 9, which the
    // user could neither see nor untick, so the list of removals has to stay empty.
    QCOMPARE(updates.first().data, (QJsonObject{{"equipmentCode", "CASTLE-A"}, {"questionDbIdsToAdd", QJsonArray{8}},
                                                {"questionDbIdsToRemove", QJsonArray{}}}));
}

void TestManageConsoleTabs::declinedMakeChangesUnticks()
{
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    selectRow(ui.treeView_questions_Equipment, 0, "CASTLE-A");
    TARN_CALL_BY_NAME(dialog.get(), "on_treeView_questions_Equipment_clicked", Q_ARG(QModelIndex, {}));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::No);
    // Ticks question 8 as a click would, which makes three ticks for the moment.
    const QModelIndex clicked = selectRow(ui.treeView_questions_questions, 0, "8", QItemSelectionModel::Toggle);
    TARN_CALL_BY_NAME(dialog.get(), "on_treeView_questions_questions_clicked", Q_ARG(QModelIndex, clicked));
    // The No takes the tick back, which leaves the two that the mappings gave.
    QCOMPARE(ui.treeView_questions_questions->selectionModel()->selectedRows().size(), 2);
    // Nothing changed, so leaving the tab asks nothing.
    ui.tabWidget->setCurrentIndex(2);
    // Leaving the tab raised no second box, so the declined click is not kept as a change.
    QCOMPARE(answerer.seenTitles(), QStringList{"Make Changes"});
    QCOMPARE(scriptsNamed("updateQuestionsForEquipment.php").size(), 0);
}

void TestManageConsoleTabs::tabChangeAsksOnce()
{
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    // The questions tab is in front before anything is ticked, so the next change of tab leaves it
    // with a change pending.
    ui.tabWidget->setCurrentIndex(1);
    selectRow(ui.treeView_questions_Equipment, 0, "CASTLE-A");
    TARN_CALL_BY_NAME(dialog.get(), "on_treeView_questions_Equipment_clicked", Q_ARG(QModelIndex, {}));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    const QModelIndex clicked = selectRow(ui.treeView_questions_questions, 0, "8", QItemSelectionModel::Toggle);
    TARN_CALL_BY_NAME(dialog.get(), "on_treeView_questions_questions_clicked", Q_ARG(QModelIndex, clicked));
    // Declines the save that the change of tab offers.
    answerer.pressButton(QMessageBox::No);
    ui.tabWidget->setCurrentIndex(2);
    // The declined change has been dropped, so moving on to another tab must not ask again.
    ui.tabWidget->setCurrentIndex(3);
    QCOMPARE(answerer.seenTitles(), (QStringList{"Make Changes", "Save Changes"}));
    QCOMPARE(scriptsNamed("updateQuestionsForEquipment.php").size(), 0);
    // The second read comes from the declined save: the ticks on screen are no longer the
    // server's, so the list is read again.
    QCOMPARE(scriptsNamed("getEquipmentQuestions.php").size(), 2);
}

void TestManageConsoleTabs::closingSavesChanges()
{
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    selectRow(ui.treeView_questions_Equipment, 0, "CASTLE-A");
    TARN_CALL_BY_NAME(dialog.get(), "on_treeView_questions_Equipment_clicked", Q_ARG(QModelIndex, {}));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    // Question 5 is ticked from the start, so toggling it makes a removal.
    const QModelIndex clicked = selectRow(ui.treeView_questions_questions, 0, "5", QItemSelectionModel::Toggle);
    TARN_CALL_BY_NAME(dialog.get(), "on_treeView_questions_questions_clicked", Q_ARG(QModelIndex, clicked));
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    // Destroying the dialog raises the question, sends the save and shows the result. The answers
    // have to be queued by then, and the server must still be there.
    dialog.reset();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Make Changes", "Save Changes", "Updated"}));
    const QList<ScriptRequest> updates = scriptsNamed("updateQuestionsForEquipment.php");
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates.first().data.value("questionDbIdsToRemove").toArray(), QJsonArray{5});
}

void TestManageConsoleTabs::adminApplyNeedsAUser()
{
    auto dialog = openDialog();
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // Nobody has been chosen from the list, so there is no id to send an update for.
    Access::ui(*dialog).pushButton_admin_applyChanges->click();
    QCOMPARE(answerer.seenTitles(), QStringList{"No Current User"});
    QCOMPARE(scriptsNamed("updateAdminUser.php").size(), 0);
}

// An empty password means that the test leaves the field alone. The digest is then empty too, and
// stands for a request without one.
void TestManageConsoleTabs::adminDigestSentOrNot_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("digest");
    QTest::newRow("unchanged") << QString() << QString();
    // The password travels as its MD5 digest in hexadecimal, not as the typed text.
    QTest::newRow("new password")
        << "s3cret" << QString::fromLatin1(QCryptographicHash::hash("s3cret", QCryptographicHash::Md5).toHex());
}

void TestManageConsoleTabs::adminDigestSentOrNot()
{
    QFETCH(QString, password);
    QFETCH(QString, digest);
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    selectRow(ui.treeView_admin_AdminUsers, 1, "Ana Bell");
    TARN_CALL_BY_NAME(dialog.get(), "on_treeView_admin_AdminUsers_clicked", Q_ARG(QModelIndex, {}));
    QCOMPARE(ui.lineEdit_admin_username->text(), QStringLiteral("ana"));
    // The field shows a fixed marker where a password would be. Left as it is, it means that the
    // password is to stay.
    QCOMPARE(ui.lineEdit_admin_password->text(), QStringLiteral("Leave Password Unchanged"));
    if (!password.isEmpty())
        ui.lineEdit_admin_password->setText(password);
    ui.lineEdit_admin_qualifications->setText("First aid, pool");
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    ui.pushButton_admin_applyChanges->click();
    QCOMPARE(answerer.seenTitles(), QStringList{"Done"});
    // value(0) gives an empty request if none was sent, so the test fails on the id below instead
    // of reading past the end of the list.
    const QJsonObject sent = scriptsNamed("updateAdminUser.php").value(0).data;
    QCOMPARE(sent.value("adminUserDbId").toInt(), 4);
    QCOMPARE(sent.value("adminQualifications").toString(), QStringLiteral("First aid, pool"));
    // With the password unchanged the member has to be absent. An empty text in its place would
    // read as a new value.
    QCOMPARE(sent.contains("adminPassHash"), !digest.isEmpty());
    QCOMPARE(sent.value("adminPassHash").toString(), digest);
    // Reloaded: fields empty, no user shown.
    QCOMPARE(ui.lineEdit_admin_fullname->text(), QString());
    // One read at the construction and one after the update.
    QCOMPARE(scriptsNamed("getAdminUsers.php").size(), 2);
}

void TestManageConsoleTabs::adminAddNewAfterClear()
{
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    // A user is chosen first and then cleared, to check that nothing of that user gets into the
    // new one.
    selectRow(ui.treeView_admin_AdminUsers, 1, "Ana Bell");
    TARN_CALL_BY_NAME(dialog.get(), "on_treeView_admin_AdminUsers_clicked", Q_ARG(QModelIndex, {}));
    ui.pushButton_admin_clearUserDetails->click();
    ui.lineEdit_admin_fullname->setText("Ben Cole");
    ui.lineEdit_admin_username->setText("ben");
    ui.lineEdit_admin_password->setText("pw");
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    ui.pushButton_admin_addNew->click();
    QCOMPARE(answerer.seenTitles(), QStringList{"Added"});
    const QJsonObject sent = scriptsNamed("addAdminUser.php").value(0).data;
    // A new user goes out with the id -1. The id 4 here would mean that the clearing left Ana
    // Bell's record behind.
    QCOMPARE(sent.value("adminUserDbId").toInt(), -1);
    QCOMPARE(sent.value("adminUserName").toString(), QStringLiteral("Ben Cole"));
    // An MD5 digest is 16 bytes, so 32 hexadecimal digits.
    QCOMPARE(sent.value("adminPassHash").toString().size(), 32);
}

void TestManageConsoleTabs::adminApplyUntouchedSendsWhatWasRead_data()
{
    // The chosen administrator's values as the list sent them.
    QTest::addColumn<QJsonObject>("user");
    // The fields that have to carry a mark, by object name and in sorted order, as the test sorts
    // what it finds.
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("texts with spaces around") << QJsonObject{{"name", " Ana Bell "}, {"userId", "ana"}, {"email", "ana@example.test"},
                                                             {"qualifications", " First aid "}}
                                              << QStringList();
    // A null has to go back as null. A line edit can only hold an empty text for it, so the fields
    // are marked and the value that was read is sent.
    QTest::newRow("no name, no e-mail") << QJsonObject{{"name", QJsonValue::Null}, {"userId", "ana"}, {"email", QJsonValue::Null},
                                                       {"qualifications", "First aid"}}
                                        << QStringList{"lineEdit_admin_email", "lineEdit_admin_fullname"};
    // A QLineEdit takes 32767 characters unless told otherwise, so it cannot hold these 40020.
    // Sending what the field shows would cut the value short.
    QTest::newRow("qualifications longer than a field takes")
        << QJsonObject{{"name", "Ana Bell"}, {"userId", "ana"}, {"email", "ana@example.test"},
                       {"qualifications", QString(40020, QLatin1Char('q'))}}
        << QStringList{"lineEdit_admin_qualifications"};
}

// Chooses the administrator and applies without touching a field. The update has to return the
// values exactly as they were read, even where a field cannot show them.
void TestManageConsoleTabs::adminApplyUntouchedSendsWhatWasRead()
{
    QFETCH(QJsonObject, user);
    QFETCH(QStringList, marked);
    QJsonObject listed = user;
    // The id is needed for the record to be accepted, and is the same in each row, so it is added
    // here.
    listed.insert("adminUserDbId", 4);
    m_server.setRoute("/getAdminUsers.php", FakeReply::json(QJsonDocument(QJsonObject{
                                                                {"success", true}, {"adminUsers", QJsonArray{listed}}})
                                                                .toJson()));
    auto dialog = openDialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    ui.tabWidget->setCurrentWidget(ui.tabAdmin);
    const QModelIndex row = ui.treeView_admin_AdminUsers->model()->index(0, 2);
    UserDuringWork::clickItem(ui.treeView_admin_AdminUsers, row);
    QStringList markedFields;
    // A field whose text differs from what was read carries a mark in this property, so an empty
    // property means there is none.
    for (QLineEdit *field : dialog->findChildren<QLineEdit *>())
        if (!field->property("readBackMark").toString().isEmpty())
            markedFields << field->objectName();
    markedFields.sort();
    QCOMPARE(markedFields, marked);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(ui.pushButton_admin_applyChanges);
    QCOMPARE(answerer.seenTitles(), QStringList{"Done"});
    const QJsonObject sent = scriptsNamed("updateAdminUser.php").value(0).data;
    // The whole object is compared, so the test also fails if a digest is sent for the untouched
    // password.
    QCOMPARE(sent, (QJsonObject{{"adminUserDbId", 4}, {"adminUserName", user.value("name")}, {"adminUserId", user.value("userId")},
                                {"adminEmail", user.value("email")}, {"adminQualifications", user.value("qualifications")}}));
}

void TestManageConsoleTabs::adminRefusals_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("chooseUser");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("title");
    // The marker is no password. Hashing it for a new user would give that user a password nobody
    // chose.
    QTest::newRow("add with the marker") << "pushButton_admin_addNew" << true << "Leave Password Unchanged"
                                         << "Password Needed";
    QTest::newRow("add without password") << "pushButton_admin_addNew" << false << "" << "Password Needed";
    // An emptied field is neither the marker nor a password, so it is refused and not taken to
    // mean that the password stays.
    QTest::newRow("apply with emptied password") << "pushButton_admin_applyChanges" << true << ""
                                                 << "Password Needed";
}

void TestManageConsoleTabs::adminRefusals()
{
    QFETCH(QString, button);
    QFETCH(bool, chooseUser);
    QFETCH(QString, password);
    QFETCH(QString, title);
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    if (chooseUser) {
        selectRow(ui.treeView_admin_AdminUsers, 1, "Ana Bell");
        TARN_CALL_BY_NAME(dialog.get(), "on_treeView_admin_AdminUsers_clicked", Q_ARG(QModelIndex, {}));
    }
    // Set after the user is chosen, because choosing one writes the marker into this field.
    ui.lineEdit_admin_password->setText(password);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog->findChild<QPushButton *>(button)->click();
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    QCOMPARE(scriptsNamed("addAdminUser.php").size() + scriptsNamed("updateAdminUser.php").size(), 0);
    // A refusal leaves the form as it was: the full name is still there if a user was chosen, and
    // still empty if not.
    QCOMPARE(ui.lineEdit_admin_fullname->text().isEmpty(), !chooseUser);
}

void TestManageConsoleTabs::adminUserNameIsTrimmedOrRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    // The user name is what the console administrator signs in with: a new one, or one the
    // user changes, is never sent empty, nor with the spaces typed around it.
    for (const char *button : {"pushButton_admin_addNew", "pushButton_admin_applyChanges"}) {
        // The kind only serves to name the rows, such as "add, only spaces". Two buttons with
        // three inputs each make six rows.
        const QString kind = QLatin1String(button).endsWith(QLatin1String("addNew")) ? "add" : "apply";
        QTest::addRow("%s, empty", qPrintable(kind)) << button << "" << "";
        QTest::addRow("%s, only spaces", qPrintable(kind)) << button << "   " << "";
        QTest::addRow("%s, spaces around", qPrintable(kind)) << button << "  ben " << "ben";
    }
}

void TestManageConsoleTabs::adminUserNameIsTrimmedOrRefused()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    auto dialog = openDialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    ui.tabWidget->setCurrentWidget(ui.tabAdmin);
    const bool adding = button.endsWith(QLatin1String("addNew"));
    // Each button needs its own preparation to get as far as the user name: applying needs a
    // chosen user, and adding needs a password, since adminRefusals() shows that it is refused
    // without one.
    if (!adding)
        UserDuringWork::clickItem(ui.treeView_admin_AdminUsers, ui.treeView_admin_AdminUsers->model()->index(0, 2));
    else
        UserDuringWork::typeText(ui.lineEdit_admin_password, QStringLiteral("pw"));
    UserDuringWork::typeOver(ui.lineEdit_admin_username, typed);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(dialog->findChild<QPushButton *>(button));
    // Only the script that belongs to the button is looked at.
    const QList<ScriptRequest> changes = scriptsNamed(adding ? "addAdminUser.php" : "updateAdminUser.php");
    if (sent.isEmpty()) {
        QCOMPARE(answerer.seenTitles(), QStringList{"User Name Missing"});
        QVERIFY(changes.isEmpty());
        // What was typed stays for a correction.
        QCOMPARE(ui.lineEdit_admin_username->text(), typed);
    } else {
        QCOMPARE(answerer.seenTitles(), QStringList{adding ? "Added" : "Done"});
        // For the typed text "  ben " one request goes out, and it carries "ben".
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().data.value("adminUserId").toString(), sent);
    }
}

// A list that cannot be read at construction is told, with the server's reason or words, and
// says across its empty rows that it could not be read; the other tabs load as usual.
void TestManageConsoleTabs::failedListReads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("text"); // the box says it, after what could not be read
    QTest::addColumn<QString>("tree");
    // Part of what the log file should hold. An empty text means that nothing may be logged.
    QTest::addColumn<QString>("logged");
    QTest::newRow("admin users refused")
        << "/getAdminUsers.php" << FakeReply::json(R"({"success": false, "error": "admin table locked"})")
        << QStringList{"Error Getting Data"} << "The admin users could not be read.\n\nadmin table locked"
        << "treeView_admin_AdminUsers" << "";
    // An answer that is not JSON is shown in the server's own words.
    QTest::newRow("admin users not JSON") << "/getAdminUsers.php" << FakeReply::ok("<html>busy</html>")
                                          << QStringList{"Error Getting Data"}
                                          << "The admin users could not be read.\n\n<html>busy</html>"
                                          << "treeView_admin_AdminUsers" << "";
    QTest::newRow("questions refused")
        << "/getEquipmentQuestions.php" << FakeReply::json(R"({"success": false, "error": "questions locked"})")
        << QStringList{"Error Getting Data"} << "The equipment questions could not be read.\n\nquestions locked"
        << "treeView_questions_questions" << "";
    // Only the end of the text is compared, because the transport's wording stands before the
    // server's words. This failure goes to the log as well, unlike a plain refusal.
    QTest::newRow("questions not answered") << "/getEquipmentQuestions.php" << FakeReply::withStatus(500, "down")
                                            << QStringList{"Error Getting Data"} << "\ndown"
                                            << "treeView_questions_questions"
                                            << "ManageConsoleDlg::populateQuestions";
    // Lists that say success but are no lists are not read, not empty.
    QTest::newRow("admin users an object")
        << "/getAdminUsers.php" << FakeReply::json(R"({"success": true, "adminUsers": {"name": "Mia"}})")
        << QStringList{"Error Getting Data"} << "The admin users could not be read.\n\nThe server's answer holds no list."
        << "treeView_admin_AdminUsers" << "";
    QTest::newRow("question mappings a text")
        << "/getEquipmentQuestions.php"
        << FakeReply::json(R"({"success": true, "equipmentQuestions": [], "equipmentQuestionMappings": "none"})")
        << QStringList{"Error Getting Data"}
        << "The equipment questions could not be read.\n\nThe server's answer holds no list."
        << "treeView_questions_questions" << "";
    // Mappings that the reply does not carry are no questions that no equipment asks.
    QTest::newRow("question mappings left out")
        << "/getEquipmentQuestions.php" << FakeReply::json(R"({"success": true, "equipmentQuestions": []})")
        << QStringList{"Error Getting Data"}
        << "The equipment questions could not be read.\n\nThe server's answer could not be read: its member "
           "equipmentQuestionMappings is missing"
        << "treeView_questions_questions" << "";
    QTest::newRow("question mappings null")
        << "/getEquipmentQuestions.php"
        << FakeReply::json(R"({"success": true, "equipmentQuestions": [], "equipmentQuestionMappings": null})")
        << QStringList{"Error Getting Data"}
        << "The equipment questions could not be read.\n\nThe server's answer could not be read: its member "
           "equipmentQuestionMappings is null"
        << "treeView_questions_questions" << "";
    // A record of another form is not read either: never a row of nothing, or a question
    // mapped under the id 0.
    QTest::newRow("an admin user that is no record")
        << "/getAdminUsers.php" << FakeReply::json(R"({"success": true, "adminUsers": ["Mia"]})")
        << QStringList{"Error Getting Data"}
        << "The admin users could not be read.\n\nThe server's answer could not be read: its member adminUsers[0] is a text"
        << "treeView_admin_AdminUsers" << "";
    QTest::newRow("a question that is no record")
        << "/getEquipmentQuestions.php" << FakeReply::json(R"({"success": true, "equipmentQuestions": [5]})")
        << QStringList{"Error Getting Data"}
        << "The equipment questions could not be read.\n\nThe server's answer could not be read: its member "
           "equipmentQuestions[0] is a number"
        << "treeView_questions_questions" << "";
    // The expected text stops after the member's path, with a space, so what is said about the
    // value itself is left open.
    QTest::newRow("a question mapping's id as words")
        << "/getEquipmentQuestions.php"
        << FakeReply::json(R"({"success": true, "equipmentQuestions": [{"equipmentQuestionDbId": 5}],
                              "equipmentQuestionMappings": [{"equipmentCode": "CASTLE-A", "equipmentQuestionDbId": "five"}]})")
        << QStringList{"Error Getting Data"}
        << "The equipment questions could not be read.\n\nThe server's answer could not be read: its member "
           "equipmentQuestionMappings[0].equipmentQuestionDbId "
        << "treeView_questions_questions" << "";
    QTest::newRow("a question mapping without its code")
        << "/getEquipmentQuestions.php"
        << FakeReply::json(R"({"success": true, "equipmentQuestions": [], "equipmentQuestionMappings": [{"equipmentQuestionDbId": 5}]})")
        << QStringList{"Error Getting Data"}
        << "The equipment questions could not be read.\n\nThe server's answer could not be read: its member "
           "equipmentQuestionMappings[0].equipmentCode is missing."
        << "treeView_questions_questions" << "";
    QTest::newRow("training documents refused")
        << TrainingListPath << FakeReply::json(R"({"success": false, "message": "db offline"})")
        << QStringList{"Error Getting Information"}
        << "Sorry - I couldn't get Training Document Information (1).  Please try again.\n\ndb offline"
        << "treeView_training_TrainingDocuments" << "ManageConsoleDlg::populateTrainingDocuments - db offline";
    // The status choice and the menu act on the current flag: a document without it is not
    // left out of both choices, nor offered as not current.
    for (const QJsonValue &flag : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)})
        QTest::newRow(flag.isNull() ? "a training document whose current flag is null" : "a training document without its current flag")
            << TrainingListPath
            << FakeReply::json(envelope(QJsonArray{document(1, true), document(2, false), document(3, flag)}))
            << QStringList{"Error Getting Information"}
            << (flag.isNull() ? "its member resource[2].current is null" : "its member resource[2].current is missing.")
            << "treeView_training_TrainingDocuments" << "ManageConsoleDlg::populateTrainingDocuments";
    // The ids a list's records are opened, changed or sent by must be ids: never a record sent
    // as id 0.
    QTest::newRow("a training document whose id is words")
        << TrainingListPath
        << FakeReply::json(envelope(QJsonArray{document(1, true), QJsonObject{{"trainingDocumentDbId", "three"}, {"current", true}}}))
        << QStringList{"Error Getting Information"} << "its member resource[1].trainingDocumentDbId "
        << "treeView_training_TrainingDocuments" << "ManageConsoleDlg::populateTrainingDocuments";
    QTest::newRow("an admin user without an id")
        << "/getAdminUsers.php"
        << FakeReply::json(R"({"success": true, "adminUsers": [{"name": "Mia", "userId": "mia", "email": "m@example.test"}]})")
        << QStringList{"Error Getting Data"}
        << "The admin users could not be read.\n\nThe server's answer could not be read: its member adminUsers[0].adminUserDbId is missing."
        << "treeView_admin_AdminUsers" << "";
    // The member is there and is a number, but 0 is no id, so the whole list counts as not read.
    QTest::newRow("a question whose id is 0")
        << "/getEquipmentQuestions.php" << FakeReply::json(R"({"success": true, "equipmentQuestions": [{"equipmentQuestionDbId": 0}]})")
        << QStringList{"Error Getting Data"}
        << "The equipment questions could not be read.\n\nThe server's answer could not be read: its member "
           "equipmentQuestions[0].equipmentQuestionDbId "
        << "treeView_questions_questions" << "";
}

// Makes one list fail while the dialog is being constructed, then checks the box, the mark on that
// list, the log, and that the other lists are filled.
void TestManageConsoleTabs::failedListReads()
{
    QFETCH(QString, path);
    QFETCH(FakeReply, reply);
    QFETCH(QStringList, titles);
    QFETCH(QString, text);
    QFETCH(QString, tree);
    QFETCH(QString, logged);
    // The log file is removed first, so that what is found in it at the end was written by this
    // row's dialog.
    QFile::remove(TARNCommon::desktopLocation() + QStringLiteral("/logfile.txt"));
    // The route has to be laid before the dialog is opened, since the lists are loaded during its
    // construction.
    m_server.setRoute(path, reply);
    ModalAnswerer answerer;
    for (int box = 0; box < titles.size(); ++box)
        answerer.pressButton(QMessageBox::Ok);
    auto dialog = openDialog();
    QCOMPARE(answerer.seenTitles(), titles);
    QVERIFY2(answerer.seenTexts().first().contains(text), qPrintable(answerer.seenTexts().first()));
    QCOMPARE(dialog->findChild<QTreeView *>(tree)->model()->rowCount(), 0);
    // Only the list that was not read says so.
    QCOMPARE(listsMarkedNotRead(dialog.get()), QStringList{tree});
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
    // The other lists are there.
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    // One administrator and four questions are what init() lays, so a list whose own read did not
    // fail has to show that number.
    QCOMPARE(ui.treeView_admin_AdminUsers->model()->rowCount(), tree == "treeView_admin_AdminUsers" ? 0 : 1);
    QCOMPARE(ui.treeView_questions_questions->model()->rowCount(), tree == "treeView_questions_questions" ? 0 : 4);

    QFile log(TARNCommon::desktopLocation() + QStringLiteral("/logfile.txt"));
    // A log file that does not exist reads as an empty text, so it passes as nothing logged.
    const QString logText = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    if (logged.isEmpty())
        QCOMPARE(logText, QString());
    else
        QVERIFY2(logText.contains(logged), qPrintable(logText));
}

// A list that could not be read says so until it is read. The equipment, read first, is read
// at the opening or not at all: without it the dialog is not shown, so its failure is marked
// when it is read again after a change.
void TestManageConsoleTabs::notReadMarkGoesOnceRead_data()
{
    QTest::addColumn<QString>("path");
    // Tells whether the read fails while the dialog opens, or only when the list is read again
    // later.
    QTest::addColumn<bool>("atOpening");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("admin users") << "/getAdminUsers.php" << true << QStringList{"treeView_admin_AdminUsers"};
    QTest::newRow("questions") << "/getEquipmentQuestions.php" << true
                               << QStringList{"treeView_questions_questions"};
    QTest::newRow("training documents") << QString(TrainingListPath) << true
                                        << QStringList{"treeView_training_TrainingDocuments"};
    QTest::newRow("admin users, read again") << "/getAdminUsers.php" << false
                                             << QStringList{"treeView_admin_AdminUsers"};
    QTest::newRow("questions, read again") << "/getEquipmentQuestions.php" << false
                                           << QStringList{"treeView_questions_questions"};
    QTest::newRow("training documents, read again") << QString(TrainingListPath) << false
                                                    << QStringList{"treeView_training_TrainingDocuments"};
    // One read of the equipment feeds three lists, so its failure has to mark all three.
    QTest::newRow("equipment, read again")
        << QString(equipmentPath()) << false
        << QStringList{"treeView_inventory_Equipment", "treeView_inventory_Inventory",
                       "treeView_questions_Equipment"};
}

// Makes a list fail, at the opening or on a later read, checks the mark, and then lets the server
// answer again to see the mark go.
void TestManageConsoleTabs::notReadMarkGoesOnceRead()
{
    QFETCH(QString, path);
    QFETCH(bool, atOpening);
    QFETCH(QStringList, marked);
    // Read again, as the dialog does after a change.
    const auto readAgain = [](ManageConsoleDlg &dialog) {
        // All the lists are read again, whichever of them is to fail, so the test also shows that
        // the good reads do not gain a mark.
        dialog.reloadAfterChange();
        dialog.populateQuestions();
        dialog.populateTrainingDocuments();
        dialog.populateAdminUsers();
    };
    ModalAnswerer answerer;
    // A single path fails, so one Ok is enough. When the failure comes later, the answer waits in
    // the queue until then.
    answerer.pressButton(QMessageBox::Ok);
    if (atOpening)
        m_server.setRoute(path, FakeReply::withStatus(500, "busy"));
    auto dialog = openDialog();
    QVERIFY(dialog->loaded);
    if (!atOpening) {
        // The opening went well: no box was raised and no list is marked. This is checked before
        // the route is changed, so the mark found later comes from the second read.
        QVERIFY(answerer.seenTitles().isEmpty());
        QCOMPARE(listsMarkedNotRead(dialog.get()), QStringList());
        m_server.setRoute(path, FakeReply::withStatus(500, "busy"));
        readAgain(*dialog);
    }
    QCOMPARE(answerer.seenTitles().size(), 1);
    // listsMarkedNotRead() returns sorted names, so the expected ones are sorted as well.
    marked.sort();
    QCOMPARE(listsMarkedNotRead(dialog.get()), marked);
    // No row of an earlier read stays under the mark.
    for (const QString &name : qAsConst(marked))
        QCOMPARE(dialog->findChild<QTreeView *>(name)->model()->rowCount(), 0);

    // Puts the good answers back. No further answer is queued, because the reads that follow
    // should raise no box.
    init();
    readAgain(*dialog);
    QCOMPARE(listsMarkedNotRead(dialog.get()), QStringList());
    QCOMPARE(Access::ui(*dialog).treeView_admin_AdminUsers->model()->rowCount(), 1);
}

void TestManageConsoleTabs::failedAdminChanges_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("script");
    QTest::addColumn<FakeReply>("reply");
    // The title tells two outcomes apart: a change the server refused, and one where it stays open
    // whether the server made it.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // For a change not confirmed: the reason that follows the fixed first part.
    QTest::addColumn<QString>("reason");
    QTest::newRow("add refused") << "pushButton_admin_addNew" << "/addAdminUser.php"
                                 << FakeReply::json(R"({"success": false, "error": "name taken"})") << "Add Error"
                                 << "Couldn't add admin user.?\n\nname taken" << "";
    // A status of 500 does not tell whether the user was added, so the title says that it is not
    // confirmed. Here the text column is empty and the reason column is used.
    QTest::newRow("add not answered") << "pushButton_admin_addNew" << "/addAdminUser.php"
                                      << FakeReply::withStatus(500, "down") << "Add Error - Not Confirmed" << ""
                                      << "error code: HTTP status 500";
    // An empty answer with a good status leaves the outcome open too.
    QTest::newRow("add answered with nothing") << "pushButton_admin_addNew" << "/addAdminUser.php"
                                               << FakeReply::ok("") << "Add Error - Not Confirmed" << ""
                                               << "The console server's answer was empty.";
    QTest::newRow("update refused") << "pushButton_admin_applyChanges" << "/updateAdminUser.php"
                                    << FakeReply::json(R"({"success": false, "error": "user locked"})")
                                    << "Update Error" << "Couldn't Update.\n\nuser locked" << "";
    QTest::newRow("update not answered") << "pushButton_admin_applyChanges" << "/updateAdminUser.php"
                                         << FakeReply::withStatus(500, "down") << "Update Error - Not Confirmed" << ""
                                         << "error code: HTTP status 500";
    // A change the answer names no result of still says why it is taken as failed.
    QTest::newRow("update answered naming no result")
        << "pushButton_admin_applyChanges" << "/updateAdminUser.php" << FakeReply::json("{}") << "Update Error"
        << "Couldn't Update.\n\nThe console server's answer named no result." << "";
    // The body says that the change failed, but the status is 500. The status decides, so the
    // change is told as not confirmed.
    QTest::newRow("update failing without a reason")
        << "pushButton_admin_applyChanges" << "/updateAdminUser.php"
        << FakeReply::withStatus(500, R"({"success": false})") << "Update Error - Not Confirmed" << ""
        << "error code: HTTP status 500";
}

// A refused add or update is told, and the list is read again, so it shows what the server holds.
void TestManageConsoleTabs::failedAdminChanges()
{
    QFETCH(QString, button);
    QFETCH(QString, script);
    QFETCH(FakeReply, reply);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    m_server.setRoute(script, reply);
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    // The preparation serves both buttons: applying needs the chosen user, and adding needs a
    // password other than the marker.
    selectRow(ui.treeView_admin_AdminUsers, 1, "Ana Bell");
    TARN_CALL_BY_NAME(dialog.get(), "on_treeView_admin_AdminUsers_clicked", Q_ARG(QModelIndex, {}));
    ui.lineEdit_admin_password->setText("pw");
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog->findChild<QPushButton *>(button)->click();
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    if (text.isEmpty()) {
        // The transport's own text stands after the fixed first line.
        const QString shown = answerer.seenTexts().first();
        // The part after the first blank line is the reason. Only its start is compared, as the
        // transport may add to it.
        QVERIFY2(shown.section("\n\n", 1).startsWith(reason), qPrintable(shown));
    } else {
        QCOMPARE(answerer.seenTexts().first(), text);
    }
    // The route has a leading slash that the script's name lacks. One request also shows that a
    // failed change is not sent again by itself.
    QCOMPARE(scriptsNamed(script.mid(1)).size(), 1);
    // The second read follows the failure as it would follow a success.
    QCOMPARE(scriptsNamed("getAdminUsers.php").size(), 2);
    QCOMPARE(shownColumn(ui.treeView_admin_AdminUsers, 1), QStringList{"Ana Bell"});
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

// A save the server refuses is told; the reload then shows the mapping the server holds.
void TestManageConsoleTabs::failedQuestionSaveReloads()
{
    // The refusal also carries the statements that were tried. The text of the box is compared in
    // full below, so they must not show in it.
    m_server.setRoute("/updateQuestionsForEquipment.php",
                      FakeReply::json(R"({"success": false, "error": "mapping locked", "sql": ["UPDATE x"]})"));
    auto dialog = openDialog();
    Ui::ManageConsoleDlg &ui = Access::ui(*dialog);
    selectRow(ui.treeView_questions_Equipment, 0, "CASTLE-A");
    TARN_CALL_BY_NAME(dialog.get(), "on_treeView_questions_Equipment_clicked", Q_ARG(QModelIndex, {}));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    const QModelIndex clicked = selectRow(ui.treeView_questions_questions, 0, "8", QItemSelectionModel::Toggle);
    TARN_CALL_BY_NAME(dialog.get(), "on_treeView_questions_questions_clicked", Q_ARG(QModelIndex, clicked));
    // Agrees to the save. The Ok after it is for the error box that takes the place of the
    // confirmation.
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    dialog->promptAndSaveEquipmentQuestionMapping();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Make Changes", "Save Changes", "Update Error"}));
    QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Couldn't Update.\n\nmapping locked"));
    QCOMPARE(scriptsNamed("updateQuestionsForEquipment.php").size(), 1);
    // The refused save is followed by a reload, so the tick on question 8 does not stay as if it
    // had been stored.
    QCOMPARE(scriptsNamed("getEquipmentQuestions.php").size(), 2);
    // The reload drops the ticks, as it does after a save that worked.
    QCOMPARE(ui.treeView_questions_questions->selectionModel()->selectedRows().size(), 0);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

TARN_QTAPP_TEST_MAIN(TestManageConsoleTabs)
#include "tst_ManageConsoleTabs.moc"
