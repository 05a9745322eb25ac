/*
 * Opens the console dialog against a fake HTTP server and checks the context menus of its
 * catalogue and inventory trees, the dialogs those menus lead to and the logbook an item produces.
 * A test sets its routes, opens the dialog, selects rows, queues its answers in a ModalAnswerer
 * and then emits the tree's right-button signal. The answers have to be queued first, because the
 * menus and dialogs are handled while that emit is still running. The tests share one database,
 * one server and the global admin address, and init() puts the usual routes and an empty address
 * back before each run.
 */
#include "ApiEnvelope.h"
#include "ConsoleDialogFixture.h"
#include "ConsoleTestDatabase.h"
#include "CurrentAdmin.h"
#include "EquipmentDlg.h"
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "QtAppTestMain.h"
#include "SupplementaryDataRecordDlg.h"
#include "SupplementaryDocumentDlg.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace ConsoleDialogFixture;
using Access = ManageConsoleDlgTestAccess;

namespace {

// The path ends in the serial number, so this route serves S-1 alone. A test that opens the menu
// of another single item has to set a route for that serial itself.
const char *const AnnualInspectionsPath = "/api/Inventory/annualInspectionDates/S-1";
const char *const DocumentsPath = "/api/SupplementaryDocuments";
// The inventory menu asks for training documents by serial number and the catalogue menu by
// equipment code, so a test can change or fail one list without touching the other.
const char *const SerialTrainingPath = "/api/TrainingDocuments/getTrainingDocumentsForSerialNumber";
const char *const CodeTrainingPath = "/api/TrainingDocuments/getTrainingDocumentsForEquipmentCode";
const char *const DataRecordsPath = "/api/DataRecords";

// One line per entry: "-" a separator, ">" a submenu, " [off]" a disabled entry.
QStringList describe(QMenu *menu)
{
    // The list covers the top level only: ">Training Docs" stands for the whole submenu, whatever
    // it holds.
    QStringList entries;
    for (QAction *action : menu->actions()) {
        // The separator is tested first because it is an action like the others and would
        // otherwise be listed as an ordinary entry. A submenu is listed without its enabled state;
        // a plain disabled entry such as "Move to Stadium" becomes "Move to Stadium [off]".
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else if (action->menu())
            entries << QStringLiteral(">") + action->text();
        else
            entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" [off]"));
    }
    return entries;
}

// Searches depth first and returns the first entry whose text matches exactly, or null. "Safety"
// is found inside ">Training Docs" this way, while a submenu's own title is not a match.
QAction *findEntry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->menu()) {
            if (QAction *inner = findEntry(action->menu(), text))
                return inner;
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Records the context menu's entries, closes it and then chooses the entry (when given), so
// that a dialog the entry opens is the next one answered.
void answerMenu(ModalAnswerer &answerer, QStringList *seen, const QString &choose = QString())
{
    // The handler runs later, when the menu is up, so the list behind seen must still be alive
    // then. The text to choose is captured by value because the caller's string may be a
    // temporary.
    answerer.handle([seen, choose](QWidget *widget) {
        auto *menu = qobject_cast<QMenu *>(widget);
        // Another kind of widget is closed, which keeps the test from hanging in a modal loop. The
        // list then stays as it was, normally empty, and the caller's comparison fails.
        if (!menu) {
            widget->close();
            return;
        }
        *seen = describe(menu);
        // An entry that is not in the menu gives null and nothing is triggered, so an answer
        // queued for its dialog is not used up by that dialog.
        QAction *chosen = choose.isEmpty() ? nullptr : findEntry(menu, choose);
        menu->close();
        // trigger() emits synchronously, so whatever a directly connected slot does, including
        // running a dialog, happens before this handler returns.
        if (chosen)
            chosen->trigger();
    });
}

// Two records that differ in their equipment code. The item menu shows the one without a code,
// "Manual (Schematics)", as a direct entry and has an ">Equipment Docs" submenu; the catalogue
// menu lists both directly. Manual has to stay first, because catalogueMenu_data() takes the first
// record and damages one member of it.
QJsonArray documents()
{
    return {QJsonObject{{"documentName", "Manual"}, {"documentType", "Schematics"}, {"documentComments", "c"},
                        {"supplementaryDocumentDbId", 3}, {"equipmentCode", QJsonValue::Null}},
            QJsonObject{{"documentName", "Cert"}, {"documentType", "Item Registration Certificate"},
                        {"documentComments", ""}, {"supplementaryDocumentDbId", 4}, {"equipmentCode", "CASTLE-A"}}};
}

} // namespace

// The catalogue and inventory context menus of the console dialog, the dialogs they open
// and an item's logbook.
class TestManageConsoleInventoryMenus : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order of their declaration. initTestCase() runs once,
    // while init() and cleanup() surround each test and, where a _data() slot supplies rows, each
    // row.
    void initTestCase();
    void init();
    void cleanup();

    void oneItemInAVenue();
    void oneItemInNoVenue();
    void threeItemsOpenTheRecordForTheFirst();
    void nothingCollectedDisablesTheCommands();

    void catalogueMenu_data();
    void catalogueMenu();
    void catalogueTrainingOpensOnlyWebAddresses_data();
    void catalogueTrainingOpensOnlyWebAddresses();
    void failingCatalogueRequestShowsNoMenu_data();
    void failingCatalogueRequestShowsNoMenu();
    void itemMenuTellsItsFailuresInOneBox();
    void catalogueDocumentIsLockedToTheCode();
    void addEquipmentReloadsEvenWhenCancelled();

    void logbook_data();
    void logbook();

private:
    std::unique_ptr<ManageConsoleDlg> openDialog();
    int requestsWithPathStarting(const QString &prefix) const;
    static QString logbookFailureText(const QString &title);

    // Made in initTestCase() and kept until the test object goes, so the inserted rows are there
    // for the tests that follow.
    std::unique_ptr<ConsoleTestDatabase> m_db;
    // One server for the whole run. A route changed by a test stays changed until something sets
    // it again, which init() does for the paths named at the top.
    FakeHttpServer m_server;
};

void TestManageConsoleInventoryMenus::initTestCase()
{
    m_db = std::make_unique<ConsoleTestDatabase>();
    TARN_REQUIRE_DATABASE(*m_db);
    configure(m_server);
    QString error;
    // The Equipment row goes in ahead of the four Inventory rows that name its code, CASTLE-A. If
    // the batch fails, the database's message is shown and Qt Test does not go on to the test
    // functions.
    QVERIFY2(m_db->execute(QStringLiteral(
                               "INSERT INTO Equipment VALUES ('CASTLE-A', 'Castle A', 'Castle');\n"
                               "INSERT INTO Inventory VALUES ('S-1', 'CASTLE-A'), ('S-2', 'CASTLE-A'), "
                               "('S-3', 'CASTLE-A'), ('S-4', 'CASTLE-A');"),
                           &error),
             qPrintable(error));
}

void TestManageConsoleInventoryMenus::init()
{
    TestEnvironment::clearSettings();
    // The routes for the dialog's own loading come first and the ones for the menus after them, so
    // a path present in both would be answered as set below.
    answerLoads(m_server);
    // One inspection date is enough for the item menu to show its ">Annual Inspections" submenu.
    // The single training document and data record below do the same for their submenus.
    m_server.setRoute(AnnualInspectionsPath,
                      FakeReply::json(ApiEnvelope::success(QJsonArray{
                          QJsonObject{{"dateTimeVenueTimezone", "2026-02-03T10:00:00"},
                                      {"dateTimeUtc", "2026-02-03T00:00:00"}}})));
    m_server.setRoute(DocumentsPath, FakeReply::json(ApiEnvelope::success(documents())));
    // No training documents for a catalogue code, unless a test lists some.
    m_server.setRoute(CodeTrainingPath, FakeReply::json(ApiEnvelope::success(QJsonArray())));
    m_server.setRoute(SerialTrainingPath,
                      FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{
                          {"docName", "Safety"}, {"trainingDocumentURL", "https://files.test/s"},
                          {"equipmentCode", "CASTLE-A"}}})));
    m_server.setRoute(DataRecordsPath,
                      FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{
                          {"addedDateTimeUTC", "2026-01-05T10:00:00"}, {"summary", "Fixed"},
                          {"equipmentDataRecordDbId", 8}}})));
    // The address is a global that outlives a test, and logbook() compares the address offered by
    // a dialog with it, so a known empty value is needed at the start.
    TARNCommon::currentAdminEmailAddress.clear();
}

void TestManageConsoleInventoryMenus::cleanup()
{
    // cleanup() also runs after a failed check has ended a test early, so the address that
    // logbook() sets does not reach the next test.
    TARNCommon::currentAdminEmailAddress.clear();
}

std::unique_ptr<ManageConsoleDlg> TestManageConsoleInventoryMenus::openDialog()
{
    // A route that the loading or the test's menu depends on is best set before this call. Several
    // tests take request counts as soon as it returns and so rely on the loading being over by
    // then. The caller owns the dialog, which is destroyed at the end of the test.
    auto dialog = std::make_unique<ManageConsoleDlg>(venues(), QString(), nullptr);
    dialog->show();
    return dialog;
}

int TestManageConsoleInventoryMenus::requestsWithPathStarting(const QString &prefix) const
{
    int count = 0;
    for (const FakeRequest &request : m_server.requests())
        count += request.path.startsWith(prefix) ? 1 : 0;
    return count;
}

void TestManageConsoleInventoryMenus::oneItemInAVenue()
{
    auto dialog = openDialog();
    Kalvex::RightButtonTreeView *tree = Access::ui(*dialog).treeView_inventory_Inventory;
    // Select adds the row to the selection instead of replacing it, which the test with three
    // items depends on.
    const QModelIndex clicked = selectRow(tree, InventoryDataModel::SerialNumberColumn, "S-1", QItemSelectionModel::Select);
    QStringList seen;
    ModalAnswerer answerer;
    answerMenu(answerer, &seen);
    // Emitting the signal stands in for a real click. The menu is opened, recorded and closed
    // before the emit returns, so seen can be compared on the next line.
    emit tree->rightButtonPressed(clicked);
    // S-1 is already in a venue, so assigning is disabled while moving and removing are enabled.
    // The order of entries and separators is compared too, so a new entry has to be added here at
    // its exact place.
    QCOMPARE(seen, (QStringList{"Assign to Stadium [off]", "Move to Stadium", "Remove From Stadium",
                                "Generate QR Codes", "-", "Generate LOGBOOK", ">Annual Inspections", "-",
                                "Add Document", "Add Data Record (link fault/document)", "-",
                                "Manual (Schematics)", ">Equipment Docs", ">Training Docs", ">Data Records"}));
    QCOMPARE(Access::selectedSerialNumbers(*dialog), QStringList{"S-1"});
    // One request serves both the direct document entry and the ">Equipment Docs" submenu.
    QCOMPARE(requestsTo(m_server, DocumentsPath), 1);
    // The data records are the last list asked for. Changing the order of the requests breaks this
    // check even when the menu looks the same.
    QCOMPARE(m_server.lastRequest().path, QString::fromLatin1(DataRecordsPath));
}

void TestManageConsoleInventoryMenus::oneItemInNoVenue()
{
    // The item was never inspected: its dates are an empty list (a reply without the list is
    // not read).
    m_server.setRoute(QStringLiteral("/api/Inventory/annualInspectionDates/S-4"),
                      FakeReply::json(ApiEnvelope::success(QJsonArray())));
    auto dialog = openDialog();
    Kalvex::RightButtonTreeView *tree = Access::ui(*dialog).treeView_inventory_Inventory;
    const QModelIndex clicked = selectRow(tree, InventoryDataModel::SerialNumberColumn, "S-4", QItemSelectionModel::Select);
    QStringList seen;
    ModalAnswerer answerer;
    answerMenu(answerer, &seen);
    emit tree->rightButtonPressed(clicked);
    // Only the first four entries are compared, the ones that depend on the venue. They mirror the
    // case of S-1: assigning is enabled, moving and removing are not.
    QCOMPARE(seen.mid(0, 4), (QStringList{"Assign to Stadium", "Move to Stadium [off]",
                                          "Remove From Stadium [off]", "Generate QR Codes"}));
}

void TestManageConsoleInventoryMenus::threeItemsOpenTheRecordForTheFirst()
{
    auto dialog = openDialog();
    Kalvex::RightButtonTreeView *tree = Access::ui(*dialog).treeView_inventory_Inventory;
    // The rows are selected in the order S-3, S-1, S-2, which is neither sorted nor the order of
    // insertion. That tells the first selected item apart from the one with the lowest serial.
    const QModelIndex clicked = selectRow(tree, InventoryDataModel::SerialNumberColumn, "S-3", QItemSelectionModel::Select);
    selectRow(tree, InventoryDataModel::SerialNumberColumn, "S-1", QItemSelectionModel::Select);
    selectRow(tree, InventoryDataModel::SerialNumberColumn, "S-2", QItemSelectionModel::Select);
    // Taken after the dialog has loaded, so a difference later can only come from the menu or the
    // dialog it opens.
    const int requestsBefore = m_server.requestCount();
    QStringList seen;
    QString recordSerial;
    ModalAnswerer answerer;
    answerMenu(answerer, &seen, QStringLiteral("Add Data Record (link fault/document)"));
    // This second answer meets the dialog opened by the chosen entry. If a different dialog came
    // up, recordSerial would stay empty and the comparison below would fail.
    answerer.handle([&recordSerial](QWidget *widget) {
        if (qobject_cast<SupplementaryDataRecordDlg *>(widget))
            recordSerial = widget->findChild<QComboBox *>(QStringLiteral("comboBoxSerialNumber"))->currentText();
        qobject_cast<QDialog *>(widget)->reject();
    });
    emit tree->rightButtonPressed(clicked);
    // With several items the parts that concern a single one are gone: no logbook, no inspections
    // and no stored documents. Adding a document stays visible but disabled, with the reason in
    // its text.
    QCOMPARE(seen, (QStringList{"Assign to Stadium [off]", "Move to Stadium", "Remove From Stadium",
                                "Generate QR Codes", "-", "Add Document (too many items selected) [off]",
                                "Add Data Record (link fault/document)"}));
    QCOMPARE(Access::selectedSerialNumbers(*dialog), (QStringList{"S-3", "S-1", "S-2"}));
    // No lists of one item are asked for.
    QCOMPARE(m_server.requestCount(), requestsBefore);
    QCOMPARE(recordSerial, QStringLiteral("S-3"));
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Supplementary Data Record"));
}

void TestManageConsoleInventoryMenus::nothingCollectedDisablesTheCommands()
{
    auto dialog = openDialog();
    Kalvex::RightButtonTreeView *tree = Access::ui(*dialog).treeView_inventory_Inventory;
    const QModelIndex clicked = selectRow(tree, InventoryDataModel::SerialNumberColumn, "S-1", QItemSelectionModel::Select);
    // The index in clicked stays valid, but nothing is selected any more. The menu must go by the
    // selection and not by the row under the mouse, so its commands are all disabled.
    tree->selectionModel()->clearSelection();
    QStringList seen;
    ModalAnswerer answerer;
    answerMenu(answerer, &seen);
    emit tree->rightButtonPressed(clicked);
    QCOMPARE(seen, (QStringList{"Assign to Stadium [off]", "Move to Stadium [off]", "Remove From Stadium [off]",
                                "Generate QR Codes [off]", "-", "Add Document [off]",
                                "Add Data Record (link fault/document) [off]"}));
}

void TestManageConsoleInventoryMenus::catalogueMenu_data()
{
    QTest::addColumn<QJsonArray>("documentList");
    QTest::addColumn<QJsonArray>("trainingList");
    QTest::addColumn<QStringList>("entries");
    // How the box that tells a list not read begins; empty where none is told.
    QTest::addColumn<QString>("boxText");
    QTest::newRow("documents and training")
        << documents() << QJsonArray{QJsonObject{{"docName", "Safety"}, {"trainingDocumentURL", "https://x.test/s"}}}
        << QStringList{"Add Document", "-", "Manual (Schematics)", "Cert (Item Registration Certificate)",
                       ">Training Docs"}
        << QString();
    // With both lists empty the separator after "Add Document" is still there, so it is expected
    // as the last entry.
    QTest::newRow("nothing stored") << QJsonArray() << QJsonArray() << QStringList{"Add Document", "-"} << QString();
    // A document of another form is not offered (never the document 0, or another one of a
    // cut id): the menu does not open, and the box names the member.
    const auto document = [](const QString &member, const QJsonValue &value) {
        // Starts from a valid record and replaces one member, so that member is the only possible
        // cause of the failure.
        QJsonObject manual = documents().first().toObject();
        manual.insert(member, value);
        return QJsonArray{manual};
    };
    // The text stops where the name of the member begins, and each row adds that name. The rows
    // hold only the beginning of the box text, because the test compares with startsWith().
    const QString unread = QStringLiteral("could not be read.\n\nThe server's answer could not be read: its member ");
    QTest::newRow("a document id as words")
        << document("supplementaryDocumentDbId", "three") << QJsonArray() << QStringList()
        << "The supplementary documents " + unread + "resource[0].supplementaryDocumentDbId ";
    // 4294967299 is 2^32 + 3. Cut to 32 bits it would become 3, the id of the real Manual
    // document, so a truncating reader would offer a wrong document that looks right.
    QTest::newRow("a document id beyond 32 bits")
        << document("supplementaryDocumentDbId", 4294967299.0) << QJsonArray() << QStringList()
        << "The supplementary documents " + unread + "resource[0].supplementaryDocumentDbId is beyond";
    QTest::newRow("a document name that is a number")
        << document("documentName", 5) << QJsonArray() << QStringList()
        << "The supplementary documents " + unread + "resource[0].documentName ";
    // A training document that is no record is not handed to the opener.
    QTest::newRow("a training document that is no record")
        << QJsonArray() << QJsonArray{QStringLiteral("https://x.test/s")} << QStringList()
        << "The training documents " + unread + "resource[0] is a text, not a record";
    QTest::newRow("a training document's name missing")
        << QJsonArray() << QJsonArray{QJsonObject{{"trainingDocumentURL", "https://x.test/s"}}} << QStringList()
        << "The training documents " + unread + "resource[0].docName is missing.";
}

void TestManageConsoleInventoryMenus::catalogueMenu()
{
    QFETCH(QJsonArray, documentList);
    QFETCH(QJsonArray, trainingList);
    QFETCH(QStringList, entries);
    QFETCH(QString, boxText);
    m_server.setRoute(DocumentsPath, FakeReply::json(ApiEnvelope::success(documentList)));
    m_server.setRoute(CodeTrainingPath, FakeReply::json(ApiEnvelope::success(trainingList)));
    auto dialog = openDialog();
    Kalvex::RightButtonTreeView *tree = Access::ui(*dialog).treeView_inventory_Equipment;
    selectRow(tree, 0, "CASTLE-A", QItemSelectionModel::ClearAndSelect);
    QStringList seen;
    ModalAnswerer answerer;
    // The box comes before any menu, so its answer has to be queued first. In the other order the
    // menu handler would meet the box, close it and record nothing.
    if (!boxText.isEmpty())
        answerer.pressButton(QMessageBox::Ok);
    // A menu shown after a box would be answered here too.
    answerMenu(answerer, &seen);
    // An invalid index is enough here because the catalogue menu takes its equipment code from the
    // selected row.
    emit tree->rightButtonPressed(QModelIndex());
    // For the rows with a box the expected list is empty: seen is filled only by a menu, so an
    // empty list means that none was shown.
    QCOMPARE(seen, entries);
    if (!boxText.isEmpty()) {
        QCOMPARE(answerer.seenTitles(), QStringList{"Error Getting Information"});
        QVERIFY2(answerer.seenTexts().value(0).startsWith(boxText), qPrintable(answerer.seenTexts().value(0)));
    }
    // Both lists must be asked for with the selected code; a request without it would give an
    // empty value and fail here.
    for (const FakeRequest &request : m_server.requests()) {
        if (request.path == QLatin1String(DocumentsPath) || request.path == QLatin1String(CodeTrainingPath))
            QCOMPARE(request.query.queryItemValue(QStringLiteral("equipmentCode")), QStringLiteral("CASTLE-A"));
    }
    // Holds for the rows with unreadable documents as well: the training list is still asked for,
    // exactly once.
    QCOMPARE(requestsTo(m_server, CodeTrainingPath), 1);
}

void TestManageConsoleInventoryMenus::catalogueTrainingOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://files.test/safety.pdf" << true;
    QTest::newRow("http") << "http://files.test/safety.pdf" << true;
    // An address with a scheme other than http or https must be refused although the entry itself
    // is offered and can be chosen.
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
}

void TestManageConsoleInventoryMenus::catalogueTrainingOpensOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    m_server.setRoute(CodeTrainingPath, FakeReply::json(ApiEnvelope::success(QJsonArray{
                                            QJsonObject{{"docName", "Safety"}, {"trainingDocumentURL", address}}})));
    auto dialog = openDialog();
    Kalvex::RightButtonTreeView *tree = Access::ui(*dialog).treeView_inventory_Equipment;
    selectRow(tree, 0, "CASTLE-A", QItemSelectionModel::ClearAndSelect);
    // The recorder is given the refused schemes too. Otherwise a file or javascript address that
    // was opened by mistake would go unnoticed and the empty list would prove nothing.
    OpenedUrlRecorder recorder({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                                QStringLiteral("javascript")});
    QStringList seen;
    ModalAnswerer answerer;
    // The document is an entry of the ">Training Docs" submenu; findEntry() goes down into it to
    // find "Safety".
    answerMenu(answerer, &seen, QStringLiteral("Safety"));
    emit tree->rightButtonPressed(QModelIndex());
    QCOMPARE(seen.last(), QStringLiteral(">Training Docs"));
    QCOMPARE(recorder.urls(), opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>());
    // The busy screen must be gone whether the address was opened or refused, or the application
    // would stay blocked for the user.
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

void TestManageConsoleInventoryMenus::failingCatalogueRequestShowsNoMenu_data()
{
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<QString>("boxText");
    // The server's own message, "No access", follows the fixed sentence after a blank line. The
    // test compares the whole text, so the double spaces between the sentences count.
    const QString documents = QStringLiteral("Sorry - I couldn't get Supplementary Document Information.  "
                                             "Please try again.\n\nNo access");
    const QString training = QStringLiteral("Sorry - I couldn't get Training Document Information (2).  "
                                            "Please try again.\n\nNo access");
    // With a single failure the reason follows the summary directly. The headings that name each
    // list appear only in the row where both fail.
    QTest::newRow("documents") << QStringList{DocumentsPath}
                               << "The supplementary documents could not be read.\n\n" + documents;
    QTest::newRow("training") << QStringList{CodeTrainingPath}
                              << "The training documents could not be read.\n\n" + training;
    // Both in one box, each named in its summary, each reason under its name.
    QTest::newRow("both") << QStringList{DocumentsPath, CodeTrainingPath}
                          << "The supplementary documents could not be read.\n"
                             "The training documents could not be read.\n\n"
                             "The supplementary documents:\n" + documents + "\n\n"
                             "The training documents:\n" + training;
}

void TestManageConsoleInventoryMenus::failingCatalogueRequestShowsNoMenu()
{
    QFETCH(QStringList, failing);
    QFETCH(QString, boxText);
    // The path that is not listed keeps the good reply from init(), so each row fails exactly the
    // lists it names. qAsConst keeps the loop from detaching the shared list.
    for (const QString &path : qAsConst(failing))
        m_server.setRoute(path, FakeReply::json(ApiEnvelope::failure(QStringLiteral("No access"))));
    auto dialog = openDialog();
    Kalvex::RightButtonTreeView *tree = Access::ui(*dialog).treeView_inventory_Equipment;
    selectRow(tree, 0, "CASTLE-A", QItemSelectionModel::ClearAndSelect);
    QStringList seen;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    emit tree->rightButtonPressed(QModelIndex());
    QCOMPARE(answerer.seenTitles(), QStringList{"Error Getting Information"});
    QCOMPARE(answerer.seenTexts(), QStringList{boxText});
    // The training documents are still asked for after the documents failed.
    QCOMPARE(requestsTo(m_server, CodeTrainingPath), 1);
    // A menu, had one been shown, would have been the next modal widget.
    answerMenu(answerer, &seen);
    // Runs the event loop for 50 ms so that a menu that opens late would still meet the answer
    // queued just above and fill seen.
    QTest::qWait(50);
    QVERIFY(seen.isEmpty());
}

// The lists an item's menu reads that could not be read are told in one box, before the menu
// opens with what was read.
void TestManageConsoleInventoryMenus::itemMenuTellsItsFailuresInOneBox()
{
    // The supplementary documents keep their good reply, so the menu still has something to show
    // next to the three failures. The inspections path is the one of S-1, which is why that item
    // is selected below.
    for (const char *path : {AnnualInspectionsPath, SerialTrainingPath, DataRecordsPath})
        m_server.setRoute(path, FakeReply::json(ApiEnvelope::failure(QStringLiteral("No access"))));
    auto dialog = openDialog();
    Kalvex::RightButtonTreeView *tree = Access::ui(*dialog).treeView_inventory_Inventory;
    const QModelIndex clicked = selectRow(tree, InventoryDataModel::SerialNumberColumn, "S-1", QItemSelectionModel::Select);
    QStringList seen;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    answerMenu(answerer, &seen);
    emit tree->rightButtonPressed(clicked);
    // The answerer counts the menu as well as the box: two widgets mean one box for the three
    // failures, followed by the menu.
    QCOMPARE(answerer.seenTitles().size(), 2);
    QCOMPARE(answerer.seenTitles().first(), QStringLiteral("Data Not Read"));
    QVERIFY2(answerer.seenTexts().first().startsWith(QStringLiteral("The annual inspections could not be read.\n"
                                                                    "The training documents could not be read.\n"
                                                                    "The data records could not be read.\n\n")),
             qPrintable(answerer.seenTexts().first()));
    // Compared with the full menu of S-1, the three submenus are missing, and so is the separator
    // that followed ">Annual Inspections". The commands and the documents that were read are
    // unaffected.
    QCOMPARE(seen, (QStringList{"Assign to Stadium [off]", "Move to Stadium", "Remove From Stadium",
                                "Generate QR Codes", "-", "Generate LOGBOOK", "Add Document",
                                "Add Data Record (link fault/document)", "-", "Manual (Schematics)",
                                ">Equipment Docs"}));
}

void TestManageConsoleInventoryMenus::catalogueDocumentIsLockedToTheCode()
{
    auto dialog = openDialog();
    Kalvex::RightButtonTreeView *tree = Access::ui(*dialog).treeView_inventory_Equipment;
    selectRow(tree, 0, "CASTLE-A", QItemSelectionModel::ClearAndSelect);
    QStringList seen;
    // Stays false, and code stays empty, unless the dialog that opens really is the document
    // dialog, so a wrong dialog fails the checks at the end.
    bool locked = false;
    QString code;
    ModalAnswerer answerer;
    answerMenu(answerer, &seen, QStringLiteral("Add Document"));
    answerer.handle([&locked, &code](QWidget *widget) {
        if (qobject_cast<SupplementaryDocumentDlg *>(widget)) {
            // Locked means here that the group for the equipment code is checked and the one for
            // the serial number is not.
            locked = widget->findChild<QGroupBox *>(QStringLiteral("groupBoxEquipmentCode"))->isChecked()
                     && !widget->findChild<QGroupBox *>(QStringLiteral("groupBoxSerialNumber"))->isChecked();
            code = widget->findChild<QComboBox *>(QStringLiteral("comboBoxEquipmentCode"))->currentText();
        }
        qobject_cast<QDialog *>(widget)->reject();
    });
    emit tree->rightButtonPressed(QModelIndex());
    QVERIFY(locked);
    QCOMPARE(code, QStringLiteral("CASTLE-A"));
}

void TestManageConsoleInventoryMenus::addEquipmentReloadsEvenWhenCancelled()
{
    auto dialog = openDialog();
    // The loading has already asked for both lists, so the counts before the click serve as the
    // baseline.
    const int equipmentLoads = requestsTo(m_server, equipmentPath());
    const int inventoryLoads = requestsTo(m_server, inventoryPath());
    bool catalogueEntry = false;
    ModalAnswerer answerer;
    answerer.handle([&catalogueEntry](QWidget *widget) {
        catalogueEntry = qobject_cast<EquipmentDlg *>(widget) != nullptr;
        // Rejecting stands for the user cancelling. The reload is still expected, once for the
        // equipment and once for the inventory.
        qobject_cast<QDialog *>(widget)->reject();
    });
    Access::ui(*dialog).pushButtonAddEquipment->click();
    QVERIFY(catalogueEntry);
    QCOMPARE(requestsTo(m_server, equipmentPath()), equipmentLoads + 1);
    QCOMPARE(requestsTo(m_server, inventoryPath()), inventoryLoads + 1);
}

void TestManageConsoleInventoryMenus::logbook_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<bool>("opened");
    // The reply carries the file as base64 in a JSON member. The bytes only need to survive the
    // way to the disk, where the test compares them again.
    const QByteArray pdf = ApiEnvelope::success(QJsonObject{{"base64", QString::fromLatin1(QByteArray("%PDF-1.4 log").toBase64())}});
    // The address column also chooses the way of delivery: a filled one leaves the dialog on
    // e-mail, an empty one makes the test pick the other option and wait for the file.
    QTest::newRow("e-mailed") << "S-1" << "me@x.test" << pdf << "Creating Logbook" << false;
    QTest::newRow("waited for") << "S-1" << "" << pdf << "" << true;
    // This serial holds a slash and a space. It has to reach the server unchanged but
    // percent-encoded, and must be cleaned before it becomes part of a file name.
    QTest::newRow("serial cleaned") << "../S 9" << "" << pdf << "" << true;
    QTest::newRow("empty base64") << "S-1" << "" << ApiEnvelope::success(QJsonObject{{"base64", ""}})
                                  << "Logbook Not Received" << false;
    QTest::newRow("undecodable base64") << "S-1" << "" << ApiEnvelope::success(QJsonObject{{"base64", "@@not base64@@"}})
                                        << "Logbook Not Received" << false;
    QTest::newRow("base64 a number") << "S-1" << "" << ApiEnvelope::success(QJsonObject{{"base64", 12}})
                                     << "Logbook Not Received" << false;
    QTest::newRow("server error") << "S-1" << "" << ApiEnvelope::failure("Nope") << "error" << false;
}

// A logbook that was not read is told as any failed read: what was not read, then why.
QString TestManageConsoleInventoryMenus::logbookFailureText(const QString &title)
{
    // The serial is fixed as S-1 because the rows that fail all use it. A title that stands for no
    // failure gives an empty string, which the test takes as nothing to check.
    if (title == QLatin1String("error"))
        return QStringLiteral("The logbook of S-1 could not be read.\n\nError from server: Nope");
    if (title == QLatin1String("Logbook Not Received"))
        return QStringLiteral("The logbook of S-1 could not be read.\n\nThe server sent it empty or "
                              "unreadable, so nothing was opened.");
    return QString();
}

void TestManageConsoleInventoryMenus::logbook()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(QByteArray, reply);
    QFETCH(QString, boxTitle);
    QFETCH(bool, opened);
    // The usual inventory gets one more item with the awkward serial, since a row has to exist in
    // the tree before it can be selected.
    QJsonArray items = inventory();
    items.append(item(QStringLiteral("../S 9"), QStringLiteral("Tarn")));
    m_server.setRoute(inventoryPath(), FakeReply::json(envelope(items)));
    m_server.setRoute(DocumentsPath, FakeReply::json(ApiEnvelope::success(QJsonArray())));
    m_server.setRoute(SerialTrainingPath, FakeReply::json(ApiEnvelope::success(QJsonArray())));
    m_server.setRoute(DataRecordsPath, FakeReply::json(ApiEnvelope::success(QJsonArray())));
    // The item has no annual inspections; a logbook in their place would be no list of them.
    m_server.setRoute(QStringLiteral("/api/Inventory/annualInspectionDates/") + serial,
                      FakeReply::json(ApiEnvelope::success(QJsonArray())));
    TARNCommon::currentAdminEmailAddress = QStringLiteral("me@x.test");

    QVERIFY(QDir().mkpath(TestEnvironment::userFilesDir()));
    const QDir temp(TestEnvironment::userFilesDir());
    // An earlier logbook and a file whose name merely contains the word: a new logbook must remove
    // the first and leave the second alone.
    const QString earlier = temp.filePath(QStringLiteral("Logbook_OLD_1.pdf"));
    const QString unrelated = temp.filePath(QStringLiteral("NotALogbook_equip32.pdf"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement. The folder has to exist by then.
    for (const QString &path : {earlier, unrelated})
        QFile(path).open(QIODevice::WriteOnly);

    auto dialog = openDialog();
    // Once the dialog has loaded, the logbook gets the default reply.
    m_server.setDefaultReply(FakeReply::json(reply));
    Kalvex::RightButtonTreeView *tree = Access::ui(*dialog).treeView_inventory_Inventory;
    const QModelIndex clicked = selectRow(tree, InventoryDataModel::SerialNumberColumn, serial, QItemSelectionModel::Select);
    // A serial missing from the tree gives an invalid index; stopping here is clearer than a
    // failure in the menu later.
    QVERIFY(clicked.isValid());
    OpenedUrlRecorder recorder;
    QStringList seen;
    QString offeredAddress;
    ModalAnswerer answerer;
    answerMenu(answerer, &seen, QStringLiteral("Generate LOGBOOK"));
    answerer.handle([&offeredAddress, address](QWidget *widget) {
        // Read before anything in the dialog is changed, so it shows the address that the dialog
        // offers by itself.
        offeredAddress = widget->findChild<QLineEdit *>(QStringLiteral("lineEditEmailAddress"))->text();
        // Without an address the other option is chosen. Otherwise the dialog keeps its initial
        // choice, and the request must then carry the address as emailTo.
        if (address.isEmpty())
            widget->findChild<QRadioButton *>(QStringLiteral("radioButtonAcrobat"))->setChecked(true);
        widget->findChild<QPushButton *>(QStringLiteral("pushButtonGo"))->click();
    });
    if (!boxTitle.isEmpty())
        answerer.pressButton(QMessageBox::Ok);
    emit tree->rightButtonPressed(clicked);
    // Proves that the menu, the options dialog and, where a title is given, the box really
    // appeared and used up their answers.
    QCOMPARE(answerer.pendingCount(), 0);
    QCOMPARE(offeredAddress, QStringLiteral("me@x.test"));

    // Starts empty, so if no logbook request was sent the comparison of its path fails. With
    // several, the last one counts.
    FakeRequest logbookRequest;
    for (const FakeRequest &request : m_server.requests())
        if (request.path.startsWith(QLatin1String("/api/Inventory/logbook/")))
            logbookRequest = request;
    // The raw target is used because it still shows the encoding. The serial "../S 9" must arrive
    // as "..%2FS%209", so that its slash does not split the path. The part after the question mark
    // is cut off first.
    QCOMPARE(QString::fromLatin1(logbookRequest.target).section(QLatin1Char('?'), 0, 0),
             QStringLiteral("/api/Inventory/logbook/") + QString::fromLatin1(QUrl::toPercentEncoding(serial)));
    QCOMPARE(logbookRequest.query.queryItemValue(QStringLiteral("emailTo")), address);
    // queryItemValue() gives an empty string both for a missing item and for an empty one. This
    // check makes sure that emailTo is absent when no address was wanted.
    QCOMPARE(logbookRequest.query.hasQueryItem(QStringLiteral("emailTo")), !address.isEmpty());

    if (!boxTitle.isEmpty())
        QCOMPARE(answerer.seenTitles().last(), boxTitle);
    if (boxTitle == QLatin1String("Creating Logbook"))
        QCOMPARE(answerer.seenTexts().last(),
                 QStringLiteral("The logbook is being created.  When it is ready, it will be emailed to me@x.test."));
    if (!logbookFailureText(boxTitle).isEmpty()) {
        // The reason goes on to name the member of the answer that was not read.
        QVERIFY2(answerer.seenTexts().last().startsWith(logbookFailureText(boxTitle)), qPrintable(answerer.seenTexts().last()));
        // The summary alone would also fit other causes, so the text must name the member of the
        // reply that could not be used.
        if (boxTitle == QLatin1String("Logbook Not Received"))
            QVERIFY2(answerer.seenTexts().last().contains(QLatin1String("resource.base64 ")),
                     qPrintable(answerer.seenTexts().last()));
        QCOMPARE(answerer.seenIcons().last(), QMessageBox::Warning);
        // The failure must be told once, not again by a second box with the same title.
        QCOMPARE(answerer.seenTitles().count(boxTitle), 1);
    }
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());

    QVERIFY(QFile::exists(unrelated));
    QFile::remove(unrelated);
    // In these rows nothing may be opened. The earlier logbook is not checked, only removed, so
    // that the next row starts with its own files.
    if (!opened) {
        QVERIFY(recorder.urls().isEmpty());
        QFile::remove(earlier);
        return;
    }
    QVERIFY(!QFile::exists(earlier));
    QCOMPARE(recorder.urls().size(), 1);
    const QFileInfo written(recorder.urls().first().toLocalFile());
    // The new file must lie directly in the user's folder. With a serial that begins with "../"
    // this would fail if the serial were used as a path.
    QCOMPARE(written.absolutePath(), temp.absolutePath());
    // Each character outside letters, digits, dot, underscore and hyphen becomes an underscore:
    // "../S 9" turns into ".._S_9", so the file name must begin with "Logbook_.._S_9_".
    const QString cleanSerial = QString(serial).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")),
                                                        QStringLiteral("_"));
    QVERIFY2(written.fileName().startsWith(QStringLiteral("Logbook_%1_").arg(cleanSerial)),
             qPrintable(written.fileName()));
    QFile file(written.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The content must be the decoded bytes, not the base64 text from the reply.
    QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 log"));
    file.close();
    file.remove();
}

// The test class is declared in a .cpp file, so the moc output has to be included here, after the
// class, for its meta-object code to be compiled.
TARN_QTAPP_TEST_MAIN(TestManageConsoleInventoryMenus)
#include "tst_ManageConsoleInventoryMenus.moc"
#include "TestEnvironment.h"
