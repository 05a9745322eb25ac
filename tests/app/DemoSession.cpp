#include "DemoSession.h"

#include "BackgroundSend.h"
#include "CallByName.h"
#include "ConfiguredCaTrust.h"
#include "DemoShownData.h"
#include "DeploymentConfig.h"
#include "HtmlEditor.h"
#include "HttpRequestRunner.h"
#include "LoginAnswer.h"
#include "ModalAnswerer.h"
#include "ModelSearch.h"
#include "MysqlDropProxy.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "ProgramReplies.h"
#include "QtApplication.h"
#include "TARNAdmin.h"
#include "TestBudgets.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// Clicks the button (or closes the box by its escape answer) that a user takes to go on.
void answerBox(QMessageBox *box)
{
    QAbstractButton *answer = nullptr;
    for (QAbstractButton *offered : box->buttons())
        if (!answer && box->buttonRole(offered) == QMessageBox::YesRole)
            answer = offered;
    if (!answer)
        answer = box->defaultButton() ? box->defaultButton() : box->escapeButton();
    if (answer)
        UserDuringWork::click(answer);
    else
        TARN_CALL_BY_NAME(box, "accept");
}

// Accepts a step of a command as offered (a day, a list to check), picking a venue where the
// step asks for one.
void acceptStep(QWidget *dialog, const QString &pick)
{
    auto *view = dialog->findChild<QTreeView *>();
    if (!pick.isEmpty() && view) {
        const QModelIndex venue = findItemText(view->model(), pick);
        if (venue.isValid())
            UserDuringWork::clickItem(view, venue);
    }
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    if (ok && ok->isVisible() && ok->isEnabled())
        UserDuringWork::click(ok);
    else
        TARN_CALL_BY_NAME(dialog, "accept");
}

// The first day of the month before the one the calendar shows, picked as a user does:
// the previous-month arrow, then the day.
void pickFirstOfLastMonth(QCalendarWidget *calendar)
{
    if (auto *back = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        UserDuringWork::click(back);
    UserDuringWork::clickDate(calendar, QDate(calendar->yearShown(), calendar->monthShown(), 1));
}

// Data that comes from work in the background is waited for this long at most (a hang, as
// its calls are answered); any other is there when the dialog shows.
const int BackgroundDataWaitMs = TestBudgets::AnsweredCallMs;
// The stand-ins make their databases before they say they are ready: the wait ends when they
// do, so its bound only ends a hang. Several starting side by side under the sanitizer on a
// busy machine take well over a minute.
const int StandInsReadyMs = 180000;
// A command that has not ended by then is ended by closing what it left open. Generous, as it
// costs nothing when met: a machine busy with a build of its own made Daily Sales take more
// than a minute. In the sanitizer build, as many times as long as its limits are: its slow
// unwinding makes each read of a year of sales history take some 45 s at a load of 15, and
// the sales history read afresh after a failed read ran past 120 s there.
const int CommandBudgetMs = 120000 * TestBudgets::SanitizerLimitFactor;

} // namespace

const char *const FailingServiceText = "The demo made this service fail.";

bool namesTheFailure(const QString &text)
{
    static const QRegularExpression status(QStringLiteral("\\b500\\b|Internal Server Error"));
    return text.contains(QLatin1String(FailingServiceText)) || status.match(text).hasMatch();
}

DemoSession::DemoSession() = default;

DemoSession::~DemoSession() = default;

void DemoSession::startDemo()
{
    // The demo's user reads a window in a short double-click time, and clicks in it after that
    // (UserDuringWork): the commands go through many windows, and what these tests check has
    // nothing to do with double clicks.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(QuickReaderMs);
    // The summary editor's page answers its read-back; the program's 5 s are no bound for a
    // loaded machine.
    HtmlEditor::toHtmlTimeoutMs = TestBudgets::AnsweredCallMs;
    // No demo test is about a call's time-out, and some calls' own are 3 s (the lists of an
    // item's menu): a loaded machine's stand-ins answer them late, which is no fault.
    Kalvex::setWaitFloorForTesting(TestBudgets::AnsweredCallMs);
    headOffice = new TestDatabase({QStringLiteral("database/schema/headoffice.sql"),
                                   QStringLiteral("deploy/demo-data.sql")});
    if (!TestDatabase::serverConfigured())
        QSKIP(qPrintable(headOffice->unavailableReason()));
    // With a server, demo data that does not load is a fault of the demo.
    QVERIFY2(headOffice->isAvailable(), qPrintable(headOffice->unavailableReason()));
    console = new TestDatabase(QStringList());
    QVERIFY2(console->isAvailable(), qPrintable(console->unavailableReason()));
    QVERIFY(demoDir.isValid());
    openedUrls = std::make_unique<OpenedUrlRecorder>();

    QSqlQuery australia(headOffice->connection());
    QVERIFY(australia.exec(QStringLiteral("SELECT venueDbId, name, userId FROM Venue WHERE country = 'Australia'")));
    while (australia.next())
        australianMarks << australia.value(1).toString() << australia.value(2).toString()
                        << QStringLiteral("TRN-%1-").arg(australia.value(0).toInt(), 2, 10, QLatin1Char('0'));
    QVERIFY(!australianMarks.isEmpty());
    QSqlQuery times(headOffice->connection());
    QVERIFY(times.exec(QStringLiteral("SELECT venueDbId, invoiceLastGeneratedDateTimeUTC, gmtOffsetHours FROM Venue")));
    while (times.next()) {
        loadedInvoiceTimes.insert(times.value(0).toInt(), times.value(1));
        loadedTimeOffsets.insert(times.value(0).toInt(), times.value(2));
    }

    // The stand-ins answer from a copy of the routes, which a test may make fail.
    const QString source = TestEnvironment::sourceDir();
    routesDir = demoDir.filePath(QStringLiteral("routes"));
    QVERIFY(QDir().mkpath(routesDir));
    const QDir sourceRoutes(source + QStringLiteral("/deploy/demo-services/routes"));
    for (const QString &file : sourceRoutes.entryList({QStringLiteral("*.json")}, QDir::Files))
        QVERIFY(QFile::copy(sourceRoutes.filePath(file), routesDir + QLatin1Char('/') + file));

    // The stand-ins prove themselves with the demo's CA as run.sh makes it, made with the build.
    const QString caDir = QStringLiteral(TARN_DEMO_CA_DIR);
    QVERIFY2(QFileInfo::exists(caDir + QStringLiteral("/server.crt")), qPrintable(caDir));

    const QString config = demoDir.filePath(QStringLiteral("deployment.ini"));
    failedRequestFile = demoDir.filePath(QStringLiteral("failed-request.json"));
    // Under the sanitizer the stand-ins unwind each allocation's stack the fast way: the slow
    // unwinder, which the program's leak reports need, made their large replies (a month of
    // detailed orders) slower than the program waits for an answer on a busy machine.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS"))
                               + QStringLiteral(":fast_unwind_on_malloc=1"));
    services.setProcessEnvironment(environment);
    services.start(QStringLiteral(TARN_DEMO_SERVICES_PROGRAM),
                   {"--ca-dir", caDir, "--routes", routesDir,
                    "--example-config", source + "/deploy/deployment.example.ini",
                    "--config-out", config, "--data-dir", demoDir.path(),
                    "--db-host", headOffice->host(), "--db-port", QString::number(headOffice->port()),
                    "--db-user", headOffice->user(), "--db-password", headOffice->password(),
                    "--headoffice", headOffice->databaseName(), "--console", console->databaseName(),
                    "--console-schema", source + "/database/schema/console.sql",
                    "--console-data", source + "/deploy/demo-services/console-demo-data.sql",
                    "--console-venue-data", source + "/deploy/demo-services/console-demo-venue.sql",
                    "--log-requests", "--fail-request", failedRequestFile});
    QElapsedTimer started;
    started.start();
    QVERIFY2(services.waitForStarted(StandInsReadyMs), "the demo's stand-ins did not start");
    while (!services.canReadLine() && services.state() == QProcess::Running && started.elapsed() < StandInsReadyMs)
        services.waitForReadyRead(200);
    QVERIFY2(services.readLine().trimmed() == "ready",
             qPrintable(QStringLiteral("the demo's stand-ins were not ready after %1 ms: %2")
                            .arg(started.elapsed())
                            .arg(QString::fromLocal8Bit(services.readAllStandardError()))));

    // The program reads the file as it would at its start, and trusts the demo CA from it.
    QVERIFY(DeploymentConfig::instance().load(config));
    QString caError;
    QVERIFY2(ConfiguredCaTrust::apply(&caError), qPrintable(caError));
}

void DemoSession::stopDemo()
{
    Kalvex::setWaitFloorForTesting(0);
    openedUrls.reset();
    signedInWindow.reset();
    // A clean-up that the main window started by itself may still be under way: its call ends
    // with the stand-in's answer, before the stand-ins stop.
    const QString callsLeft = ProgramReplies::callsLeftAfter(TestBudgets::AnsweredCallMs);
    if (services.state() == QProcess::Running) {
        services.terminate();
        services.waitForFinished(5000);
    }
    delete console;
    delete headOffice;
    QVERIFY2(callsLeft.isEmpty(), qPrintable(callsLeft));
}

bool DemoSession::passDatabasesThrough(std::unique_ptr<MysqlDropProxy> *headOfficeProxy,
                                       std::unique_ptr<MysqlDropProxy> *consoleProxy, QString *error)
{
    // A start that failed (no server, say) left no databases to pass through: its own failure
    // says why.
    if (!headOffice || !console || !headOffice->isAvailable() || !console->isAvailable()) {
        *error = QStringLiteral("the demo did not start");
        return false;
    }
    DeploymentConfig &config = DeploymentConfig::instance();
    if (!config.value(QStringLiteral("database/sslCa")).isEmpty()) {
        *error = QStringLiteral("the demo's database connection uses TLS");
        return false;
    }
    *headOfficeProxy = std::make_unique<MysqlDropProxy>(headOffice->host(), headOffice->port());
    *consoleProxy = std::make_unique<MysqlDropProxy>(console->host(), console->port());
    if (!(*headOfficeProxy)->isListening() || !(*consoleProxy)->isListening()) {
        *error = QStringLiteral("a proxy to the test's databases does not listen");
        return false;
    }
    config.setValue(QStringLiteral("database/host"), QStringLiteral("127.0.0.1"));
    config.setValue(QStringLiteral("database/port"), QString::number((*headOfficeProxy)->port()));
    config.setValue(QStringLiteral("consoleDatabase/ConsoleDbHost"), QStringLiteral("127.0.0.1"));
    config.setValue(QStringLiteral("consoleDatabase/ConsoleDbPort"), QString::number((*consoleProxy)->port()));
    return true;
}

TARNAdmin *DemoSession::signedIn(const QString &user)
{
    if (signedInWindow && signedInUser == user)
        return signedInWindow.get();
    signedInWindow.reset();
    ModalAnswerer answerer;
    answerLogin(answerer, user, QStringLiteral("demo"));
    signedInWindow = std::make_unique<TARNAdmin>();
    signedInUser = user;
    if (!signedInWindow->isStarted()) {
        signedInWindow.reset();
        return nullptr;
    }
    signedInWindow->show();
    // What signing in asked is no command's.
    standInRequests();
    return signedInWindow.get();
}

QSet<QString> DemoSession::standInRequests()
{
    QSet<QString> used;
    for (const StandInRequest &request : standInLog())
        if (request.kind != QLatin1String("failed") && !isCleanUpCall(request))
            used.insert(request.service);
    return used;
}

QList<StandInRequest> DemoSession::standInLog()
{
    // An automatic e-mail goes in the background: once it is done, it has reached the gateway.
    Kalvex::BackgroundSend::finishPending(TestBudgets::AnsweredCallMs);
    while (services.waitForReadyRead(20)) {
    }
    QList<StandInRequest> requests;
    while (services.canReadLine()) {
        // "request", the service, "read" or "change", the request, its target, the time;
        // "failed", the service, the request, the time; or "reply", the service, the request,
        // the answer's body in base64, the time: separated by tabs.
        const QStringList fields = QString::fromUtf8(services.readLine()).trimmed().split(QLatin1Char('\t'));
        if (fields.value(0) == QLatin1String("request") && fields.size() == 6)
            requests.append({fields.at(1), fields.at(2), fields.at(3), fields.at(5).toLongLong(), QByteArray(), fields.at(4)});
        else if (fields.value(0) == QLatin1String("failed") && fields.size() == 4)
            requests.append({fields.at(1), fields.at(0), fields.at(2), fields.at(3).toLongLong(), QByteArray(), QString()});
        else if (fields.value(0) == QLatin1String("reply") && fields.size() == 5)
            // An answer, told after its request: the first of that name still without one.
            for (StandInRequest &request : requests)
                if (request.service == fields.at(1) && request.description == fields.at(2) && request.reply.isEmpty()
                    && request.kind == QLatin1String("read")) {
                    request.reply = QByteArray::fromBase64(fields.at(3).toLatin1());
                    break;
                }
    }
    return requests;
}

bool DemoSession::isCleanUpCall(const StandInRequest &request)
{
    const QString path = request.description.section(QLatin1Char(' '), 1, 1);
    return path.startsWith(QLatin1String("/removeDuplicateEmptyOrders"))
           || path.startsWith(QLatin1String("/removePreBookedDuplicateErrors"));
}

QString DemoSession::venueText(const QString &user)
{
    return user == QLatin1String("nzmanager") ? QStringLiteral("Auckland (AKL01)") : QStringLiteral("Parramatta (PAR01)");
}

QString DemoSession::pickText(const QString &user)
{
    return user == QLatin1String("nzmanager") ? QStringLiteral("Christchurch (CHC01)") : QStringLiteral("Penrith (PEN01)");
}

int DemoSession::venueId(const QString &text) const
{
    QSqlQuery query(headOffice->connection());
    query.prepare(QStringLiteral("SELECT venueDbId FROM Venue WHERE CONCAT(name, ' (', userId, ')') = ?"));
    query.addBindValue(text);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

void DemoSession::addCommandColumns()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("noData");
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<QString>("uses");
    QTest::addColumn<QString>("reads");
    QTest::addColumn<QString>("sends");
    QTest::addColumn<QString>("check");
}

Row DemoSession::fetchRow()
{
    const auto text = [](const char *column) { return *static_cast<QString *>(QTest::qData(column, qMetaTypeId<QString>())); };
    Row row;
    row.user = text("user");
    row.button = text("button");
    row.opens = text("opens");
    row.steps = text("steps");
    row.shows = text("shows");
    row.minimum = *static_cast<int *>(QTest::qData("minimum", qMetaTypeId<int>()));
    row.noData = text("noData");
    row.boxes = text("boxes");
    row.uses = text("uses");
    row.reads = text("reads");
    row.sends = text("sends");
    row.check = text("check");
    return row;
}

QTestData &DemoSession::addRow(const Command &command, bool forTheManager, const QString &nameSuffix)
{
    const QString name = (forTheManager ? QStringLiteral("nzmanager ") : QString()) + QLatin1String(command.button) + nameSuffix;
    return QTest::newRow(qPrintable(name))
           << (forTheManager ? QStringLiteral("nzmanager") : QStringLiteral("demo")) << QString::fromLatin1(command.button)
           << QString::fromLatin1(command.opens) << QString::fromLatin1(command.steps)
           << QString::fromLatin1(command.shows) << command.minimum << QString::fromLatin1(command.noData)
           << QString::fromLatin1(command.boxes) << QString::fromLatin1(command.uses) << QString::fromLatin1(command.reads)
           << QString::fromLatin1(command.sends) << QString::fromLatin1(command.check);
}

Row DemoSession::administratorRow(const QString &button, const QString &opens, const QString &steps,
                                     const QString &shows, int minimum, const QString &uses)
{
    Row row;
    row.user = QStringLiteral("demo");
    row.button = button;
    row.opens = opens;
    row.steps = steps;
    row.shows = shows;
    row.minimum = minimum;
    row.uses = uses;
    return row;
}

bool DemoSession::changesData(const QString &button)
{
    for (const Command &command : Commands)
        if (button == QLatin1String(command.button))
            return command.changes;
    return false;
}

bool DemoSession::restoreInvoiceTimes(QString *error)
{
    if (!putBack(QStringLiteral("invoiceLastGeneratedDateTimeUTC"), loadedInvoiceTimes, error))
        return false;
    signedInWindow.reset();
    invoiceTimesMoved = false;
    return true;
}

bool DemoSession::restoreVenueTimes(QString *error)
{
    return putBack(QStringLiteral("gmtOffsetHours"), loadedTimeOffsets, error) && restoreInvoiceTimes(error);
}

bool DemoSession::putBack(const QString &column, const QMap<int, QVariant> &loaded, QString *error)
{
    for (auto venue = loaded.cbegin(); venue != loaded.cend(); ++venue) {
        QSqlQuery query(headOffice->connection());
        // The column is one of the test's own names.
        query.prepare(QStringLiteral("UPDATE Venue SET %1 = ? WHERE venueDbId = ?").arg(column));
        query.addBindValue(venue.value());
        query.addBindValue(venue.key());
        if (!query.exec()) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

QList<QPair<QString, QString>> DemoSession::sentTo() const
{
    QFile file(demoDir.filePath(QStringLiteral("sent-to-services.jsonl")));
    QList<QPair<QString, QString>> sent;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty()) {
                const QJsonObject entry = QJsonDocument::fromJson(line).object();
                sent.append({entry.value(QStringLiteral("service")).toString(), QString::fromUtf8(line)});
            }
    return sent;
}

void DemoSession::checkShown(QWidget *where, const Row &row, CommandRun *run)
{
    const int waitMs = parts(row.steps).contains(QStringLiteral("background")) ? BackgroundDataWaitMs : 0;
    for (const QString &name : parts(row.shows)) {
        QWidget *widget = where->findChild<QWidget *>(name);
        if (!widget) {
            run->problems << QStringLiteral("%1 has no %2").arg(row.opens, name);
            continue;
        }
        QElapsedTimer waited;
        waited.start();
        int items = dataItems(widget);
        // Once the user has been told of a fault, the data is not waited for, only the
        // view's word that it could not be read.
        while (items < row.minimum && waited.elapsed() < waitMs && (run->problems.isEmpty() || !saysNotRead(widget))) {
            QTest::qWait(20);
            items = dataItems(widget);
        }
        if (items < row.minimum) {
            run->problems << QStringLiteral("%1 shows %2 items, fewer than %3").arg(name).arg(items).arg(row.minimum);
            run->shortViews << name;
            if (!saysNotRead(widget))
                run->unmarkedViews << name;
        }
    }
}

int DemoSession::s_stepsTaken = 0;

void DemoSession::doSteps(QWidget *dialog, const QString &steps, CommandRun *run)
{
    for (const QString &step : parts(steps)) {
        ++s_stepsTaken;
        const QString action = step.section(QLatin1Char(':'), 0, 0);
        const QString name = step.section(QLatin1Char(':'), 1);
        if (action == QLatin1String("background")) {
            continue;
        } else if (action == QLatin1String("monthBack") || action == QLatin1String("sameDay")) {
            auto *calendar = dialog->findChild<QCalendarWidget *>(name);
            if (!calendar)
                run->problems << QStringLiteral("no calendar %1").arg(name);
            else if (action == QLatin1String("monthBack"))
                pickFirstOfLastMonth(calendar);
            else
                UserDuringWork::clickDate(calendar, calendar->selectedDate());
        } else if (auto *button = dialog->findChild<QAbstractButton *>(name)) {
            UserDuringWork::click(button);
        } else {
            run->problems << QStringLiteral("no button %1").arg(name);
        }
    }
}

void DemoSession::closeWindow(QWidget *window)
{
    // A dialog is rejected; another window is closed by its Close button.
    if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
        dialog->reject();
    auto *close = window->findChild<QPushButton *>(QStringLiteral("pushButtonClose"));
    if (window->isVisible() && close && close->isVisible() && close->isEnabled())
        UserDuringWork::click(close);
}

std::function<bool(QWidget *)> DemoSession::answerWithSteps(const QList<ActStep> &steps, const int &next,
                                                            std::function<void(QWidget *)> stepsIn)
{
    return [&steps, &next, stepsIn](QWidget *window) {
        if (next >= steps.size() || steps.at(next).window != QLatin1String(window->metaObject()->className()))
            return false;
        stepsIn(window);
        if (!qobject_cast<QMenu *>(window))
            closeWindow(window);
        return true;
    };
}

void DemoSession::checkFurther(QWidget *dialog, const Row &row, CommandRun *run)
{
    if (row.check == QLatin1String("backups")) {
        // Each venue's line counts the backups listed under it, and the total found counts
        // no more than the listed ones (for a user who sees every venue, the test venue's
        // too, which the list leaves out).
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeViewVenueBackups"));
        auto *total = dialog->findChild<QLabel *>(QStringLiteral("labelNumBackups"));
        const QAbstractItemModel *model = view ? view->model() : nullptr;
        int listed = 0;
        for (int r = 0; model && r < model->rowCount(); ++r) {
            const QModelIndex venue = model->index(r, 0);
            const QString line = model->index(r, 1).data().toString();
            const int backups = model->rowCount(venue);
            listed += backups;
            if (backups == 0 || !line.startsWith(QStringLiteral("Backups - %1 (Last tarn_").arg(backups)))
                run->problems << QStringLiteral("%1: %2 with %3 backups listed").arg(venue.data().toString(), line).arg(backups);
        }
        if (!total || (row.user == QLatin1String("nzmanager") ? total->text().toInt() != listed
                                                               : total->text().toInt() < listed))
            run->problems << QStringLiteral("Total Backups Found: %1, with %2 listed")
                                 .arg(total ? total->text() : QString()).arg(listed);
    } else if (row.check == QLatin1String("ordersInDates")) {
        // Each order shown was placed between the days asked for.
        auto *from = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetFrom"));
        auto *to = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetTo"));
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeViewProductOrders"));
        const QAbstractItemModel *model = view ? view->model() : nullptr;
        for (int r = 0; model && from && to && r < model->rowCount(); ++r) {
            const QString shown = model->index(r, 2).data().toString();
            const QDate day = QLocale::c().toDate(shown, QStringLiteral("ddd MMM d yyyy"));
            if (!day.isValid() || day < from->selectedDate() || day > to->selectedDate())
                run->problems << QStringLiteral("an order of %1 between %2 and %3")
                                     .arg(shown, from->selectedDate().toString(Qt::ISODate),
                                          to->selectedDate().toString(Qt::ISODate));
        }
    }
}

TARNAdmin *DemoSession::chooseVenue(const QString &user, const QString &venue)
{
    TARNAdmin *window = signedIn(user);
    auto *venues = window ? window->findChild<QWidget *>(QStringLiteral("widgetSelectVenueWidget")) : nullptr;
    auto *venueTree = venues ? venues->findChild<QTreeView *>(QStringLiteral("treeViewVenueFilter")) : nullptr;
    const QModelIndex venueIndex = venueTree ? findItemText(venueTree->model(), venue) : QModelIndex();
    if (!venueIndex.isValid())
        return nullptr;
    if (!venueTree->selectionModel()->isSelected(venueIndex))
        UserDuringWork::clickItem(venueTree, venueIndex);
    // What picking the venue asked is no command's.
    standInRequests();
    return window;
}

CommandRun DemoSession::press(const Row &row)
{
    CommandRun run;
    const QString venue = row.venue.isEmpty() ? venueText(row.user) : row.venue;
    TARNAdmin *mainWindow = row.venue == QLatin1String("-") ? signedIn(row.user) : chooseVenue(row.user, venue);
    if (!mainWindow) {
        run.problems << QStringLiteral("the main window did not start or has no venue ") + venue;
        return run;
    }
    TARNAdmin &window = *mainWindow;
    const QString pick = row.pick.isEmpty() ? pickText(row.user) : row.pick;
    auto *pushButton = window.findChild<QPushButton *>(row.button);
    if (!pushButton || !pushButton->isVisibleTo(&window) || !pushButton->isEnabled()) {
        run.problems << row.button + QStringLiteral(" cannot be pressed");
        return run;
    }

    const QStringList expected = parts(row.boxes);
    QStringList boxesSeen;
    // A box is the command's when its title (and the beginning of its text, where the row
    // gives one) is one the row expects.
    const auto expectedBox = [&expected](const QMessageBox *box) -> QString {
        for (const QString &spec : expected)
            if (spec.section(QLatin1Char('='), 0, 0) == box->windowTitle()
                && box->text().startsWith(spec.section(QLatin1Char('='), 1)))
                return spec;
        return QString();
    };
    bool opened = false;
    ModalAnswerer answerer;
    for (int i = 0; i < 16; ++i) {
        answerer.handle([&, this](QWidget *dialog) {
            const QString className = QString::fromLatin1(dialog->metaObject()->className());
            run.seen << className + QStringLiteral(": ") + dialog->windowTitle();
            if (className == row.opens) {
                opened = true;
                doSteps(dialog, row.steps, &run);
                checkShown(dialog, row, &run);
                checkFurther(dialog, row, &run);
                if (row.inspect)
                    row.inspect(dialog);
                run.texts << shownTexts(dialog);
                // Closing the dialog is a step of the user's: what the command reads then is
                // told apart. What the user did in it may have closed it already.
                ++s_stepsTaken;
                closeWindow(dialog);
            } else if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                const QString spec = expectedBox(box);
                boxesSeen << spec;
                run.texts << box->windowTitle() << box->text();
                run.boxTexts << box->text();
                if (spec.isEmpty())
                    run.problems << QStringLiteral("a box \"%1\": %2").arg(box->windowTitle(), box->text());
                if (row.inspectBox)
                    row.inspectBox(box);
                if (!row.answerBox || !row.answerBox(box))
                    answerBox(box);
            } else if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                // A user names a new file to save, in a folder of the test's own.
                static int savedFiles = 0;
                run.savedFiles << demoDir.filePath(QStringLiteral("saved-%1.csv").arg(++savedFiles));
                files->selectFile(run.savedFiles.last());
                if (auto *fileName = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    fileName->setText(run.savedFiles.last());
                TARN_CALL_BY_NAME(files, "accept");
            } else {
                run.texts << shownTexts(dialog);
                if (!row.answerWindow || !row.answerWindow(dialog))
                    acceptStep(dialog, pick);
            }
        });
    }
    // A command that waits for a window nobody answers is ended, and its row fails.
    bool overran = false;
    QTimer watchdog;
    watchdog.setInterval(200);
    QElapsedTimer running;
    // What stood open when the budget ran out, for the row's message.
    QStringList openAtOverrun;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (running.elapsed() < CommandBudgetMs)
            return;
        if (!overran) {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    openAtOverrun << QStringLiteral("%1 \"%2\"%3").arg(QLatin1String(window->metaObject()->className()),
                                                                     window->windowTitle(),
                                                                     window == QApplication::activeModalWidget()
                                                                         ? QStringLiteral(" (modal)") : QString());
        }
        overran = true;
        if (QWidget *modal = QApplication::activeModalWidget())
            TARN_CALL_BY_NAME(modal, "reject");
    });
    openedUrls->clear();
    const int sentBefore = sentTo().size();
    running.start();
    watchdog.start();
    UserDuringWork::click(pushButton);
    watchdog.stop();
    run.overran = overran;
    if (overran) {
        run.overrun = QStringLiteral("within %1 s (open then: %2)")
                          .arg(CommandBudgetMs / 1000)
                          .arg(openAtOverrun.isEmpty() ? QStringLiteral("nothing") : openAtOverrun.join(QStringLiteral(", ")));
        run.problems << QStringLiteral("the command did not end ") + run.overrun;
    }

    if (row.opens == QLatin1String("pdf")) {
        for (const QUrl &url : openedUrls->urls()) {
            const QFileInfo file(url.toLocalFile());
            if (file.suffix() == QLatin1String("pdf") && file.size() > 0) {
                opened = true;
                run.pdfText = PdfReadBack::text(file.filePath());
                run.texts << run.pdfText;
            }
        }
        // The report lists the chosen venue's equipment by serial number.
        const QRegularExpression serial(QStringLiteral("TRN-%1-\\d{3}").arg(venueId(venue), 2, 10, QLatin1Char('0')));
        QSet<QString> serials;
        for (auto match = serial.globalMatch(run.pdfText); match.hasNext();)
            serials.insert(match.next().captured());
        if (serials.size() < row.minimum)
            run.problems << QStringLiteral("the report lists %1 of the venue's items, fewer than %2")
                                .arg(serials.size()).arg(row.minimum);
    } else if (row.opens == QLatin1String("panel")) {
        opened = true;
        checkShown(&window, row, &run);
        if (auto *panel = window.findChild<QWidget *>(QStringLiteral("widgetTodayAtAGlance"))) {
            if (row.inspect)
                row.inspect(panel);
            run.texts << shownTexts(panel);
        }
    } else if (row.opens == QLatin1String("-")) {
        opened = true;
    }
    if (!opened) {
        run.problems << QStringLiteral("%1 did not open after %2").arg(row.opens, run.seen.join(QLatin1String(" | ")));
        run.shortViews << row.opens;
    }
    for (const QString &spec : expected)
        if (!boxesSeen.contains(spec))
            run.problems << QStringLiteral("the box \"%1\" did not come").arg(spec);
    if (!row.sends.isEmpty()) {
        const QString service = row.sends.section(QLatin1Char(':'), 0, 0);
        const QString text = row.sends.section(QLatin1Char(':'), 1);
        bool arrived = false;
        const auto sent = sentTo().mid(sentBefore);
        for (const auto &entry : sent)
            arrived |= entry.first == service && entry.second.contains(text);
        if (!arrived)
            run.problems << QStringLiteral("nothing with \"%1\" reached the %2 stand-in").arg(text, service);
    }
    Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
    if (app->busyScreen() && app->busyScreen()->isVisible())
        run.problems << QStringLiteral("a busy screen stayed up");
    run.requests = standInLog();
    for (const StandInRequest &request : qAsConst(run.requests))
        if (request.kind != QLatin1String("failed") && !isCleanUpCall(request))
            run.services.insert(request.service);
    const QString standInOutput = QString::fromUtf8(services.readAllStandardError());
    run.standInLines = standInOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

bool DemoSession::setFailing(const QString &service, bool failing, const QString &path)
{
    const QString source = TestEnvironment::sourceDir() + QStringLiteral("/deploy/demo-services/routes/");
    QFile original(source + service + QStringLiteral(".json"));
    if (!original.open(QIODevice::ReadOnly))
        return false;
    const QByteArray originalRoutes = original.readAll();
    QJsonArray answers = QJsonDocument::fromJson(originalRoutes).array();
    // The route answers with the failure; with no path, one route answers every request.
    const auto failed = [&path](const QJsonObject &route) {
        QJsonObject failure{{QStringLiteral("path"), path.isEmpty() ? QStringLiteral("*") : path},
                            {QStringLiteral("status"), 500},
                            {QStringLiteral("text"), QLatin1String(FailingServiceText)}};
        if (route.contains(QStringLiteral("method")))
            failure.insert(QStringLiteral("method"), route.value(QStringLiteral("method")));
        return failure;
    };
    if (failing && path.isEmpty())
        answers = QJsonArray{failed(QJsonObject())};
    for (int i = 0; failing && i < answers.size(); ++i)
        if (answers.at(i).toObject().value(QStringLiteral("path")).toString() == path)
            answers.replace(i, failed(answers.at(i).toObject()));
    QSaveFile routes(routesDir + QLatin1Char('/') + service + QStringLiteral(".json"));
    if (!routes.open(QIODevice::WriteOnly))
        return false;
    routes.write(failing ? QJsonDocument(answers).toJson() : originalRoutes);
    return routes.commit();
}

bool DemoSession::failRequest(const QString &service, const QString &description, int occurrence,
                              const StandInFailure &failure)
{
    QJsonObject headers;
    for (const auto &header : failure.headers)
        headers.insert(QString::fromLatin1(header.first), QString::fromLatin1(header.second));
    QJsonObject plan{{QStringLiteral("plan"), ++failuresPlanned},
                     {QStringLiteral("service"), service},
                     {QStringLiteral("request"), description},
                     {QStringLiteral("occurrence"), occurrence},
                     {QStringLiteral("status"), failure.status},
                     {QStringLiteral("text"), QString::fromUtf8(failure.body)},
                     {QStringLiteral("contentType"), QString::fromLatin1(failure.contentType)},
                     {QStringLiteral("headers"), headers}};
    if (failure.dropAnswer)
        plan.insert(QStringLiteral("dropAnswer"), true);
    if (!failure.member.isEmpty()) {
        plan.insert(QStringLiteral("member"), failure.member);
        if (failure.removeMember)
            plan.insert(QStringLiteral("remove"), true);
        else
            plan.insert(QStringLiteral("value"), failure.memberValue);
    }
    return writeRequestPlan(plan);
}

bool DemoSession::recordReplies()
{
    return writeRequestPlan({{QStringLiteral("plan"), ++failuresPlanned}, {QStringLiteral("recordReplies"), true}});
}

bool DemoSession::writeRequestPlan(const QJsonObject &plan)
{
    QSaveFile file(failedRequestFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(plan).toJson(QJsonDocument::Compact));
    return file.commit();
}

bool DemoSession::clearFailedRequest()
{
    return !QFileInfo::exists(failedRequestFile) || QFile::remove(failedRequestFile);
}
