#include "DemoFlowSession.h"

#include "Database.h"
#include "DemoActSteps.h"
#include "DemoCommandTable.h"
#include "MysqlDropProxy.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "StatementSummary.h"
#include "TARNAdmin.h"
#include "TestDatabase.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <chrono>

qint64 steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool saysNotMade(const QString &text)
{
    static const QRegularExpression notMade(QStringLiteral("\\b(NOT|not been|could not|cannot|failed|unable)\\b"));
    return notMade.match(text).hasMatch();
}

namespace {

// The statements a proxy passed, as traffic.
void addDatabaseTraffic(const QString &database, const QList<MysqlDropProxy::Command> &commands, QList<Traffic> *traffic)
{
    QSet<QString> temporary;
    // The connections within a transaction now.
    QSet<int> transacting;
    for (const MysqlDropProxy::Command &command : commands) {
        const bool runs = command.description.startsWith(QLatin1String("query:"))
                          || command.description == QLatin1String("execute");
        if (!runs || command.statement.isEmpty())
            continue;
        const StatementSummary statement(command.statement);
        if (statement.kind() == QLatin1String("BEGIN") || statement.kind() == QLatin1String("START"))
            transacting.insert(command.connection);
        else if (statement.kind() == QLatin1String("COMMIT") || statement.kind() == QLatin1String("ROLLBACK"))
            transacting.remove(command.connection);
        if (statement.createsTemporaryTable())
            temporary.insert(statement.target());
        QStringList tables = statement.sources();
        if (!statement.target().isEmpty())
            tables << statement.target();
        const bool housekeeping = !tables.isEmpty() && std::all_of(tables.cbegin(), tables.cend(), [](const QString &table) {
            return table == QLatin1String("WriteAttempt") || table.startsWith(QLatin1String("information_schema."));
        });
        if (housekeeping)
            continue;
        Traffic entry;
        entry.at = command.at;
        entry.failed = command.failed;
        entry.identity = command.statement + QLatin1Char('\n') + QString::fromLatin1(command.values.toHex());
        entry.statement = command.statement;
        entry.connection = command.connection;
        entry.inTransaction = transacting.contains(command.connection);
        const QString named = database + QStringLiteral(": ") + statement.text();
        // A statement that names no table reads no data: the connection's probe ("SELECT 1"),
        // its id.
        const bool fillsTemporary = temporary.contains(statement.target()) && !statement.sources().isEmpty();
        if ((statement.isQuery() && !statement.sources().isEmpty()) || fillsTemporary)
            entry.read = named;
        else if (statement.changesRows() && !temporary.contains(statement.target()))
            entry.change = named;
        else
            continue;
        traffic->append(entry);
    }
}

} // namespace

DemoFlowSession::DemoFlowSession() = default;

DemoFlowSession::~DemoFlowSession() = default;

void DemoFlowSession::connectThroughProxies()
{
    QString error;
    QVERIFY2(passDatabasesThrough(&headOfficeProxy, &consoleProxy, &error), qPrintable(error));
}

void DemoFlowSession::stopProxies()
{
    consoleProxy.reset();
    headOfficeProxy.reset();
}

QList<Traffic> DemoFlowSession::trafficOf(const QList<StandInRequest> &requests) const
{
    QList<Traffic> traffic;
    for (const StandInRequest &request : requests) {
        if (isCleanUpCall(request))
            continue;
        Traffic entry;
        entry.at = request.at;
        const QString named = request.service + QStringLiteral(": ") + request.description;
        entry.identity = named;
        entry.reply = request.reply;
        entry.target = request.target;
        if (request.kind == QLatin1String("failed")) {
            entry.failed = true;
            entry.read = named;
        } else if (request.kind == QLatin1String("read")) {
            entry.read = named;
        } else if (request.description.contains(QLatin1String("email_send_support.php"))) {
            entry.mail = true;
        } else {
            entry.change = named;
        }
        traffic.append(entry);
    }
    addDatabaseTraffic(QStringLiteral("db"), headOfficeProxy->commandLog(), &traffic);
    addDatabaseTraffic(QStringLiteral("console"), consoleProxy->commandLog(), &traffic);
    std::stable_sort(traffic.begin(), traffic.end(), [](const Traffic &a, const Traffic &b) { return a.at < b.at; });
    return traffic;
}

FlowRun DemoFlowSession::runFlow(const ReadFlow &flow, bool venueChosen, const AfterAct &afterAct)
{
    const Command *command = commandOf(QLatin1String(flow.button));
    Row row = administratorRow(QLatin1String(command->button), QLatin1String(command->opens),
                               QLatin1String(command->steps), QLatin1String(command->shows), command->minimum,
                               QLatin1String(command->uses));
    if (!venueChosen)
        row.venue = QStringLiteral("-");
    else if (qstrlen(flow.venues) > 0)
        row.venue = row.pick = QLatin1String(flow.venues);
    row.boxes = QLatin1String(*flow.boxes ? flow.boxes : command->boxes);
    FlowRun result;
    const QList<ActStep> steps = actSteps(QLatin1String(flow.act), row.opens);
    int next = 0;
    int userStep = 0;
    // Set once the last step has been done (and whatever it opened answered).
    bool actDone = false;
    // Set where that step closed its window: afterAct is asked once the command has ended.
    bool afterClosedAct = false;
    const auto stepsIn = [&](QWidget *window) {
        const QString windowClass = QLatin1String(window->metaObject()->className());
        if (!result.shown.contains(windowClass)) {
            result.shown.insert(windowClass, shownData(window));
            result.marksOverData += dataUnderMarks(window);
        }
        // A step that closes the window leaves the steps that follow to the next window of
        // its class (a question asked after another).
        while (next < steps.size() && steps.at(next).window == windowClass && window->isVisible()) {
            if (next == 0)
                result.actBegan = steadyNow();
            result.stepsBegan << steadyNow();
            ++userStep;
            const int step = next++;
            doActStep(window, steps.at(step), &result.stepTrouble);
            actDone = next >= steps.size();
            // Only where the last step itself was done: a step that opened a window whose
            // steps ended the act (a dialog opened from a list) returns here after them.
            if (step != steps.size() - 1 || !afterAct)
                continue;
            // A last step that closed its window (a dialog accepted) leaves the work to the
            // code that opened it, which goes on once the window's own loop has ended: the
            // first press is told only when the command has ended.
            if (!window->isVisible()) {
                afterClosedAct = true;
                continue;
            }
            // Once, after the last step: pressed again where the window still stands, as a
            // user who goes on does (a box that asks is answered yes).
            if (afterAct(window, 1) && window->isVisible()) {
                result.againBegan = steadyNow();
                ++userStep;
                actDone = false;
                doActStep(window, steps.last(), &result.stepTrouble);
                actDone = true;
                afterAct(window->isVisible() ? window : nullptr, 2);
            }
        }
    };
    row.inspect = stepsIn;
    row.answerWindow = answerWithSteps(steps, next, stepsIn);
    // Once the act is done, the user leaves: a window that asks to save first is told no.
    row.answerBox = [&](QMessageBox *box) {
        QAbstractButton *retry = box->button(QMessageBox::Retry);
        if (retry && beforeRetry) {
            beforeRetry();
            UserDuringWork::click(retry);
            return true;
        }
        QAbstractButton *no = box->button(QMessageBox::No);
        if (!actDone || !no)
            return false;
        UserDuringWork::click(no);
        return true;
    };
    row.inspectBox = [&](QMessageBox *box) {
        result.boxes.append({box->windowTitle(), box->text(), box->detailedText(), userStep, steadyNow()});
    };
    // A command without steps acts when it is pressed.
    if (steps.isEmpty())
        result.actBegan = steadyNow();
    const int sentBefore = sentTo().size();
    result.command = press(row);
    if (afterClosedAct)
        afterAct(nullptr, 1);
    result.traffic = trafficOf(result.command.requests);
    result.sent = sentTo().mid(sentBefore);
    QStringList reportFiles;
    for (const QUrl &url : openedUrls->urls())
        if (url.isLocalFile() && QStringList{"pdf", "csv", "html"}.contains(QFileInfo(url.toLocalFile()).suffix()))
            reportFiles << url.toLocalFile();
    for (const QString &file : result.command.savedFiles)
        if (QFileInfo(file).size() > 0)
            reportFiles << file;
    for (const QString &file : qAsConst(reportFiles)) {
        result.reports << QFileInfo(file).fileName();
        result.reportText += reportText(file);
    }
    for (int i = next; i < steps.size(); ++i)
        result.stepTrouble << QStringLiteral("no window %1 came for \"%2\"").arg(steps.at(i).window, steps.at(i).action);
    QString putBackError;
    if (qstrlen(flow.headOfficePutBack) > 0 && !headOffice->execute(QLatin1String(flow.headOfficePutBack), &putBackError))
        result.stepTrouble << QStringLiteral("what the act changed could not be put back: ") + putBackError;
    if (result.command.overran)
        result.stepTrouble << QStringLiteral("it did not end ") + result.command.overrun;
    return result;
}

void DemoFlowSession::startRow(const ReadFlow &flow)
{
    const QString user = QStringLiteral("demo");
    TARNAdmin *window = chooseVenue(user, venueText(user));
    QVERIFY(window);
    // A row before may have failed the read of the venue as it was chosen: the list still
    // shows it chosen, but it is not current. The row starts as a user who chooses it anew.
    const int chosenId = venueId(venueText(user));
    if (window->database()->venueId != chosenId) {
        QVERIFY(chooseVenue(user, pickText(user)));
        QVERIFY(chooseVenue(user, venueText(user)));
        QCOMPARE(window->database()->venueId, chosenId);
    }
    if (qstrlen(flow.consolePutBack) > 0)
        QVERIFY2(console->execute(QLatin1String(flow.consolePutBack)), flow.consolePutBack);
    standInLog();
    headOfficeProxy->reset();
    consoleProxy->reset();
}

QString DemoFlowSession::reportText(const QString &file)
{
    if (file.endsWith(QLatin1String(".pdf")))
        return PdfReadBack::text(file);
    QFile report(file);
    return report.open(QIODevice::ReadOnly) ? QString::fromUtf8(report.readAll()) : QString();
}

QString DemoFlowSession::boxLines(const QList<FlowRun::Box> &boxes)
{
    QStringList lines;
    for (const FlowRun::Box &box : boxes)
        lines << QStringLiteral("%1: %2").arg(box.title, box.text.left(100));
    return lines.join(QStringLiteral(" | "));
}
