#include "AppTestMain.h"
#include "CallByName.h"
#include "Database.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "HiddenTable.h"
#include "LoginAnswer.h"
#include "ModalAnswerer.h"
#include "ProgramReplies.h"
#include "TestBudgets.h"
#include "VenuePicking.h"
#include "OpenedUrlRecorder.h"
#include "PrivateFolder.h"
#include "QtApplication.h"
#include "SelectVenueWidget.h"
#include "TARNAdmin.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What a command opened: the class and title of the first modal dialog, empty when none.
struct OpenedDialog
{
    QString className;
    QString title;
    int currentVenue = -2;
    QStringList boxes; // the titles of the boxes that came before the dialog
};

// Whether any item of the model, at any depth, reads text.
bool holdsText(const QAbstractItemModel *model, const QString &text, const QModelIndex &parent = QModelIndex())
{
    if (!model)
        return false;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            if (index.data().toString() == text || holdsText(model, text, index))
                return true;
        }
    }
    return false;
}

} // namespace

// The main window's commands that open the report, venue, product, staff and e-mail dialogs:
// which dialog each opens, with which venue and title, and that no busy screen stays behind.
class TestMainWindowCommands : public QObject
{
    Q_OBJECT

private:
    TestDatabase *database = nullptr;
    FakeHttpServer *server = nullptr;

    void selectVenue(TARNAdmin &window, const QString &rowText)
    {
        QVERIFY2(selectVenueInList(window.findChild<QWidget *>("widgetSelectVenueWidget"), rowText),
                 qPrintable(rowText));
    }

    void answerLogin(ModalAnswerer &answerer) { ::answerLogin(answerer, "alice", "secret"); }

    // Presses a command and closes the first dialog it opens, telling what it was.
    // Presses the button and notes the window its command opens; where that is no box, the
    // boxes that come before it are noted and answered.
    OpenedDialog press(TARNAdmin &window, ModalAnswerer &answerer, const QString &button,
                       bool opensABox = false)
    {
        OpenedDialog opened;
        std::function<void(QWidget *)> take;
        take = [&opened, &window, &answerer, &take, opensABox](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (box && !opensABox) {
                opened.boxes << box->windowTitle();
                answerer.handle(take);
                TARN_CALL_BY_NAME(box, "accept");
                return;
            }
            opened.className = QString::fromLatin1(dialog->metaObject()->className());
            opened.title = dialog->windowTitle();
            opened.currentVenue = window.database()->venueId;
            TARN_CALL_BY_NAME(dialog, "reject");
        };
        answerer.handle(take);
        auto *pushButton = window.findChild<QPushButton *>(button);
        if (!pushButton)
            return {QStringLiteral("no button ") + button, QString(), -2, QStringList()};
        pushButton->click();
        return opened;
    }

private slots:
    void initTestCase()
    {
        database = new TestDatabase;
        TARN_REQUIRE_DATABASE(*database);
        database->configureDeployment();
        server = new FakeHttpServer;
        server->setDefaultReply(FakeReply::withStatus(404, "not here"));
        DeploymentConfig &config = DeploymentConfig::instance();
        config.setValue("updater/host", server->hostAndPort());
        config.setValue("legacy/scriptsHost", server->hostAndPort());
        config.setValue("api/defaultHost", server->hostAndPort());
        // The marketing dialog counts the marketing account's lists and campaigns when it opens.
        config.setValue("sendgrid/gatewayHost", server->hostAndPort());
        config.setValue("marketing/australiaKey", "SG.testKeyAAAAAAAAAAAAAAAAA.BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
        server->setRoute("/Gateway_Utils/sendgrid/email_campaign_support.php",
                         FakeReply::json(R"({"response": {"result": [], "lists": []}})"));
        QSettings().setValue("api-server", server->hostAndPort());
        // The backup bucket, empty.
        config.setValue("storage/endpoint", server->hostAndPort());
        config.setValue("storage/bucket", "tarn-backups");
        config.setValue("storage/accessKeyId", "AKIDTEST");
        config.setValue("storage/secretKey", "storage-secret");
        server->setRoute("/", FakeReply::ok("<ListBucketResult><IsTruncated>false</IsTruncated></ListBucketResult>",
                                            "application/xml"));
        // The staff list reads the consoles through the scripts host's remote query, which
        // answers here with no rows.
        config.setValue("legacy/scriptsKey", "c3RhZmYtY29tbWFuZHMtdGVzdC1rZXk=");
        server->setRoute("/runDatabaseQuery.php",
                         FakeReply::json(R"({"status":"OK","numRowsAffected":0,"results":[]})"));
        // The audit report's sources: the fake server as bookings site (with no bookings), and
        // a console account the test server refuses.
        server->setRoute("/bookings-query", FakeReply::json(R"({"sites": {}})"));
        // The sales summary's staff lists, of no venue chosen: none signed on.
        config.setValue("api/signingKey", "main-window-test-key");
        server->setRoute("/api/Staff/getStadiumStaffDetails/-1000", FakeReply::json(R"({"success": true, "resource": []})"));
        config.setValue("bookings/australiaHost", server->hostAndPort());
        config.setValue("bookings/newZealandHost", server->hostAndPort());
        config.setValue("bookings/queryTag", "TAGTAG12");
        config.setValue("consoleDatabase/ConsoleDbHost", database->host());
        config.setValue("consoleDatabase/ConsoleDbPort", QString::number(database->port()));
        QVERIFY(database->execute(
            "INSERT INTO Venue (venueDbId, name, userId, country, region, enabled) VALUES "
            "(1, 'Penrith', 'pen', 'Australia', 'New South Wales', 1), "
            "(2, 'Albany', 'alb', 'New Zealand', 'North Shore', 1), "
            "(3, 'Bench', 'tst', 'Test', 'Test', 1)"));
        QVERIFY(database->execute(
            "INSERT INTO AdminUser (userName, passwordHash, emailAddress, canInvoice, canAddNewVenues, "
            "canEditVenues, canEditProducts, canAddEditAdminUsers, canViewAUSalesSummary, "
            "canViewNZSalesSummary, canManageConsoleStuff, canUnblockBookingSystem, canEditPartyDetails) "
            "VALUES ('alice', MD5('secret'), 'alice@example.test', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)"));
    }

    void commandOpensItsDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("dialogClass");
        QTest::addColumn<QString>("titleContains");
        QTest::addColumn<int>("currentVenue");
        QTest::newRow("product orders AU") << "pushButtonProductOrdersAU" << "" << "ProductOrdersDlg" << "" << -2;
        QTest::newRow("product orders NZ") << "pushButtonProductOrdersNZ" << "" << "ProductOrdersDlg" << "" << -2;
        QTest::newRow("product orders test venues")
            << "pushButtonProductOrdersTesting" << "" << "ProductOrdersDlg" << "" << -2;
        QTest::newRow("products preview of the selected venue")
            << "pushButtonPreviewProductsForVenue" << "Albany (alb)" << "ProductsPreviewDlg" << "Albany" << 2;
        QTest::newRow("sales comparison AU")
            << "pushButtonGenerateSalesSummaryComparisonAU" << "" << "DailySalesComparisonDlg" << "Daily Sales Comparison" << -2;
        QTest::newRow("sales comparison test venues")
            << "pushButtonGenerateSalesSummaryComparisonTesting" << "" << "DailySalesComparisonDlg"
            << "Daily Sales Comparison" << -2;
        QTest::newRow("audit summary AU")
            << "pushButtonGenerateAuditSummaryAU" << "" << "AuditReportDlg" << "Audit Report - Australia" << -2;
        QTest::newRow("audit summary test venues")
            << "pushButtonGenerateAuditSummaryTesting" << "" << "AuditReportDlg" << "Audit Report - Testing Venues" << -2;
        QTest::newRow("daily sales NZ")
            << "pushButtonGenerateSalesSummaryNZ" << "" << "DailySalesDlg" << "New Zealand" << -2;
        QTest::newRow("compliance of the selected venue")
            << "pushButtonViewComplianceForVenue" << "Penrith (pen)" << "ComplianceSubmissionsDlg" << "" << 1;
        QTest::newRow("compliance of all venues")
            << "pushButtonViewComplianceForVenue" << "" << "ComplianceSubmissionsDlg" << "" << -2;
        QTest::newRow("venue backups") << "pushButtonManageVenueBackups" << "" << "BackupsDlg" << "" << -2;
        // No venue chosen, or a region row: the user is told why nothing opens.
        QTest::newRow("booking e-mails without a venue")
            << "pushButtonEditVenuePartyEmailDetails" << "" << "Kalvex::FittedMessageBox" << "No Venue Selected" << -2;
        QTest::newRow("booking e-mails of a region row")
            << "pushButtonEditVenuePartyEmailDetails" << "North Shore" << "Kalvex::FittedMessageBox"
            << "No Venue Selected" << -2;
        QTest::newRow("products preview without a venue does nothing")
            << "pushButtonPreviewProductsForVenue" << "" << "" << "" << -2;
        QTest::newRow("staff details of the selected venue")
            << "pushButtonViewStaffDetails" << "Penrith (pen)" << "StaffDlg" << "Staff - Penrith" << 1;
        QTest::newRow("setup inspection without a venue")
            << "pushButtonViewSetupInspection" << "" << "Kalvex::FittedMessageBox" << "No Stadium Selected" << -2;
        QTest::newRow("marketing")
            << "pushButtonManageMarketing" << "" << "ManageMarketingDlg" << "Manage Marketing" << -2;
    }

    void commandOpensItsDialog()
    {
        QFETCH(QString, button);
        QFETCH(QString, venue);
        QFETCH(QString, dialogClass);
        QFETCH(QString, titleContains);
        QFETCH(int, currentVenue);
        ModalAnswerer answerer;
        answerLogin(answerer);
        TARNAdmin window;
        QVERIFY(window.isStarted());
        if (!venue.isEmpty())
            selectVenue(window, venue);
        auto *button_ = window.findChild<QPushButton *>(button);
        QVERIFY(button_);
        QVERIFY2(button_->isEnabled(), qPrintable(button + " is disabled"));

        const OpenedDialog opened =
            press(window, answerer, button, dialogClass == QLatin1String("Kalvex::FittedMessageBox"));
        // The test server refuses the console account: the audit's staff counts are not read.
        const QStringList boxes = button.startsWith(QLatin1String("pushButtonGenerateAuditSummary"))
                                      ? QStringList{QStringLiteral("Staff Sign-ons Not Read")}
                                      : QStringList();
        QCOMPARE(opened.boxes, boxes);
        QCOMPARE(opened.className, dialogClass);
        QVERIFY2(opened.title.contains(titleContains), qPrintable(opened.title));
        if (currentVenue != -2)
            QCOMPARE(opened.currentVenue, currentVenue);
        Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
        QVERIFY(!app->busyScreen() || !app->busyScreen()->isVisible());
    }

    // A cancelled venue choice opens no staff list (an empty one would pass for venues without
    // staff); a cancelled day ends the inspection report with a notice. Neither leaves a busy
    // screen behind.
    void staffAndInspectionFollowUps()
    {
        ModalAnswerer answerer;
        answerLogin(answerer);
        TARNAdmin window;
        QVERIFY(window.isStarted());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Kalvex::QtApplication *app = Kalvex::QtApplication::instance();

        answerer.clearSeen();
        answerer.reject();
        UserDuringWork::click(window.findChild<QPushButton *>("pushButtonViewStaffDetails"));
        QCOMPARE(answerer.seenTitles(), QStringList{"Select Venue(s) To Look At"});
        QCOMPARE(answerer.pendingCount(), 0);
        // OK with no venue chosen is no choice either.
        answerer.clearSeen();
        answerer.handle([](QWidget *picker) { TARN_CALL_BY_NAME(picker, "accept"); });
        UserDuringWork::click(window.findChild<QPushButton *>("pushButtonViewStaffDetails"));
        QCOMPARE(answerer.seenTitles(), QStringList{"Select Venue(s) To Look At"});
        QCOMPARE(answerer.pendingCount(), 0);
        QVERIFY(!app->busyScreen() || !app->busyScreen()->isVisible());

        selectVenue(window, "Albany (alb)");
        answerer.clearSeen();
        bool busyHiddenForTheDay = false;
        answerer.handle([&](QWidget *dialog) {
            busyHiddenForTheDay = app->busyScreen() && !app->busyScreen()->isVisible();
            TARN_CALL_BY_NAME(dialog, "reject");
        });
        answerer.pressButton(QMessageBox::Ok);
        window.findChild<QPushButton *>("pushButtonViewSetupInspection")->click();
        QCOMPARE(answerer.seenTitles(), (QStringList{"Select Date", "Cancelling"}));
        QCOMPARE(answerer.seenTexts().value(1), QStringLiteral("Cancelling generating report."));
        QVERIFY(busyHiddenForTheDay);
        QVERIFY(!app->busyScreen() || !app->busyScreen()->isVisible());
    }

    // Staff, Print Report where no program opens the report: the box that says so is shown
    // with no busy screen over it.
    void staffReportBoxIsNotUnderTheBusyScreen()
    {
        ModalAnswerer answerer;
        answerLogin(answerer);
        TARNAdmin window;
        QVERIFY(window.isStarted());
        Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
        answerer.clearSeen();
        answerVenuePicker(answerer, QStringLiteral("Albany (alb)"));
        bool busyOverTheBox = true;
        answerer.handle([&](QWidget *staff) {
            answerer.handle([&](QWidget *box) {
                busyOverTheBox = app->busyScreen() && app->busyScreen()->isVisible();
                qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
            });
            UserDuringWork::click(staff->findChild<QPushButton *>("pushButtonPrintReport"));
            TARN_CALL_BY_NAME(staff, "reject");
        });
        window.findChild<QPushButton *>("pushButtonViewStaffDetails")->click();
        QCOMPARE(answerer.seenTitles().size(), 3);
        QCOMPARE(answerer.seenTitles().value(0), QStringLiteral("Select Venue(s) To Look At"));
        QVERIFY2(answerer.seenTitles().value(1).startsWith(QStringLiteral("Staff - ")),
                 qPrintable(answerer.seenTitles().value(1)));
        QCOMPARE(answerer.seenTitles().value(2), QStringLiteral("Could Not Open"));
        QVERIFY2(!busyOverTheBox, "the busy screen covered the box");
        QVERIFY(!app->busyScreen() || !app->busyScreen()->isVisible());
    }

    // The console reads that fail here (no console database is configured) are told in one box
    // after the day is chosen, and no report is made without them (the demo's test opens one):
    // no file of it is left in the user's folder either.
    void setupInspectionReportNeedsItsData()
    {
        ModalAnswerer answerer;
        answerLogin(answerer);
        TARNAdmin window;
        QVERIFY(window.isStarted());
        selectVenue(window, "Albany (alb)");
        const QString folder = Kalvex::PrivateFolder::path();
        QVERIFY(!folder.isEmpty());
        const QStringList reports = {QStringLiteral("SetupInspectionReport_*")};
        for (const QString &earlier : QDir(folder).entryList(reports, QDir::Files))
            QVERIFY(QDir(folder).remove(earlier));
        OpenedUrlRecorder opened;
        answerer.clearSeen();
        answerer.handle([](QWidget *dialog) { TARN_CALL_BY_NAME(dialog, "accept"); });
        answerer.pressButton(QMessageBox::Ok);
        window.findChild<QPushButton *>("pushButtonViewSetupInspection")->click();
        // The console data could not be read: one box says so, and no report passes for one.
        QCOMPARE(answerer.seenTitles(), (QStringList{"Select Date", "Error getting data"}));
        QVERIFY(opened.urls().isEmpty());
        QCOMPARE(QDir(folder).entryList(reports, QDir::Files), QStringList());
        Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
        QVERIFY(!app->busyScreen() || !app->busyScreen()->isVisible());
    }

    void venueListNotReadAtSignInIsReadAgain_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("mended");
        QTest::addColumn<QString>("dialogClass");
        QTest::newRow("backups, the venues back") << "pushButtonManageVenueBackups" << true << "BackupsDlg";
        QTest::newRow("backups, the venues still unreadable") << "pushButtonManageVenueBackups" << false << "";
        QTest::newRow("staff, the venues back") << "pushButtonViewStaffDetails" << true << "SelectVenueDlg";
        QTest::newRow("staff, the venues still unreadable") << "pushButtonViewStaffDetails" << false << "";
        QTest::newRow("copy products, the venues back") << "pushButtonCloneProducts" << true << "SelectVenueDlg";
        QTest::newRow("copy products, the venues still unreadable") << "pushButtonCloneProducts" << false << "";
    }

    // The venue list that could not be read at sign-in is read again before a command uses
    // it: the command then shows the venues, or, where they still cannot be read, says so
    // once and opens nothing; it never works on an empty list.
    void venueListNotReadAtSignInIsReadAgain()
    {
        QFETCH(QString, button);
        QFETCH(bool, mended);
        QFETCH(QString, dialogClass);
        ModalAnswerer answerer;
        answerLogin(answerer);
        answerer.pressButton(QMessageBox::Ok);
        auto hidden = std::make_unique<HiddenTable>(*database, QStringLiteral("Venue"));
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->error()));
        TARNAdmin window;
        QVERIFY(window.isStarted());
        QCOMPARE(answerer.seenTitles().mid(1), QStringList{QStringLiteral("Query error")});
        QWidget *venueList = window.findChild<QWidget *>("widgetSelectVenueWidget");
        QVERIFY(!selectVenueInList(venueList, "Penrith (pen)"));
        if (mended)
            QVERIFY2(hidden->restore(), qPrintable(hidden->error()));

        // The boxes before the first dialog are noted; what follows that dialog is closed.
        QStringList boxes;
        QString opened;
        bool showsPenrith = false;
        std::function<void(QWidget *)> closeRest = [&answerer, &closeRest](QWidget *window) {
            answerer.handle(closeRest);
            if (auto *box = qobject_cast<QMessageBox *>(window))
                box->button(QMessageBox::Ok)->click();
            else
                window->close();
        };
        std::function<void(QWidget *)> take;
        take = [&](QWidget *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                boxes << box->windowTitle() + QLatin1String(": ") + box->text();
                answerer.handle(take);
                box->button(QMessageBox::Ok)->click();
                return;
            }
            opened = QString::fromLatin1(dialog->metaObject()->className());
            for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
                showsPenrith = showsPenrith || holdsText(view->model(), QStringLiteral("Penrith (pen)"));
            answerer.handle(closeRest);
            dialog->close();
        };
        answerer.handle(take);
        window.findChild<QPushButton *>(button)->click();
        QCOMPARE(opened, dialogClass);
        if (mended) {
            QCOMPARE(boxes, QStringList());
            QVERIFY(showsPenrith);
            QVERIFY(selectVenueInList(venueList, "Penrith (pen)"));
        } else {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.first().startsWith(QLatin1String("Query error: The venues could not be read.")),
                     qPrintable(boxes.first()));
        }
        Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
        QVERIFY(!app->busyScreen() || !app->busyScreen()->isVisible());
    }

    // A venue whose row went after the list was read cannot be chosen ("Venue Not Read"); the
    // commands that act on the chosen venue then tell it again and act on nothing: no settings
    // open, no report is made, no block is sent, nothing is copied onto it.
    void goneVenueIsNotActedOn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("titles"); // the boxes and dialogs the command shows
        QTest::newRow("party e-mail details") << "pushButtonEditVenuePartyEmailDetails" << QStringList{"Venue Not Read"};
        QTest::newRow("setup inspection") << "pushButtonViewSetupInspection" << QStringList{"Venue Not Read"};
        QTest::newRow("console unblock") << "pushButtonBlockUnblockTARNConsole"
                                         << QStringList{"Change Block Status", "Venue Not Read"};
        QTest::newRow("products copied onto it") << "pushButtonCloneProducts"
                                                 << QStringList{"Select Venue To Copy Products From", "Venue Not Read"};
    }

    void goneVenueIsNotActedOn()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, titles);
        QVERIFY(database->execute("INSERT INTO Venue (venueDbId, name, userId, country, region, enabled) "
                                  "VALUES (9, 'Gone', 'gon', 'Australia', 'Victoria', 1)"));
        QVERIFY(database->execute("INSERT INTO Product (venueDbId, name, active) VALUES (1, 'Entry', 1)"));
        const auto removed = qScopeGuard([this] {
            database->execute("DELETE FROM Venue WHERE venueDbId = 9");
            database->execute("DELETE FROM Product");
        });
        ModalAnswerer answerer;
        answerLogin(answerer);
        TARNAdmin window;
        QVERIFY(window.isStarted());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(database->execute("DELETE FROM Venue WHERE venueDbId = 9"));
        answerer.clearSeen();
        answerer.pressButton(QMessageBox::Ok);
        selectVenue(window, "Gone (gon)");
        QCOMPARE(answerer.seenTitles(), QStringList{"Venue Not Read"});

        answerer.clearSeen();
        server->reset();
        server->setDefaultReply(FakeReply::json(R"({"success": true})"));
        for (const QString &title : titles) {
            if (title == QLatin1String("Change Block Status"))
                answerer.pressButton(QStringLiteral("Unblock"));
            else if (title.startsWith(QLatin1String("Select Venue")))
                answerVenuePicker(answerer, QStringLiteral("Penrith (pen)"));
            else
                answerer.pressButton(QMessageBox::Ok);
        }
        OpenedUrlRecorder opened;
        UserDuringWork::click(window.findChild<QPushButton *>(button));
        QCOMPARE(answerer.seenTitles(), titles);
        QCOMPARE(answerer.pendingCount(), 0);
        QVERIFY2(answerer.seenTexts().last().startsWith(QStringLiteral("The venue Gone could not be read.")),
                 qPrintable(answerer.seenTexts().last()));
        // The window's own clean-up calls and the automatic e-mails of its start aside, nothing
        // reached a service.
        QStringList sent;
        for (const FakeRequest &request : server->requests())
            if (!request.path.contains(QLatin1String("Duplicate"))
                && !request.path.endsWith(QLatin1String("/email_send_support.php")))
                sent << request.path;
        QCOMPARE(sent, QStringList());
        QVERIFY(opened.urls().isEmpty());
        QCOMPARE(database->scalar("SELECT COUNT(*) FROM Product WHERE venueDbId = 9").toInt(), 0);
        Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
        QVERIFY(!app->busyScreen() || !app->busyScreen()->isVisible());
    }

    void cleanupTestCase()
    {
        // The main window's own clean-up calls end with the server's answer before it goes.
        const QString callsLeft = ProgramReplies::callsLeftAfter(TestBudgets::AnsweredCallMs);
        QVERIFY2(callsLeft.isEmpty(), qPrintable(callsLeft));
        delete server;
        delete database;
    }
};

TARN_APP_TEST_MAIN(TestMainWindowCommands)

#include "tst_MainWindowCommands.moc"
