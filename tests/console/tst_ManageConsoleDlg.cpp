/*
 * Runs ManageConsoleDlg against a local fake HTTP server and checks its loading, filters, reports,
 * remembered layout and behaviour when a read fails. The dialog loads in its constructor, so a
 * test must set the server's routes and queue its answers to message boxes before building one.
 * The routes start out good for each test and are replaced where a test needs a failure or other
 * items. The tests then work the dialog's own widgets and compare the rows in its views and
 * models, which they reach through the test access class.
 */
#include "CallByName.h"
#include "CutOffControls.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "ManageConsoleDlgTestAccess.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "QtAppTestMain.h"
#include "SelectVenueWidget.h"
#include "VenuePicking.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using Access = ManageConsoleDlgTestAccess;

namespace {

const char *const EquipmentPath = "/api/Equipment/allEquipment";
const char *const InventoryPath = "/api/Inventory/getStadiumInventoryAndInspectionInfo";

// The form of a successful reply from both /api paths. The failure tests send "success": false
// with a message instead.
QByteArray envelope(const QJsonArray &resource)
{
    return QJsonDocument(QJsonObject{{"success", true}, {"resource", resource}}).toJson();
}

// The question list is expected to hold all five kinds, the equipment list only three.
// "CASTLE-A-A" is the one code with "a-a" in it, and "addon" occurs only as a type;
// filtersCombine() relies on both.
QJsonArray equipment()
{
    QJsonArray kinds;
    const QList<QPair<QString, QString>> codes = {
        {"CASTLE-A", "Castle"}, {"CASTLE-A-A", "Castle-Addon"}, {"BLOWER", "Blower"},
        {"VENUE", "Venue"},     {"COOLER-1", "Cooler"}};
    for (const auto &code : codes)
        kinds.append(QJsonObject{{"equipmentCode", code.first}, {"equipmentName", code.first + " name"},
                                 {"equipmentType", code.second}, {"numSuppDocs", 1}, {"numTrainingDocs", 0}});
    return kinds;
}

QJsonObject item(const QString &serial, const QString &type, const QString &venue)
{
    // Counted back from today, so the items stay recently deployed and inspected whenever the
    // tests run.
    const QString recent = QDate::currentDate().addDays(-3).toString(Qt::ISODate);
    return QJsonObject{{"equipmentCode", type.toUpper()}, {"equipmentName", type + " item"},
                       {"serialNumber", serial},          {"stadiumName", venue},
                       {"dateDeployedToStadium", recent}, {"lastInspectionDateTime", recent},
                       {"lastAnnualInspectionDateTime", recent}, {"numSuppDocs", "0(0)"},
                       {"equipmentType", type},           {"numTrainingDocs", 0}};
}

// One item of every type at two venues, one name inside the other, and a type in lower case.
// The inventory names an item's venue by its name alone.
QJsonArray inventory()
{
    // Five items are at Tarn and three at Tarn North. Each serial number names its type, so the
    // expected lists can be read without looking back here. S-LOWER has the type "castle" and is
    // expected only where no type box is ticked: the type filter minds the case.
    return {item("S-CASTLE", "Castle", "Tarn"),
            item("S-ADDON", "Castle-Addon", "Tarn North"),
            item("S-BLOWER", "Blower", "Tarn"),
            item("S-VENUE", "Venue", "Tarn North"),
            item("S-COOLER", "Cooler", "Tarn"),
            item("S-COMMS", "Comms", "Tarn"),
            item("S-OTHER", "Other", "Tarn North"),
            item("S-LOWER", "castle", "Tarn")};
}

// The two venues of the inventory, as the venue list shows them: "Tarn (tarn)" and
// "Tarn North (tarnnorth)", and a third of another country.
QMap<int, VenueRecord> venues(const QStringList &names = {"Tarn", "Tarn North"})
{
    QMap<int, VenueRecord> map;
    for (const QString &name : names) {
        VenueRecord record;
        // The size is taken before the insert, so the ids run 1, 2 and so on in the order of the
        // names.
        record.venueDbId = map.size() + 1;
        record.name = name;
        // Gives the part in brackets in the venue list: "Tarn North" becomes "tarnnorth".
        record.userId = QString(name).remove(QLatin1Char(' ')).toLower();
        record.country = name == QLatin1String("Albany") ? QStringLiteral("New Zealand")
                                                          : QStringLiteral("Australia");
        record.region = name == QLatin1String("Albany") ? QStringLiteral("North Shore")
                                                         : QStringLiteral("Victoria");
        map.insert(record.venueDbId, record);
    }
    return map;
}

// Picks a row of the dialog's venue list as a click does.
void pickVenue(ManageConsoleDlg &dialog, const QString &rowText)
{
    // A failed QVERIFY2 returns from this helper only. The test is marked as failed, but its
    // remaining lines still run.
    QVERIFY2(selectVenueInList(Access::ui(dialog).widgetSelectVenueWidget, rowText), qPrintable(rowText));
}

// Reads the model behind the view, so the rows are those left by the filters, not the whole
// inventory. They are sorted here to be independent of the view's order, and expected lists must
// therefore be written in alphabetical order.
QStringList shownSerials(ManageConsoleDlg &dialog)
{
    QStringList serials;
    QAbstractItemModel *shown = Access::ui(dialog).treeView_inventory_Inventory->model();
    for (int row = 0; row < shown->rowCount(); ++row)
        serials << shown->index(row, InventoryDataModel::SerialNumberColumn).data().toString();
    serials.sort();
    return serials;
}

} // namespace

class TestManageConsoleDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void loadsCatalogueAndInventory();
    void typeFilter_data();
    void typeFilter();
    void filtersCombine();
    void pickedVenueFiltersByItsName_data();
    void pickedVenueFiltersByItsName();
    void inventoryHoldsOnlyTheDialogsVenues_data();
    void inventoryHoldsOnlyTheDialogsVenues();
    void loadFailureAtConstruction_data();
    void loadFailureAtConstruction();
    void layoutComesBackAfterReload();
    void inventoryReportPrintsTheRowsInView();
    void failedReloadLeavesNoRowsAndNoReport_data();
    void failedReloadLeavesNoRowsAndNoReport();
    void unknownEquipmentClearsThePicture();
    void oldAnnualInspectionDocumentsAreRemoved();
    void noControlIsCutOff();

private:
    FakeHttpServer m_server;
};

// Done once, because the same server object serves every test; only its routes change in between.
// The settings must be in place before the first dialog is built.
void TestManageConsoleDlg::initTestCase()
{
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("api/defaultHost"), m_server.hostAndPort());
    config.setValue(QStringLiteral("api/signingKey"), QStringLiteral("console-test-key"));
    // The console scripts (questions, admin users) are read from the same server.
    config.setValue(QStringLiteral("legacy/apiHost"), m_server.hostAndPort());
    config.setValue(QStringLiteral("legacy/scriptsKey"), QStringLiteral("0123456789abcdef0123456789abcdef"));
}

void TestManageConsoleDlg::init()
{
    // Dialogs remember sizes and column widths from one to the next, so what a former test left
    // behind is cleared first.
    TestEnvironment::clearSettings();
    m_server.reset();
    // Answers the paths that have no route of their own with a successful, empty list. The two
    // scripts below need their own routes because their arrays are not under "resource".
    m_server.setDefaultReply(FakeReply::json(R"({"success": true, "resource": []})"));
    m_server.setRoute("/getAdminUsers.php", FakeReply::json(R"({"success": true, "adminUsers": []})"));
    m_server.setRoute("/getEquipmentQuestions.php",
                      FakeReply::json(R"({"success": true, "equipmentQuestions": [], "equipmentQuestionMappings": []})"));
    m_server.setRoute(EquipmentPath, FakeReply::json(envelope(equipment())));
    m_server.setRoute(InventoryPath, FakeReply::json(envelope(inventory())));
}

// The counts are of the dialog's own models and not of the filtered views: all 8 items are there
// although the type boxes ticked at the start let fewer through.
void TestManageConsoleDlg::loadsCatalogueAndInventory()
{
    ManageConsoleDlg dialog(venues(), QStringLiteral("Australia"), nullptr);
    QVERIFY(dialog.loaded);
    QCOMPARE(Access::equipmentModel(dialog).rowCount(), 3);
    QCOMPARE(Access::questionEquipmentModel(dialog).rowCount(), 5);
    QCOMPARE(Access::inventoryModel(dialog).rowCount(), 8);
    QVERIFY(Access::ui(dialog).treeView_inventory_Inventory->isColumnHidden(8));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Manage Console Items"));
    const QList<FakeRequest> requests = m_server.requests();
    // The catalogue must be the first thing asked for. loadFailureAtConstruction() depends on the
    // same order.
    QCOMPARE(requests.first().query.queryItemValue("includeNumSuppDocs"), QStringLiteral("true"));
    bool askedForCountry = false;
    // The inventory request is looked up by its path, since its place among the requests isn't
    // what matters here. If it was never sent the flag stays false and the check below fails.
    for (const FakeRequest &request : requests) {
        if (request.path == QLatin1String(InventoryPath))
            askedForCountry = request.query.queryItemValue("country", QUrl::FullyDecoded) == "Australia";
    }
    QVERIFY(askedForCountry);
    // The busy screen must be gone once the constructor has returned.
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

// With no box ticked there is no type filter, so all eight items show instead of none. Ticking
// only castles also shows the add-on, whose type "Castle-Addon" contains "Castle", even though its
// own box is not ticked.
void TestManageConsoleDlg::typeFilter_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("at start") << QStringList{"checkBoxViewCastles", "checkBoxViewCastleAddons", "checkBoxViewVenues"}
                              << QStringList{"S-ADDON", "S-CASTLE", "S-VENUE"};
    QTest::newRow("none ticked") << QStringList{}
                                 << QStringList{"S-ADDON", "S-BLOWER", "S-CASTLE", "S-COMMS", "S-COOLER",
                                                "S-LOWER", "S-OTHER", "S-VENUE"};
    QTest::newRow("only castles keeps add-ons") << QStringList{"checkBoxViewCastles"}
                                                << QStringList{"S-ADDON", "S-CASTLE"};
    QTest::newRow("blowers and other") << QStringList{"checkBoxViewBlowers", "checkBoxViewOther"}
                                       << QStringList{"S-BLOWER", "S-OTHER"};
}

void TestManageConsoleDlg::typeFilter()
{
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, shown);
    ManageConsoleDlg dialog(venues(), QString(), nullptr);
    QVERIFY(dialog.loaded);
    // Only boxes that differ from the wanted state are clicked. click() also emits clicked(),
    // which setChecked() does not, so the dialog is told as it would be by a user.
    for (QCheckBox *box : Access::ui(dialog).groupBox->findChildren<QCheckBox *>()) {
        if (box->isChecked() != ticked.contains(box->objectName()))
            box->click();
    }
    QCOMPARE(shownSerials(dialog), shown);
}

// The filters are added one after another on the same dialog, so each expected list builds on the
// steps before it.
void TestManageConsoleDlg::filtersCombine()
{
    ManageConsoleDlg dialog(venues(), QString(), nullptr);
    Ui::ManageConsoleDlg &ui = Access::ui(dialog);
    // Castles, add-ons and venues are ticked in a new dialog; these clicks add two more types.
    ui.checkBoxViewOther->click();
    ui.checkBoxViewBlowers->click();
    // Type: castles, add-ons, venues, blowers and other.
    QCOMPARE(shownSerials(dialog).size(), 5);

    // Text, case-insensitive, over every column.
    ui.lineEdit_inventory_InventoryFilter->setText(QStringLiteral("s-*o"));
    // "*" stands for any run of characters, so an "o" must follow somewhere after "s-". S-CASTLE
    // and S-VENUE have none and drop out of the five.
    QCOMPARE(shownSerials(dialog), (QStringList{"S-ADDON", "S-BLOWER", "S-OTHER"}));

    // Venue: a name found inside another venue's name shows both venues' items.
    pickVenue(dialog, QStringLiteral("Tarn North (tarnnorth)"));
    // Of the three left, S-BLOWER is at Tarn. S-VENUE is at Tarn North but stays hidden by the
    // text filter, which still applies.
    QCOMPARE(shownSerials(dialog), (QStringList{"S-ADDON", "S-OTHER"}));
    pickVenue(dialog, QStringLiteral("Tarn (tarn)"));
    QCOMPARE(shownSerials(dialog), (QStringList{"S-ADDON", "S-BLOWER", "S-OTHER"}));

    // "addon" occurs only in the type of a kind, so no rows show that the type isn't searched.
    // "a-a" is found in "CASTLE-A-A" alone and ignores case.
    ui.lineEdit_inventory_EquipmentFilter->setText(QStringLiteral("addon"));
    QCOMPARE(ui.treeView_inventory_Equipment->model()->rowCount(), 0);
    ui.lineEdit_inventory_EquipmentFilter->setText(QStringLiteral("a-a"));
    QCOMPARE(ui.treeView_inventory_Equipment->model()->rowCount(), 1);
}

void TestManageConsoleDlg::pickedVenueFiltersByItsName_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("venue") << "Tarn North (tarnnorth)" << QStringList{"S-ADDON", "S-OTHER", "S-VENUE"};
    // The picked name is found inside the other venue's name too.
    QTest::newRow("venue whose name is in another's")
        << "Tarn (tarn)"
        << QStringList{"S-ADDON", "S-BLOWER", "S-CASTLE", "S-COMMS", "S-COOLER", "S-LOWER",
                       "S-OTHER", "S-VENUE"};
    // A country or region row picks no venue: every item again.
    QTest::newRow("region") << "Victoria"
                            << QStringList{"S-ADDON", "S-BLOWER", "S-CASTLE", "S-COMMS", "S-COOLER",
                                           "S-LOWER", "S-OTHER", "S-VENUE"};
}

void TestManageConsoleDlg::pickedVenueFiltersByItsName()
{
    QFETCH(QString, row);
    QFETCH(QStringList, shown);
    ManageConsoleDlg dialog(venues(), QString(), nullptr);
    QVERIFY(dialog.loaded);
    // Unticking every box lifts the type filter, so the venue alone decides which of the eight
    // items are shown.
    for (QCheckBox *box : Access::ui(dialog).groupBox->findChildren<QCheckBox *>()) {
        if (box->isChecked())
            box->click();
    }
    // A venue picked before, so that the row under test has a filter to replace.
    pickVenue(dialog, QStringLiteral("Tarn North (tarnnorth)"));
    pickVenue(dialog, row);
    QCOMPARE(shownSerials(dialog), shown);
}

// The ten serials of the first row are the eight of inventory() and the two added by the test.
// With Tarn North alone, its three items and those two remain. For Albany even S-LISTED goes, and
// only the item without a venue is kept.
void TestManageConsoleDlg::inventoryHoldsOnlyTheDialogsVenues_data()
{
    QTest::addColumn<QStringList>("dialogVenues");
    QTest::addColumn<QStringList>("loaded");
    QTest::newRow("both venues") << QStringList{"Tarn", "Tarn North"}
                                 << QStringList{"S-ADDON", "S-BLOWER", "S-CASTLE", "S-COMMS", "S-COOLER",
                                                "S-LISTED", "S-LOWER", "S-NONE", "S-OTHER", "S-VENUE"};
    QTest::newRow("one venue") << QStringList{"Tarn North"}
                               << QStringList{"S-ADDON", "S-LISTED", "S-NONE", "S-OTHER", "S-VENUE"};
    // The server answers for a country the administrator's venues are not in.
    QTest::newRow("venues of another country") << QStringList{"Albany"} << QStringList{"S-NONE"};
}

void TestManageConsoleDlg::inventoryHoldsOnlyTheDialogsVenues()
{
    QFETCH(QStringList, dialogVenues);
    QFETCH(QStringList, loaded);
    // An item that no venue holds stays, to be assigned; a venue named as the venue list
    // writes it is the same venue.
    QJsonArray items = inventory();
    items.append(item("S-NONE", "Castle", ""));
    items.append(item("S-LISTED", "Castle", "Tarn North (tarnnorth)"));
    // Replaces the route set by init(). It has to happen before the dialog is built, because that
    // is when the inventory is read.
    m_server.setRoute(InventoryPath, FakeReply::json(envelope(items)));
    ManageConsoleDlg dialog(venues(dialogVenues), QStringLiteral("Australia"), nullptr);
    QVERIFY(dialog.loaded);
    QStringList serials;
    // The model is read, not the view, since the type boxes ticked at the start would hide items
    // such as S-BLOWER that were in fact loaded.
    const InventoryDataModel &model = Access::inventoryModel(dialog);
    for (int row = 0; row < model.rowCount(); ++row)
        serials << model.index(row, InventoryDataModel::SerialNumberColumn).data().toString();
    serials.sort();
    QCOMPARE(serials, loaded);
}

// The number of requests shows where loading stops. The catalogue is asked for first, so its
// failure ends everything after 1 request; the inventory comes second and ends it after 2. Nothing
// more may be requested after a failure.
void TestManageConsoleDlg::loadFailureAtConstruction_data()
{
    QTest::addColumn<QString>("failingPath");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("requests");
    QTest::newRow("equipment") << EquipmentPath << "Error Getting Information" << 1;
    QTest::newRow("inventory") << InventoryPath << "Error Getting Information" << 2;
}

void TestManageConsoleDlg::loadFailureAtConstruction()
{
    QFETCH(QString, failingPath);
    QFETCH(QString, title);
    QFETCH(int, requests);
    m_server.setRoute(failingPath, FakeReply::json(R"({"success": false, "message": "server says no"})"));
    ModalAnswerer answerer;
    // The message box opens inside the constructor, so its answer has to be waiting before the
    // dialog is built.
    answerer.pressButton(QMessageBox::Ok);
    ManageConsoleDlg dialog(venues(), QString(), nullptr);
    QVERIFY(!dialog.loaded);
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    QVERIFY(answerer.seenTexts().value(0).endsWith("Please try again.\n\nserver says no"));
    QCOMPARE(m_server.requestCount(), requests);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
    // A widget with updates switched off isn't repainted, so they must be on again after a failed
    // load as well as after a good one.
    QVERIFY(Access::ui(dialog).treeView_inventory_Inventory->updatesEnabled());
    if (failingPath == QLatin1String(EquipmentPath))
        QCOMPARE(Access::questionEquipmentModel(dialog).rowCount(), 0);
}

void TestManageConsoleDlg::layoutComesBackAfterReload()
{
    {
        // The inner block destroys this dialog before the next one is built, so the second can
        // only have its size and widths from what the first one saved.
        ManageConsoleDlg dialog(venues(), QString(), nullptr);
        dialog.resize(1100, 700);
        Access::ui(dialog).treeView_inventory_Inventory->setColumnWidth(1, 211);
        Access::ui(dialog).treeView_admin_AdminUsers->setColumnWidth(0, 0);
    }
    ManageConsoleDlg dialog(venues(), QString(), nullptr);
    QCOMPARE(dialog.size(), QSize(1100, 700));
    QCOMPARE(Access::ui(dialog).treeView_inventory_Inventory->columnWidth(1), 211);
    // These changes are made to be undone: reading the lists again puts back the saved 1100 by 700
    // and width 211, not the 900 by 600 and width 90 of the moment.
    dialog.resize(900, 600);
    Access::ui(dialog).treeView_inventory_Inventory->setColumnWidth(1, 90);
    QVERIFY(dialog.populateEquipmentAndInventory());
    QCOMPARE(dialog.size(), QSize(1100, 700));
    QCOMPARE(Access::ui(dialog).treeView_inventory_Inventory->columnWidth(1), 211);
}

void TestManageConsoleDlg::inventoryReportPrintsTheRowsInView()
{
    // Must exist before the print buttons are pressed, as the reports are found by the URLs it
    // records.
    OpenedUrlRecorder opened;
    ManageConsoleDlg dialog(venues(), QString(), nullptr);
    Ui::ManageConsoleDlg &ui = Access::ui(dialog);
    pickVenue(dialog, QStringLiteral("Tarn North (tarnnorth)"));
    ui.pushButtonPrintInventoryView->click();
    QCOMPARE(opened.urls().size(), 1);
    const QUrl url = opened.urls().first();
    QVERIFY(url.isLocalFile());
    QVERIFY(QFileInfo(url.toLocalFile()).fileName().startsWith("InventoryReport_"));
    const PrintedText text = PdfReadBack::printedText(url.toLocalFile());
    // The report has to follow both filters. The venue leaves the three items at Tarn North, and
    // the types ticked at the start leave S-ADDON and S-VENUE of these. S-CASTLE would pass the
    // type filter but is at Tarn.
    QVERIFY2(text.contains("S-ADDON") && text.contains("S-VENUE"), qPrintable(text.asRead()));
    QVERIFY(!text.contains("S-CASTLE"));

    ui.pushButtonPrintEquipment->click();
    QCOMPARE(opened.urls().size(), 2);
    QVERIFY(QFileInfo(opened.urls().at(1).toLocalFile()).fileName().startsWith("EquipmentReport_"));
}

void TestManageConsoleDlg::failedReloadLeavesNoRowsAndNoReport_data()
{
    QTest::addColumn<QString>("failingPath");
    QTest::newRow("equipment") << EquipmentPath;
    QTest::newRow("inventory") << InventoryPath;
}

// A list read again after a change that could not be read shows none of the rows read before,
// says so, and is printed as no report.
void TestManageConsoleDlg::failedReloadLeavesNoRowsAndNoReport()
{
    QFETCH(QString, failingPath);
    OpenedUrlRecorder opened;
    ManageConsoleDlg dialog(venues(), QString(), nullptr);
    Ui::ManageConsoleDlg &ui = Access::ui(dialog);
    // Makes sure there were rows before the failure; otherwise the counts of 0 further down would
    // prove nothing.
    QVERIFY(ui.treeView_inventory_Inventory->model()->rowCount() > 0);
    QVERIFY(ui.treeView_inventory_Equipment->model()->rowCount() > 0);

    // Changed only after the dialog has loaded, so the first read succeeds and just the reload
    // fails.
    m_server.setRoute(failingPath, FakeReply::json(R"({"success": false, "message": "server says no"})"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QVERIFY(!dialog.populateEquipmentAndInventory());
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Information")});
    const QList<QTreeView *> lists{ui.treeView_inventory_Inventory, ui.treeView_inventory_Equipment,
                                   ui.treeView_questions_Equipment};
    // All three lists are emptied whichever of the two paths failed, even though the catalogue was
    // read successfully when only the inventory fails.
    for (QTreeView *list : lists) {
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(notReadMarkText(list), QStringLiteral("The equipment and inventory could not be read."));
    }

    // One answer for each of the two print buttons pressed below.
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    ui.pushButtonPrintInventoryView->click();
    ui.pushButtonPrintEquipment->click();
    // The first title is the failed reload's and was checked above, so mid(1) leaves those of the
    // two reports.
    QCOMPARE(answerer.seenTitles().mid(1), (QStringList{"Report Not Made", "Report Not Made"}));
    QVERIFY(opened.urls().isEmpty());
}

void TestManageConsoleDlg::unknownEquipmentClearsThePicture()
{
    ManageConsoleDlg dialog(venues(), QString(), nullptr);
    Ui::ManageConsoleDlg &ui = Access::ui(dialog);
    // A picture that is not null has to be there first, or the check at the end would hold without
    // the slot doing anything.
    ui.labelImagePreview->setPixmap(QPixmap(10, 10));
    // The slot is called by its name with an index from the first row, so no mouse click has to be
    // placed on the list.
    TARN_CALL_BY_NAME(&dialog, "on_treeView_inventory_Equipment_clicked",
                              Q_ARG(QModelIndex, ui.treeView_inventory_Equipment->model()->index(0, 1)));
    // A label without a picture may give a null pointer or a pointer to a null pixmap; either
    // counts as cleared.
    QVERIFY(!ui.labelImagePreview->pixmap() || ui.labelImagePreview->pixmap()->isNull());
}

// Both files are created a moment before the dialog, so it is the form of the name and not the age
// of the file that decides which one is deleted.
void TestManageConsoleDlg::oldAnnualInspectionDocumentsAreRemoved()
{
    const QString old = QDir::temp().filePath("annualInspectionDoc_123456_x.pdf");
    const QString kept = QDir::temp().filePath("annualInspectionDoc_12.pdf");
    for (const QString &path : {old, kept}) {
        // The file is closed at the end of each pass, when the QFile is destroyed. On Windows a
        // file still open here could not be deleted by the dialog.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ManageConsoleDlg dialog(venues(), QString(), nullptr);
    QVERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(kept));
    // The dialog leaves this file alone, so the test has to take it out of the shared temporary
    // folder itself.
    QFile::remove(kept);
}

void TestManageConsoleDlg::noControlIsCutOff()
{
    ManageConsoleDlg dialog(venues(), QString(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTabWidget *tabs = Access::ui(dialog).tabWidget;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        // Only the page of the current tab is visible and laid out, so each tab is brought to the
        // front before its controls are measured.
        tabs->setCurrentIndex(tab);
        const QStringList cut = cutOffControls(&dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
    }
}

TARN_QTAPP_TEST_MAIN(TestManageConsoleDlg)
#include "tst_ManageConsoleDlg.moc"
