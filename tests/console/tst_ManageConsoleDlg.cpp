#include "CutOffControls.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "ManageConsoleDlgTestAccess.h"
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "QtAppTestMain.h"
#include "SelectVenueWidget.h"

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

QByteArray envelope(const QJsonArray &resource)
{
    return QJsonDocument(QJsonObject{{"success", true}, {"resource", resource}}).toJson();
}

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
    const QString recent = QDate::currentDate().addDays(-3).toString(Qt::ISODate);
    return QJsonObject{{"equipmentCode", type.toUpper()}, {"equipmentName", type + " item"},
                       {"serialNumber", serial},          {"stadiumName", venue},
                       {"dateDeployedToStadium", recent}, {"lastInspectionDateTime", recent},
                       {"lastAnnualInspectionDateTime", recent}, {"numSuppDocs", "0(0)"},
                       {"equipmentType", type},           {"numTrainingDocs", 0}};
}

// One item of every type at two venues, one name inside the other, and a type in lower case.
QJsonArray inventory()
{
    return {item("S-CASTLE", "Castle", "Tarn (tarn)"),
            item("S-ADDON", "Castle-Addon", "Tarn North (tarnnorth)"),
            item("S-BLOWER", "Blower", "Tarn (tarn)"),
            item("S-VENUE", "Venue", "Tarn North (tarnnorth)"),
            item("S-COOLER", "Cooler", "Tarn (tarn)"),
            item("S-COMMS", "Comms", "Tarn (tarn)"),
            item("S-OTHER", "Other", "Tarn North (tarnnorth)"),
            item("S-LOWER", "castle", "Tarn (tarn)")};
}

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
    void loadFailureAtConstruction_data();
    void loadFailureAtConstruction();
    void layoutComesBackAfterReload();
    void inventoryReportPrintsTheRowsInView();
    void unknownEquipmentClearsThePicture();
    void oldAnnualInspectionDocumentsAreRemoved();
    void noControlIsCutOff();

private:
    FakeHttpServer m_server;
};

void TestManageConsoleDlg::initTestCase()
{
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("api/defaultHost"), m_server.hostAndPort());
    config.setValue(QStringLiteral("api/signingKey"), QStringLiteral("console-test-key"));
}

void TestManageConsoleDlg::init()
{
    TestEnvironment::clearSettings();
    m_server.reset();
    m_server.setDefaultReply(FakeReply::json(R"({"success": true, "resource": []})"));
    m_server.setRoute(EquipmentPath, FakeReply::json(envelope(equipment())));
    m_server.setRoute(InventoryPath, FakeReply::json(envelope(inventory())));
}

void TestManageConsoleDlg::loadsCatalogueAndInventory()
{
    ManageConsoleDlg dialog({}, QStringLiteral("New Zealand"), nullptr);
    QVERIFY(dialog.loaded);
    QCOMPARE(Access::equipmentModel(dialog).rowCount(), 3);
    QCOMPARE(Access::questionEquipmentModel(dialog).rowCount(), 5);
    QCOMPARE(Access::inventoryModel(dialog).rowCount(), 8);
    QVERIFY(Access::ui(dialog).treeView_inventory_Inventory->isColumnHidden(8));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Manage Console Items"));
    const QList<FakeRequest> requests = m_server.requests();
    QCOMPARE(requests.first().query.queryItemValue("includeNumSuppDocs"), QStringLiteral("true"));
    bool askedForCountry = false;
    for (const FakeRequest &request : requests) {
        if (request.path == QLatin1String(InventoryPath))
            askedForCountry = request.query.queryItemValue("country", QUrl::FullyDecoded) == "New Zealand";
    }
    QVERIFY(askedForCountry);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
}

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
    ManageConsoleDlg dialog({}, QString(), nullptr);
    QVERIFY(dialog.loaded);
    for (QCheckBox *box : Access::ui(dialog).groupBox->findChildren<QCheckBox *>()) {
        if (box->isChecked() != ticked.contains(box->objectName()))
            box->click();
    }
    QCOMPARE(shownSerials(dialog), shown);
}

void TestManageConsoleDlg::filtersCombine()
{
    ManageConsoleDlg dialog({}, QString(), nullptr);
    Ui::ManageConsoleDlg &ui = Access::ui(dialog);
    ui.checkBoxViewOther->click();
    ui.checkBoxViewBlowers->click();
    // Type: castles, add-ons, venues, blowers and other.
    QCOMPARE(shownSerials(dialog).size(), 5);

    // Text, case-insensitive, over every column.
    ui.lineEdit_inventory_InventoryFilter->setText(QStringLiteral("s-*o"));
    QCOMPARE(shownSerials(dialog), (QStringList{"S-ADDON", "S-BLOWER", "S-OTHER"}));

    // Venue: a name found inside another venue's name shows both venues' items.
    emit ui.widgetSelectVenueWidget->venueSelected(QStringLiteral("Tarn North"));
    QCOMPARE(shownSerials(dialog), (QStringList{"S-ADDON", "S-OTHER"}));
    emit ui.widgetSelectVenueWidget->venueSelected(QStringLiteral("Tarn"));
    QCOMPARE(shownSerials(dialog), (QStringList{"S-ADDON", "S-BLOWER", "S-OTHER"}));
    emit ui.widgetSelectVenueWidget->venueSelected(QStringLiteral("tarn north"));
    QCOMPARE(shownSerials(dialog), QStringList{});

    ui.lineEdit_inventory_EquipmentFilter->setText(QStringLiteral("addon"));
    QCOMPARE(ui.treeView_inventory_Equipment->model()->rowCount(), 0);
    ui.lineEdit_inventory_EquipmentFilter->setText(QStringLiteral("a-a"));
    QCOMPARE(ui.treeView_inventory_Equipment->model()->rowCount(), 1);
}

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
    answerer.pressButton(QMessageBox::Ok);
    ManageConsoleDlg dialog({}, QString(), nullptr);
    QVERIFY(!dialog.loaded);
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    QVERIFY(answerer.seenTexts().value(0).endsWith("Please try again.\n\nserver says no"));
    QCOMPARE(m_server.requestCount(), requests);
    QVERIFY(!Kalvex::QtApplication::instance()->busyScreen());
    QVERIFY(Access::ui(dialog).treeView_inventory_Inventory->updatesEnabled());
    if (failingPath == QLatin1String(EquipmentPath))
        QCOMPARE(Access::questionEquipmentModel(dialog).rowCount(), 0);
}

void TestManageConsoleDlg::layoutComesBackAfterReload()
{
    {
        ManageConsoleDlg dialog({}, QString(), nullptr);
        dialog.resize(1100, 700);
        Access::ui(dialog).treeView_inventory_Inventory->setColumnWidth(1, 211);
        Access::ui(dialog).treeView_admin_AdminUsers->setColumnWidth(0, 0);
    }
    ManageConsoleDlg dialog({}, QString(), nullptr);
    QCOMPARE(dialog.size(), QSize(1100, 700));
    QCOMPARE(Access::ui(dialog).treeView_inventory_Inventory->columnWidth(1), 211);
    dialog.resize(900, 600);
    Access::ui(dialog).treeView_inventory_Inventory->setColumnWidth(1, 90);
    QVERIFY(dialog.populateEquipmentAndInventory());
    QCOMPARE(dialog.size(), QSize(1100, 700));
    QCOMPARE(Access::ui(dialog).treeView_inventory_Inventory->columnWidth(1), 211);
}

void TestManageConsoleDlg::inventoryReportPrintsTheRowsInView()
{
    OpenedUrlRecorder opened;
    ManageConsoleDlg dialog({}, QString(), nullptr);
    Ui::ManageConsoleDlg &ui = Access::ui(dialog);
    emit ui.widgetSelectVenueWidget->venueSelected(QStringLiteral("Tarn North"));
    ui.pushButtonPrintInventoryView->click();
    QCOMPARE(opened.urls().size(), 1);
    const QUrl url = opened.urls().first();
    QVERIFY(url.isLocalFile());
    QVERIFY(QFileInfo(url.toLocalFile()).fileName().startsWith("InventoryReport_"));
    const PrintedText text = PdfReadBack::printedText(url.toLocalFile());
    QVERIFY2(text.contains("S-ADDON") && text.contains("S-VENUE"), qPrintable(text.asRead()));
    QVERIFY(!text.contains("S-CASTLE"));

    ui.pushButtonPrintEquipment->click();
    QCOMPARE(opened.urls().size(), 2);
    QVERIFY(QFileInfo(opened.urls().at(1).toLocalFile()).fileName().startsWith("EquipmentReport_"));
}

void TestManageConsoleDlg::unknownEquipmentClearsThePicture()
{
    ManageConsoleDlg dialog({}, QString(), nullptr);
    Ui::ManageConsoleDlg &ui = Access::ui(dialog);
    ui.labelImagePreview->setPixmap(QPixmap(10, 10));
    QMetaObject::invokeMethod(&dialog, "on_treeView_inventory_Equipment_clicked",
                              Q_ARG(QModelIndex, ui.treeView_inventory_Equipment->model()->index(0, 1)));
    QVERIFY(!ui.labelImagePreview->pixmap() || ui.labelImagePreview->pixmap()->isNull());
}

void TestManageConsoleDlg::oldAnnualInspectionDocumentsAreRemoved()
{
    const QString old = QDir::temp().filePath("annualInspectionDoc_123456_x.pdf");
    const QString kept = QDir::temp().filePath("annualInspectionDoc_12.pdf");
    for (const QString &path : {old, kept}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ManageConsoleDlg dialog({}, QString(), nullptr);
    QVERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(kept));
    QFile::remove(kept);
}

void TestManageConsoleDlg::noControlIsCutOff()
{
    ManageConsoleDlg dialog({}, QString(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTabWidget *tabs = Access::ui(dialog).tabWidget;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        const QStringList cut = cutOffControls(&dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
    }
}

TARN_QTAPP_TEST_MAIN(TestManageConsoleDlg)
#include "tst_ManageConsoleDlg.moc"
