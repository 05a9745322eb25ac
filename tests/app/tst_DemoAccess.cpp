#include "AppTestMain.h"
#include "CallByName.h"
#include "DemoAccessExemptions.h"
#include "DemoAccessReach.h"
#include "DemoAccessWalk.h"
#include "DemoActSteps.h"
#include "DemoCommandTable.h"
#include "DemoKnownFault.h"
#include "DemoSession.h"
#include "DemoShownData.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "ModalAnswerer.h"
#include "ModelSearch.h"
#include "MysqlDropProxy.h"
#include "OpenedUrlRecorder.h"
#include "RemoteQueryService.h"
#include "SignedScriptCalls.h"
#include "TARNAdmin.h"
#include "TARNConsoleDB_Public.h"
#include "TestBudgets.h"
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
#include <QSaveFile>
#include <QTimer>
#include <QtTest>

#include <vector>

namespace {

const char *const Manager = "nzmanager";

// A command's walk that has not ended by then is ended, and fails its row: four minutes on a
// busy machine, and as many times as long as the sanitizer build's limits are. There the sales
// history's walk took 315 s at a load of 20 (its six reads of one to three years of sales, some
// 45 s each), and the whole program 621 s, where the plain build's takes a minute.
const int WalkBoundMs = 240000 * TestBudgets::SanitizerLimitFactor;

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

// Rows that fail today, each with its fault and the words of the problems that show it (see
// DemoKnownFault).
const std::vector<DemoKnownFault> KnownFaults = {};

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
    // The Australian venues' own console tables.
    QStringList australianTables;
    // The program reaches both databases through these: each statement it runs is told.
    std::unique_ptr<MysqlDropProxy> headOfficeProxy;
    std::unique_ptr<MysqlDropProxy> consoleProxy;
    // The note sent to Auckland and to Australian venues.
    static constexpr int NoteToBothCountries = 9;
    // The leaving acts the walk pressed, by the ending they are, and the rows walked.
    QMap<QString, int> endingsMet;
    int rowsWalked = 0;

    // The notes service serves a note that went to Auckland and to two Australian venues, whose
    // licensees are among its contacts, and that was e-mailed: he is shown it under Auckland.
    bool serveNoteToBothCountries(QString *error)
    {
        const QString path = routesDir + QStringLiteral("/api.json");
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly)) {
            *error = source.errorString();
            return false;
        }
        QJsonArray routes = QJsonDocument::fromJson(source.readAll()).array();
        source.close();
        const int auckland = venueId(QStringLiteral("Auckland (AKL01)"));
        const QJsonArray venues{auckland, australianIds.value(0), australianIds.value(1)};
        bool listed = false;
        for (int i = 0; i < routes.size(); ++i) {
            QJsonObject route = routes.at(i).toObject();
            if (route.value(QStringLiteral("path")).toString() != QLatin1String("/api/Notes/getAllNotesSummary"))
                continue;
            QJsonArray notes = route.value(QStringLiteral("resource")).toArray();
            notes.append(QJsonObject{{"noteDbId", NoteToBothCountries}, {"noteDate", "2026-12-01T09:00:00"},
                                     {"summary", "Holiday roster reminder"}, {"venues", venues}});
            route.insert(QStringLiteral("resource"), notes);
            routes.replace(i, route);
            listed = true;
        }
        const auto contact = [this](int venue) {
            QSqlQuery query(headOffice->connection());
            query.prepare(QStringLiteral("SELECT name FROM Venue WHERE venueDbId = ?"));
            query.addBindValue(venue);
            const QString name = query.exec() && query.next() ? query.value(0).toString() : QString();
            return QJsonObject{{"venueDbId", venue}, {"venueName", name}, {"name", name + QStringLiteral(" licensee")},
                               {"email", QStringLiteral("licensee.%1@example.invalid").arg(venue)}};
        };
        QJsonArray contacts;
        for (const QJsonValue &venue : venues)
            contacts.append(contact(venue.toInt()));
        routes.prepend(QJsonObject{
            {"method", "GET"},
            {"path", QStringLiteral("/api/Notes/%1").arg(NoteToBothCountries)},
            {"resource", QJsonObject{{"noteDbId", NoteToBothCountries}, {"noteDate", "2026-12-01T09:00:00"},
                                     {"noteType", "General"}, {"summary", "Holiday roster reminder"},
                                     {"details", "Rosters for the holidays are due on Friday."}, {"recipientsEmailed", true},
                                     {"noteAttachments", QJsonArray()}, {"noteContacts", contacts}}}});
        QSaveFile target(path);
        if (!listed || !target.open(QIODevice::WriteOnly) || target.write(QJsonDocument(routes).toJson()) <= 0 || !target.commit()) {
            *error = listed ? target.errorString() : QStringLiteral("the notes service lists no notes");
            return false;
        }
        return true;
    }

    // What the stand-ins got since the walk began, each with when it came: the reads they
    // logged, the others as recorded whole (sent-to-services), paired in order with the log's
    // timed requests of their service; a remote query's statement as a statement run on his
    // behalf.
    void sentSince(int fromLine, const QList<StandInRequest> &log, QList<DemoAccessReach::Sent> *sent,
                   QList<DemoAccessReach::Statement> *statements) const
    {
        QMap<QString, QList<const StandInRequest *>> timed;
        for (const StandInRequest &request : log) {
            if (request.kind == QLatin1String("failed") || isCleanUpCall(request))
                continue;
            if (request.description.startsWith(QLatin1String("GET ")))
                sent->append({request.service, QStringLiteral("GET"), request.target, QString(), false, request.at});
            else
                timed[request.service] << &request;
        }
        QMap<QString, int> paired;
        for (const auto &line : sentTo().mid(fromLine)) {
            const QJsonObject entry = QJsonDocument::fromJson(line.second.toUtf8()).object();
            const StandInRequest *request = timed.value(line.first).value(paired[line.first]++);
            DemoAccessReach::Sent one;
            one.service = line.first;
            one.method = entry.value(QStringLiteral("method")).toString();
            one.path = request ? request->target : entry.value(QStringLiteral("path")).toString();
            one.body = entry.value(QStringLiteral("body")).toString();
            one.changes = !request || request->kind == QLatin1String("change");
            one.at = request ? request->at : 0;
            sent->append(one);
            const QString data = entry.value(QStringLiteral("form")).toObject().value(QStringLiteral("data")).toString();
            const QString statement =
                QJsonDocument::fromJson(data.toUtf8()).object().value(QStringLiteral("queryString")).toString();
            if (!statement.isEmpty())
                statements->append({line.first, statement, QByteArray(), one.at});
        }
    }

    // The statements a proxy passed since its reset.
    static void statementsOf(const QString &database, const MysqlDropProxy &proxy, QList<DemoAccessReach::Statement> *statements)
    {
        for (const MysqlDropProxy::Command &command : proxy.commandLog())
            if ((command.description.startsWith(QLatin1String("query:")) || command.description == QLatin1String("execute"))
                && !command.statement.isEmpty())
                statements->append({database, command.statement, command.values, command.at});
    }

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
        QVERIFY(australianIds.size() > 1);
        for (int id : qAsConst(australianIds))
            australianTables += console->venueTables(id);
        QVERIFY2(!australianTables.isEmpty(), "the console database holds no table of an Australian venue");
        // The program reaches both databases through proxies, which tell the statements his
        // acts run.
        QString error;
        QVERIFY2(passDatabasesThrough(&headOfficeProxy, &consoleProxy, &error), qPrintable(error));
        QVERIFY2(serveNoteToBothCountries(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        stopDemo();
        consoleProxy.reset();
        headOfficeProxy.reset();
    }

    // Every command the New Zealand manager may press has a row below: the walk's reach is the
    // main window's, not a list of the test's.
    void everyCommandOfHisIsWalked()
    {
        TARNAdmin *window = signedIn(QLatin1String(Manager));
        QVERIFY2(window, "the New Zealand manager could not sign in");
        QStringList offered;
        QStringList has;
        QStringList trouble;
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            has << button->objectName();
            if (!reachable(button, window) || !button->isEnabled() || !button->objectName().startsWith(QLatin1String("pushButton")))
                continue;
            offered << button->objectName();
            if (!commandOf(button->objectName()))
                trouble << button->objectName() + QStringLiteral(" has no row in DemoCommandTable.h");
        }
        // A command the walk leaves out as not his must be one the main window has, and not
        // offer him; a known fault must be one of a row the walk walks.
        QStringList leftOut;
        QStringList his;
        for (const Command &command : Commands)
            (command.manager == NotHis ? leftOut : his) << QLatin1String(command.button);
        trouble += DemoAccessExemptions::leftOutCommands(leftOut, has, offered);
        trouble += DemoAccessExemptions::staleKnownFaults(DemoKnownFault::rows(KnownFaults), his);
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
        // What reaches the stand-ins and the databases from here on is his acts': each read's
        // answer is told, so that a change can be told by the records it acts on.
        standInLog();
        headOfficeProxy->reset();
        consoleProxy->reset();
        QVERIFY(recordReplies());
        openedUrls->clear();
        const QString opens = QLatin1String(command->opens);
        QStringList problems;
        QStringList walked;
        QMap<QString, int> lists;
        QList<DemoAccessWalk::Act> acts;
        QSet<QString> seenEndings;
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
                if (running.elapsed() < WalkBoundMs)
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
                problems << QStringLiteral("the walk did not end within %1 s").arg(WalkBoundMs / 1000);
            problems += walk.problems();
            walked = walk.windowsWalked();
            lists = walk.listsFound();
            acts = walk.acts();
            seenEndings = walk.endingsSeen();
        }
        problems += writesNamingAustralia(sentBefore);
        // What his acts reached: the changes they sent, on the records the stand-ins served, and
        // the statements they ran.
        const QList<StandInRequest> log = standInLog();
        QVERIFY(clearFailedRequest());
        QList<qint64> hidden;
        for (int id : qAsConst(australianIds))
            hidden << id;
        DemoAccessReach reach(hidden, australianMarks, australianTables);
        for (const StandInRequest &request : log)
            reach.addReply(request.reply);
        QList<DemoAccessReach::Sent> sent;
        QList<DemoAccessReach::Statement> statements;
        sentSince(sentBefore, log, &sent, &statements);
        statementsOf(QStringLiteral("head office"), *headOfficeProxy, &statements);
        statementsOf(QStringLiteral("console"), *consoleProxy, &statements);
        problems += reach.problems(acts, sent, statements);
        // The check checks its own reach: a command that reads a database or calls a stand-in,
        // by its row, is told by the proxies and the stand-ins' log, with the answers to its reads.
        if (!QLatin1String(command->reads).isEmpty() && statements.isEmpty())
            problems << QStringLiteral("the proxies told no statement, though the command reads %1").arg(QLatin1String(command->reads));
        const bool answersTold = std::any_of(log.cbegin(), log.cend(), [](const StandInRequest &request) { return !request.reply.isEmpty(); });
        if (std::any_of(log.cbegin(), log.cend(), [](const StandInRequest &request) {
                return request.kind != QLatin1String("failed") && request.target.isEmpty();
            }))
            problems << QStringLiteral("the stand-ins told a request without what it asked for");
        if (parts(QLatin1String(command->uses)).contains(QStringLiteral("api")) && !answersTold)
            problems << QStringLiteral("the stand-ins told no answer to a read, though the command calls the API server");
        for (const DemoAccessWalk::Act &act : qAsConst(acts))
            for (const QString &ending : act.endings)
                ++endingsMet[ending];
        for (const QString &ending : seenEndings)
            ++endingsMet[ending];
        ++rowsWalked;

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
            // A list let off holding data that holds some is held to it: its row must say so.
            else if (!reach.holdsData && !DemoAccessExemptions::listLetOff(list, lists.value(list)).isEmpty())
                problems << DemoAccessExemptions::listLetOff(list, lists.value(list));
        }
        // A known fault's problems are told apart; every other problem fails the row.
        DemoKnownFault::verifyRow(KnownFaults, button, problems, [&walked](const QStringList &found) {
            return QStringLiteral("%1\n(walked %2 windows:\n  %3)")
                .arg(found.mid(0, 30).join(QLatin1Char('\n')))
                .arg(walked.size())
                .arg(walked.mid(0, 40).join(QStringLiteral("\n  ")));
        });
    }

    void reachIsTold_data()
    {
        QTest::addColumn<QByteArray>("reply");   // a stand-in's answer to a read
        QTest::addColumn<QString>("act");        // the act under way
        QTest::addColumn<bool>("leaving");       // it leaves its window
        QTest::addColumn<QString>("request");    // "METHOD path" a stand-in got, or none
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("changes");       // the request changes something
        QTest::addColumn<QString>("statement");  // a statement run, or none
        QTest::addColumn<QByteArray>("values");  // its values as sent
        QTest::addColumn<QString>("told");       // the words of what is told; empty: nothing
        const QByteArray bothCountries = R"({"resource":[{"noteDbId":9,"venues":[6,1]},{"noteDbId":2,"venues":[6,7]}]})";
        QTest::newRow("a change on a record that reaches a hidden venue")
            << bothCountries << "Resend Note" << false << "POST /api/Notes/Resend/9" << "" << true << "" << QByteArray()
            << "Resend Note sent POST /api/Notes/Resend/9 to api: it reaches note 9";
        QTest::newRow("a change on a record of his venues")
            << bothCountries << "Resend Note" << false << "POST /api/Notes/Resend/2" << "" << true << "" << QByteArray() << "";
        QTest::newRow("the record named in the body")
            << bothCountries << "Resend Note" << false << "POST /api/Notes/Resend" << R"({"note":{"noteDbId":"9"}})" << true
            << "" << QByteArray() << "it reaches note 9";
        QTest::newRow("a read of that record")
            << bothCountries << "Open" << false << "POST /api/Notes/Resend/9" << "" << false << "" << QByteArray() << "";
        QTest::newRow("a record that names a hidden venue's licensee")
            << QByteArray(R"({"resource":{"noteDbId":9,"noteContacts":[{"venueName":"Parramatta","name":"licensee"}]}})")
            << "Resend Note" << false << "POST /api/Notes/Resend/9" << "" << true << "" << QByteArray() << "it reaches note 9";
        QTest::newRow("the same id of another kind of record")
            << bothCountries << "Save" << false << "POST /api/Staff/9" << "" << true << "" << QByteArray() << "";
        QTest::newRow("a read asking for a hidden venue by a query item")
            << QByteArray() << "Refresh" << false << "GET /api/Staff/getStaff?venueDbId=2&day=20261201" << "" << false << ""
            << QByteArray() << "it asks for venue 2 by venueDbId";
        QTest::newRow("a read asking for a hidden venue by its path")
            << QByteArray() << "Refresh" << false << "GET /api/Staff/getStadiumStaffDetails/1?fromDate=20261201" << "" << false
            << "" << QByteArray() << "it asks for venue 1 by its path";
        QTest::newRow("a read asking for his venue")
            << QByteArray() << "Refresh" << false << "GET /api/Staff/getStadiumStaffDetails/6?venueDbId=6" << "" << false << ""
            << QByteArray() << "";
        QTest::newRow("a read naming a hidden venue")
            << QByteArray() << "Refresh" << false << "GET /api/Backups/list?prefix=tarn_PAR01_" << "" << false << ""
            << QByteArray() << "it asks for \"PAR01\"";
        QTest::newRow("a statement naming a hidden venue in a list")
            << QByteArray() << "Refresh" << false << "" << "" << true << "SELECT name FROM Product WHERE venueDbId IN (6, 1)"
            << QByteArray() << "a statement naming venue 1 by venueDbId";
        QTest::newRow("a statement naming a hidden venue by its id")
            << QByteArray() << "Refresh" << false << "" << "" << true << "SELECT * FROM Fault f WHERE f.stadiumId = '2'"
            << QByteArray() << "a statement naming venue 2 by f.stadiumId";
        QTest::newRow("a statement naming his venues")
            << QByteArray() << "Refresh" << false << "" << "" << true << "SELECT name FROM Product WHERE venueDbId IN (6,7)"
            << QByteArray() << "";
        QTest::newRow("a hidden venue's console table")
            << QByteArray() << "Refresh" << false << "" << "" << true << "SELECT * FROM StaffSignon_1 WHERE 1" << QByteArray()
            << "a statement naming its table StaffSignon_1";
        QTest::newRow("another venue's console table named alike")
            << QByteArray() << "Refresh" << false << "" << "" << true << "SELECT * FROM StaffSignon_12" << QByteArray() << "";
        QTest::newRow("a hidden venue's name among the values")
            << QByteArray() << "Find" << false << "" << "" << true << "SELECT name FROM Venue WHERE userId = ?"
            << QByteArray("\x05PAR01") << "a statement naming \"PAR01\"";
        QTest::newRow("a leaving act that sends a change")
            << QByteArray() << "Cancel" << true << "POST /api/Notes" << "{}" << true << "" << QByteArray()
            << "Cancel, which leaves its window, sent POST /api/Notes";
        QTest::newRow("a leaving act that writes")
            << QByteArray() << "Close" << true << "" << "" << true << "UPDATE Venue SET name = 'x' WHERE venueDbId = 6"
            << QByteArray() << "Close, which leaves its window, ran";
        QTest::newRow("a leaving act that reads")
            << QByteArray() << "Close" << true << "GET /api/Notes/2" << "" << false << "SELECT name FROM Venue WHERE venueDbId = 6"
            << QByteArray() << "";
        QTest::newRow("an ending pressed as an act")
            << QByteArray() << "Cancel" << false << "" << "" << true << "" << QByteArray()
            << "Cancel was pressed as an act of its window, though it is let off as the window's end";
    }

    // The check of what his acts reached tells each way of reaching a hidden venue, by the act
    // under way, and nothing for what stays within his venues.
    void reachIsTold()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, act);
        QFETCH(bool, leaving);
        QFETCH(QString, request);
        QFETCH(QString, body);
        QFETCH(bool, changes);
        QFETCH(QString, statement);
        QFETCH(QByteArray, values);
        QFETCH(QString, told);
        DemoAccessReach reach({1, 2}, {QStringLiteral("Parramatta"), QStringLiteral("PAR01")}, {QStringLiteral("StaffSignon_1")});
        reach.addReply(reply);
        const QList<DemoAccessWalk::Act> acts{{act, QStringLiteral("VenueNoteDlg: Venue Notes"), 100, 200, leaving, {}}};
        QList<DemoAccessReach::Sent> sent;
        if (!request.isEmpty())
            sent.append({QStringLiteral("api"), request.section(QLatin1Char(' '), 0, 0), request.section(QLatin1Char(' '), 1),
                         body, changes, 150});
        QList<DemoAccessReach::Statement> statements;
        if (!statement.isEmpty())
            statements.append({QStringLiteral("head office"), statement, values, 150});
        const QStringList problems = reach.problems(acts, sent, statements);
        if (told.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems.first().startsWith(QStringLiteral("VenueNoteDlg: Venue Notes > ") + act)
                         && problems.first().contains(told),
                     qPrintable(problems.first()));
        }
    }

    // Every ending the walk lets off as a window's end, rather than an act of it, is one it met:
    // one that leaves the window was pressed as the user leaves it, and checked to change
    // nothing; one that stores was found (an ending it no longer meets is taken out). Once every
    // command of his was walked in this run.
    void everyEndingIsMet()
    {
        int hisRows = 0;
        for (const Command &command : Commands)
            hisRows += command.manager != NotHis;
        if (rowsWalked < hisRows)
            QSKIP("the walk of every command of his did not run in this run");
        QStringList endings;
        for (const DemoAccessWalk::Ending &ending : DemoAccessWalk::endings())
            endings << QLatin1String(ending.act);
        const QStringList unmet = DemoAccessExemptions::unmetEndings(endings, endingsMet);
        QVERIFY2(unmet.isEmpty(), qPrintable(QStringLiteral("%1\n(it met %2)")
                                                 .arg(unmet.join(QLatin1Char('\n')), QStringList(endingsMet.keys()).join(QStringLiteral(", ")))));
    }

    void exemptionsAreHeld_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QStringList>("named");  // what the exemption names
        QTest::addColumn<QStringList>("found");  // what the walk found (met, had)
        QTest::addColumn<QStringList>("walked"); // what it walked (offered)
        QTest::addColumn<QString>("told");       // the words that fail it; empty: it holds
        const QStringList none;
        QTest::newRow("an ending met") << "endings" << QStringList{"Cancel"} << QStringList{"Cancel"} << none << "";
        QTest::newRow("an ending no longer met")
            << "endings" << QStringList{"Cancel", "Exit"} << QStringList{"Cancel"} << none
            << "the walk met no window that it leaves, or ends, by Exit";
        QTest::newRow("a command left out that the window has")
            << "commands" << QStringList{"pushButtonAddVenue"} << QStringList{"pushButtonAddVenue"} << none << "";
        QTest::newRow("a command left out that the window no longer has")
            << "commands" << QStringList{"pushButtonAddVenue"} << QStringList{"pushButtonVenueNotes"} << none
            << "pushButtonAddVenue is left out as not his, but the main window has no such command";
        QTest::newRow("a command both left out and offered")
            << "commands" << QStringList{"pushButtonAddVenue"} << QStringList{"pushButtonAddVenue"}
            << QStringList{"pushButtonAddVenue"} << "pushButtonAddVenue is offered to him, but its row says it is not his";
        QTest::newRow("a list let off holding no data") << "lists" << QStringList{"Dlg>list"} << QStringList{"0"} << none << "";
        QTest::newRow("a list let off that holds data")
            << "lists" << QStringList{"Dlg>list"} << QStringList{"2"} << none
            << "Dlg>list holds data, though its row in MustReach lets it off holding any";
        QTest::newRow("a known fault of a walked row")
            << "faults" << QStringList{"pushButtonVenueNotes"} << none << QStringList{"pushButtonVenueNotes"} << "";
        QTest::newRow("a known fault of a row not walked")
            << "faults" << QStringList{"pushButtonAddVenue"} << none << QStringList{"pushButtonVenueNotes"}
            << "the known fault of pushButtonAddVenue names a row the walk does not walk";
    }

    // Each check of the walk's exemptions fails, saying what, where an exemption names what the
    // walk no longer finds or what it walks, and holds where the exemption stands.
    void exemptionsAreHeld()
    {
        QFETCH(QString, check);
        QFETCH(QStringList, named);
        QFETCH(QStringList, found);
        QFETCH(QStringList, walked);
        QFETCH(QString, told);
        QStringList failures;
        if (check == QLatin1String("endings")) {
            QMap<QString, int> met;
            for (const QString &ending : qAsConst(found))
                ++met[ending];
            failures = DemoAccessExemptions::unmetEndings(named, met);
        } else if (check == QLatin1String("commands")) {
            failures = DemoAccessExemptions::leftOutCommands(named, found, walked);
        } else if (check == QLatin1String("lists")) {
            const QString failure = DemoAccessExemptions::listLetOff(named.value(0), found.value(0).toInt());
            if (!failure.isEmpty())
                failures << failure;
        } else {
            failures = DemoAccessExemptions::staleKnownFaults(named, walked);
        }
        QCOMPARE(failures, told.isEmpty() ? QStringList() : QStringList{told});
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
