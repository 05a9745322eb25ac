#include "AppTestMain.h"
#include "CallByName.h"
#include "CountryGroups.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "LoginAnswer.h"
#include "ModalAnswerer.h"
#include "ProgramReplies.h"
#include "TARNAdmin.h"
#include "TestBudgets.h"
#include "TestDatabase.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QtCrypto>
#include <QtTest>

#include <functional>

namespace {

// The sales, orders, inventory, backups and checklists below all fall on this day (UTC, with
// no clock offset), which the main window's calendars are set to.
const QDate SalesDay(2026, 3, 10);

QByteArray envelope(const QByteArray &resource)
{
    return "{\"success\": true, \"resource\": " + resource + "}";
}

QByteArray ordersOf(const QStringList &venueNames)
{
    QByteArrayList orders;
    int id = 900;
    for (const QString &name : venueNames)
        orders << QStringLiteral("{\"orderDbId\": %1, \"venueName\": \"%2\", \"orderedDateTimeUtc\": "
                                 "\"2026-03-10 03:00:00\", \"orderedByStaffName\": \"Staff of %2\", "
                                 "\"extraInformation\": \"\"}")
                      .arg(++id)
                      .arg(name)
                      .toUtf8();
    return envelope("[" + orders.join(", ") + "]");
}

QByteArray inventoryItem(const QString &serial, const QString &venueName)
{
    return QStringLiteral("{\"equipmentCode\": \"CASTLE-A\", \"equipmentName\": \"Castle A\", "
                          "\"serialNumber\": \"%1\", \"stadiumName\": \"%2\", "
                          "\"dateDeployedToStadium\": \"2026-03-01\", \"lastInspectionDateTime\": "
                          "\"2026-03-09\", \"lastAnnualInspectionDateTime\": \"2026-01-01\", "
                          "\"numSuppDocs\": \"0(0)\", \"equipmentType\": \"Castle\", "
                          "\"numTrainingDocs\": 0}")
        .arg(serial, venueName)
        .toUtf8();
}

// The server's inventory of a country: its venues' items and its own items held by no venue;
// asked for no country, all of them. An item names its venue by name alone: Australia has a
// Rotorua too.
QByteArray inventoryOf(const QString &country)
{
    QByteArrayList items;
    if (country.isEmpty() || country == QLatin1String("Australia"))
        items << inventoryItem("AU-1", "Penrith") << inventoryItem("AU-ROT", "Rotorua")
              << inventoryItem("FREE-AU", "");
    if (country.isEmpty() || country == QLatin1String("New Zealand")) {
        items << inventoryItem("NZ-1", "Albany") << inventoryItem("NZ-2", "Rotorua")
              << inventoryItem("FREE-NZ", "");
        // Venue names that are no text at all: such an item is neither at a venue the
        // administrator sees nor known to be free, so it is not listed.
        const QByteArray noName = "\"stadiumName\": \"\"";
        items << inventoryItem("TRUE-1", "").replace(noName, "\"stadiumName\": true")
              << inventoryItem("OBJECT-1", "").replace(noName, "\"stadiumName\": {\"name\": \"Albany\"}")
              << inventoryItem("ARRAY-1", "").replace(noName, "\"stadiumName\": [\"Albany\"]");
    }
    return envelope("[" + items.join(", ") + "]");
}

QByteArray bucketListing(const QStringList &keys)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ListBucketResult "
                     "xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Name>tarn-backups</Name>"
                     "<IsTruncated>false</IsTruncated>";
    for (const QString &key : keys)
        xml += "<Contents><Key>" + key.toUtf8() + "</Key><Size>20000</Size></Contents>";
    return xml + "</ListBucketResult>";
}

// Every text a dialog shows: its title, its labels, and every cell of its lists, tables and
// trees (the calendars' and combo boxes' own views left out).
QStringList shownTexts(QWidget *dialog)
{
    QStringList texts{dialog->windowTitle()};
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    std::function<void(const QAbstractItemModel *, const QModelIndex &)> walk =
        [&](const QAbstractItemModel *model, const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                for (int column = 0; column < model->columnCount(parent); ++column) {
                    const QModelIndex index = model->index(row, column, parent);
                    texts << index.data().toString();
                    if (column == 0)
                        walk(model, index);
                }
            }
        };
    for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>()) {
        QWidget *owner = view->parentWidget();
        while (owner && owner != dialog && !qobject_cast<QCalendarWidget *>(owner)
               && !qobject_cast<QComboBox *>(owner))
            owner = owner->parentWidget();
        if (owner == dialog && view->model())
            walk(view->model(), QModelIndex());
    }
    return texts;
}

// True when text holds word as a whole word ("pen" is not found inside "Open").
bool holdsWord(const QString &text, const QString &word)
{
    return QRegularExpression(QStringLiteral("(^|\\W)%1($|\\W)").arg(QRegularExpression::escape(word)))
        .match(text)
        .hasMatch();
}

bool anyHoldsWord(const QStringList &texts, const QString &word)
{
    for (const QString &text : texts) {
        if (holdsWord(text, word))
            return true;
    }
    return false;
}

// Clicks a button as a user does, after scrolling it into view.
void userClick(QPushButton *button)
{
    for (QWidget *parent = button->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            area->ensureWidgetVisible(button);
    }
    UserDuringWork::click(button);
}

} // namespace

// Every command of the main window stays within the venues the signed-in administrator may
// see: an administrator limited to New Zealand, or to one venue, meets no data of another
// venue in any list, count or report, whatever country the command is for.
class TestVisibleVenueCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void commandShowsOnlyVisibleVenues_data();
    void commandShowsOnlyVisibleVenues();
    void commandsOfUnseenCountriesAreNotOffered_data();
    void commandsOfUnseenCountriesAreNotOffered();
    void daylightSavingMovesOnlyVisibleVenues_data();
    void daylightSavingMovesOnlyVisibleVenues();
    void forcedDeploymentMarksOnlyVisibleVenues_data();
    void forcedDeploymentMarksOnlyVisibleVenues();
    void venueEditorOffersOnlyCountriesSeen_data();
    void venueEditorOffersOnlyCountriesSeen();

    void cleanupTestCase();

private:
    // What a command opened: every text of its dialog and of the boxes seen on the way.
    struct Opened
    {
        QString dialogClass;
        QStringList texts;
        QStringList boxes;
    };
    // Signs in, presses the command and reads the dialog it opens (after prepare), then closes
    // it; boxes that come on the way are answered with OK.
    Opened openCommand(const QString &user, const QString &button,
                       const std::function<void(QWidget *)> &prepare);

    TestDatabase *database = nullptr;
    FakeHttpServer *server = nullptr;
};

void TestVisibleVenueCommands::initTestCase()
{
    database = new TestDatabase;
    TARN_REQUIRE_DATABASE(*database);
    qputenv("TZ", "UTC");
    database->configureDeployment();
    server = new FakeHttpServer;
    QMap<QString, FakeReply> routes;
    routes.insert("/api/Orders/ordersForCountry/Australia", FakeReply::json(ordersOf({"Penrith"})));
    // An order that names no venue.
    QByteArray newZealandOrders = ordersOf({"Albany", "Rotorua"});
    newZealandOrders.replace("}]}", "}, {\"orderDbId\": 990, \"venueName\": \"\", \"orderedDateTimeUtc\": "
                                    "\"2026-03-10 03:00:00\", \"orderedByStaffName\": \"Staff of Nowhere\", "
                                    "\"extraInformation\": \"\"}]}");
    routes.insert("/api/Orders/ordersForCountry/New Zealand", FakeReply::json(newZealandOrders));
    routes.insert("/api/Orders/ordersForCountry/Test", FakeReply::json(ordersOf({"Bench"})));
    routes.insert("/api/Equipment/allEquipment",
                  FakeReply::json(envelope(R"([{"equipmentCode": "CASTLE-A", "equipmentName": "Castle A",
                                              "equipmentType": "Castle", "numSuppDocs": 0, "numTrainingDocs": 0}])")));
    routes.insert("/getAdminUsers.php", FakeReply::json(R"({"success": true, "adminUsers": []})"));
    routes.insert("/getEquipmentQuestions.php",
                  FakeReply::json(R"({"success": true, "equipmentQuestions": [], "equipmentQuestionMappings": []})"));
    routes.insert("/", FakeReply::ok(bucketListing({"tarn_penrith_202603100100.sql.gz",
                                                    "tarn_penrith_202603090100.sql.gz",
                                                    "tarn_albany_202603100100.sql.gz",
                                                    "tarn_rotorua_202603100100.sql.gz"}),
                                     "application/xml"));
    server->setHandler([routes](const FakeRequest &request) {
        if (request.path == QLatin1String("/api/Inventory/getStadiumInventoryAndInspectionInfo"))
            return FakeReply::json(inventoryOf(request.query.queryItemValue("country", QUrl::FullyDecoded)));
        return routes.value(request.path, FakeReply::json(envelope("[]")));
    });

    DeploymentConfig &config = DeploymentConfig::instance();
    for (const char *host : {"updater/host", "legacy/scriptsHost", "legacy/apiHost", "api/defaultHost",
                             "bookings/australiaHost", "bookings/newZealandHost", "storage/endpoint"})
        config.setValue(QLatin1String(host), server->hostAndPort());
    config.setValue("api/signingKey", "visible-venues-signing-key");
    config.setValue("legacy/scriptsKey", "c3RhZmYtY29tbWFuZHMtdGVzdC1rZXk=");
    config.setValue("bookings/queryTag", "TAGTAG12");
    config.setValue("storage/bucket", "tarn-backups");
    config.setValue("storage/accessKeyId", "AKIDTEST");
    config.setValue("storage/secretKey", "storage-secret");
    // A console account the test server refuses: the audit's sign-on counts stay empty.
    config.setValue("consoleDatabase/ConsoleDbHost", database->host());
    config.setValue("consoleDatabase/ConsoleDbPort", QString::number(database->port()));

    QString error;
    QVERIFY2(database->execute(QStringLiteral(R"SQL(
INSERT INTO Venue (venueDbId, name, userId, country, region, taxRate, gmtOffsetHours, enabled) VALUES
  (1, 'Penrith', 'pen', 'Australia', 'New South Wales', 10, 10, 1),
  (2, 'Albany', 'alb', 'New Zealand', 'Auckland', 15, 12, 1),
  (3, 'Bench', 'tst', 'Test', 'Test', 10, 0, 1),
  (4, 'Rotorua', 'rot', 'New Zealand', 'Bay of Plenty', 15, 12, 1),
  (5, 'Rotorua', 'rau', 'Australia', 'Queensland', 10, 10, 1);
INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, numberOfWristbands, price,
    active, partyItemStatus) VALUES
  (11, 1, 'Jump Pass', 1, 1, 25, 1, 'NonPartyItem'), (21, 2, 'Jump Pass', 1, 1, 30, 1, 'NonPartyItem'),
  (31, 3, 'Jump Pass', 1, 1, 20, 1, 'NonPartyItem'), (41, 4, 'Jump Pass', 1, 1, 35, 1, 'NonPartyItem');
INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, preBooked) VALUES
  (101, 1, '2026-03-10 03:00:00', 0), (201, 2, '2026-03-10 03:00:00', 0),
  (301, 3, '2026-03-10 03:00:00', 0), (401, 4, '2026-03-10 03:00:00', 0);
INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople, numberOfWristbands,
    price) VALUES
  (101, 1, 11, 1, 1, 25), (201, 2, 21, 1, 1, 30), (301, 3, 31, 1, 1, 20), (401, 4, 41, 1, 1, 35);
INSERT INTO ComplianceSubmission (venueDbId, managerOnDuty, updatedDateTimeUTC, submittedDateTimeUTC)
  VALUES (1, 'Aussie Al', '2026-03-10 01:00:00', '2026-03-10 01:00:00'),
         (2, 'Kiwi Kate', '2026-03-10 01:00:00', '2026-03-10 01:00:00');
INSERT INTO AdminUser (userName, passwordHash, emailAddress, canInvoice, canAddNewVenues,
    canEditVenues, canEditProducts, canAddEditAdminUsers, canViewAUSalesSummary,
    canViewNZSalesSummary, canManageConsoleStuff, canUnblockBookingSystem, canEditPartyDetails,
    venueCountryFilterString, venueFilterString) VALUES
  ('kiwi', MD5('secret'), 'kiwi@example.test', 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 'New Zealand', ''),
  ('albanyonly', MD5('secret'), 'albany@example.test', 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, '', 'Albany'),
  ('notest', MD5('secret'), 'notest@example.test', 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, '', ''),
  ('boss', MD5('secret'), 'boss@example.test', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, '', '')
)SQL"),
                               &error),
             qPrintable(error));
}

void TestVisibleVenueCommands::init()
{
    TestEnvironment::clearSettings();
    QSettings().setValue("api-server", server->hostAndPort());
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
        .setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), 0);
}

TestVisibleVenueCommands::Opened TestVisibleVenueCommands::openCommand(
    const QString &user, const QString &button, const std::function<void(QWidget *)> &prepare)
{
    ModalAnswerer answerer;
    answerLogin(answerer, user, QStringLiteral("secret"));
    Opened opened;
    // Boxes on the way are read and answered; the command's dialog is read and closed.
    for (int i = 0; i < 12; ++i) {
        answerer.handle([&opened, &prepare](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                opened.boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
                QAbstractButton *answer = box->button(QMessageBox::Ok);
                if (!answer)
                    answer = box->buttons().value(0);
                if (answer)
                    answer->click();
                return;
            }
            if (opened.dialogClass.isEmpty()) {
                opened.dialogClass = QString::fromLatin1(modal->metaObject()->className());
                if (prepare)
                    prepare(modal);
                opened.texts = shownTexts(modal);
            }
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
    }
    TARNAdmin window;
    if (!window.isStarted())
        return {QStringLiteral("the program did not start"), {}, opened.boxes};
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {QStringLiteral("the main window was not shown"), {}, opened.boxes};
    window.findChild<QCalendarWidget *>("calendarWidgetInvoiceFromDate")->setSelectedDate(SalesDay);
    window.findChild<QCalendarWidget *>("calendarWidgetInvoiceToDate")->setSelectedDate(SalesDay);
    auto *pushButton = window.findChild<QPushButton *>(button);
    if (!pushButton || !pushButton->isVisible())
        return {QStringLiteral("no visible button ") + button, {}, opened.boxes};
    userClick(pushButton);
    return opened;
}

void TestVisibleVenueCommands::commandShowsOnlyVisibleVenues_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("button");
    // A button of the dialog to press before it is read ("" for none).
    QTest::addColumn<QString>("dialogButton");
    QTest::addColumn<QString>("dialogClass");
    // Texts that must be shown; "objectName=text" for the text of one widget.
    QTest::addColumn<QStringList>("shown");
    // Texts that must appear nowhere, in the dialog or in a box on the way.
    QTest::addColumn<QStringList>("hidden");

    const QStringList notNewZealand{"Penrith", "Bench", "AU-1", "Aussie Al", "pen", "tst", "rau",
                                    "AU-ROT", "FREE-AU", "TRUE-1", "OBJECT-1", "ARRAY-1", "Nowhere"};
    QTest::newRow("New Zealand: sales summary of New Zealand")
        << "kiwi" << "pushButtonGenerateSalesSummaryNZ" << "" << "DailySalesDlg"
        << QStringList{"Albany", "Rotorua"} << notNewZealand;
    QTest::newRow("New Zealand: product orders of New Zealand")
        << "kiwi" << "pushButtonProductOrdersNZ" << "pushButtonGo" << "ProductOrdersDlg"
        << QStringList{"Albany", "Rotorua"} << notNewZealand;
    QTest::newRow("New Zealand: console items of New Zealand")
        << "kiwi" << "pushButtonManageConsoleStuffNZ" << "" << "ManageConsoleDlg"
        << QStringList{"NZ-1", "NZ-2", "FREE-NZ"} << notNewZealand;
    // All the venues the administrator sees are New Zealand's: Australia's Rotorua stays out.
    QTest::newRow("New Zealand: console items of all venues")
        << "kiwi" << "pushButtonManageConsoleStuff" << "" << "ManageConsoleDlg"
        << QStringList{"NZ-1", "NZ-2", "FREE-NZ"} << notNewZealand;
    QTest::newRow("New Zealand: venue backups")
        << "kiwi" << "pushButtonManageVenueBackups" << "" << "BackupsDlg"
        << QStringList{"labelNumBackups=2", "Albany (alb)", "Rotorua (rot)"} << notNewZealand;
    QTest::newRow("New Zealand: compliance of all venues")
        << "kiwi" << "pushButtonViewComplianceForVenue" << "" << "ComplianceSubmissionsDlg"
        << QStringList{"Kiwi Kate"} << notNewZealand;

    // One venue by name: the other venue of its country is out of sight too.
    const QStringList notAlbany{"Rotorua", "rot", "NZ-2", "Penrith", "Bench", "TRUE-1", "OBJECT-1",
                                "ARRAY-1", "Nowhere"};
    QTest::newRow("one venue: sales summary of its country")
        << "albanyonly" << "pushButtonGenerateSalesSummaryNZ" << "" << "DailySalesDlg"
        << QStringList{"Albany"} << notAlbany;
    QTest::newRow("one venue: sales comparison of its country")
        << "albanyonly" << "pushButtonGenerateSalesSummaryComparisonNZ" << "pushButtonRefresh"
        << "DailySalesComparisonDlg" << QStringList{"Albany"} << notAlbany;
    QTest::newRow("one venue: audit summary of its country")
        << "albanyonly" << "pushButtonGenerateAuditSummaryNZ" << "" << "AuditReportDlg"
        << QStringList{"Albany"} << notAlbany;
    QTest::newRow("one venue: product orders of its country")
        << "albanyonly" << "pushButtonProductOrdersNZ" << "pushButtonGo" << "ProductOrdersDlg"
        << QStringList{"Albany"} << notAlbany;
    QTest::newRow("one venue: console items of its country")
        << "albanyonly" << "pushButtonManageConsoleStuffNZ" << "" << "ManageConsoleDlg"
        << QStringList{"NZ-1"} << notAlbany;
    QTest::newRow("one venue: venue backups")
        << "albanyonly" << "pushButtonManageVenueBackups" << "" << "BackupsDlg"
        << QStringList{"labelNumBackups=1"} << notAlbany;
}

void TestVisibleVenueCommands::commandShowsOnlyVisibleVenues()
{
    QFETCH(QString, user);
    QFETCH(QString, button);
    QFETCH(QString, dialogButton);
    QFETCH(QString, dialogClass);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    QStringList widgetTexts;
    const Opened opened = openCommand(user, button, [&](QWidget *dialog) {
        if (!dialogButton.isEmpty()) {
            if (auto *press = dialog->findChild<QPushButton *>(dialogButton))
                userClick(press);
        }
        for (const QString &expected : shown) {
            if (expected.contains(QLatin1Char('=')))
                if (auto *label = dialog->findChild<QLabel *>(expected.section(QLatin1Char('='), 0, 0)))
                    widgetTexts << label->objectName() + QLatin1Char('=') + label->text();
        }
    });
    QCOMPARE(opened.dialogClass, dialogClass);
    for (const QString &expected : shown) {
        if (expected.contains(QLatin1Char('=')))
            QVERIFY2(widgetTexts.contains(expected), qPrintable(widgetTexts.join(" | ")));
        else
            QVERIFY2(anyHoldsWord(opened.texts, expected),
                     qPrintable(expected + " not in: " + opened.texts.join(" | ")));
    }
    const QStringList everything = opened.texts + opened.boxes;
    for (const QString &text : everything) {
        for (const QString &unseen : hidden)
            QVERIFY2(!holdsWord(text, unseen), qPrintable(unseen + " shown in: " + text));
    }
}

void TestVisibleVenueCommands::commandsOfUnseenCountriesAreNotOffered_data()
{
    QTest::addColumn<QString>("user");
    // The countries of which the administrator sees a venue.
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("New Zealand") << "kiwi" << QStringList{"New Zealand"};
    QTest::newRow("one venue") << "albanyonly" << QStringList{"New Zealand"};
    QTest::newRow("no test venues") << "notest" << QStringList{"Australia", "New Zealand"};
    QTest::newRow("every venue") << "boss" << QStringList{"Australia", "New Zealand", "Test"};
}

// A command that reaches only one country's venues is offered only to an administrator who
// sees a venue of that country; called all the same, it is refused before it reads anything.
void TestVisibleVenueCommands::commandsOfUnseenCountriesAreNotOffered()
{
    QFETCH(QString, user);
    QFETCH(QStringList, seen);
    const QList<QPair<QString, QString>> countryCommands = {
        {"pushButtonGenerateAUInvoices", "Australia"},
        {"pushButtonGenerateNZInvoices", "New Zealand"},
        {"pushButtonManageConsoleStuffAU", "Australia"},
        {"pushButtonManageConsoleStuffNZ", "New Zealand"},
        {"pushButtonGenerateSalesSummaryAU", "Australia"},
        {"pushButtonGenerateSalesSummaryNZ", "New Zealand"},
        {"pushButtonGenerateSalesSummaryTesting", "Test"},
        {"pushButtonGenerateSalesSummaryComparisonAU", "Australia"},
        {"pushButtonGenerateSalesSummaryComparisonNZ", "New Zealand"},
        {"pushButtonGenerateSalesSummaryComparisonTesting", "Test"},
        {"pushButtonGenerateAuditSummaryAU", "Australia"},
        {"pushButtonGenerateAuditSummaryNZ", "New Zealand"},
        {"pushButtonGenerateAuditSummaryTesting", "Test"},
        {"pushButtonSynchroniseLogAU", "Australia"},
        {"pushButtonSynchroniseLogNZ", "New Zealand"},
        {"pushButtonSynchroniseLogTesting", "Test"},
        {"pushButtonPartyAuditAU", "Australia"},
        {"pushButtonPartyAuditNZ", "New Zealand"},
        {"pushButtonPartyAuditTesting", "Test"},
        {"pushButtonProductOrdersAU", "Australia"},
        {"pushButtonProductOrdersNZ", "New Zealand"},
        {"pushButtonProductOrdersTesting", "Test"},
    };

    ModalAnswerer answerer;
    answerLogin(answerer, user, QStringLiteral("secret"));
    TARNAdmin window;
    QVERIFY(window.isStarted());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList wrongOffers;
    QStringList unseenCommands;
    for (const auto &command : countryCommands) {
        auto *button = window.findChild<QPushButton *>(command.first);
        QVERIFY2(button, qPrintable(command.first));
        const bool offered = button->isVisibleTo(&window);
        if (offered != seen.contains(command.second))
            wrongOffers << QStringLiteral("%1 %2").arg(command.first, offered ? "offered" : "not offered");
        if (!seen.contains(command.second))
            unseenCommands << command.first;
    }
    QVERIFY2(wrongOffers.isEmpty(), qPrintable(wrongOffers.join(QStringLiteral(", "))));

    QStringList opened;
    answerer.clearSeen();
    for (const QString &name : qAsConst(unseenCommands)) {
        answerer.handle([&opened](QWidget *modal) {
            if (!qobject_cast<QMessageBox *>(modal))
                opened << QString::fromLatin1(modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
        TARN_CALL_BY_NAME(&window, qPrintable(QStringLiteral("on_%1_clicked").arg(name)));
    }
    QCOMPARE(answerer.pendingCount(), 0);
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QStringLiteral(", "))));
    QStringList refusals;
    for (int i = 0; i < unseenCommands.size(); ++i)
        refusals << QStringLiteral("Not Permitted");
    QCOMPARE(answerer.seenTitles(), refusals);
}

void TestVisibleVenueCommands::daylightSavingMovesOnlyVisibleVenues_data()
{
    QTest::addColumn<QString>("user");
    // Penrith's, Albany's and Rotorua's (New Zealand) offsets after the press.
    QTest::addColumn<QString>("offsetsAfter");
    QTest::addColumn<QStringList>("boxes");
    // He sees every venue of New Zealand: all of them moved.
    QTest::newRow("a country's manager")
        << "kiwi" << "10|13|13"
        << QStringList{"Done: All venues in the selected areas have been updated!"};
    // New Zealand holds a venue she may not see: it is left as it is, and "all venues" is not
    // said; it is not named.
    QTest::newRow("one venue's manager")
        << "albanyonly" << "10|13|12"
        << QStringList{"Not All Updated: The venues you may see in the selected areas have been "
                       "updated.\nVenues you may not see were left as they are."};
}

// The daylight-saving change moves only the venues the administrator may see, whatever areas
// are ticked, and says so where the areas hold others.
void TestVisibleVenueCommands::daylightSavingMovesOnlyVisibleVenues()
{
    QFETCH(QString, user);
    QFETCH(QString, offsetsAfter);
    QFETCH(QStringList, boxes);
    const auto offsets = [this] {
        return QStringLiteral("%1|%2|%3")
            .arg(database->scalar("SELECT gmtOffsetHours FROM Venue WHERE venueDbId = 1").toDouble())
            .arg(database->scalar("SELECT gmtOffsetHours FROM Venue WHERE venueDbId = 2").toDouble())
            .arg(database->scalar("SELECT gmtOffsetHours FROM Venue WHERE venueDbId = 4").toDouble());
    };
    QCOMPARE(offsets(), QStringLiteral("10|12|12"));
    QStringList ticked;
    const Opened opened = openCommand(user, QStringLiteral("pushButtonDaylightSavingsTimeAdjustment"),
                                      [&ticked](QWidget *dialog) {
                                          // A New Zealand manager is offered New Zealand alone.
                                          for (QAbstractButton *box : dialog->findChildren<QAbstractButton *>()) {
                                              if (box->isCheckable() && box->isChecked())
                                                  ticked << box->objectName();
                                          }
                                          userClick(dialog->findChild<QPushButton *>("pushButtonPlus1Hour"));
                                      });
    const QString afterPress = offsets();
    QVERIFY(database->execute("UPDATE Venue SET gmtOffsetHours = 12 WHERE venueDbId IN (2, 4)"));
    QCOMPARE(opened.dialogClass, QStringLiteral("DaylightSavingsDlg"));
    QCOMPARE(ticked, QStringList{"checkBoxNZ"});
    QCOMPARE(opened.boxes, boxes);
    QCOMPARE(afterPress, offsetsAfter);
}

void TestVisibleVenueCommands::forcedDeploymentMarksOnlyVisibleVenues_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("button");
    // The "data" of each mark sent, as JSON text.
    QTest::addColumn<QStringList>("marks");
    // The box that closes the run: the venues marked, named, unless every venue was.
    QTest::addColumn<QString>("box");

    const QStringList newZealand{R"({"stadiumId":2})", R"({"stadiumId":4})"};
    const QString after = " - they will download fresh information on next startup. Venues you "
                          "may not see were not marked.";
    const QString newZealandMarked = "Stadiums dirty: Set to dirty: Albany (alb), Rotorua (rot)" + after;
    // Australia's console is not offered to him (commandsOfUnseenCountriesAreNotOffered).
    QTest::newRow("New Zealand, console of all venues")
        << "kiwi" << "pushButtonManageConsoleStuff" << newZealand << newZealandMarked;
    QTest::newRow("New Zealand, console of New Zealand")
        << "kiwi" << "pushButtonManageConsoleStuffNZ" << newZealand << newZealandMarked;
    QTest::newRow("one venue") << "albanyonly" << "pushButtonManageConsoleStuffNZ"
                               << QStringList{R"({"stadiumId":2})"}
                               << "Stadiums dirty: Set to dirty: Albany (alb)" + after;
    // Two venues of one name are told apart.
    QTest::newRow("every venue but the test venues")
        << "notest" << "pushButtonManageConsoleStuffAU"
        << QStringList{R"({"stadiumId":1})", R"({"stadiumId":2})", R"({"stadiumId":4})",
                       R"({"stadiumId":5})"}
        << "Stadiums dirty: Set to dirty: Penrith (pen), Albany (alb), Rotorua (rot), Rotorua (rau)" + after;
    // Who sees every venue marks every venue, with the one request that does.
    QTest::newRow("every venue") << "boss" << "pushButtonManageConsoleStuffAU" << QStringList{"{}"}
                                 << "All stadiums dirty: All stadiums set to dirty - they will "
                                    "download fresh information on next startup";
}

// "Force Deployment To All Stadiums" reaches the venues the administrator sees, whatever the
// console dialog's country, and no other.
void TestVisibleVenueCommands::forcedDeploymentMarksOnlyVisibleVenues()
{
    QFETCH(QString, user);
    QFETCH(QString, button);
    QFETCH(QStringList, marks);
    QFETCH(QString, box);
    const int before = server->requestCount();
    const Opened opened = openCommand(user, button, [](QWidget *dialog) {
        // The button is on the training documents' tab.
        auto *force = dialog->findChild<QPushButton *>("pushButtonTrainingForceDeployment");
        auto *tabs = dialog->findChild<QTabWidget *>("tabWidget");
        for (int tab = 0; force && tabs && tab < tabs->count(); ++tab) {
            if (tabs->widget(tab)->isAncestorOf(force))
                tabs->setCurrentIndex(tab);
        }
        if (force && force->isVisible())
            userClick(force);
    });
    QCOMPARE(opened.dialogClass, QStringLiteral("ManageConsoleDlg"));
    QStringList sent;
    const QList<FakeRequest> requests = server->requests().mid(before);
    for (const FakeRequest &request : requests) {
        if (request.path == QLatin1String("/updateStadiumAsDirty.php"))
            sent << QString::fromUtf8(
                QJsonDocument::fromJson(request.form().queryItemValue("data", QUrl::FullyDecoded).toUtf8())
                    .toJson(QJsonDocument::Compact));
    }
    QCOMPARE(sent, marks);
    QCOMPARE(opened.boxes, QStringList{box});
}

void TestVisibleVenueCommands::venueEditorOffersOnlyCountriesSeen_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("countries");
    QTest::newRow("New Zealand") << "kiwi" << QStringList{"New Zealand"};
    // A venue filter alone bounds names, not countries.
    QTest::newRow("one venue") << "albanyonly" << CountryGroups::withoutTest();
    QTest::newRow("every venue but the test venues") << "notest" << CountryGroups::withoutTest();
    QTest::newRow("every venue") << "boss" << CountryGroups::all();
}

// The venue editor offers only countries whose venues the administrator may see: a venue
// given any other would leave their sight.
void TestVisibleVenueCommands::venueEditorOffersOnlyCountriesSeen()
{
    QFETCH(QString, user);
    QFETCH(QStringList, countries);
    QStringList offered;
    const Opened opened = openCommand(user, QStringLiteral("pushButtonAddVenue"), [&offered](QWidget *dialog) {
        auto *box = dialog->findChild<QComboBox *>("comboBoxCountry");
        for (int i = 0; box && i < box->count(); ++i)
            offered << box->itemText(i);
    });
    QCOMPARE(opened.dialogClass, QStringLiteral("VenueDlg"));
    QCOMPARE(offered, countries);
}

void TestVisibleVenueCommands::cleanupTestCase()
{
    // The main window's own clean-up calls end with the server's answer before it goes.
    const QString callsLeft = ProgramReplies::callsLeftAfter(TestBudgets::AnsweredCallMs);
    QVERIFY2(callsLeft.isEmpty(), qPrintable(callsLeft));
    delete server;
    delete database;
}

TARN_APP_TEST_MAIN(TestVisibleVenueCommands)

#include "tst_VisibleVenueCommands.moc"
