/*
 * Starts the administration program's main window and its dialogs in-process and checks what they
 * show, store and send, against a test MySQL database and a fake HTTP server. The window's
 * constructor runs the whole start (release check, database connection, login), so a test queues
 * its answers in a ModalAnswerer, sets routes and deployment values, and only then makes the
 * window. Program exits and launches go to recording handlers, which lets a refused start be
 * examined like a good one. The rows, the server and the deployment values are shared by the whole
 * run: init() resets part of them before each test, and tests put back much of what they change
 * themselves.
 */
#include "CutOffControls.h"
#include "AppTestMain.h"
#include "AdminUserDlg.h"
#include "BackgroundSend.h"
#include "CallByName.h"
#include "CommandPermissions.h"
#include "CurrentAdmin.h"
#include "Database.h"
#include "DaylightSavingsDlg.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "HeldLock.h"
#include "HiddenTable.h"
#include "HttpRequestRunner.h"
#include "LoginAnswer.h"
#include "ModalAnswerer.h"
#include "ModelSearch.h"
#include "MysqlDropProxy.h"
#include "ProgramReplies.h"
#include "VenuePicking.h"
#include "ProgramExit.h"
#include "ProgramLauncher.h"
#include "ReadFailure.h"
#include "TARNAdmin.h"
#include "TARNAdminApp.h"
#include "TARNAdminLoginDlg.h"
#include "TARNServer.h"
#include "TestDatabase.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"
#include "TodayAtAGlanceWidget.h"
#include "UserDuringWork.h"
#include "VenueDlg.h"
#include "VenueNoteDlg.h"
#include "SelectVenueWidget.h"
#include "SettingsDlg.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

#include <functional>

// Lets a FakeReply travel through QVariant, which QTest::addColumn and QFETCH need for the data
// tables that have a reply column. The macro has to stand at global scope, ahead of the first use
// of the type as a column.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Tests that offer a release set a route for this path. The others leave it to the server's
// default reply, which is no release line, so their start goes straight on to the login.
// loginShowsTheVenuesAndTagsTheEmails also checks that this is the first path asked for.
const char releasePath[] = "/Software/TARNAdmin/current_tarnadmin_release.txt";

QByteArray releaseLine(const QDate &releaseDate, const QDate &mustUpdateBy)
{
    return "version,1,5,0,release date," + releaseDate.toString("yyyyMMdd").toLatin1()
           + ",must update by date," + mustUpdateBy.toString("yyyyMMdd").toLatin1()
           + ",filepath,/Software/TARNAdmin/setup-1.5.0.exe,";
}

// The permission columns of AdminUser. The list drives several things at once: addAdmin() writes
// its columns and values in this order, initTestCase() makes one account "no_<flag>" for each
// entry, and permissionsHideTheirCommands_data() makes one row for each. A column added here needs
// its entry in flagMember() too.
const QStringList flagColumns = {"canInvoice", "canAddNewVenues", "canEditVenues", "canEditProducts",
                                 "canAddEditAdminUsers", "canViewAUSalesSummary",
                                 "canViewNZSalesSummary", "canManageConsoleStuff",
                                 "canUnblockBookingSystem", "canEditPartyDetails"};

// Turns a column name into the pointer to the record's member, which can be compared with the flag
// of a CommandPermission. QMap::value() gives a null member pointer for a name that is not in the
// map; permissionsHideTheirCommands would then match no command to the flag and expect everything
// to be visible.
bool AdminUserRecord::*flagMember(const QString &column)
{
    static const QMap<QString, bool AdminUserRecord::*> members = {
        {"canInvoice", &AdminUserRecord::canInvoice},
        {"canAddNewVenues", &AdminUserRecord::canAddNewVenues},
        {"canEditVenues", &AdminUserRecord::canEditVenues},
        {"canEditProducts", &AdminUserRecord::canEditProducts},
        {"canAddEditAdminUsers", &AdminUserRecord::canAddEditAdminUsers},
        {"canViewAUSalesSummary", &AdminUserRecord::canViewAUSalesSummary},
        {"canViewNZSalesSummary", &AdminUserRecord::canViewNZSalesSummary},
        {"canManageConsoleStuff", &AdminUserRecord::canManageConsoleStuff},
        {"canUnblockBookingSystem", &AdminUserRecord::canUnblockBookingSystem},
        {"canEditPartyDetails", &AdminUserRecord::canEditPartyDetails}};
    return members.value(column);
}

} // namespace

// The venues with ids 1 to 3 and the administrators are inserted once, in initTestCase(), and the
// tests count on them. A test that changes a venue therefore sets the column back to NULL, and one
// that adds a venue deletes it again. Qt Test runs the slots in the order of their declaration,
// with init() before each row of a data table.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase() and deleted in cleanupTestCase(), after the server and after the
    // program's last calls have ended.
    TestDatabase *database = nullptr;
    FakeHttpServer *server = nullptr;
    // The codes that the program would have ended with, in order. The handler set in
    // initTestCase() appends to it and init() empties it, so a comparison with QList<int>{-1} also
    // shows that the program asked to end just once.
    QList<int> exitCodes;
    // The programs that would have been started, recorded by path without their arguments. The
    // handler reports success to the caller though nothing runs.
    QStringList launched;
    // Stands in for the updater program. As a member it keeps the file on disk for the whole run,
    // so the path put in "updater/path" stays the path of an existing file.
    QTemporaryFile updater;

    // Adds an administrator whose flags are all set except those named.
    void addAdmin(const QString &name, const QString &password, const QStringList &withoutFlags = {})
    {
        // The values are collected in the order of flagColumns, the same order in which the INSERT
        // names the columns, so each "0" or "1" meets its own flag. Without canInvoice, the first
        // entry, the list is "0, 1, 1, ...".
        QStringList values;
        for (const QString &flag : flagColumns)
            values << (withoutFlags.contains(flag) ? "0" : "1");
        QString error;
        QVERIFY2(database->execute(QStringLiteral("INSERT INTO AdminUser (userName, passwordHash, "
                                                  "emailAddress, %1) VALUES ('%2', MD5('%3'), "
                                                  "'%2@example.test', %4)")
                                       .arg(flagColumns.join(", "), name, password, values.join(", ")),
                                   &error),
                 qPrintable(error));
    }

    // Selects the venue row in the main window's venue list as a click does.
    // The API server is the fake server, answering every call it has no route for with reply.
    void answerApiWith(const FakeReply &reply)
    {
        // The release check asks the same server and gets this reply too; being no release line,
        // it lets the start go on to the login. init() restores the default reply but not the
        // host, so a test that is followed by others expecting api.example.test has to set
        // "api/defaultHost" back itself.
        DeploymentConfig::instance().setValue("api/defaultHost", server->hostAndPort());
        DeploymentConfig::instance().setValue("api/signingKey", "main-window-test-key");
        server->setDefaultReply(reply);
    }

    void selectVenue(TARNAdmin &window, const QString &rowText)
    {
        // rowText is the whole text of the row, the venue's name with its user id in brackets,
        // such as "Albany (alb)". If the row is not found, the check leaves this helper only, and
        // the caller goes on with the selection it had.
        QVERIFY2(selectVenueInList(window.findChild<QWidget *>("widgetSelectVenueWidget"), rowText),
                 qPrintable(rowText));
    }


private slots:
    void formsReadWhole()
    {
        // The login dialog is made without a database here: its layout is what is looked at, and
        // no login is tried.
        TARNAdminLoginDlg login(nullptr);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        TARN_VERIFY_READS_WHOLE(&login);
        SettingsDlg settings;
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        TARN_VERIFY_READS_WHOLE(&settings);

        ModalAnswerer answerer;
        // Queued before the window is made, because the constructor itself opens the login and
        // returns after it is closed. An answer queued after the next line would come too late for
        // it. The tests below that make a window rely on the same order.
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TARN_VERIFY_READS_WHOLE(&window);
    }

    void initTestCase()
    {
        database = new TestDatabase;
        TARN_REQUIRE_DATABASE(*database);
        database->configureDeployment();
        server = new FakeHttpServer;
        server->setDefaultReply(FakeReply::withStatus(404, "not here"));
        DeploymentConfig &config = DeploymentConfig::instance();
        // The release check and the clean-up scripts go to the fake server from the start. The API
        // hosts are mere names under the reserved .test domain, which the window title and the
        // options tests compare; a test that needs API answers points "api/defaultHost" at the
        // fake server for its own time.
        config.setValue("updater/host", server->hostAndPort());
        config.setValue("legacy/scriptsHost", server->hostAndPort());
        config.setValue("api/defaultHost", "api.example.test");
        config.setValue("api/stagingHost", "staging.example.test");
        // The name of an account added below, so that developerSeesTheTestConsoleCommand can log
        // in as the developer.
        config.setValue("app/developerAccountName", "developer");
        // A QTemporaryFile has no name on disk until it has been opened, so this has to come
        // before fileName() is read.
        QVERIFY(updater.open());
        config.setValue("updater/path", updater.fileName());

        // Records the code instead of ending the process. Without this handler a refused start
        // would take the test program down with it; with it the constructor returns and the test
        // can ask isStarted().
        Kalvex::ProgramExit::setHandler([this](int code) { exitCodes.append(code); });
        Kalvex::ProgramLauncher::setHandler([this](const QString &program, const QStringList &) {
            launched.append(program);
            return true;
        });

        // One venue for each country the commands tell apart: Australia, New Zealand and Test. The
        // ids are fixed, as tests compare them directly: Albany has to be 2 when the window's
        // venueId is checked, and a venue added later is recognised by an id above 3.
        QVERIFY(database->execute(
            "INSERT INTO Venue (venueDbId, name, userId, country, region, enabled) VALUES "
            "(1, 'Penrith', 'pen', 'Australia', 'New South Wales', 1), "
            "(2, 'Albany', 'alb', 'New Zealand', 'North Shore', 1), "
            "(3, 'Bench', 'tst', 'Test', 'Test', 1)"));
        addAdmin("alice", "secret");
        addAdmin("developer", "dev");
        // For each flag there is an account that lacks that flag and no other. "no_canInvoice",
        // for one, may do everything except invoice, so a command that such an account cannot see
        // or use is tied to that single flag.
        for (const QString &flag : flagColumns)
            addAdmin("no_" + flag, "pw", {flag});
    }

    void init()
    {
        // Both records are compared as whole lists, so an exit or launch left from the test before
        // would fail the next comparison.
        exitCodes.clear();
        launched.clear();
        server->reset();
        server->setDefaultReply(FakeReply::withStatus(404, "not here"));
        // slowDatabaseEndsWithAFailureStatus shortens the wait to 200 ms and puts in a factory of
        // its own. Undoing both here, and not at the end of that test, covers the case that one of
        // its checks fails and returns early.
        TARNAdmin::setDatabaseWaitMs(20000);
        TARNAdmin::setDatabaseFactory(nullptr);
        // The host stored by the user goes before the deployment's host, so one left over would
        // change the window title and the server that later tests call.
        QSettings().remove("api-server");
        // Only the test that reads the debug e-mails gives them a gateway.
        DeploymentConfig::instance().setValue("sendgrid/gatewayHost", QString());
    }

    void acceptedReleaseStartsTheUpdaterAndEnds()
    {
        // A release of today with thirty days to go is offered but not forced. Yes has to start
        // the updater and end the program before the login: the title list holds the one question
        // and no login.
        const QDate today = QDate::currentDate();
        server->setRoute(releasePath, FakeReply::ok(releaseLine(today, today.addDays(30))));
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Yes);
        TARNAdmin window;
        QVERIFY(!window.isStarted());
        QCOMPARE(answerer.seenTitles(), QStringList{"Updates Ready"});
        QCOMPARE(launched, QStringList{updater.fileName()});
        QCOMPARE(exitCodes, QList<int>{-1});
    }

    void declinedReleaseGoesOnToTheLogin()
    {
        // Released yesterday and due tomorrow, the update may still be put off, so No leads on to
        // the login. That login is then cancelled, which is where the exit code -1 comes from.
        const QDate today = QDate::currentDate();
        server->setRoute(releasePath, FakeReply::ok(releaseLine(today.addDays(-1), today.addDays(1))));
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::No);
        answerer.reject();
        TARNAdmin window;
        QVERIFY(!window.isStarted());
        QCOMPARE(answerer.seenTitles(), (QStringList{"Updates Ready", "TARN Admin Login"}));
        QVERIFY(launched.isEmpty());
        QCOMPARE(exitCodes, QList<int>{-1});
    }

    void refusedMandatoryReleaseEnds()
    {
        // The date to update by is today, which already counts as due;
        // declinedReleaseGoesOnToTheLogin has the other side of the boundary with tomorrow. The
        // second answer is a spare for a dialog that might still open. value(0) looks at the first
        // box and the first exit code alone, and gives 0 for an empty list, which would not match
        // -1.
        const QDate today = QDate::currentDate();
        server->setRoute(releasePath, FakeReply::ok(releaseLine(today.addDays(-9), today)));
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::No);
        answerer.reject();
        TARNAdmin window;
        QVERIFY(!window.isStarted());
        QCOMPARE(answerer.seenTitles().value(0), QStringLiteral("Updates Ready"));
        QCOMPARE(exitCodes.value(0), -1);
        QVERIFY(launched.isEmpty());
    }

    void slowDatabaseEndsWithAFailureStatus()
    {
        // The factory needs 800 ms and the wait is 200 ms, so the wait runs out well before the
        // factory returns. The wide gap keeps the result the same on a slow machine.
        TARNAdmin::setDatabaseWaitMs(200);
        TARNAdmin::setDatabaseFactory([]() -> Database * {
            QThread::msleep(800);
            return nullptr;
        });
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        TARNAdmin window;
        QVERIFY(!window.isStarted());
        QCOMPARE(answerer.seenTitles(), QStringList{"Database Not Connected"});
        QCOMPARE(exitCodes, QList<int>{-1});
    }

    void connectionErrorIsALoginError()
    {
        DeploymentConfig::instance().setValue("database/password", "wrong-password");
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        TARNAdmin window;
        // Put right as soon as the constructor has used the wrong password, and before the first
        // check: a failed QVERIFY returns from the test at once and would leave the wrong password
        // to the tests that follow.
        database->configureDeployment();
        QVERIFY(!window.isStarted());
        QCOMPARE(answerer.seenTitles(), QStringList{"Login Error"});
        QVERIFY(answerer.seenTexts().value(0).startsWith(
            "There was an error connecting to the database.  Are you online?"));
        // The driver's words stand in the details, without the password.
        const QString details = answerer.seenDetails().value(0);
        QVERIFY2(!details.isEmpty(), "the box does not say why");
        QVERIFY(!answerer.seenTexts().value(0).contains("wrong-password"));
        QVERIFY(!details.contains("wrong-password"));
        QCOMPARE(exitCodes, QList<int>{-1});
    }

    // The old-server warning and the left-over-installation counter, before the login.
    void startUpWarnings_data()
    {
        QTest::addColumn<QString>("apiHost");
        QTest::addColumn<bool>("leftOverFile");
        QTest::addColumn<int>("storedRuns"); // -1: none stored
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("lastBoxText");
        QTest::addColumn<int>("runsAfter"); // -1: none stored
        // %1 is the number of the run and %2 the runs left. Two arg() calls in a row fill them,
        // since each replaces the lowest number still there: arg(1).arg(14) reads "run 1 of 15"
        // and "14 more times".
        const QString upgrade = "This is a major upgrade, and you need Varek to tidy up your computer "
                                "to ensure it runs properly.\n\nThis is run %1 of 15.\n\nYou can ignore "
                                "this message %2 more times, and then you will be locked out.";
        const QString oldServer = "This is using an old server.  Contact Varek before proceeding.  "
                                  "Information may be old / incorrect";
        // A stored count of 3 stays 3: the warning about the server does not touch the counter,
        // which moves only when the left-over file is there.
        QTest::newRow("old server") << "host-apiv2.example.test" << false << 3
                                    << QStringList{"Old Server"} << oldServer << 3;
        // The server name is compared with regard to case, so the same host with APIV2 in capitals
        // brings no box.
        QTest::newRow("old server name in capitals") << "host-APIV2.example.test" << false << -1
                                                     << QStringList{} << QString() << -1;
        // The three rows walk along the counter's limits. With nothing stored the run becomes
        // number 1 with 14 left; with 14 stored it becomes number 15 with 0 left and still starts;
        // with 15 stored the program is locked out, and the count stays at 15 and does not grow to
        // 16.
        QTest::newRow("first run over a left-over") << "api.example.test" << true << -1
                                                    << QStringList{"Need Proper Upgrade"}
                                                    << upgrade.arg(1).arg(14) << 1;
        QTest::newRow("last allowed run") << "api.example.test" << true << 14
                                          << QStringList{"Need Proper Upgrade"}
                                          << upgrade.arg(15).arg(0) << 15;
        QTest::newRow("locked out") << "api.example.test" << true << 15
                                    << QStringList{"Too many runs"}
                                    << "You have ran this program too many times without a proper "
                                       "upgrade.  Contact Varek to get your computer fixed."
                                    << 15;
    }
    void startUpWarnings()
    {
        QFETCH(QString, apiHost);
        QFETCH(bool, leftOverFile);
        QFETCH(int, storedRuns);
        QFETCH(QStringList, boxes);
        QFETCH(QString, lastBoxText);
        QFETCH(int, runsAfter);
        QSettings().setValue("api-server", apiHost);
        QSettings().remove("NumRunsWithoutProperUpgrade");
        if (storedRuns >= 0)
            QSettings().setValue("NumRunsWithoutProperUpgrade", storedRuns);
        // The working folder becomes an empty temporary one, so QtCore4.dll is found there just
        // when the row creates it, whatever folder the tests were started from.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        if (leftOverFile) {
            QFile file("QtCore4.dll");
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const bool lockedOut = boxes.contains("Too many runs");

        ModalAnswerer answerer;
        // One OK for each expected box, and after them the login, unless the row is locked out
        // before it gets that far. The order of queuing has to be the order in which the dialogs
        // open.
        for (int i = 0; i < boxes.size(); ++i)
            answerer.pressButton(QMessageBox::Ok);
        if (!lockedOut)
            answerLogin(answerer, "alice", "secret");
        answerer.reject(); // only used when an unexpected box came up; keeps the test from hanging
        // Kept outside the block because the window is destroyed at the end of it. What the window
        // did is over by the time the folder and the settings are put back.
        bool started = false;
        {
            TARNAdmin window;
            started = window.isStarted();
        }
        // The folder and the settings are restored before the first comparison, as a failed one
        // would leave the test at once. Leaving the temporary folder also has to come before its
        // destructor, which on Windows could not remove the current folder. The counter is read
        // before it is removed.
        QDir::setCurrent(previousFolder);
        QSettings().remove("api-server");
        const QVariant runs = QSettings().value("NumRunsWithoutProperUpgrade");
        QSettings().remove("NumRunsWithoutProperUpgrade");

        QCOMPARE(started, !lockedOut);
        QCOMPARE(exitCodes, lockedOut ? QList<int>{-1} : QList<int>{});
        QStringList expectedTitles = boxes;
        if (!lockedOut)
            expectedTitles << "TARN Admin Login";
        QCOMPARE(answerer.seenTitles(), expectedTitles);
        // The texts are in the order of the boxes, so the last warning is at boxes.size() - 1; the
        // login, where there is one, comes after it.
        if (!boxes.isEmpty())
            QCOMPARE(answerer.seenTexts().value(boxes.size() - 1), lastBoxText);
        // An absent setting is turned into the -1 that the data table uses for "none stored", so
        // that it is told apart from a stored 0.
        QCOMPARE(runs.isValid() ? runs.toInt() : -1, runsAfter);
    }

    // The window owns its database object: whichever way the start ended, the object goes
    // with the window (its connection is closed and removed), and only after the widgets
    // that borrow it.
    void databaseGoesWithTheWindow_data()
    {
        // An empty password means that the right one stays in place. The two columns together
        // choose the queued answer: a login for a good start, a cancelled login when the password
        // is right but the start is not expected, and OK to an error box when the password is
        // wrong.
        QTest::addColumn<QString>("accountPassword");
        QTest::addColumn<bool>("started");
        QTest::newRow("started") << QString() << true;
        QTest::newRow("login cancelled") << QString() << false;
        QTest::newRow("connection refused") << "wrong-password" << false;
    }
    void databaseGoesWithTheWindow()
    {
        QFETCH(QString, accountPassword);
        QFETCH(bool, started);
        if (!accountPassword.isEmpty())
            DeploymentConfig::instance().setValue("database/password", accountPassword);
        // The baseline for the last comparison: after the window is gone, the list of connections
        // has to be exactly this one again.
        const QStringList connectionsBefore = QSqlDatabase::connectionNames();
        ModalAnswerer answerer;
        if (started)
            answerLogin(answerer, "alice", "secret");
        else if (accountPassword.isEmpty())
            answerer.reject();
        else
            answerer.pressButton(QMessageBox::Ok);

        // Both variables are declared outside the block since the lambdas below hold references to
        // them and run while the window is being destroyed.
        QString connectionName;
        QStringList connectedWhenGone;
        {
            TARNAdmin window;
            // Restores the password before a check can end the test. The window is already made
            // and has used the value.
            database->configureDeployment();
            QCOMPARE(window.isStarted(), started);
            // The window holds its database object even when the start failed, so the name of its
            // connection can be read in all three rows.
            QVERIFY(window.database());
            connectionName = window.database()->database.connectionName();
            QVERIFY(QSqlDatabase::contains(connectionName));
            for (const char *name : {"widgetTodayAtAGlance", "widgetSelectVenueWidget"}) {
                QWidget *widget = window.findChild<QWidget *>(name);
                QVERIFY(widget);
                // destroyed is emitted while the widget is being torn down. A widget's name is
                // added only if the connection is still registered at that moment, so both names
                // in the list prove that the database went after both widgets. Were it deleted
                // first, the list would come out short.
                connect(widget, &QObject::destroyed, this, [&connectionName, &connectedWhenGone, name] {
                    if (QSqlDatabase::contains(connectionName))
                        connectedWhenGone.append(QLatin1String(name));
                });
            }
        }
        // Sorted because the order in which the two widgets go does not matter, only that each
        // found the connection still there.
        connectedWhenGone.sort();
        QCOMPARE(connectedWhenGone, (QStringList{"widgetSelectVenueWidget", "widgetTodayAtAGlance"}));
        QVERIFY2(!QSqlDatabase::contains(connectionName), qPrintable(connectionName));
        QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
    }

    void failedLoginThenCancelEnds()
    {
        // The queue mirrors the expected titles: the login filled with a wrong password, OK to the
        // error, and then the login shown again and cancelled. The name typed is remembered in
        // "Last_User" although no login succeeded.
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "not-her-password");
        answerer.pressButton(QMessageBox::Ok);
        answerer.reject();
        TARNAdmin window;
        QVERIFY(!window.isStarted());
        QCOMPARE(answerer.seenTitles(),
                 (QStringList{"TARN Admin Login", "Authentication Error", "TARN Admin Login"}));
        QCOMPARE(answerer.seenTexts().value(1), QStringLiteral("Username / Password combination not found (2)."));
        QCOMPARE(exitCodes, QList<int>{-1});
        QCOMPARE(QSettings().value("Last_User").toString(), QStringLiteral("alice"));
    }

    void loginFocusFollowsTheLastUser_data()
    {
        QTest::addColumn<QString>("lastUser");
        QTest::addColumn<QString>("focused");
        QTest::newRow("first start") << QString() << "lineEditUsername";
        QTest::newRow("known user") << "alice" << "lineEditPassword";
    }
    void loginFocusFollowsTheLastUser()
    {
        QFETCH(QString, lastUser);
        QFETCH(QString, focused);
        // An empty column means that no user is stored at all, which is the state of a first
        // start. A known user is filled in, so the focus goes on to the field that still needs
        // typing.
        if (lastUser.isEmpty())
            QSettings().remove("Last_User");
        else
            QSettings().setValue("Last_User", lastUser);
        TARNAdminLoginDlg dialog(nullptr);
        dialog.show();
        QCOMPARE(dialog.findChild<QLineEdit *>("lineEditUsername")->text(), lastUser);
        // Checked before it is used in the next line: a dialog without a focus widget would give a
        // null pointer there.
        QVERIFY(dialog.focusWidget());
        QCOMPARE(dialog.focusWidget()->objectName(), focused);
    }

    // A failed check remembers the typed name, empties only the password and keeps the busy
    // screen out of the way of its message; a good one closes the dialog.
    void loginDialogFailureThenSuccess()
    {
        QString error;
        std::unique_ptr<Database> db = Database::fromDeployment(nullptr, &error);
        QVERIFY2(db, qPrintable(error));
        // The address is global and may hold the one of an earlier login. Emptied here, it shows
        // at the failed attempt that nothing was set, and after the good one that this login set
        // it.
        TARNCommon::currentAdminEmailAddress.clear();
        QSettings().setValue("Last_User", "alice");
        TARNAdminApp *app = TARNAdminApp::instance();
        // Raised first, so that there is a busy screen for the dialog to lower when it is shown.
        app->showBusyScreenText(true, "Loading...Please Wait");

        TARNAdminLoginDlg dialog(db.get());
        // Shown modally, as the program runs it, it lowers the busy screen.
        dialog.setModal(true);
        dialog.show();
        QVERIFY(!app->busyScreen()->isVisible());
        auto *user = dialog.findChild<QLineEdit *>("lineEditUsername");
        auto *password = dialog.findChild<QLineEdit *>("lineEditPassword");
        user->setText("newcomer");
        password->setText("guess");
        ModalAnswerer answerer;
        // Starts as true so that the check below fails if the box never opens and the handler
        // never runs. The handler is the one place where the busy screen can be looked at while
        // the message is up, since accept() returns only after the box is closed.
        bool busyShownUnderBox = true;
        answerer.handle([&](QWidget *box) {
            busyShownUnderBox = app->busyScreen()->isVisible();
            static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
        });
        // Called directly, as the login button would: it runs the check and shows the error box
        // within the call. After a failure the dialog stays open, so the same object is used for
        // the second try.
        dialog.accept();
        QCOMPARE(answerer.seenTitles(), QStringList{"Authentication Error"});
        QVERIFY(!busyShownUnderBox);
        QCOMPARE(QSettings().value("Last_User").toString(), QStringLiteral("newcomer"));
        QCOMPARE(user->text(), QStringLiteral("newcomer"));
        QCOMPARE(password->text(), QString());
        QVERIFY(dialog.isVisible());
        QVERIFY(TARNCommon::currentAdminEmailAddress.isEmpty());

        user->setText("alice");
        password->setText("secret");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(TARNCommon::currentAdminEmailAddress, QStringLiteral("alice@example.test"));
        // The busy screen belongs to the whole application, and later tests expect busyScreen() to
        // be null.
        app->showBusyScreenText(false);
    }

    void loginShowsTheVenuesAndTagsTheEmails()
    {
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        QVERIFY(exitCodes.isEmpty());
        QCOMPARE(window.venueMap().keys(), (QList<int>{1, 2, 3}));
        QCOMPARE(window.windowTitle(), QStringLiteral("TARN Admin Version 1.4.0 - api.example.test"));
        QVERIFY(!window.findChild<QWidget *>("widgetTodayAtAGlance")->isEnabled());
        // The window is not shown in this test, so isVisible() would be false for each child.
        // isVisibleTo(&window) tells whether the button would be seen if the window were, which is
        // what hiding a command by permission changes.
        QVERIFY(!window.findChild<QPushButton *>("pushButtonManageConsoleStuffTest")->isVisibleTo(&window));
        QCOMPARE(TARNAdminApp::instance()->sendgridInterface.tag1(), QStringLiteral("alice"));
        // Every command can be pressed; none is held back as missing from this version.
        for (const char *name : {"pushButtonGenerateAuditSummaryAU", "pushButtonGenerateAuditSummaryTesting",
                                 "pushButtonViewStaffDetails", "pushButtonViewSetupInspection",
                                 "pushButtonManageVenueBackups", "pushButtonManageMarketing",
                                 "pushButtonCloneProducts"}) {
            auto *button = window.findChild<QPushButton *>(name);
            QVERIFY2(button && button->isEnabled() && button->isVisibleTo(&window), name);
            QVERIFY(button->toolTip().isEmpty() || !button->toolTip().contains(QLatin1String("version")));
        }
        // The release check asked first; the clean-up call goes out a second after start.
        QCOMPARE(server->requests().first().path, QString(releasePath));
        QVERIFY2(server->waitForRequests(2), "the clean-up call did not go out");
        QCOMPARE(server->requests().at(1).path, QStringLiteral("/removeDuplicateEmptyOrders.php"));
        QCOMPARE(server->requests().at(1).method, QByteArray("GET"));
    }

    void developerSeesTheTestConsoleCommand_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("visible");
        QTest::newRow("developer") << "developer" << "dev" << true;
        // The account name is matched exactly; the database itself ignores case.
        QTest::newRow("other case") << "Developer" << "dev" << false;
    }
    void developerSeesTheTestConsoleCommand()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, visible);
        ModalAnswerer answerer;
        answerLogin(answerer, user, password);
        TARNAdmin window;
        QVERIFY(window.isStarted());
        QCOMPARE(window.findChild<QPushButton *>("pushButtonManageConsoleStuffTest")->isVisibleTo(&window),
                 visible);
    }

    void permissionsHideTheirCommands_data()
    {
        QTest::addColumn<QString>("flag");
        for (const QString &flag : flagColumns)
            QTest::newRow(qPrintable(flag)) << flag;
    }
    void permissionsHideTheirCommands()
    {
        QFETCH(QString, flag);
        ModalAnswerer answerer;
        answerLogin(answerer, "no_" + flag, "pw");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        // Goes through the program's own table, so a command added there is covered without a
        // change here. The account lacks one flag, and both directions are checked: the widgets
        // governed by that flag are hidden, and those of the other flags stay visible, which a
        // command hidden by the wrong flag would fail.
        for (const CommandPermission &permission : CommandPermissions::table()) {
            const bool governedByFlag = permission.flag == flagMember(flag);
            for (const QString &name : permission.objectNames) {
                QWidget *widget = window.findChild<QWidget *>(name);
                QVERIFY2(widget, qPrintable(name));
                QCOMPARE(widget->isVisibleTo(&window), !governedByFlag);
            }
        }
    }

    void commandsRefuseWithoutTheirFlag_data()
    {
        // The slots are named and not the buttons, because these accounts do not see the buttons.
        // Calling the slot shows that the command checks the flag itself and does not rely on
        // being hidden.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("slot");
        QTest::newRow("clone products") << "no_canEditProducts" << "on_pushButtonCloneProducts_clicked";
        QTest::newRow("clone compliance") << "no_canEditProducts" << "on_pushButtonCloneCompliance_clicked";
        QTest::newRow("manage admin users")
            << "no_canAddEditAdminUsers" << "on_pushButtonManageAdminUsers_clicked";
        QTest::newRow("unblock booking access")
            << "no_canUnblockBookingSystem" << "on_pushButtonUnblockBookingAccess_clicked";
        QTest::newRow("add venue") << "no_canAddNewVenues" << "on_pushButtonAddVenue_clicked";
        QTest::newRow("edit venue") << "no_canEditVenues" << "on_pushButtonEditVenueDetails_clicked";
        QTest::newRow("console, Australia")
            << "no_canManageConsoleStuff" << "on_pushButtonManageConsoleStuffAU_clicked";
        QTest::newRow("console, every venue")
            << "no_canManageConsoleStuff" << "on_pushButtonManageConsoleStuff_clicked";
        QTest::newRow("comparison, Australia")
            << "no_canViewAUSalesSummary" << "on_pushButtonGenerateSalesSummaryComparisonAU_clicked";
        QTest::newRow("audit summary, Australia")
            << "no_canViewAUSalesSummary" << "on_pushButtonGenerateAuditSummaryAU_clicked";
        QTest::newRow("comparison, New Zealand")
            << "no_canViewNZSalesSummary" << "on_pushButtonGenerateSalesSummaryComparisonNZ_clicked";
        QTest::newRow("audit summary, New Zealand")
            << "no_canViewNZSalesSummary" << "on_pushButtonGenerateAuditSummaryNZ_clicked";
    }

    // Who may not see a country's sales summary sees none of its takings: not in the
    // comparison and not in the audit summary either; the other country's stay.
    void countryTakingsFollowTheSalesSummaryFlag_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("hiddenCountry");
        QTest::addColumn<QString>("shownCountry");
        QTest::newRow("without Australia") << "no_canViewAUSalesSummary" << "AU" << "NZ";
        QTest::newRow("without New Zealand") << "no_canViewNZSalesSummary" << "NZ" << "AU";
    }
    void countryTakingsFollowTheSalesSummaryFlag()
    {
        QFETCH(QString, user);
        QFETCH(QString, hiddenCountry);
        QFETCH(QString, shownCountry);
        ModalAnswerer answerer;
        answerLogin(answerer, user, "pw");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        const QStringList commands = {"pushButtonGenerateSalesSummary", "pushButtonGenerateSalesSummaryComparison",
                                      "pushButtonGenerateAuditSummary"};
        // The button names are put together from command and country, such as
        // "pushButtonGenerateSalesSummary" and "AU". Three commands for three countries make nine
        // buttons; in each row the three of the hidden country have to be gone and the other six
        // visible, those for Testing included.
        for (const QString &command : commands) {
            for (const QString &country : {hiddenCountry, shownCountry, QStringLiteral("Testing")}) {
                QWidget *button = window.findChild<QWidget *>(command + country);
                QVERIFY2(button, qPrintable(command + country));
                QVERIFY2(button->isVisibleTo(&window) == (country != hiddenCountry), qPrintable(command + country));
            }
        }
    }
    void commandsRefuseWithoutTheirFlag()
    {
        QFETCH(QString, user);
        QFETCH(QString, slot);
        ModalAnswerer answerer;
        answerLogin(answerer, user, "pw");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        // Drops the title of the login, so that the comparison after the call holds nothing but
        // the refusal.
        answerer.clearSeen();
        answerer.pressButton(QMessageBox::Ok);
        TARN_CALL_BY_NAME(&window, slot.toLatin1().constData());
        QCOMPARE(answerer.seenTitles(), QStringList{"Not Permitted"});
        // A refused command sends nothing either.
        QTest::qWait(50);
        // The short wait gives a request sent in the background time to arrive before the list is
        // read. The path is the one that the unblock command calls when it is permitted, as
        // unblockBookingAccessCallsTheStatusHost shows.
        for (const FakeRequest &request : server->requests())
            QVERIFY2(!request.path.startsWith("/cleanFloodTable"), qPrintable(request.path));
    }

    void consoleCommandsOpenTheDialogForTheirVenues_data()
    {
        // The empty country of the last row stands for every venue, and the same empty value is
        // expected in the request. The venue lists are written in alphabetical order because the
        // rows collected from the tree are sorted before they are compared.
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QStringList>("venues");
        QTest::newRow("Australia") << "on_pushButtonManageConsoleStuffAU_clicked" << "Australia"
                                   << QStringList{"Penrith (pen)"};
        QTest::newRow("New Zealand") << "on_pushButtonManageConsoleStuffNZ_clicked" << "New Zealand"
                                     << QStringList{"Albany (alb)"};
        QTest::newRow("every venue") << "on_pushButtonManageConsoleStuff_clicked" << QString()
                                     << QStringList{"Albany (alb)", "Bench (tst)", "Penrith (pen)"};
    }
    void consoleCommandsOpenTheDialogForTheirVenues()
    {
        QFETCH(QString, slot);
        QFETCH(QString, country);
        QFETCH(QStringList, venues);
        answerApiWith(FakeReply::json(R"({"success": true, "resource": []})"));
        // The console scripts (questions, admin users) answer from the same server, with their
        // lists empty.
        DeploymentConfig::instance().setValue("legacy/apiHost", server->hostAndPort());
        DeploymentConfig::instance().setValue("legacy/scriptsKey", "0123456789abcdef0123456789abcdef");
        server->setRoute("/getAdminUsers.php", FakeReply::json(R"({"success": true, "adminUsers": []})"));
        server->setRoute("/getEquipmentQuestions.php",
                         FakeReply::json(R"({"success": true, "equipmentQuestions": [], "equipmentQuestionMappings": []})"));
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        // The busy screen is modal too while the dialog loads, so the shown dialog is looked
        // for by its title.
        QStringList shownVenues;
        QStringList shownTitles;
        // The slot called further down does not return until the dialog is closed, so the dialog
        // has to be found from inside its own event loop. The timer does that: every 15 ms it
        // looks at the active modal widget and passes over whatever has another title.
        QTimer poll;
        poll.setInterval(15);
        connect(&poll, &QTimer::timeout, [&]() {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible() || dialog->windowTitle() != "Manage Console Items")
                return;
            // Stopped before anything else, since the dialog stays open until the queued reject is
            // handled and a further tick would collect the same venues twice.
            poll.stop();
            shownTitles << dialog->windowTitle();
            auto *view = dialog->findChild<SelectVenueWidget *>()->findChild<QTreeView *>("treeViewVenueFilter");
            // A std::function, because the lambda calls itself: the venues are below countries and
            // regions, so each row's children are visited in turn.
            const std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
                for (int row = 0; row < view->model()->rowCount(parent); ++row) {
                    const QModelIndex index = view->model()->index(row, 0, parent);
                    // Venue rows read "name (user id)"; group and region rows may stay empty.
                    if (!view->model()->hasChildren(index) && index.data().toString().endsWith(')'))
                        shownVenues << index.data().toString();
                    collect(index);
                }
            };
            collect(QModelIndex());
            // Queued, so that the timer's handler has returned before the dialog closes.
            TARN_CALL_BY_NAME(dialog, "reject", Qt::QueuedConnection);
        });
        poll.start();
        TARN_CALL_BY_NAME(&window, slot.toLatin1().constData());
        // If the dialog did not come up, the timer is still running here. Stopped now, it cannot
        // act on a dialog opened later, and the empty title list fails the comparison below.
        poll.stop();
        DeploymentConfig::instance().setValue("api/defaultHost", "api.example.test");
        DeploymentConfig::instance().setValue("legacy/apiHost", QString());
        QCOMPARE(shownTitles, QStringList{"Manage Console Items"});
        shownVenues.sort();
        QCOMPARE(shownVenues, venues);
        bool inventoryAsked = false;
        for (const FakeRequest &request : server->requests()) {
            if (request.path == "/api/Inventory/getStadiumInventoryAndInspectionInfo") {
                inventoryAsked = true;
                // Fully decoded before the comparison, as the space of "New Zealand" is encoded in
                // the request's query.
                QCOMPARE(request.query.queryItemValue("country", QUrl::FullyDecoded), country);
            }
        }
        QVERIFY(inventoryAsked);
        QVERIFY(!TARNAdminApp::instance()->busyScreen());
    }

    void consoleDialogThatFailedToLoadIsNotShown()
    {
        DeploymentConfig::instance().setValue("api/defaultHost", server->hostAndPort());
        DeploymentConfig::instance().setValue("api/signingKey", "main-window-test-key");
        // One failing answer out of those the dialog asks for is enough. The single title in the
        // comparison below shows that the user gets the error and that no console dialog opens
        // after it.
        server->setRoute("/api/Equipment/allEquipment",
                         FakeReply::json(R"({"success": false, "message": "no equipment"})"));
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        answerer.clearSeen();
        answerer.pressButton(QMessageBox::Ok);
        QVERIFY(window.findChild<QPushButton *>("pushButtonManageConsoleStuffAU")->isEnabled());
        TARN_CALL_BY_NAME(&window, "on_pushButtonManageConsoleStuffAU_clicked");
        DeploymentConfig::instance().setValue("api/defaultHost", "api.example.test");
        QCOMPARE(answerer.seenTitles(), QStringList{"Error Getting Information"});
        QVERIFY(!TARNAdminApp::instance()->busyScreen());
    }

    void permittedCopyAsksForTheSourceVenue()
    {
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        answerer.clearSeen();
        // The first answer cancels the venue picker and the second closes the box that says the
        // copy was given up. clearSeen() has removed the login's title, so the list holds these
        // two alone.
        answerer.pressButton("Cancel");
        answerer.pressButton(QMessageBox::Ok);
        TARN_CALL_BY_NAME(&window, "on_pushButtonCloneProducts_clicked");
        QCOMPARE(answerer.seenTitles(),
                 (QStringList{"Select Venue To Copy Products From", "Aborting"}));
    }

    // The copy command's press after a lost answer is a try of the same copy, which the data
    // holds already; a press once that is known is a new copy, made again.
    void copyTriedAgainIsMadeOnceAndAskedAgainIsMadeAgain()
    {
        // Both venues start without products and Penrith, venue 1, gets two. Each copy into
        // Albany, venue 2, then adds two rows, so the counts below read directly as the number of
        // copies made: 2 is one copy and 4 is two.
        QVERIFY(database->execute("DELETE FROM Product WHERE venueDbId IN (1, 2)"));
        QVERIFY(database->execute("INSERT INTO Product (venueDbId, name, sortOrder, active) VALUES "
                                  "(1, 'Entry', 1, 1), (1, 'Party', 2, 1)"));
        MysqlDropProxy proxy(database->host(), database->port());
        QVERIFY(proxy.isListening());
        // Only the window's connection goes through the proxy: the deployment values are the
        // database's again once the window is made, and for the next tests however this one ends.
        const auto direct = qScopeGuard([this] { database->configureDeployment(); });
        DeploymentConfig::instance().setValue("database/host", "127.0.0.1");
        DeploymentConfig::instance().setValue("database/port", QString::number(proxy.port()));
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        database->configureDeployment();
        QVERIFY(window.isStarted());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        selectVenue(window, "Albany (alb)");
        QWidget *copyButton = window.findChild<QPushButton *>("pushButtonCloneProducts");
        // One press of the command as the user makes it: choose Penrith as the source, close the
        // box that follows, and compare the title and icon of that box. The picker is the first
        // dialog seen, so the box's icon is at index 1.
        const auto copyFromPenrith = [&](const QString &told, QMessageBox::Icon icon) {
            answerer.clearSeen();
            answerVenuePicker(answerer, "Penrith (pen)");
            answerer.pressButton(QMessageBox::Ok);
            UserDuringWork::click(copyButton);
            QCOMPARE(answerer.seenTitles(), (QStringList{"Select Venue To Copy Products From", told}));
            // A failure warns; an outcome informs.
            QCOMPARE(answerer.seenIcons().value(1), icon);
        };
        const QString albanyRows = "SELECT COUNT(*) FROM Product WHERE venueDbId = 2";
        // The ids of the active rows as one string. Together with the row count it tells a copy
        // that was left alone (same count, same ids) from one that was made again (higher count,
        // other ids).
        const QString albanyLiveRows = "SELECT GROUP_CONCAT(venueProductDbId ORDER BY sortOrder) "
                                       "FROM Product WHERE venueDbId = 2 AND active = 1";

        // The proxy is cleared just before the press, so the first COMMIT it meets is the copy's
        // and not one from the window's start. The answer is dropped after the server has run it:
        // the two rows are stored, while the program cannot know that.
        proxy.reset();
        proxy.dropAt("query: COMMIT", 1, MysqlDropProxy::Drop::AfterAnswer);
        copyFromPenrith("Copy Error", QMessageBox::Warning);
        QVERIFY(proxy.hasDropped());
        QVERIFY2(answerer.seenTexts().last().contains("may have been saved"),
                 qPrintable(answerer.seenTexts().last()));
        QCOMPARE(database->scalar(albanyRows).toInt(), 2);
        const QString firstCopy = database->scalar(albanyLiveRows).toString();

        // The same copy asked for again after an unclear outcome. It is found in the data, so
        // there are still two rows with the same ids, and the user is told so in place of a second
        // copy.
        copyFromPenrith("Already Copied", QMessageBox::Information);
        QVERIFY2(answerer.seenTexts().last().contains("already made"),
                 qPrintable(answerer.seenTexts().last()));
        QCOMPARE(database->scalar(albanyRows).toInt(), 2);
        QCOMPARE(database->scalar(albanyLiveRows).toString(), firstCopy);

        // The outcome is known by now, so the same press means a new copy: two more rows make
        // four, and the active ids are no longer those of the first copy.
        copyFromPenrith("Copy Complete", QMessageBox::Information);
        QCOMPARE(database->scalar(albanyRows).toInt(), 4);
        QVERIFY(database->scalar(albanyLiveRows).toString() != firstCopy);
    }

    void changePassword_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("lock"); // another session's, held while the change is made
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("reason"); // what the box says after the outcome
        QTest::addColumn<QString>("details"); // what its details hold
        QTest::addColumn<QString>("storedPassword");
        const QStringList allThree{"Old Password", "New Password", "Verify New Password"};
        const QString notChanged = "Your password has NOT been changed";
        QTest::newRow("changed") << QStringList{"secret", "fresh", "fresh"} << allThree << "" << "Password Changed"
                                 << "Your password has been changed" << "" << "" << "fresh";
        // A change not made is never titled as made, and says why.
        QTest::newRow("mismatch") << QStringList{"secret", "fresh", "frsh"} << allThree << "" << "Password Not Changed"
                                  << notChanged << "The new password and its verification were not the same." << ""
                                  << "secret";
        QTest::newRow("empty new password asks no more")
            << QStringList{"secret", ""} << QStringList{"Old Password", "New Password"} << "" << "Password Not Changed"
            << notChanged << "The new password was empty." << "" << "secret";
        QTest::newRow("wrong old password") << QStringList{"guess", "fresh", "fresh"} << allThree << ""
                                            << "Password Not Changed" << notChanged
                                            << "The old password does not match the account's." << ""
                                            << "secret";
        // The database's reason stands in the details; the summary names the wait.
        QTest::newRow("another session holds the table")
            << QStringList{"secret", "fresh", "fresh"} << allThree << "LOCK TABLES AdminUser WRITE"
            << "Password Not Changed" << notChanged << "did not answer within 2 seconds"
            << "Lock wait timeout exceeded" << "secret";
    }
    void changePassword()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, titles);
        QFETCH(QString, lock);
        QFETCH(QString, boxTitle);
        QFETCH(QString, outcome);
        QFETCH(QString, reason);
        QFETCH(QString, details);
        QFETCH(QString, storedPassword);
        // Each row gets a fresh account of its own. The password of alice, which nearly all the
        // other tests log in with, is left as it is.
        QVERIFY(database->execute("DELETE FROM AdminUser WHERE userName = 'carol'"));
        addAdmin("carol", "secret");
        // Another session's lock is waited for this long, met quickly whatever the machine.
        DeploymentConfig &config = DeploymentConfig::instance();
        // The value in force is kept and put back by the guard, which also runs when a check ends
        // the test early. The short bound is set before the window is made, so its database
        // connection is opened with it; the "within 2 seconds" of the expected message is this
        // value.
        const QString bound = config.value("database/lockWaitSeconds");
        const auto restoreBound = qScopeGuard([&config, bound] { config.setValue("database/lockWaitSeconds", bound); });
        if (!lock.isEmpty())
            config.setValue("database/lockWaitSeconds", "2");
        ModalAnswerer answerer;
        answerLogin(answerer, "carol", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The lock is taken after the login, since a WRITE lock on AdminUser holds up other
        // sessions' reads as well and the login could not look up the account. Its 30 seconds are
        // far above the bound of 2, so the program gives up while the lock is still there.
        HeldLock heldLock(*database, 30);
        if (!lock.isEmpty())
            QVERIFY(heldLock.take(lock));
        answerer.clearSeen();
        // One answer for each prompt that is expected, and then OK for the result. The row with an
        // empty new password has two answers, because the third prompt is not to appear.
        for (const QString &answer : answers)
            answerer.fillAndAccept(answer);
        answerer.pressButton(QMessageBox::Ok);
        UserDuringWork::click(window.findChild<QPushButton *>("pushButtonChangePassword"));
        // Released before the stored password is read at the end of the test: that query uses
        // another session than the lock's and would be held up by it.
        heldLock.release();
        QCOMPARE(answerer.seenTitles(), titles + QStringList{boxTitle});
        const QString told = answerer.seenTexts().last();
        QVERIFY2(told.startsWith(outcome), qPrintable(told));
        // Rows without a reason or details have an empty string there, which any text contains, so
        // these two checks bite only where the table names something.
        QVERIFY2(told.contains(reason), qPrintable(told));
        QVERIFY2(answerer.seenDetails().last().contains(details), qPrintable(answerer.seenDetails().last()));
        // A reason is given exactly in the rows where the change was not made, so it also decides
        // the expected icon.
        QCOMPARE(answerer.seenIcons().last(), reason.isEmpty() ? QMessageBox::Information : QMessageBox::Warning);
        // The hash is compared inside the database, which gives 1 when the stored password is the
        // expected one. In the failing rows that is still "secret".
        QCOMPARE(database->scalar(QStringLiteral("SELECT passwordHash = MD5('%1') FROM AdminUser "
                                                 "WHERE userName = 'carol'").arg(storedPassword)).toInt(), 1);
    }

    void settingsDialogWritesTheServerAndTheTitleFollows()
    {
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());

        // The handler is queued before the action is triggered, because trigger() comes back only
        // after the dialog is closed. A preset that is pressed and then cancelled must leave
        // neither a setting nor a changed title.
        answerer.handle([](QWidget *dialog) {
            dialog->findChild<QPushButton *>("pushButtonStaging")->click();
            TARN_CALL_BY_NAME(dialog, "reject");
        });
        window.findChild<QAction *>("actionOptions")->trigger();
        QVERIFY(!QSettings().contains("api-server"));
        QCOMPARE(window.windowTitle(), QStringLiteral("TARN Admin Version 1.4.0 - api.example.test"));

        answerer.handle([](QWidget *dialog) {
            dialog->findChild<QPushButton *>("pushButtonStaging")->click();
            TARN_CALL_BY_NAME(dialog, "accept");
        });
        window.findChild<QAction *>("actionOptions")->trigger();
        QCOMPARE(QSettings().value("api-server").toString(), QStringLiteral("staging.example.test"));
        QCOMPARE(window.windowTitle(), QStringLiteral("TARN Admin Version 1.4.0 - staging.example.test"));

        // An emptied field is stored as it stands and shows as an empty host.
        answerer.handle([](QWidget *dialog) {
            dialog->findChild<QLineEdit *>("lineEditAPIEndpoint")->clear();
            TARN_CALL_BY_NAME(dialog, "accept");
        });
        // The key has to exist after this although its value is empty. The title then ends after
        // the dash, which shows that an empty choice counts as a choice and does not fall back to
        // the deployment's host.
        window.findChild<QAction *>("actionOptions")->trigger();
        QVERIFY(QSettings().contains("api-server"));
        QCOMPARE(window.windowTitle(), QStringLiteral("TARN Admin Version 1.4.0 - "));
    }

    void optionsKeepOnlyWhatTheUserChanged_data()
    {
        QTest::addColumn<QString>("chosenBefore"); // the user's host stored earlier; empty: none
        // What the user does: nothing, "type:<host>" types a host over the field's, or
        // "click:<button>" presses a preset.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("chosenAfter"); // empty: no host of the user's is kept
        // The deployment's host is api.example.test.
        QTest::newRow("untouched OK") << "" << "" << "";
        QTest::newRow("untouched OK keeps an earlier choice") << "other.example.test" << "" << "other.example.test";
        QTest::newRow("a host typed") << "" << "type:mine.example.test:4443" << "mine.example.test:4443";
        QTest::newRow("a preset chosen") << "" << "click:pushButtonStaging" << "staging.example.test";
        // The user's earlier host is replaced by the deployment's. The choice is then dropped and
        // not stored with the same text, so chosenAfter is empty although the field is not.
        QTest::newRow("the deployment's host typed") << "other.example.test" << "type:api.example.test" << "";
        QTest::newRow("the deployment's host chosen") << "other.example.test" << "click:pushButtonLive" << "";
    }
    // The Options form keeps a host only where the user chose one: the deployment's host,
    // which a later deployment file may change, is never made the user's by an OK.
    void optionsKeepOnlyWhatTheUserChanged()
    {
        QFETCH(QString, chosenBefore);
        QFETCH(QString, edit);
        QFETCH(QString, chosenAfter);
        DeploymentConfig &config = DeploymentConfig::instance();
        // The guard puts the deployment's host back however the test ends; the test changes it
        // twice, the second time to play a later deployment file.
        const QString deployed = config.value("api/defaultHost");
        const auto restore = qScopeGuard([&config, deployed] { config.setValue("api/defaultHost", deployed); });
        config.setValue("api/defaultHost", "api.example.test");
        if (!chosenBefore.isEmpty())
            QSettings().setValue("api-server", chosenBefore);
        SettingsDlg dialog;
        dialog.show();
        dialog.activateWindow();
        // The typed keys go to the active window, so the dialog has to be active before any typing
        // starts.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *field = dialog.findChild<QLineEdit *>("lineEditAPIEndpoint");
        QCOMPARE(field->text(), chosenBefore.isEmpty() ? QStringLiteral("api.example.test") : chosenBefore);
        // Split at the first colon only. "type:mine.example.test:4443" gives the action "type" and
        // the argument "mine.example.test:4443" with its port; an empty edit gives two empty
        // strings, and neither branch below is taken.
        const QString action = edit.section(QLatin1Char(':'), 0, 0);
        const QString argument = edit.section(QLatin1Char(':'), 1);
        if (action == QLatin1String("type")) {
            UserDuringWork::typeOver(field, argument);
        } else if (action == QLatin1String("click")) {
            UserDuringWork::click(dialog.findChild<QPushButton *>(argument));
        }
        UserDuringWork::click(dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok));
        QVERIFY(!dialog.isVisible());
        // Whether the key exists is checked apart from its value, because value() gives the same
        // empty string for a missing key and for one stored empty.
        QCOMPARE(QSettings().contains("api-server"), !chosenAfter.isEmpty());
        QCOMPARE(QSettings().value("api-server").toString(), chosenAfter);

        // A later deployment file names another host: it is called unless the user chose one.
        config.setValue("api/defaultHost", "moved.example.test");
        QCOMPARE(TARNServer::apiServer(), chosenAfter.isEmpty() ? QStringLiteral("moved.example.test") : chosenAfter);
    }

    void cleanUpCallFailuresAreMailedToHeadOffice_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("script");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("responseText");
        // The angle brackets are there to show that the server's words are escaped in the HTML
        // mail: "deadlock <found>" has to arrive as "deadlock &lt;found&gt;".
        const FakeReply serverError = FakeReply::withStatus(500, "deadlock <found>");
        QTest::newRow("duplicate empty orders, server error")
            << "removeDuplicateEmptyOrders" << "removeDuplicateEmptyOrders.php" << serverError
            << "deadlock &lt;found&gt;";
        QTest::newRow("duplicate pre-booking errors, server error")
            << "removePreBookedDuplicateErrors" << "removePreBookedDuplicateErrors.php"
            << serverError << "deadlock &lt;found&gt;";
        // The call ends at its time-out and goes the way of any failed call.
        QTest::newRow("duplicate empty orders, no answer")
            << "removeDuplicateEmptyOrders" << "removeDuplicateEmptyOrders.php"
            << FakeReply::never() << "";
    }
    void cleanUpCallFailuresAreMailedToHeadOffice()
    {
        QFETCH(QString, slot);
        QFETCH(QString, script);
        QFETCH(FakeReply, reply);
        QFETCH(QString, responseText);
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        const QString sendPath = QStringLiteral("/Gateway_Utils/sendgrid/email_send_support.php");
        // Set after the window has started, and taken back by init() before the next test, so
        // mails go to the fake server during this test alone.
        DeploymentConfig::instance().setValue("sendgrid/gatewayHost", server->hostAndPort());
        server->setRoute("/", FakeReply::ok("up"));
        // The gateway keeps the e-mail waiting until the user has clicked.
        const FakeReply mailSent = FakeReply::json(R"({"response": {}})");
        server->setRoute(sendPath, FakeReply(mailSent).heldUntilReleased());
        server->setRoute("/" + script, reply);
        // The window makes its own clean-up calls a few seconds after it starts; on a slow
        // machine one of them may fail during the row too, each told by a mail of its own.
        const int requestsBefore = server->requests().size();
        answerer.clearSeen();
        // Only the call that is never answered meets the limit: the e-mail, held until the user
        // has clicked, is waited for.
        Kalvex::setWaitLimitForTesting(reply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs : 0);
        const auto noWaitLimit = qScopeGuard([] { Kalvex::setWaitLimitForTesting(0); });

        // Nobody waits for the e-mail: a click made while it is on its way reaches its button.
        QPushButton other(QStringLiteral("Other work"));
        int clicks = 0;
        connect(&other, &QPushButton::clicked, [&clicks] { ++clicks; });
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        UserDuringWork user;
        const auto mailArrived = [this, &sendPath] {
            for (const FakeRequest &request : server->requests()) {
                if (request.path == sendPath)
                    return true;
            }
            return false;
        };
        // Runs once the mail has reached the server and is being held there. The click is thus
        // made while the sending is under way for certain. The held reply is released after it, so
        // the mail cannot be finished before the click has been tried.
        user.when(mailArrived, [&other, &sendPath, &mailSent, this] {
            UserDuringWork::click(&other);
            // Later mails (of the window's own calls) are answered at once.
            server->setRoute(sendPath, mailSent);
            server->releaseHeldReplies();
        });

        // The slot returns at once; the reply and the e-mail follow later.
        TARN_CALL_BY_NAME(&window, slot.toLatin1().constData());
        // Returns the content of the first mail that names the script, or an empty object while
        // there is none. The name is needed because a failing clean-up call of the window's own
        // sends a mail to the same path.
        const auto mailAbout = [this, &script, &sendPath]() {
            for (const FakeRequest &request : server->requests()) {
                const QString data = request.form().queryItemValue("data", QUrl::FullyDecoded);
                if (request.path == sendPath && data.contains(script))
                    return QJsonDocument::fromJson(data.toUtf8()).object();
            }
            return QJsonObject();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!mailAbout().isEmpty(), TestBudgets::AnsweredCallMs);
        QTRY_VERIFY_WITH_TIMEOUT(user.done() == 1, TestBudgets::AnsweredCallMs);
        QCOMPARE(clicks, 1);

        FakeRequest call;
        for (const FakeRequest &request : server->requests()) {
            if (request.path == "/" + script)
                call = request;
        }
        // The script is called plainly: a GET without a query and without an authorization header.
        QCOMPARE(call.method, QByteArray("GET"));
        QVERIFY(call.query.isEmpty());
        QVERIFY(call.header("authorization").isEmpty());

        const QJsonObject mail = mailAbout();
        QVERIFY2(mail.value("subject").toString().startsWith(QLatin1String("Email Error - ")),
                 qPrintable(mail.value("subject").toString()));
        const QString html =
            mail.value("content").toArray().first().toObject().value("value").toString();
        // The mail is compared up to "Error Text: " only, since the words after it come from the
        // network layer and differ with the failure. The next check but one makes sure that some
        // words do follow.
        const QString expectedStart =
            QStringLiteral("<h1>This needs investigating</h1>There was an error making a call to "
                           "https://%1/%2<BR/><BR/>Response Text: %3<BR/><BR/>Error Text: ")
                .arg(server->hostAndPort(), script, responseText);
        QVERIFY2(html.startsWith(expectedStart), qPrintable(html));
        QVERIFY(html.size() > expectedStart.size());
        // Head office hears of each failed call, once (a call of the window's own that is not
        // answered is told at its time-out); the user sees nothing.
        const auto callsMade = [this, requestsBefore, &script] {
            int calls = 0;
            for (const FakeRequest &request : server->requests().mid(requestsBefore))
                calls += request.path == "/" + script ? 1 : 0;
            return calls;
        };
        const auto mailsSent = [this, requestsBefore, &script, &sendPath] {
            int mails = 0;
            for (const FakeRequest &request : server->requests().mid(requestsBefore))
                mails += request.path == sendPath
                                 && request.form().queryItemValue("data", QUrl::FullyDecoded).contains(script)
                             ? 1
                             : 0;
            return mails;
        };
        // Waits for the mails to catch up with the calls. Sends still pending are then finished
        // and the numbers compared again, which catches a mail sent twice; the check for at least
        // one call keeps 0 equal to 0 from passing.
        QTRY_COMPARE_WITH_TIMEOUT(mailsSent(), callsMade(), TestBudgets::AnsweredCallMs);
        QVERIFY(Kalvex::BackgroundSend::finishPending(TestBudgets::AnsweredCallMs));
        QVERIFY(callsMade() >= 1);
        QCOMPARE(mailsSent(), callsMade());
        QVERIFY(answerer.seenTitles().isEmpty());
    }

    void unblockBookingAccessCallsTheStatusHost()
    {
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        DeploymentConfig::instance().setValue("legacy/statusHost", server->hostAndPort());
        // The script answers with an empty body, and that has to count as success: the box says
        // "Cleaned".
        server->setRoute("/cleanFloodTable.php", FakeReply::ok(QByteArray()));
        answerer.clearSeen();
        answerer.pressButton(QMessageBox::Ok);
        window.findChild<QPushButton *>("pushButtonUnblockBookingAccess")->click();
        QCOMPARE(answerer.seenTitles(), QStringList{"Cleaned"});
        QCOMPARE(server->lastRequest().path, QStringLiteral("/cleanFloodTable.php"));
    }

    void consoleBlockUsesTheSelectedVenue_data()
    {
        QTest::addColumn<QString>("selected"); // the row selected in the venue list, if any
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("venue selected") << "Penrith (pen)" << "Block"
                                        << QStringList{"Change Block Status", "Updated"};
        QTest::newRow("no venue") << "" << "Block" << QStringList{"Change Block Status", "No Venue Selected"};
        // Cancel ends the command, whatever the list selects.
        QTest::newRow("region selected, cancelled") << "New South Wales" << "Cancel"
                                                    << QStringList{"Change Block Status"};
        QTest::newRow("venue selected, cancelled") << "Penrith (pen)" << "Cancel"
                                                   << QStringList{"Change Block Status"};
    }
    void consoleBlockUsesTheSelectedVenue()
    {
        QFETCH(QString, selected);
        QFETCH(QString, answer);
        QFETCH(QStringList, titles);
        // Tells whether this row should reach the server. Only venue rows have a bracket in their
        // text, so "Penrith (pen)" with Block gives true, while "New South Wales", an empty
        // selection or Cancel gives false. It decides below between one request and none.
        const bool selectVenue = selected.contains(QLatin1Char('(')) && answer == QLatin1String("Block");
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        DeploymentConfig::instance().setValue("legacy/apiHost", server->hostAndPort());
        DeploymentConfig::instance().setValue("legacy/scriptsKey", "0123456789abcdef0123456789abcdef");
        server->setRoute("/changeBlockStatusInVenueCodeForStadium.php",
                         FakeReply::json(R"({"success": true})"));
        if (!selected.isEmpty()) {
            auto *view = window.findChild<QTreeView *>("treeViewVenueFilter");
            const QModelIndex row = findItemText(view->model(), selected);
            QVERIFY(row.isValid());
            view->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect
                                                    | QItemSelectionModel::Rows);
        }
        answerer.clearSeen();
        answerer.pressButton(answer);
        // A second box is expected only where the table lists a second title. An answer queued
        // without need would stay in the queue and fail the check of pendingCount() below.
        if (titles.size() > 1)
            answerer.pressButton(QMessageBox::Ok);
        window.findChild<QPushButton *>("pushButtonBlockUnblockTARNConsole")->click();
        // Room for a further box to open, were one shown.
        QTest::qWait(100);
        QCOMPARE(answerer.seenTitles(), titles);
        QCOMPARE(answerer.pendingCount(), 0);

        QList<FakeRequest> blockRequests;
        for (const FakeRequest &request : server->requests()) {
            if (request.path == "/changeBlockStatusInVenueCodeForStadium.php")
                blockRequests.append(request);
        }
        QCOMPARE(blockRequests.size(), selectVenue ? 1 : 0);
        if (selectVenue) {
            // The parameters travel as JSON inside the form field "data", so the field is decoded
            // first and then parsed. The id 1 is Penrith's, and the button text "Block" is sent as
            // the action "block".
            const QJsonObject data =
                QJsonDocument::fromJson(blockRequests.first()
                                            .form()
                                            .queryItemValue("data", QUrl::FullyDecoded)
                                            .toUtf8())
                    .object();
            QCOMPARE(data.value("venueDbId").toInt(), 1);
            QCOMPARE(data.value("action").toString(), QStringLiteral("block"));
        }
    }

    void daylightSavingDialogWorksOnTheWindowsDatabase()
    {
        // Starting at 12, one press of "minus 1 hour" for New Zealand has to store 11. Venue 2 is
        // the one New Zealand venue of the test data.
        QVERIFY(database->execute("UPDATE Venue SET gmtOffsetHours = 12 WHERE venueDbId = 2"));
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        answerer.clearSeen();
        answerer.handle([](QWidget *dialog) {
            QVERIFY(qobject_cast<DaylightSavingsDlg *>(dialog));
            // Sets each box explicitly, so the result does not depend on which ones the dialog
            // ticks by default.
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
                box->setChecked(box->objectName() == "checkBoxNZ");
            dialog->findChild<QPushButton *>("pushButtonMinus1Hour")->click();
        });
        answerer.pressButton(QMessageBox::Ok);
        window.findChild<QPushButton *>("pushButtonDaylightSavingsTimeAdjustment")->click();
        QCOMPARE(answerer.seenTitles(), (QStringList{"Dialog", "Done"}));
        QCOMPARE(database->scalar("SELECT gmtOffsetHours FROM Venue WHERE venueDbId = 2").toDouble(), 11.0);
        QVERIFY(database->execute("UPDATE Venue SET gmtOffsetHours = NULL WHERE venueDbId = 2"));
    }

    void adminUsersDialogListsTheAdministrators()
    {
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        // Stays at -1 if another dialog opens or none, which cannot equal a count. The number is
        // compared with the table's own count, as changePassword leaves an account behind and the
        // total is therefore not fixed.
        int listed = -1;
        answerer.handle([&listed](QWidget *dialog) {
            if (qobject_cast<AdminUserDlg *>(dialog))
                listed = dialog->findChild<QTreeView *>("treeViewAdminUsers")->model()->rowCount();
            TARN_CALL_BY_NAME(dialog, "reject");
        });
        window.findChild<QPushButton *>("pushButtonManageAdminUsers")->click();
        QCOMPARE(listed, database->scalar("SELECT COUNT(*) FROM AdminUser").toInt());
    }

    void addedVenueIsListedAfterTheEditor()
    {
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        QVERIFY(window.findChild<QPushButton *>("pushButtonAddVenue")->isEnabled());
        answerer.handle([](QWidget *dialog) {
            QVERIFY(qobject_cast<VenueDlg *>(dialog));
            dialog->findChild<QLineEdit *>("lineEditVenueName")->setText("Opened Today");
            dialog->findChild<QLineEdit *>("lineEditUserId")->setText("new");
            // Queued, so the handler returns before the editor saves. The box that follows the
            // saving is then met by the next queued answer and does not open inside this handler.
            TARN_CALL_BY_NAME(dialog->findChild<QPushButton *>("pushButtonOK"), "click",
                                      Qt::QueuedConnection);
        });
        answerer.pressButton(QMessageBox::Ok);
        window.findChild<QPushButton *>("pushButtonAddVenue")->click();
        const int id = database->scalar("SELECT venueDbId FROM Venue WHERE name = 'Opened Today'").toInt();
        // A venue that was not stored would give 0 here. The ids 1 to 3 are taken by the shared
        // venues, so a new one has to be higher.
        QVERIFY(id > 3);
        QVERIFY(window.venueMap().contains(id));
        // Removed again because other tests compare the complete list of three venues.
        QVERIFY(database->execute(QStringLiteral("DELETE FROM Venue WHERE venueDbId = %1").arg(id)));
    }

    void editVenueOpensTheSelectedVenue()
    {
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        answerer.clearSeen();
        // Without a selected venue the command does nothing.
        window.findChild<QPushButton *>("pushButtonEditVenueDetails")->click();
        QVERIFY(answerer.seenTitles().isEmpty());
        selectVenue(window, "Albany (alb)");
        QString shownName;
        // Reads the name while the editor is open and then closes it without saving. The name
        // field holds "Albany" alone, without the user id that the row of the list adds.
        answerer.handle([&shownName](QWidget *dialog) {
            shownName = dialog->findChild<QLineEdit *>("lineEditVenueName")->text();
            TARN_CALL_BY_NAME(dialog, "reject", Qt::QueuedConnection);
        });
        window.findChild<QPushButton *>("pushButtonEditVenueDetails")->click();
        QCOMPARE(shownName, QStringLiteral("Albany"));
    }

    void venueNotesOpenOverTheVenueList()
    {
        DeploymentConfig::instance().setValue("api/defaultHost", server->hostAndPort());
        DeploymentConfig::instance().setValue("api/signingKey", "notes-key");
        // No note types and no stored notes yet.
        server->setDefaultReply(FakeReply::json(R"({"success": true, "resource": []})"));
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        // Stays at -1 if the dialog is not the expected one. Such a dialog is rejected all the
        // same, so the test fails at the check and does not hang.
        int venueRows = -1;
        answerer.handle([&venueRows](QWidget *dialog) {
            if (qobject_cast<VenueNoteDlg *>(dialog))
                venueRows = dialog->findChild<QTreeView *>("treeViewVenueFilter")->model()->rowCount();
            TARN_CALL_BY_NAME(dialog, "reject", Qt::QueuedConnection);
        });
        window.findChild<QPushButton *>("pushButtonVenueNotes")->click();
        DeploymentConfig::instance().setValue("api/defaultHost", "api.example.test");
        DeploymentConfig::instance().setValue("api/signingKey", QString());
        QVERIFY(venueRows > 0);
        QVERIFY(!TARNAdminApp::instance()->busyScreen());
        bool askedForNoteTypes = false;
        for (const FakeRequest &request : server->requests())
            askedForNoteTypes |= request.path == QLatin1String("/api/Notes/getNoteTypes");
        QVERIFY(askedForNoteTypes);
    }

    void todayAtAGlanceRangeIsTheCalendars()
    {
        // The From calendar is expected to take the date as it is stored, in UTC: 13:00 on 29
        // February is already midnight of 1 March in New South Wales summer time, yet the test
        // asks for 29 February.
        QVERIFY(database->execute("UPDATE Venue SET invoiceLastGeneratedDateTimeUTC = "
                                  "'2024-02-29 13:00:00' WHERE venueDbId = 1"));
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        auto *panel = window.findChild<TodayAtAGlanceWidget *>("widgetTodayAtAGlance");
        auto *from = window.findChild<QCalendarWidget *>("calendarWidgetInvoiceFromDate");
        auto *to = window.findChild<QCalendarWidget *>("calendarWidgetInvoiceToDate");
        QVERIFY(panel && from && to);
        // From the start the range is the calendars' dates, not null dates.
        QVERIFY(panel->reportDateFrom().isValid());
        QCOMPARE(panel->reportDateFrom(), from->selectedDate());
        QCOMPARE(panel->reportDateTo(), to->selectedDate());

        // Set in code, without a click, so the panel has to follow the calendar's change of
        // selection.
        to->setSelectedDate(QDate(2024, 3, 31));
        QCOMPARE(panel->reportDateTo(), QDate(2024, 3, 31));
        // Picking a venue moves the From calendar to its last invoice, and the panel with it.
        window.findChild<QCheckBox *>("checkBoxAutoRefresh")->setChecked(false);
        selectVenue(window, "Penrith (pen)");
        QCOMPARE(from->selectedDate(), QDate(2024, 2, 29));
        QCOMPARE(panel->reportDateFrom(), QDate(2024, 2, 29));
        QVERIFY(database->execute("UPDATE Venue SET invoiceLastGeneratedDateTimeUTC = NULL"));
    }

    void pickedVenueIsShownAtAGlance_data()
    {
        QTest::addColumn<bool>("autoRefresh");
        QTest::addColumn<QString>("entrantsToday");
        QTest::newRow("auto refresh") << true << "0";
        QTest::newRow("no auto refresh") << false << "";
    }
    void pickedVenueIsShownAtAGlance()
    {
        QFETCH(bool, autoRefresh);
        QFETCH(QString, entrantsToday);
        // The 90 minutes turn up in the panel's title below, which shows that the venue's own row
        // was read. The column is set back to NULL at the end.
        QVERIFY(database->execute("UPDATE Venue SET sessionDurationMinutes = 90 WHERE venueDbId = 2"));
        // The staff numbers are read: none signed in.
        answerApiWith(FakeReply::json(R"({"success": true, "resource": []})"));
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        auto *panel = window.findChild<TodayAtAGlanceWidget *>("widgetTodayAtAGlance");
        window.findChild<QCheckBox *>("checkBoxAutoRefresh")->setChecked(autoRefresh);
        QVERIFY(!panel->isEnabled());

        selectVenue(window, "Albany (alb)");
        QVERIFY(panel->isEnabled());
        QCOMPARE(window.database()->venueId, 2);
        // With automatic refresh the figure is read at once and is 0. Without it the field stays
        // empty until the command is used. The title and the current venue change in both rows.
        QCOMPARE(panel->findChild<QLineEdit *>("lineEditEntrantsToday")->text(), entrantsToday);
        QCOMPARE(panel->findChild<QGroupBox *>("groupBoxTodayAtAGlance")->title(),
                 QStringLiteral("Today At A Glance - Albany (90 minute sessions)"));
        QCOMPARE(panel->findChild<QLabel *>("labelCurrentDateTime")->text(),
                 QStringLiteral("Last Updated From\nVenue Date/Time"));
        // The timer runs in both rows, so it depends on a venue being shown and not on the check
        // box.
        QVERIFY(panel->isRefreshTimerActive());

        // The command refreshes the figures whatever the check box says.
        window.findChild<QPushButton *>("pushButtonTodayAtAGlance")->click();
        QCOMPARE(panel->findChild<QLineEdit *>("lineEditEntrantsToday")->text(), QStringLiteral("0"));
        QVERIFY(database->execute("UPDATE Venue SET sessionDurationMinutes = NULL"));
        DeploymentConfig::instance().setValue("api/defaultHost", "api.example.test");
    }

    // Staff numbers that could not be read say "Not read"; asked for them with the command,
    // the user is told why, with the server's words. Picking a venue and the panel's own
    // refreshes only show them.
    void todayAtAGlanceTellsWhyStaffNumbersAreNotRead_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("setupStaff");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("read") << FakeReply::json(R"({"success": true, "resource": [{"staffType": "Setup Staff", "count": 2}]})")
                              << "2" << QStringList();
        QTest::newRow("server error") << FakeReply::withStatus(500, "staff service down") << "Not read"
                                      << QStringList{"Staff Numbers Not Read"};
        QTest::newRow("refused") << FakeReply::json(R"({"success": false, "message": "staff service down"})")
                                 << "Not read" << QStringList{"Staff Numbers Not Read"};
    }

    void todayAtAGlanceTellsWhyStaffNumbersAreNotRead()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, setupStaff);
        QFETCH(QStringList, boxes);
        answerApiWith(reply);
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Choosing a venue must not open a box even when the staff numbers fail. Nothing is queued
        // for one here, and the number of dialogs seen has to stay the same.
        const int seenBefore = answerer.seenTitles().size();
        selectVenue(window, "Albany (alb)");
        QCOMPARE(answerer.seenTitles().size(), seenBefore);
        answerer.clearSeen();
        for (int box = 0; box < boxes.size(); ++box)
            answerer.pressButton(QMessageBox::Ok);
        UserDuringWork::click(window.findChild<QPushButton *>("pushButtonTodayAtAGlance"));
        DeploymentConfig::instance().setValue("api/defaultHost", "api.example.test");
        QCOMPARE(answerer.seenTitles(), boxes);
        if (!boxes.isEmpty()) {
            // Both failing replies carry the same words, once as the body of an HTTP 500 and once
            // as the message of a refused call, so the same text is looked for in either case.
            QVERIFY2(answerer.seenTexts().first().startsWith("The staff numbers signed in could not be read."),
                     qPrintable(answerer.seenTexts().first()));
            QVERIFY2(answerer.seenTexts().first().contains("staff service down"), qPrintable(answerer.seenTexts().first()));
        }
        QCOMPARE(window.findChild<QLineEdit *>("lineEditNumSetupStaff")->text(), setupStaff);
    }

    // The orders unreadable: the panel's figures say so at the first failure, whichever venue
    // is chosen, with one box for what the panel could not read; none of the venue chosen
    // before stays on screen, and a later read that works shows the figures again.
    void panelSaysNotReadAtTheFirstFailure()
    {
        // The staff numbers can be read, which leaves the orders as the sole cause of the failure
        // and of the one box expected.
        answerApiWith(FakeReply::json(R"({"success": true, "resource": []})"));
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QCheckBox *>("checkBoxAutoRefresh")->setChecked(true);
        auto *entrants = window.findChild<QLineEdit *>("lineEditEntrantsToday");
        selectVenue(window, "Penrith (pen)");
        QCOMPARE(entrants->text(), QStringLiteral("0"));

        {
            // The table is hidden for this block only. When the object goes at its end the orders
            // are back, and the command below has to show figures again without a new window.
            HiddenTable orders(*database, QStringLiteral("Order"));
            QVERIFY2(orders.isHidden(), qPrintable(orders.error()));
            answerer.clearSeen();
            answerer.pressButton(QMessageBox::Ok);
            selectVenue(window, "Albany (alb)");
            QCOMPARE(answerer.seenTitles(), QStringList{"Figures Not Read"});
            QVERIFY2(answerer.seenTexts().value(0).startsWith("Today's figures for Albany could not be read."),
                     qPrintable(answerer.seenTexts().value(0)));
            // Penrith's "0" was on screen before. "Not read" in its place shows that the failed
            // read did not leave the earlier venue's figure under Albany's name.
            QCOMPARE(entrants->text(), QStringLiteral("Not read"));
            QVERIFY(TARNCommon::isNotRead(entrants));

            answerer.clearSeen();
            answerer.pressButton(QMessageBox::Ok);
            UserDuringWork::click(window.findChild<QPushButton *>("pushButtonTodayAtAGlance"));
            QCOMPARE(answerer.seenTitles(), QStringList{"Figures Not Read"});
            QCOMPARE(entrants->text(), QStringLiteral("Not read"));
        }

        answerer.clearSeen();
        UserDuringWork::click(window.findChild<QPushButton *>("pushButtonTodayAtAGlance"));
        QVERIFY(answerer.seenTitles().isEmpty());
        QCOMPARE(entrants->text(), QStringLiteral("0"));
        QVERIFY(!TARNCommon::isNotRead(entrants));
        DeploymentConfig::instance().setValue("api/defaultHost", "api.example.test");
    }

    void panelOpensTheVenuesSalesHistory()
    {
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        auto *panel = window.findChild<TodayAtAGlanceWidget *>("widgetTodayAtAGlance");
        selectVenue(window, "Albany (alb)");
        const QDate from = QDate::currentDate().addDays(-3);
        auto *fromCalendar = window.findChild<QCalendarWidget *>("calendarWidgetInvoiceFromDate");
        fromCalendar->setSelectedDate(from);
        // Setting the date in code does not emit clicked(), which a user's click on a day does, so
        // the signal is sent by hand.
        emit fromCalendar->clicked(from);

        QString seenClass;
        QString seenTitle;
        QDate fromShown;
        int seenVenue = 0;
        answerer.handle([&](QWidget *opened) {
            // The dialog is recognised by its class name from the meta-object. All values are
            // copied out while it is open, as it is closed at the end of the handler.
            seenClass = QString::fromLatin1(opened->metaObject()->className());
            seenTitle = opened->windowTitle();
            seenVenue = window.database()->venueId;
            fromShown = opened->findChild<QCalendarWidget *>("calendarWidgetFrom")->selectedDate();
            TARN_CALL_BY_NAME(opened, "reject");
        });
        auto *button = panel->findChild<QPushButton *>("pushButtonSalesHistory");
        QVERIFY(button->isEnabled());
        QVERIFY(button->toolTip().isEmpty());
        button->click();
        // The dialog may open after click() has returned, so the test waits until the queued
        // handler has been used.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.pendingCount(), 0, TestBudgets::ComingMs);
        QCOMPARE(seenClass, QStringLiteral("SalesHistoryDlg"));
        QVERIFY2(seenTitle.startsWith("Sales History - Albany"), qPrintable(seenTitle));
        QCOMPARE(seenVenue, 2);
        QCOMPARE(fromShown, from);
    }

    void todayAtAGlanceCommandWithoutVenueOnlyEnablesThePanel()
    {
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        auto *panel = window.findChild<TodayAtAGlanceWidget *>("widgetTodayAtAGlance");
        // Nothing is selected in the venue list at this point. The panel becomes usable but has
        // nothing to refresh, so its timer stays off.
        window.findChild<QPushButton *>("pushButtonTodayAtAGlance")->click();
        QVERIFY(panel->isEnabled());
        QVERIFY(!panel->isRefreshTimerActive());
        QCOMPARE(panel->findChild<QGroupBox *>("groupBoxTodayAtAGlance")->title(),
                 QStringLiteral("Today At A Glance - No Venue Chosen"));
    }

    void regionRowShowsNoVenueAtAGlance_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("region") << "North Shore";
        QTest::newRow("country") << "New Zealand";
    }

    // A country or region row is no venue: the panel keeps nothing of the venue shown before
    // (its figures would pass for the row's) and says that no venue is chosen; its commands
    // open nothing (the venue made current last is not the one shown) and say why, and leave
    // no venue's figures behind; the next venue chosen is shown again.
    void regionRowShowsNoVenueAtAGlance()
    {
        QFETCH(QString, row);
        // A staff count of 3 gives the panel a figure that is neither empty nor 0, so its
        // disappearance at the region row can be seen clearly.
        answerApiWith(FakeReply::json(R"({"success": true, "resource": [{"staffType": "Floor Staff", "count": 3}]})"));
        ModalAnswerer answerer;
        answerLogin(answerer, "alice", "secret");
        TARNAdmin window;
        QVERIFY(window.isStarted());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QCheckBox *>("checkBoxAutoRefresh")->setChecked(true);
        auto *panel = window.findChild<TodayAtAGlanceWidget *>("widgetTodayAtAGlance");
        auto *title = panel->findChild<QGroupBox *>("groupBoxTodayAtAGlance");
        auto *view = window.findChild<QTreeView *>("treeViewVenueFilter");
        // Line edits and labels are mixed here. They have no common base class with a text()
        // method, so the loops below read the "text" property, which both have.
        const QStringList venueFields = {"lineEditEntrantsToday", "lineEditEntrantsInVenue", "lineEditNumFloorStaff",
                                         "labelSpectatorsToday", "labelDateTime"};

        UserDuringWork::clickItem(view, findItemText(view->model(), QStringLiteral("Albany (alb)")));
        QVERIFY2(title->title().startsWith(QStringLiteral("Today At A Glance - Albany (")), qPrintable(title->title()));
        QCOMPARE(panel->findChild<QLineEdit *>("lineEditNumFloorStaff")->text(), QStringLiteral("3"));
        QCOMPARE(panel->findChild<QLineEdit *>("lineEditEntrantsToday")->text(), QStringLiteral("0"));

        UserDuringWork::clickItem(view, findItemText(view->model(), row));
        QCOMPARE(title->title(), QStringLiteral("Today At A Glance - No Venue Chosen"));
        for (const QString &name : venueFields) {
            auto *field = panel->findChild<QWidget *>(name);
            QVERIFY2(field, qPrintable(name));
            const QString shown = field->property("text").toString();
            QVERIFY2(shown.isEmpty(), qPrintable(name + QStringLiteral(" shows \"") + shown + QLatin1Char('"')));
        }
        // A timer still running would soon bring back the figures of the venue shown before.
        QVERIFY(!panel->isRefreshTimerActive());
        QVERIFY(panel->isEnabled());

        for (const char *name : {"pushButtonPreBookings", "pushButtonDailySales", "pushButtonSalesHistory"}) {
            QStringList seen;
            QString told;
            answerer.handle([&](QWidget *opened) {
                // Notes the kind of window as well as its title: "box:" for a message and the
                // class name for anything else. A dialog opened for the venue chosen earlier would
                // therefore not match, even if its title did.
                seen << QStringLiteral("%1: %2").arg(qobject_cast<QMessageBox *>(opened) ? QStringLiteral("box")
                                                                                      : QLatin1String(opened->metaObject()->className()),
                                                   opened->windowTitle());
                if (auto *box = qobject_cast<QMessageBox *>(opened))
                    told = box->text();
                TARN_CALL_BY_NAME(opened, "reject");
            });
            UserDuringWork::click(panel->findChild<QPushButton *>(QLatin1String(name)));
            QTRY_COMPARE_WITH_TIMEOUT(answerer.pendingCount(), 0, TestBudgets::ComingMs);
            QCOMPARE(seen, QStringList{QStringLiteral("box: No Venue Chosen")});
            QVERIFY2(told.contains(QStringLiteral("not a country or region")), qPrintable(told));
            QCOMPARE(title->title(), QStringLiteral("Today At A Glance - No Venue Chosen"));
            // Looked at again after each command, since a command that made the last venue current
            // could have filled the fields with its figures.
            for (const QString &field : venueFields) {
                const QString shown = panel->findChild<QWidget *>(field)->property("text").toString();
                QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("after %1, %2 shows \"%3\"").arg(QLatin1String(name), field, shown)));
            }
        }

        UserDuringWork::clickItem(view, findItemText(view->model(), QStringLiteral("Penrith (pen)")));
        QVERIFY2(title->title().startsWith(QStringLiteral("Today At A Glance - Penrith (")), qPrintable(title->title()));
        QCOMPARE(panel->findChild<QLineEdit *>("lineEditNumFloorStaff")->text(), QStringLiteral("3"));
        QCOMPARE(answerer.pendingCount(), 0);
    }

    void cleanupTestCase()
    {
        // The main window's own clean-up calls end with the server's answer before it goes.
        const QString callsLeft = ProgramReplies::callsLeftAfter(TestBudgets::AnsweredCallMs);
        QVERIFY2(callsLeft.isEmpty(), qPrintable(callsLeft));
        // The server goes after the program's calls have ended, as the check above waits for them;
        // a call still open would lose its other end. If that check fails, the test returns before
        // the two deletes.
        delete server;
        delete database;
    }
};

// The moc output is included after this line because the class with Q_OBJECT is defined in this
// source and not in a header, and the generated code needs the complete class before it.
TARN_APP_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
