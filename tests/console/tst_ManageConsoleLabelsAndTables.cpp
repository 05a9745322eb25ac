/*
 * Runs the console dialog through two jobs, printing sheets of QR code labels and setting up a
 * venue's safety checklist, and reads back what comes out. A label test follows the URL the dialog
 * opens to the PDF and measures its words, images and pages. A checklist test queues the answers
 * to the modal boxes, clicks the button, and then compares the boxes seen, the requests the fake
 * server got and the tables in the console database. Server and database are shared by the whole
 * run. init() does not clear the database, so what one checklist test creates is still there for
 * the next.
 */
#include "ConsoleDialogFixture.h"
#include "CallByName.h"
#include "ConsoleTestDatabase.h"
#include "ModalAnswerer.h"
#include "SeenMessageBox.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "QtAppTestMain.h"
#include "VenuePicking.h"

#include <QSqlQuery>

// The tests' data tables carry a FakeReply in a QVariant, which needs the type declared to Qt's
// meta-type system. The macro specialises a Qt template, so it has to stand outside the namespaces
// and before the first use in addColumn() or QFETCH.
Q_DECLARE_METATYPE(FakeReply)

using namespace ConsoleDialogFixture;
using Access = ManageConsoleDlgTestAccess;

namespace {

// The first word read back as text, or an empty word at the page's corner.
PdfWord wordNamed(const QList<PdfWord> &words, const QString &text)
{
    // Words are compared whole, so a serial that is only part of a longer word is not taken for
    // it.
    for (const PdfWord &word : words) {
        if (word.text == text)
            return word;
    }
    // A word that was not printed gets a box at (0, 0), which makes the distance checks fail with
    // a number instead of stopping the run. With SER-B2 missing, its distance from SER-A1 would be
    // about -135 points where 300 are expected.
    return {};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before each one and
// before each data row. The order matters for the database: the tests that expect no Staff_12
// table come before checklistRegistrationFailureIsTold(), which lets the set-up of venue 12 get as
// far as its registration.
class TestManageConsoleLabelsAndTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void threeLabelsInTwoColumns();
    void labelsBreakToANewPage();
    void sheetOfSelectedRows_data();
    void sheetOfSelectedRows();
    void failingQrCodeOpensNothing();

    void checklistCancelledOrVenueZero();
    void checklistApiFailureCreatesNoTables();
    void checklistAnswerNotReadCreatesNoTables_data();
    void checklistAnswerNotReadCreatesNoTables();
    void checklistCreatesTablesGrantsAndVersion();
    void checklistRegistrationFailureIsTold();

private:
    std::unique_ptr<ManageConsoleDlg> openDialog();
    void selectInventoryRows(ManageConsoleDlg &dialog, const QStringList &serials);
    QString runLabels(ManageConsoleDlg &dialog, const QStringList &serials, int stadiumId);

    FakeHttpServer m_server;
    // The label tests do without the database. The tests that need it start with
    // TARN_REQUIRE_DATABASE.
    ConsoleTestDatabase m_consoleDb;
};

void TestManageConsoleLabelsAndTables::initTestCase()
{
    configure(m_server);
    // A missing database is no failure at this point, since the label tests can still run.
    if (m_consoleDb.isAvailable())
        m_consoleDb.configureConsoleDeployment();
}

void TestManageConsoleLabelsAndTables::init()
{
    // Cleared settings and freshly laid load answers give each test and data row the same start,
    // whatever the dialog before it stored.
    TestEnvironment::clearSettings();
    answerLoads(m_server);
}

// Opens a dialog that the caller owns, with the type filter boxes cleared so that
// selectInventoryRows() can find any serial of the fixture.
std::unique_ptr<ManageConsoleDlg> TestManageConsoleLabelsAndTables::openDialog()
{
    auto dialog = std::make_unique<ManageConsoleDlg>(venues(), QString(), nullptr);
    // Every item of every type is in view.
    for (QCheckBox *box : Access::ui(*dialog).groupBox->findChildren<QCheckBox *>())
        box->setChecked(false);
    // A check box that was clear already emits no toggled signal, so the filter is applied by hand
    // once the boxes are set.
    dialog->applyInventoryTypeFilter();
    return dialog;
}

// Chooses the inventory rows of the given serials, both in the view and in the dialog's own list.
// A serial that is not shown fails the test, but QVERIFY returns from this method only: the caller
// runs on with the rows chosen so far and with the dialog's list not written.
void TestManageConsoleLabelsAndTables::selectInventoryRows(ManageConsoleDlg &dialog, const QStringList &serials)
{
    QTreeView *tree = Access::ui(dialog).treeView_inventory_Inventory;
    tree->selectionModel()->clearSelection();
    for (const QString &serial : serials) {
        // The search covers column 2 from the first row down and stops at the first hit. Exact
        // matching keeps S-1 from finding a longer serial that starts the same way.
        const QModelIndexList found = tree->model()->match(tree->model()->index(0, 2), Qt::DisplayRole, serial, 1,
                                                           Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        // Select without Clear adds the row to those chosen before it, and Rows widens the choice
        // from one cell to the whole row.
        tree->selectionModel()->select(found.first(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Written last, so the list holds the serials in the order of the argument, whatever the
    // selection changes above may have put there.
    Access::selectedSerialNumbers(dialog) = serials;
}

// Builds a label sheet and returns the local path of the file that was opened for it. The result
// is empty when no URL was opened, and also when there was more than one, so a non-empty path
// means exactly one.
QString TestManageConsoleLabelsAndTables::runLabels(ManageConsoleDlg &dialog, const QStringList &serials,
                                                    int stadiumId)
{
    // The recorder has to exist before the sheet is built, or the opened URL would not be noted.
    OpenedUrlRecorder opened;
    Access::selectedSerialNumbers(dialog) = serials;
    dialog.buildQRCodeLabelsPdf(stadiumId);
    return opened.urls().size() == 1 ? opened.urls().first().toLocalFile() : QString();
}

void TestManageConsoleLabelsAndTables::threeLabelsInTwoColumns()
{
    auto dialog = openDialog();
    const QString file = runLabels(*dialog, {"SER-A1", "SER-B2", "SER-C3"}, 12);
    QVERIFY(!file.isEmpty());
    // The file name starts with the user id of the venue passed in: venue 12 gives u12.
    QVERIFY(QFileInfo(file).fileName().startsWith("u12_QRCodes_"));
    QCOMPARE(PdfReadBack::pageCount(file), 1);
    // One image for each label, which is its QR code.
    QCOMPARE(PdfReadBack::imageCount(file), 3);
    const QList<PdfWord> words = PdfReadBack::words(file);
    const QPointF first = wordNamed(words, "SER-A1").box.topLeft();
    const QPointF second = wordNamed(words, "SER-B2").box.topLeft();
    const QPointF third = wordNamed(words, "SER-C3").box.topLeft();
    // Pixels at screen resolution become points: 96 pixels to 72 points.
    const double scale = 72.0 / 96.0;
    // The second label stands one column to the right in the same row. 400 pixels times 0.75 are
    // 300 points, and a rounding difference of less than one point is let through.
    QVERIFY2(qAbs(second.x() - first.x() - 400 * scale) < 1.0, qPrintable(QString::number(second.x() - first.x())));
    QVERIFY(qAbs(second.y() - first.y()) < 1.0);
    QVERIFY(qAbs(third.x() - first.x()) < 1.0);
    // The third label goes back to the first column, one row down: 158 pixels are 118.5 points.
    QVERIFY2(qAbs(third.y() - first.y() - 158 * scale) < 1.0, qPrintable(QString::number(third.y() - first.y())));
    // The serial's text starts 180 pixels, or 135 points, from the left edge of the page, so the
    // check ties the whole grid to the page and not only the labels to each other.
    QVERIFY(qAbs(first.x() - 180 * scale) < 1.0);
}

// Fifteen labels are one more than the first page takes: seven rows of two hold SER-01 to SER-14,
// and SER-15 opens the second page.
void TestManageConsoleLabelsAndTables::labelsBreakToANewPage()
{
    auto dialog = openDialog();
    QStringList serials;
    // The number is padded to two digits, so the serials are all of the same length and the search
    // for SER-15 below cannot hit a part of another one.
    for (int i = 1; i <= 15; ++i)
        serials << QStringLiteral("SER-%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString file = runLabels(*dialog, serials, 13);
    QVERIFY(!file.isEmpty());
    // Seven rows of two fit below the top of an A4 page.
    QCOMPARE(PdfReadBack::pageCount(file), 2);
    QVERIFY(PdfReadBack::printedText(file, 2, 2).contains("SER-15"));
    QVERIFY(!PdfReadBack::printedText(file, 1, 1).contains("SER-15"));

    // An empty list of serials is no error: it still gives a file, with a single page.
    const QString empty = runLabels(*dialog, {}, 13);
    QCOMPARE(PdfReadBack::pageCount(empty), 1);
}

// An empty file prefix marks a selection that is refused. The titles column then names the box
// that refuses it, and is empty in the other rows.
void TestManageConsoleLabelsAndTables::sheetOfSelectedRows_data()
{
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QString>("filePrefix");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("one venue") << QStringList{"S-1", "S-2"} << "u12_QRCodes_" << QStringList{};
    // The row without a venue is named first, so the venue has to come from S-3 and not simply
    // from the first serial.
    QTest::newRow("unassigned with one venue") << QStringList{"S-4", "S-3"} << "u13_QRCodes_" << QStringList{};
    // With no venue among the rows the user id part is empty, and the file name starts with the
    // underscore.
    QTest::newRow("unassigned only") << QStringList{"S-4"} << "_QRCodes_" << QStringList{};
    // S-1 belongs to the venue of u12 and S-3 to that of u13. One sheet is for one venue, so the
    // dialog tells this and builds none.
    QTest::newRow("mixed venues") << QStringList{"S-1", "S-3"} << QString() << QStringList{"Mixed Stadiums"};
}

void TestManageConsoleLabelsAndTables::sheetOfSelectedRows()
{
    QFETCH(QStringList, serials);
    QFETCH(QString, filePrefix);
    QFETCH(QStringList, titles);
    auto dialog = openDialog();
    selectInventoryRows(*dialog, serials);
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    // An answer is queued only where a box is due. The comparison of the titles then shows that
    // the accepted selections raised no box at all.
    if (!titles.isEmpty())
        answerer.pressButton(QMessageBox::Ok);
    TARN_CALL_BY_NAME(dialog.get(), "generateQRCodes");
    QCOMPARE(answerer.seenTitles(), titles);
    if (filePrefix.isEmpty()) {
        QCOMPARE(opened.urls().size(), 0);
        return;
    }
    QCOMPARE(opened.urls().size(), 1);
    QVERIFY2(QFileInfo(opened.urls().first().toLocalFile()).fileName().startsWith(filePrefix),
             qPrintable(opened.urls().first().toLocalFile()));
}

// One serial that cannot be encoded stops the whole sheet. SER-OK comes before it and is fine on
// its own, yet no file is opened and a single box tells the error.
void TestManageConsoleLabelsAndTables::failingQrCodeOpensNothing()
{
    auto dialog = openDialog();
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // No QR code version holds this many characters.
    const QString file = runLabels(*dialog, {"SER-OK", QString(3000, QLatin1Char('X'))}, 12);
    QCOMPARE(file, QString());
    QCOMPARE(answerer.seenTitles(), QStringList{"QR Code Error"});
}

void TestManageConsoleLabelsAndTables::checklistCancelledOrVenueZero()
{
    QMap<int, VenueRecord> withZero = venues();
    // The index operator on the map inserts an empty record under key 0, which this and the
    // following lines fill.
    withZero[0].venueDbId = 0;
    withZero[0].name = QStringLiteral("Nowhere");
    withZero[0].userId = QStringLiteral("u0");
    withZero[0].country = QStringLiteral("Australia");
    withZero[0].region = QStringLiteral("Victoria");
    ManageConsoleDlg dialog(withZero, QString(), nullptr);
    // The dialog has loaded its lists by now. Resetting the server drops those requests, so the
    // count of zero at the end speaks for the two clicks alone.
    m_server.reset();
    answerLoads(m_server);
    ModalAnswerer answerer;
    // Answers are used up in the order they are queued: Cancel goes to the venue picker, Ok to the
    // box that tells of the abort.
    answerer.pressButton(QStringLiteral("Cancel"));
    answerer.pressButton(QMessageBox::Ok);
    Access::ui(dialog).pushButton_inventory_createVenueFacilitySafetyChecklist->click();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Select Venue To Create Checklist For", "Aborting"}));

    answerer.clearSeen();
    answerVenuePicker(answerer, "Nowhere (u0)");
    Access::ui(dialog).pushButton_inventory_createVenueFacilitySafetyChecklist->click();
    // A venue with the id 0 ends the run right after the picker, without a further box and without
    // a request.
    QCOMPARE(answerer.seenTitles(), QStringList{"Select Venue To Create Checklist For"});
    QCOMPARE(m_server.requestCount(), 0);
}

void TestManageConsoleLabelsAndTables::checklistApiFailureCreatesNoTables()
{
    TARN_REQUIRE_DATABASE(m_consoleDb);
    auto dialog = openDialog();
    // The path ends in the id of the picked venue. The refusal arrives as an ordinary JSON answer,
    // so it tests the success member and not a transport error.
    m_server.setRoute("/api/Equipment/AddFacilitySafety/12",
                      FakeReply::json(R"({"success": false, "message": "checklist exists"})"));
    ModalAnswerer answerer;
    answerVenuePicker(answerer, "Tarn (u12)");
    answerer.pressButton(QMessageBox::Ok);
    Access::ui(*dialog).pushButton_inventory_createVenueFacilitySafetyChecklist->click();
    // The first title is the venue picker's, so the comparison starts at the second.
    QCOMPARE(answerer.seenTitles().mid(1), QStringList{"Add Venue Error"});
    QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Couldn't add venue.\n\nchecklist exists"));
    // The service is asked before the console tables are made, so its refusal has to leave the
    // schema without the venue's staff table. DATABASE() keeps the count to the schema of this
    // connection.
    QCOMPARE(m_consoleDb.scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
                                "AND table_name = 'Staff_12'").toInt(), 0);
    // The busy screen has to be taken down on the way out of a failure as well.
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

// The service's account of what it set up is a text: an answer that says success with one of
// another form (or none) leaves open what the service did, so it is told as not confirmed,
// naming the member, and the venue's console tables wait.
void TestManageConsoleLabelsAndTables::checklistAnswerNotReadCreatesNoTables_data()
{
    QTest::addColumn<FakeReply>("reply");
    // Holds only the part of the box's text that tells the cases apart, so the test looks for it
    // inside the whole text.
    QTest::addColumn<QString>("told");
    QTest::newRow("a number") << FakeReply::json(R"({"success": true, "resource": 12})")
                              << "its member resource is a number, not a text (12).";
    QTest::newRow("an object") << FakeReply::json(R"({"success": true, "resource": {}})")
                               << "its member resource is an object, not a text.";
    QTest::newRow("a list") << FakeReply::json(R"({"success": true, "resource": ["added"]})")
                            << "its member resource is a list, not a text.";
    QTest::newRow("null") << FakeReply::json(R"({"success": true, "resource": null})") << "its member resource is null";
    QTest::newRow("missing") << FakeReply::json(R"({"success": true})") << "its member resource is missing.";
    // The connection is dropped without an answer. Whether the service did the work stays open,
    // and the text has to say so.
    QTest::newRow("answer lost") << FakeReply::drop() << "may have been done all the same";
}

void TestManageConsoleLabelsAndTables::checklistAnswerNotReadCreatesNoTables()
{
    TARN_REQUIRE_DATABASE(m_consoleDb);
    QFETCH(FakeReply, reply);
    QFETCH(QString, told);
    auto dialog = openDialog();
    m_server.setRoute("/api/Equipment/AddFacilitySafety/12", reply);
    ModalAnswerer answerer;
    answerVenuePicker(answerer, "Tarn (u12)");
    answerer.pressButton(QMessageBox::Ok);
    Access::ui(*dialog).pushButton_inventory_createVenueFacilitySafetyChecklist->click();
    QCOMPARE(answerer.seenTitles().mid(1), QStringList{"Venue Safety Data Not Confirmed"});
    QVERIFY2(answerer.seenTexts().last().contains(told), qPrintable(answerer.seenTexts().last()));
    QCOMPARE(m_consoleDb.scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
                                "AND table_name = 'Staff_12'").toInt(), 0);
    // The venue must not be registered either: a row here without the tables would claim a set-up
    // that did not take place.
    QCOMPARE(m_consoleDb.scalar("SELECT COUNT(*) FROM VenueVersion WHERE stadiumId = 12").toInt(), 0);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());

    // Pressed again for the same venue, the window does not add its safety data a second time.
    m_server.setRoute("/api/Equipment/AddFacilitySafety/12",
                      FakeReply::json(R"({"success": true, "resource": "Checklist of 9 items added"})"));
    // The route now answers with a proper success. A second request would therefore go through,
    // and the box that follows can only come from the dialog's own memory of the unconfirmed first
    // press.
    answerer.clearSeen();
    answerVenuePicker(answerer, "Tarn (u12)");
    answerer.pressButton(QMessageBox::Ok);
    Access::ui(*dialog).pushButton_inventory_createVenueFacilitySafetyChecklist->click();
    QCOMPARE(answerer.seenTitles().mid(1), QStringList{"Not Sent Again"});
    QVERIFY2(answerer.seenTexts().last().contains(QLatin1String("may have been made")),
             qPrintable(answerer.seenTexts().last()));
    // Each comparison yields 0 or 1, so the sum is the number of posts to this path. One is right:
    // the first press was sent, the second was held back.
    int posts = 0;
    for (const FakeRequest &request : m_server.requests())
        posts += request.path == QLatin1String("/api/Equipment/AddFacilitySafety/12");
    QCOMPARE(posts, 1);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

void TestManageConsoleLabelsAndTables::checklistCreatesTablesGrantsAndVersion()
{
    TARN_REQUIRE_DATABASE(m_consoleDb);
    auto dialog = openDialog();
    m_server.setRoute("/api/Equipment/AddFacilitySafety/13",
                      FakeReply::json(R"({"success": true, "resource": "Checklist of 12 items added"})"));
    ModalAnswerer answerer;
    answerVenuePicker(answerer, "Tarn North (u13)");
    // Two boxes follow the picker, one for the database and one for the venue, and each takes one
    // Ok.
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    Access::ui(*dialog).pushButton_inventory_createVenueFacilitySafetyChecklist->click();
    QCOMPARE(answerer.seenTitles().mid(1), (QStringList{"Create Database Successful", "Venue Added"}));
    QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Venue has been set up.\n\nChecklist of 12 items added"));
    const FakeRequest posted = m_server.lastRequest();
    // The venue's name is the whole body of the post. Taking the last request also shows that
    // nothing else was sent to the server after it.
    QCOMPARE(QJsonDocument::fromJson(posted.body).object(), (QJsonObject{{"astring", "Tarn North"}}));
    // The backslash makes the underscore literal. In a LIKE pattern a bare underscore stands for
    // any character, so the pattern would also count a table such as Staff_113 as one of venue 13.
    QCOMPARE(m_consoleDb.scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
                                "AND table_name LIKE '%\\_13'").toInt(), 9);
    QCOMPARE(m_consoleDb.scalar("SELECT COUNT(*) FROM VenueVersion WHERE stadiumId = 13").toInt(), 1);
    // Lists the venue's tables on which the sync user holds DELETE. In the grantee pattern arg()
    // replaces the %1 between two percent signs, which leaves the user name with a wildcard on
    // either side.
    const QString grants = m_consoleDb.scalar(
        QStringLiteral("SELECT GROUP_CONCAT(table_name) FROM information_schema.table_privileges "
                       "WHERE grantee LIKE '%%1%' AND privilege_type = 'DELETE' AND table_name LIKE '%\\_13'")
            .arg(m_consoleDb.syncUser())).toString();
    // The sync user may delete from this one table of the nine. A grant on a further table would
    // lengthen the list and fail here.
    QCOMPARE(grants, QStringLiteral("StaffNotation_13"));

    // A second run: the tables stand and the venue is registered already, which is what the
    // run is meant to leave.
    m_consoleDb.execute("UPDATE VenueVersion SET version = 5 WHERE stadiumId = 13");
    // Only the boxes of the second run are to be compared. Unlike an unconfirmed answer, a
    // confirmed one does not hold back a second press.
    answerer.clearSeen();
    answerVenuePicker(answerer, "Tarn North (u13)");
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    Access::ui(*dialog).pushButton_inventory_createVenueFacilitySafetyChecklist->click();
    QCOMPARE(answerer.seenTitles().mid(1), (QStringList{"Create Database Successful", "Venue Added"}));
    QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Venue has been set up.\n\nChecklist of 12 items added"));
    // The version set to 5 by hand has to survive. A second row for the venue would show as two
    // numbers with a comma between them, and a rewritten row as another number.
    QCOMPARE(m_consoleDb.scalar("SELECT GROUP_CONCAT(version) FROM VenueVersion WHERE stadiumId = 13").toString(),
             QStringLiteral("5"));
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

// A registration that truly fails is still told, and the last box carries the service's text.
void TestManageConsoleLabelsAndTables::checklistRegistrationFailureIsTold()
{
    TARN_REQUIRE_DATABASE(m_consoleDb);
    auto dialog = openDialog();
    m_server.setRoute("/api/Equipment/AddFacilitySafety/12",
                      FakeReply::json(R"({"success": true, "resource": "Checklist of 9 items added"})"));
    QString error;
    // The trigger makes inserts into VenueVersion fail with a known message while the statements
    // before it can still work. SQLSTATE 45000 is MySQL's general state for errors raised by a
    // statement's author.
    QVERIFY2(m_consoleDb.execute("CREATE TRIGGER tst_refuse_version BEFORE INSERT ON VenueVersion FOR EACH ROW "
                                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'versions are locked'",
                                 &error),
             qPrintable(error));
    ModalAnswerer answerer;
    answerVenuePicker(answerer, "Tarn (u12)");
    SeenMessageBox failure;
    // This handler stands between the picker's answer and the last Ok, so it meets the database
    // error box and notes its icon and details, which the lists of titles and texts do not give.
    answerer.handle(noteMessageBox(&failure));
    answerer.pressButton(QMessageBox::Ok);
    Access::ui(*dialog).pushButton_inventory_createVenueFacilitySafetyChecklist->click();
    // The trigger is dropped before the comparisons, because a failing one returns from the test
    // at once and would leave VenueVersion locked.
    m_consoleDb.execute("DROP TRIGGER tst_refuse_version");
    QCOMPARE(answerer.seenTitles().mid(1), (QStringList{"Create Database Error", "Add Venue Error"}));
    // The summary names the failure and its reason; the statement stands in the details.
    QVERIFY(answerer.seenTexts().at(1).startsWith("Create error...aborting:\n"));
    // Index 0 is the venue picker, so index 1 is the database error box.
    QVERIFY(answerer.seenTexts().at(1).contains("versions are locked"));
    QVERIFY(!answerer.seenTexts().at(1).contains("INSERT  INTO VenueVersion"));
    QVERIFY2(failure.details.contains("INSERT  INTO VenueVersion"), qPrintable(failure.details));
    QCOMPARE(failure.icon, QMessageBox::Critical);
    // The name of the sync account must show neither in the summary nor in the details, although
    // the set-up grants rights to that account.
    QVERIFY(!answerer.seenTexts().at(1).contains(m_consoleDb.syncUser()));
    QVERIFY(!failure.details.contains(m_consoleDb.syncUser()));
    QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Couldn't add venue.\n\nChecklist of 9 items added"));
    // The refused insert leaves no registration behind.
    QCOMPARE(m_consoleDb.scalar("SELECT COUNT(*) FROM VenueVersion WHERE stadiumId = 12").toInt(), 0);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

// The include after this line brings in the moc output. A Q_OBJECT class declared in a .cpp file
// needs it there, or its meta-object is undefined at link time.
TARN_QTAPP_TEST_MAIN(TestManageConsoleLabelsAndTables)
#include "tst_ManageConsoleLabelsAndTables.moc"
