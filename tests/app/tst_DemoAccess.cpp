#include "AppTestMain.h"
#include "CallByName.h"
#include "DemoAccessWalk.h"
#include "DemoActSteps.h"
#include "DemoCommandTable.h"
#include "DemoSession.h"
#include "DemoShownData.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "ModalAnswerer.h"
#include "ModelSearch.h"
#include "OpenedUrlRecorder.h"
#include "RemoteQueryService.h"
#include "SignedScriptCalls.h"
#include "TARNAdmin.h"
#include "TARNConsoleDB_Public.h"
#include "TestDatabase.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

namespace {

const char *const Manager = "nzmanager";

// Windows below a command's that its walk must reach, each with a list or picker it must find
// there holding data: where a venue's items, faults and documents are chosen.
struct Reach
{
    const char *button;
    const char *window;
    const char *list;
    bool holdsData;
};

const Reach MustReach[] = {
    {"pushButtonManageConsoleStuffNZ", "SupplementaryDocumentDlg", "comboBoxSerialNumber", true},
    {"pushButtonManageConsoleStuffNZ", "SupplementaryDataRecordDlg", "comboBoxSerialNumber", true},
    {"pushButtonManageConsoleStuffNZ", "FindEquipmentFaultDlg", "tableViewFaults", false},
    {"pushButtonManageConsoleStuffNZ", "SelectVenueDlg", "treeViewVenueFilter", true},
};

// Each member of a JSON document whose name says that it holds a venue's id, with its value;
// also in a text that is a JSON document of its own (a form's "data").
void venueIdsIn(const QJsonValue &value, QList<int> *ids)
{
    if (value.isString()) {
        const QJsonDocument inner = QJsonDocument::fromJson(value.toString().toUtf8());
        if (inner.isObject())
            venueIdsIn(inner.object(), ids);
        else if (inner.isArray())
            venueIdsIn(inner.array(), ids);
        return;
    }
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            venueIdsIn(element, ids);
        return;
    }
    const QJsonObject object = value.toObject();
    for (auto member = object.begin(); member != object.end(); ++member) {
        const QString name = member.key().toLower();
        if ((name.contains(QLatin1String("stadiumid")) || name.contains(QLatin1String("venuedbid"))
             || name == QLatin1String("venueid"))
            && (member.value().isDouble() || member.value().isString()))
            ids->append(member.value().toVariant().toInt());
        else
            venueIdsIn(member.value(), ids);
    }
}

} // namespace

// The New Zealand manager's reach, from the program: every window his commands open, and every
// window those open, is walked as a user looks (DemoAccessWalk), and no list, picker, field,
// report or export of any of them holds an item, serial number, fault, document or record of an
// Australian venue; nothing that the walk makes the program send or write names one. Then the
// reads over several venues' console tables with the program's rights on one venue's tables
// taken, and the today-at-a-glance panel with a country's row chosen.
class TestDemoAccess : public QObject, protected DemoSession
{
    Q_OBJECT
    Q_CLASSINFO("keepsWidgetsAcrossFunctions", "yes")

private:
    QList<int> australianIds;

    // The sent-to-services lines from the given one on that name an Australian venue.
    QStringList writesNamingAustralia(int fromLine) const
    {
        QStringList found;
        const auto sent = sentTo().mid(fromLine);
        for (const auto &line : sent) {
            for (const QString &mark : australianMarks)
                if (line.second.contains(mark, Qt::CaseInsensitive))
                    found << QStringLiteral("\"%1\" sent to %2: %3").arg(mark, line.first, line.second.left(300));
            const QJsonObject entry = QJsonDocument::fromJson(line.second.toUtf8()).object();
            QList<int> ids;
            venueIdsIn(entry.value(QStringLiteral("form")), &ids);
            venueIdsIn(entry.value(QStringLiteral("body")), &ids);
            for (int id : qAsConst(ids))
                if (australianIds.contains(id))
                    found << QStringLiteral("venue %1 sent to %2: %3").arg(id).arg(line.first, line.second.left(300));
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        startDemo();
        QSqlQuery australia(headOffice->connection());
        QVERIFY(australia.exec(QStringLiteral("SELECT venueDbId FROM Venue WHERE country = 'Australia'")));
        while (australia.next())
            australianIds << australia.value(0).toInt();
        QVERIFY(!australianIds.isEmpty());
    }

    void cleanupTestCase()
    {
        stopDemo();
    }

    // Every command the New Zealand manager may press has a row below: the walk's reach is the
    // main window's, not a list of the test's.
    void everyCommandOfHisIsWalked()
    {
        TARNAdmin *window = signedIn(QLatin1String(Manager));
        QVERIFY2(window, "the New Zealand manager could not sign in");
        QStringList offered;
        QStringList trouble;
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            if (!reachable(button, window) || !button->isEnabled() || !button->objectName().startsWith(QLatin1String("pushButton")))
                continue;
            offered << button->objectName();
            const Command *command = commandOf(button->objectName());
            if (!command)
                trouble << button->objectName() + QStringLiteral(" has no row in DemoCommandTable.h");
            else if (command->manager == NotHis)
                trouble << button->objectName() + QStringLiteral(" is offered to him, but its row says it is not his");
        }
        QVERIFY2(offered.size() > 15, qPrintable(QStringLiteral("he is offered only %1").arg(offered.join(QStringLiteral(", ")))));
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble.join(QLatin1Char('\n'))));
    }

    void everyWindowKeepsToHisVenues_data()
    {
        QTest::addColumn<QString>("button");
        for (const Command &command : Commands)
            if (command.manager != NotHis)
                QTest::newRow(command.button) << QString::fromLatin1(command.button);
    }

    // His command is pressed with his venue chosen, its window (or the panel, or the report)
    // walked with every window it opens; the walk fails where it finds nothing to look at.
    void everyWindowKeepsToHisVenues()
    {
        QFETCH(QString, button);
        const Command *command = commandOf(button);
        QVERIFY(command);
        TARNAdmin *window = chooseVenue(QLatin1String(Manager), venueText(QLatin1String(Manager)));
        QVERIFY2(window, "the New Zealand manager's window did not start, or lists not his venue");
        auto *pushButton = window->findChild<QPushButton *>(button);
        QVERIFY2(pushButton && reachable(pushButton, window) && pushButton->isEnabled(),
                 qPrintable(button + QStringLiteral(" is not offered to him")));

        const int sentBefore = sentTo().size();
        openedUrls->clear();
        const QString opens = QLatin1String(command->opens);
        QStringList problems;
        QStringList walked;
        QMap<QString, int> lists;
        // The walk checks itself: the command's window shows the data its row asks for, once
        // the row's steps to it are done (or the row says why it shows none).
        Row row;
        row.user = QLatin1String(Manager);
        row.button = button;
        row.opens = opens;
        row.steps = QLatin1String(command->steps);
        // A row of its own says what he is shown there: less than the row asks.
        row.shows = command->manager == OwnTest ? QString() : QLatin1String(command->shows);
        row.minimum = command->manager == OwnTest ? 0 : command->minimum;
        CommandRun look;
        bool looked = false;
        {
            DemoAccessWalk walk(australianMarks, openedUrls.get());
            walk.setFirstLook([&](QWidget *window) {
                if (QLatin1String(window->metaObject()->className()) != opens)
                    return;
                looked = true;
                doSteps(window, row.steps, &look);
                checkShown(window, row, &look);
            });
            // The windows on the way to a report are its steps: a day is chosen as offered.
            walk.setAcceptFirstWindows(opens == QLatin1String("pdf"));
            walk.answerWindows();
            // A walk that does not end is ended, and fails its row.
            QElapsedTimer running;
            running.start();
            bool overran = false;
            QTimer watchdog;
            watchdog.setInterval(500);
            QObject::connect(&watchdog, &QTimer::timeout, [&] {
                if (running.elapsed() < 240000)
                    return;
                overran = true;
                if (QWidget *modal = QApplication::activeModalWidget())
                    TARN_CALL_BY_NAME(modal, "reject");
            });
            watchdog.start();
            UserDuringWork::click(pushButton);
            // The panel's own commands have rows of their own.
            if (opens == QLatin1String("panel")) {
                looked = true;
                checkShown(window, row, &look);
                walk.look(window->findChild<QWidget *>(QStringLiteral("widgetTodayAtAGlance")));
            }
            walk.searchReports();
            watchdog.stop();
            if (overran)
                problems << QStringLiteral("the walk did not end within 240 s");
            problems += walk.problems();
            walked = walk.windowsWalked();
            lists = walk.listsFound();
        }
        problems += writesNamingAustralia(sentBefore);

        // It looked at the command's window (a window of the program's own; Qt's own choices are
        // answered, not walked) or its report, with the data there.
        const bool ownWindow = opens != QLatin1String("-") && opens != QLatin1String("pdf") && !opens.startsWith(QLatin1Char('Q'));
        if (ownWindow && !looked)
            problems << QStringLiteral("the walk did not reach %1 (walked: %2)").arg(opens, walked.join(QStringLiteral(" | ")));
        problems += look.problems;
        if (opens == QLatin1String("pdf") && openedUrls->urls().isEmpty())
            problems << QStringLiteral("no report was opened");
        for (const Reach &reach : MustReach) {
            if (button != QLatin1String(reach.button))
                continue;
            bool reached = false;
            for (const QString &path : qAsConst(walked))
                reached |= path.section(QStringLiteral(" > "), -1).startsWith(QLatin1String(reach.window) + QLatin1Char(':'));
            const QString list = QLatin1String(reach.window) + QLatin1Char('>') + QLatin1String(reach.list);
            if (!reached)
                problems << QStringLiteral("the walk did not reach %1").arg(QLatin1String(reach.window));
            else if (!lists.contains(list) || (reach.holdsData && lists.value(list) == 0))
                problems << QStringLiteral("the walk found %1 %2").arg(list, lists.contains(list) ? QStringLiteral("empty")
                                                                                              : QStringLiteral("nowhere"));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1\n(walked %2 windows:\n  %3)")
                                                    .arg(problems.mid(0, 30).join(QLatin1Char('\n')))
                                                    .arg(walked.size())
                                                    .arg(walked.mid(0, 40).join(QStringLiteral("\n  ")))));
    }

    void unionWithRightsTakenNamesTheVenue_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("venue"); // the main window's row chosen; empty: his own venue
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("view");
        QTest::newRow("synchronise log") << "pushButtonSynchroniseLogNZ" << "SynchroniseLogDlg" << "" << "Synchronise Log Error"
                                         << "tableViewData";
        // With the country's row chosen, the staff of the venues the picker picks (the country's).
        QTest::newRow("staff details") << "pushButtonViewStaffDetails" << "StaffDlg" << "New Zealand" << "Query Error"
                                       << "tableViewData";
        QTest::newRow("audit summary") << "pushButtonGenerateAuditSummaryNZ" << "AuditReportDlg" << ""
                                       << "Staff Sign-ons Not Read" << "";
    }

    // The program's rights on Christchurch's console tables taken (those of the console account,
    // and those of the account the remote queries run as), its tables and its console's record
    // still there: a read over the country's venues names Christchurch as not read, in its box's
    // summary; its view holds no rows that would pass for all the venues'.
    void unionWithRightsTakenNamesTheVenue()
    {
        QFETCH(QString, button);
        QFETCH(QString, opens);
        QFETCH(QString, venue);
        QFETCH(QString, box);
        QFETCH(QString, view);
        const int christchurch = venueId(QStringLiteral("Christchurch (CHC01)"));
        QVERIFY(christchurch > 0);
        const QStringList taken = console->venueTables(christchurch);
        QVERIFY(taken.size() > 3);
        QVERIFY(console->scalar(QStringLiteral("SELECT COUNT(*) FROM VenueData WHERE venueDbId = %1").arg(christchurch)).toInt() == 1);

        RemoteQueryService::Connection account{console->host(), console->port(), QString(), QString(), console->databaseName()};
        QString error;
        QVERIFY2(console->addAccountWithRightsTaken(taken, QString(), &account.user, &account.password, &error), qPrintable(error));
        DeploymentConfig &config = DeploymentConfig::instance();
        const QStringList keys{QLatin1String(TARNConsoleDB_Public::SyncUserKey), QLatin1String(TARNConsoleDB_Public::SyncPasswordKey),
                               QLatin1String(TARNCommon::ScriptsHostKey), QLatin1String(TARNCommon::ScriptsKeyKey)};
        QMap<QString, QString> before;
        for (const QString &key : keys)
            before.insert(key, config.value(key));
        const auto putBack = qScopeGuard([&] {
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                config.setValue(it.key(), it.value());
        });
        config.setValue(QLatin1String(TARNConsoleDB_Public::SyncUserKey), account.user);
        config.setValue(QLatin1String(TARNConsoleDB_Public::SyncPasswordKey), account.password);
        FakeHttpServer scripts;
        RemoteQueryService queries(scripts, account, QStringLiteral("tarnconsole"), QByteArray("cmlnaHRzLXRha2VuLWRlbW8tc2NyaXB0cy1rZXk="));
        // The scripts host's other scripts (the clean-up calls of the country reports) answer as
        // the demo's do.
        queries.setOtherScripts([](const FakeRequest &) { return FakeReply::json("{}"); });
        queries.configureDeployment();

        Row row;
        row.user = QLatin1String(Manager);
        row.button = button;
        row.opens = opens;
        row.venue = venue;
        row.pick = venue;
        row.noData = QStringLiteral("the program may not read Christchurch's console tables");
        row.boxes = box;
        QStringList summaries;
        row.inspectBox = [&summaries](QMessageBox *shown) { summaries << shown->windowTitle() + QLatin1String(": ") + shown->text(); };
        int rowsShown = -1;
        row.inspect = [&](QWidget *dialog) {
            if (auto *list = dialog->findChild<QAbstractItemView *>(view); list && list->model())
                rowsShown = list->model()->rowCount();
        };
        const CommandRun run = press(row);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n')) + QStringLiteral("\n(seen: %1)").arg(run.seen.join(QStringLiteral(" | ")))));
        QString told;
        for (const QString &summary : qAsConst(summaries))
            if (summary.startsWith(box + QLatin1Char(':')))
                told = summary;
        QVERIFY2(told.contains(QStringLiteral("Christchurch")), qPrintable(summaries.join(QStringLiteral("\n"))));
        if (!view.isEmpty())
            QVERIFY2(rowsShown <= 0, qPrintable(QStringLiteral("%1 rows shown").arg(rowsShown)));
    }

    void panelWithACountryChosenOpensNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("pre-booked entries") << "pushButtonPreBookings";
        QTest::newRow("daily sales") << "pushButtonDailySales";
        QTest::newRow("sales history") << "pushButtonSalesHistory";
    }

    // With New Zealand's row chosen, the panel shows no venue: its commands open nothing and say
    // why (neither the venue chosen before nor any other), and the panel still shows no venue's
    // figures afterwards.
    void panelWithACountryChosenOpensNothing()
    {
        QFETCH(QString, button);
        QVERIFY(chooseVenue(QLatin1String(Manager), venueText(QLatin1String(Manager))));
        TARNAdmin *window = chooseVenue(QLatin1String(Manager), QStringLiteral("New Zealand"));
        QVERIFY(window);
        auto *panel = window->findChild<QWidget *>(QStringLiteral("widgetTodayAtAGlance"));
        QCOMPARE(panel->findChild<QGroupBox *>(QStringLiteral("groupBoxTodayAtAGlance"))->title(),
                 QStringLiteral("Today At A Glance - No Venue Chosen"));
        QStringList seen;
        ModalAnswerer answerer;
        for (int i = 0; i < 3; ++i)
            answerer.handle([&seen](QWidget *opened) {
                seen << QStringLiteral("%1: %2").arg(qobject_cast<QMessageBox *>(opened) ? QStringLiteral("box")
                                                                                      : QLatin1String(opened->metaObject()->className()),
                                                   opened->windowTitle());
                TARN_CALL_BY_NAME(opened, "reject");
            });
        UserDuringWork::click(panel->findChild<QPushButton *>(button));
        QCOMPARE(seen, QStringList{QStringLiteral("box: No Venue Chosen")});
        QCOMPARE(panel->findChild<QGroupBox *>(QStringLiteral("groupBoxTodayAtAGlance"))->title(),
                 QStringLiteral("Today At A Glance - No Venue Chosen"));
        for (QLineEdit *field : panel->findChildren<QLineEdit *>())
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName() + QStringLiteral(" shows ") + field->text()));
    }
};

TARN_APP_TEST_MAIN(TestDemoAccess)

#include "tst_DemoAccess.moc"
