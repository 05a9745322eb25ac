#include "AppTestMain.h"
#include "Database.h"
#include "DemoActSteps.h"
#include "DemoCommandTable.h"
#include "DemoFlowOutput.h"
#include "DemoFlowSession.h"
#include "DemoKnownFault.h"
#include "DemoMemberChange.h"
#include "DemoMemberReach.h"
#include "DemoReadFlows.h"
#include "DemoReadTable.h"
#include "DemoSession.h"
#include "DemoValueTaken.h"
#include "DemoViewChecks.h"
#include "DemoWallTime.h"
#include "HiddenTable.h"
#include "LoginAnswer.h"
#include "ModalAnswerer.h"
#include "MysqlDropProxy.h"
#include "ReplyMutation.h"
#include "ReplyReadObserver.h"
#include "StatementSummary.h"
#include "SummaryMaterial.h"
#include "TARNAdmin.h"
#include "TestDatabase.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QtTest>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

namespace {

// What the proxies answer a read made to fail with: the server's error, in words that tell
// the failure from any other.
const char *const FailedReadText = "The demo made this read fail.";

// Rows that fail today, each with the fault it shows and the words of the problems that show it
// (see DemoKnownFault).
const std::vector<DemoKnownFault> KnownFaults = {};

// Members by whose value a list shows only the records of the venues the user may see (the
// visible venues' filter, VisibleVenues): a record whose value names no venue he sees is left
// out by design, where any other record left out would be lost. A text of the member's type
// that names no venue (its name with a character put in) leaves its record out of the list,
// and so does a value of another type that the list would show as a text (a number), which
// names no venue either.
struct VenueFilteredMember
{
    const char *read;
    const char *member;
    const char *list; // "Class>view"
};

const VenueFilteredMember VenueFilteredMembers[] = {
    {"api: GET /api/Orders/ordersForCountry/Australia", "resource[0].venueName", "ProductOrdersDlg>treeViewProductOrders"},
    {"api: GET /api/Orders/ordersForCountry/Australia", "resource[1].venueName", "ProductOrdersDlg>treeViewProductOrders"},
    {"api: GET /api/Inventory/getStadiumInventoryAndInspectionInfo", "resource[1].stadiumName", "ManageConsoleDlg>treeView_inventory_Inventory"},
};

// The entry of a table of filtered members (VenueFilteredMembers, ProxyFilteredMembers) that
// names the member of the read; none where the table names it nowhere.
template <typename Filtered, std::size_t Entries>
const Filtered *filteredEntry(const Filtered (&table)[Entries], const QString &read, const QString &member)
{
    for (const Filtered &filtered : table)
        if (read == QLatin1String(filtered.read) && member == QLatin1String(filtered.member))
            return &filtered;
    return nullptr;
}

// Members by whose value a list's own filter keeps or hides a record (Manage Console's
// inventory shows the items of the types its boxes tick, by a proxy over its hidden type
// column): a record whose changed value does not pass the filter as the window has it when
// the row runs is left out by design, and one whose value passes is listed with it. The
// filter is the named proxy's between the list and its data (DemoListFilter).
struct ProxyFilteredMember
{
    const char *read;
    const char *member;
    const char *list; // "Class>view"
    const char *proxy; // its object name
};

const ProxyFilteredMember ProxyFilteredMembers[] = {
    {"api: GET /api/Inventory/getStadiumInventoryAndInspectionInfo", "resource[1].equipmentType",
     "ManageConsoleDlg>treeView_inventory_Inventory", "inventoryTypeProxy"},
};

// What the windows show with one record of a list ("Class>view") left out: the list one row
// shorter, and in each of its columns that showed the text, one cell fewer showing it (the
// record's own cells: its venue's name, or its type and a name holding the type).
QMap<QString, ShownData> withRecordLeftOut(QMap<QString, ShownData> shown, const QString &list, const QString &text)
{
    const QString window = list.section(QLatin1Char('>'), 0, 0);
    const QString view = list.section(QLatin1Char('>'), 1);
    if (!shown.contains(window))
        return shown;
    ShownData &data = shown[window];
    if (data.rows.value(view) > 0)
        --data.rows[view];
    for (auto place = data.places.begin(); place != data.places.end(); ++place) {
        if (!place.key().startsWith(view + QLatin1Char(' ')))
            continue;
        const auto cell = std::find_if(place->begin(), place->end(),
                                       [&text](const QString &shownText) { return DemoFlowOutput::textShowsText(shownText, text); });
        if (cell != place->end())
            place->erase(cell);
    }
    return shown;
}

} // namespace

// The ways a row makes a read or a change fail. Every way makes rows in every run
// (everyWayMakesRows): a way whose rows the generation no longer yields would leave the
// failures it stands for untried, with every part green.
namespace ReadFailureWays {
Q_NAMESPACE
enum Way {
    // The server's error with a message of its own: a database's error, a stand-in's 500 with
    // the demo's words.
    ServerError,
    // A statement that reads one record by its id finds none: the record is not there.
    RecordNotThere,
    // A read over several venues' console tables meets one venue whose table is not there (a
    // console damaged or half set up): the read must name that venue.
    VenueTableMissing,
    // The further ways of a stand-in, as FailureKinds answers them.
    HttpErrorWithoutSuccess,
    HttpErrorSayingSuccess,
    HttpErrorPage,
    HttpErrorEmpty,
    SignInPage,
    ListingErrorPage,
    GatewayErrorsAsText,
    GatewayErrorsAsObject,
    Redirect,
    EmptyReply,
    // A member of a healthy answer that the program reads, given a wrong value
    // (DemoMemberChange): the program tells the read as failed, or shows and uses the value as
    // the service sent it; a default never stands for it.
    MemberRemoved,
    MemberNull,
    MemberOfOtherType,
    MemberNegative,
    MemberBeyond32Bits,
    // Values a service may well send, which the flow must show and send as they came: a
    // number of more than six significant digits, a text holding a four-byte character, "?",
    // "#", "/" or "%" (or the text "..").
    MemberLongFraction,
    MemberFourByteCharacter,
    MemberDotSegment,
    MemberQuestionMark,
    MemberHash,
    MemberSlash,
    MemberPercent,
    // A time inside the daylight-saving gap of the zone the test runs in, which the flow must
    // show and send as the service sent it: a failure told for it is a fault of its own.
    MemberDaylightGap,
};
Q_ENUM_NS(Way)
} // namespace ReadFailureWays

using namespace ReadFailureWays;

namespace {

// The ways a stand-in's read fails beside its error with a message of its own (500 and the
// demo's words), each as a real service or a proxy before it answers: an HTTP error whose body
// says nothing of a failure or says success, a redirect, a reply of 200 that is empty or is not
// the document asked for, a failure told in another shape than the list the client reads. "applies" is a pattern of the reads it is
// tried on ("service: request"): the storage's listing, the gateway's listings, every read but
// a backup's own GET (its body is the file, whatever it holds); empty, every stand-in's. Each
// read is tried in the first flow that makes it.
struct FailureKind
{
    Way way;
    const char *name;
    const char *applies;
    int status;
    const char *body;
    const char *contentType;
    // Tried on the reads it applies to in every flow that makes them (the few listings of one
    // service, whichever window lists what they bring), not in the first flow alone.
    bool inEachFlow = false;
    // Where a redirect sends the request.
    const char *location = "";
};

const FailureKind FailureKinds[] = {
    {HttpErrorWithoutSuccess, "HTTP 500, a JSON body without success", "", 500, "{\"message\": \"Internal server error\"}",
     "application/json"},
    {HttpErrorSayingSuccess, "HTTP 500, a JSON body saying success", "", 500, "{\"success\": true}", "application/json"},
    {HttpErrorPage, "HTTP 503, an HTML page", "", 503,
     "<html><head><title>503 Service Unavailable</title></head><body><h1>Service Unavailable</h1></body></html>", "text/html"},
    {HttpErrorEmpty, "HTTP 500, an empty body", "", 500, "", ""},
    // A proxy or a lapsed sign-in answers with a page of its own where the service's reply was
    // asked (a backup's own GET excepted: its body is the file).
    {SignInPage, "200, a sign-in page", "^(?!storage: GET /.)", 200,
     "<!DOCTYPE html><html><head><title>Sign in</title></head><body><form action=\"/login\" method=\"post\">"
     "<input name=\"user\"><input name=\"password\" type=\"password\"></form></body></html>", "text/html"},
    {ListingErrorPage, "200, an error page for a listing", "^storage: GET /$", 200,
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>AccessDenied</Code>"
     "<Message>The demo made this service fail.</Message></Error>", "application/xml", true},
    // The gateway's listings (contact lists, campaigns) come with errors beside them.
    {GatewayErrorsAsText, "200, errors as a text", "^gateway: ", 200,
     "{\"response\": {\"lists\": [{\"id\": 201, \"name\": \"Party bookers 2026\"}], "
     "\"result\": [{\"id\": 5101, \"title\": \"Summer holidays 2026\"}], \"errors\": \"The demo made this service fail.\"}}",
     "application/json", true},
    {GatewayErrorsAsObject, "200, errors as an object", "^gateway: ", 200,
     "{\"response\": {\"lists\": [{\"id\": 201, \"name\": \"Party bookers 2026\"}], "
     "\"result\": [{\"id\": 5101, \"title\": \"Summer holidays 2026\"}], "
     "\"errors\": {\"field\": null, \"message\": \"The demo made this service fail.\"}}}",
     "application/json", true},
    // A proxy or a lapsed sign-in sends the request elsewhere: a redirect, with an empty body.
    {Redirect, "302, an empty body", "", 302, "", "", false, "/login"},
    // Nothing where a document was asked (a backup's own GET excepted: its body is the file,
    // and a file may be empty).
    {EmptyReply, "200, an empty body", "^(?!storage: GET /.)", 200, "", ""},
};

// The ways that change a member of a healthy answer, with the words of their rows' tags.
struct MemberWay
{
    Way way;
    DemoMemberChange::Way change;
    const char *name;
};

const MemberWay MemberWays[] = {
    {MemberRemoved, DemoMemberChange::Removed, "removed"},
    {MemberNull, DemoMemberChange::Null, "null"},
    {MemberOfOtherType, DemoMemberChange::OfOtherType, "of another type"},
    {MemberNegative, DemoMemberChange::Negative, "below zero"},
    {MemberBeyond32Bits, DemoMemberChange::Beyond32Bits, "beyond 32 bits"},
    {MemberLongFraction, DemoMemberChange::LongFraction, "of more than six digits"},
    {MemberFourByteCharacter, DemoMemberChange::FourByteCharacter, "with a four-byte character"},
    {MemberDotSegment, DemoMemberChange::DotSegment, "as .."},
    {MemberQuestionMark, DemoMemberChange::QuestionMark, "with ?"},
    {MemberHash, DemoMemberChange::Hash, "with #"},
    {MemberSlash, DemoMemberChange::Slash, "with /"},
    {MemberPercent, DemoMemberChange::Percent, "with %"},
    {MemberDaylightGap, DemoMemberChange::DaylightGap, "inside the daylight-saving gap"},
};

const MemberWay *memberWay(int way)
{
    for (const MemberWay &memberWay : MemberWays)
        if (memberWay.way == way)
            return &memberWay;
    return nullptr;
}

// The stand-in's answer of a way; null for a way that is not a stand-in's answer.
const FailureKind *failureKind(int way)
{
    for (const FailureKind &kind : FailureKinds)
        if (kind.way == way)
            return &kind;
    return nullptr;
}

const char *const RecordNotThereName = "a record of the id that is not there";
const char *const VenueTableMissingName = "one venue's console table not there";

// The per-venue tables a read names ("Staff_2"), by venue id, in the order named; empty unless
// the read is one over several venues.
QMap<int, QStringList> venueTablesRead(const QString &read)
{
    QMap<int, QStringList> tables;
    static const QRegularExpression venueTable(QStringLiteral("\\b([A-Za-z]+)_(\\d+)\\b"));
    const int from = read.indexOf(QLatin1String("SELECT FROM "));
    if (from < 0)
        return tables;
    for (auto match = venueTable.globalMatch(read, from); match.hasNext();) {
        const QRegularExpressionMatch table = match.next();
        tables[table.captured(2).toInt()] << table.captured();
    }
    if (tables.size() < 2)
        tables.clear();
    return tables;
}

// The failure of a way, as the stand-in answers it: its error with a message of its own where
// the way is no further one of a stand-in's.
StandInFailure standInFailure(int way)
{
    StandInFailure failure;
    const FailureKind *kind = failureKind(way);
    if (!kind)
        return failure;
    failure.status = kind->status;
    failure.body = kind->body;
    failure.contentType = kind->contentType;
    if (qstrlen(kind->location) > 0)
        failure.headers.append(qMakePair(QByteArray("Location"), QByteArray(kind->location)));
    return failure;
}

// Whether a statement reads one record by its id: a query whose condition holds the id of the
// first table it reads ("venueDbId" of Venue, "id") equal to one value.
bool readsOneRecord(const QString &statement)
{
    const StatementSummary summary(statement);
    if (!summary.isQuery() || summary.sources().isEmpty())
        return false;
    QString table = summary.sources().first();
    table = table.mid(table.lastIndexOf(QLatin1Char('.')) + 1);
    static const QRegularExpression byId(QStringLiteral("\\bWHERE\\s+(?:`?\\w+`?\\.)?`?(\\w*?)(?:Db)?Id`?\\s*=\\s*(?:\\?|:\\w+|\\d+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = byId.match(statement);
    return match.hasMatch() && (match.captured(1).isEmpty() || match.captured(1).compare(table, Qt::CaseInsensitive) == 0);
}

// Whether a box's words name the failure made: a stand-in's or a database's, or the HTTP
// status of a way of failing.
bool namesFailure(const QString &text, int way = ServerError)
{
    if (namesTheFailure(text) || text.contains(QLatin1String(FailedReadText)))
        return true;
    if (way == RecordNotThere)
        return text.contains(QLatin1String("it is not there"));
    // A value of a healthy answer that does not fit holds no words of a failure: the box says
    // that the read failed.
    if (memberWay(way))
        return text.contains(QLatin1String("could not be read"));
    const FailureKind *kind = failureKind(way);
    if (!kind)
        return false;
    // A reply of 200 that is not the one asked for holds no words of a failure: the box says
    // that the read failed.
    if (kind->status < 300)
        return text.contains(QLatin1String("could not be read"));
    return text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(kind->status)));
}

// The reads (or the changes) the table lists for a flow, each "read #occurrence".
QStringList tabledReads(const QString &flow, bool changes = false)
{
    QStringList reads;
    for (const TabledRead &read : TabledReads)
        if (flow == QLatin1String(read.flow) && read.change == changes)
            reads << QStringLiteral("%1 #%2").arg(QLatin1String(read.read)).arg(read.occurrence);
    return reads;
}

// Whether the table lists what a flow makes so named as a change.
bool tabledChange(const QString &flow, const QString &name)
{
    return std::any_of(TabledReads.cbegin(), TabledReads.cend(), [&](const TabledRead &read) {
        return read.change && flow == QLatin1String(read.flow) && name == QLatin1String(read.read);
    });
}

// The shape of a member read of an answer: its place with the records of a list ("[3]") and
// of an object keyed by their ids (".101") made alike. Of the members of one shape, the
// program's first read stands for the others: records of one shape read alike. Empty for
// what no way changes: the whole answer, and a record itself (a list one record shorter is
// still a list, an object without one of its records still an object).
QString memberShape(const QString &member)
{
    static const QRegularExpression record(QStringLiteral("\\[\\d+\\]|(?<=\\.)\\d+(?=\\.|$)"));
    if (member.isEmpty() || member.endsWith(QLatin1Char(']')))
        return QString();
    QString shape = member;
    shape.replace(record, QStringLiteral("#"));
    return shape;
}

// The path of a request (or the origin a client gave a value it read) as the stand-ins name
// it, its numbers as "#"; a part of the names of the reads it made.
QString requestNamed(QString path)
{
    static const QRegularExpression number(QStringLiteral("\\d+"));
    return path.replace(number, QStringLiteral("#"));
}

// A text as a C++ string literal.
QString literal(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}


// The steps of a command's row before it shows its data ("click:name"), as act steps in its window.
QList<ActStep> commandSteps(const Command &command)
{
    QList<ActStep> steps;
    for (const QString &part : parts(QLatin1String(command.steps)))
        if (part.startsWith(QLatin1String("click:")))
            steps.append({QLatin1String(command.opens), QStringLiteral("click"), {part.mid(6)}});
    return steps;
}

// The name of an act of a window as the reach check gives it: "Class>button", "Class>ok" for
// the OK button of a button box, "Class>action:name" for an action.
QString actName(const QString &window, const QString &act)
{
    return window + QLatin1Char('>') + act;
}

// The acts of the windows that the flows do: their commands' own (the main window's button),
// their rows' steps and their acts' steps.
QSet<QString> actsWithFlows()
{
    QSet<QString> covered;
    for (const ReadFlow &flow : ReadFlows) {
        const Command *command = commandOf(QLatin1String(flow.button));
        if (!command)
            continue;
        covered.insert(actName(QStringLiteral("TARNAdmin"), QLatin1String(flow.button)));
        const QList<ActStep> steps = commandSteps(*command) + actSteps(QLatin1String(flow.act), QLatin1String(command->opens));
        for (const ActStep &step : steps) {
            if (step.action == QLatin1String("click"))
                covered.insert(actName(step.window, step.arguments.value(0)));
            else if (step.action == QLatin1String("ok"))
                covered.insert(actName(step.window, QStringLiteral("ok")));
            else if (step.action == QLatin1String("choose"))
                covered.insert(actName(step.window, QStringLiteral("action:") + step.arguments.value(0)));
        }
    }
    return covered;
}

// The acts that the flows end with where the reach check looks: the main window's command
// that acts when pressed, or the last step of a flow that changes something or makes a
// report, done in its command's own window. The check's walk must find each of them: one that
// finds less than the flows do sees too little to tell an act without a flow.
QSet<QString> actsTheFlowsEndWith()
{
    QSet<QString> acts;
    for (const ReadFlow &flow : ReadFlows) {
        const Command *command = commandOf(QLatin1String(flow.button));
        if (!command || flow.makes == MakesNothing)
            continue;
        const QList<ActStep> steps = actSteps(QLatin1String(flow.act), QLatin1String(command->opens));
        if (steps.isEmpty()) {
            acts.insert(actName(QStringLiteral("TARNAdmin"), QLatin1String(flow.button)));
            continue;
        }
        const ActStep &last = steps.last();
        if (last.window != QLatin1String(command->opens))
            continue;
        if (last.action == QLatin1String("click"))
            acts.insert(actName(last.window, last.arguments.value(0)));
        else if (last.action == QLatin1String("ok"))
            acts.insert(actName(last.window, QStringLiteral("ok")));
    }
    return acts;
}

// Whether a button's or an action's words say that it writes, sends, deletes, prints or exports.
bool actsByItsWords(QString text)
{
    static const QRegularExpression acting(QStringLiteral("\\b(print|export|save|submit|ok|apply|go)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return acting.match(text.remove(QLatin1Char('&'))).hasMatch();
}

// The acts of a window that write, send, delete, print or export: its buttons and actions that
// run once a press (commandRunsOnce), and those whose words say so. A button the window keeps
// disabled is not offered (the head office's pre-bookings are a view: they remove nothing).
QStringList actsOf(QWidget *window)
{
    const QString windowClass = QLatin1String(window->metaObject()->className());
    QStringList acts;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!reachable(button, window) || !button->isEnabled()
            || !(button->property("commandRunsOnce").toBool() || actsByItsWords(button->text())))
            continue;
        auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget());
        if (box && box->standardButton(button) == QDialogButtonBox::Ok)
            acts << actName(windowClass, QStringLiteral("ok"));
        else if (!button->objectName().isEmpty())
            acts << actName(windowClass, button->objectName());
        else
            acts << actName(windowClass, QStringLiteral("(unnamed) ") + button->text());
    }
    for (QAction *action : window->findChildren<QAction *>())
        if (action->isVisible() && (action->property("commandRunsOnce").toBool() || actsByItsWords(action->text())))
            acts << actName(windowClass, QStringLiteral("action:") + action->text().remove(QLatin1Char('&')));
    acts.removeDuplicates();
    return acts;
}
// A row of failedReadLeadsNowhere: a flow, and a read or change of it failing in a way (empty
// read: the flow's reads as tabled).
struct FailedReadRow
{
    QByteArray tag;
    QString flow;
    QString read;
    int occurrence = 0;
    int way = ServerError;
    bool change = false; // a change of the flow fails, not a read
    QString member;      // the member of the read's answer that a way of MemberWays changes
};

// Rows that give a wrong value to each member the program read beyond the first record of the
// first answer (TabledFurtherMembers), in each way that makes one of its type, in the first flow
// of each command's window that reads it: a member of a list's second record in every answer to
// its read, a member of the second answer to a read made twice in that answer alone (the
// row's occurrence 2).
template <typename Add>
void addFurtherMemberRows(const QString &flow, const Command *command, const Add &add, QSet<QString> *tried)
{
    for (const TabledFurtherMember &tabled : TabledFurtherMembers) {
        if (flow != QLatin1String(tabled.flow))
            continue;
        const QString read = QLatin1String(tabled.read);
        const QString reach = QLatin1String(tabled.reach);
        const QString member = QLatin1String(tabled.member);
        const QString byWindow = QStringList{QLatin1String(command ? command->opens : ""), QStringLiteral("further"), reach, read, member}
                                     .join(QLatin1Char('|'));
        if (tried->contains(byWindow))
            continue;
        tried->insert(byWindow);
        const bool secondRead = reach == DemoMemberReach::secondRead();
        for (const MemberWay &memberWay : MemberWays)
            if (DemoMemberChange::applies(memberWay.change, QLatin1String(tabled.type)))
                add(QStringLiteral("%1 | %2%3 | %4 %5")
                        .arg(flow, read, secondRead ? QStringLiteral(" #2") : QString(), member, QLatin1String(memberWay.name)),
                    flow, read, secondRead ? 2 : 0, memberWay.way, false, member);
    }
}

// For each flow: first its reads as the table lists them, then each read failing in turn;
// but of a read made over and over (a loop over venues or days) its first two and its last:
// a loop that goes wrong at one turn goes wrong at these. Then the stand-ins' reads that no
// earlier flow made fail in each further way (FailureKinds). The rows of a flow follow one
// another, so the parts that run them in blocks run each flow with nothing failing once.
QList<FailedReadRow> failedReadRows()
{
    QList<FailedReadRow> rows;
    const auto add = [&rows](const QString &tag, const QString &flow, const QString &read, int occurrence, int way,
                             bool change = false, const QString &member = QString()) {
        rows.append({tag.toUtf8(), flow, read, occurrence, way, change, member});
    };
    QHash<QString, int> made;
    QStringList flows;
    for (const ReadFlow &flow : ReadFlows)
        flows << QLatin1String(flow.name);
    for (const TabledRead &read : TabledReads) {
        const QString key = QLatin1String(read.flow) + QLatin1Char('|') + QLatin1String(read.read);
        made[key] = qMax(made.value(key), read.occurrence);
        // A flow that the table names and DemoReadFlows.h no longer has gets rows too, to fail.
        if (!flows.contains(QLatin1String(read.flow)))
            flows << QLatin1String(read.flow);
    }
    // A stand-in's read fails in each further way of every service once, in the first flow
    // that makes it: each read has one client that reads its reply. The ways of one service
    // (its listings' shapes) are few: they fail each of its reads in each flow, whichever
    // window lists what the read brings.
    // The reads a further way applies to, each way's pattern made once.
    QList<QRegularExpression> appliesTo;
    for (const FailureKind &kind : FailureKinds)
        appliesTo << QRegularExpression(QLatin1String(kind.applies));
    QSet<QString> triedKinds;
    for (const QString &flow : qAsConst(flows)) {
        // The table's reads and members of the flow, in the table's order, picked out before
        // any name is made of them: the rows are made in every run of every part, where each
        // text made costs (the sanitizer build records the stack of every allocation).
        QList<const TabledRead *> flowReads;
        for (const TabledRead &read : TabledReads)
            if (flow == QLatin1String(read.flow))
                flowReads << &read;
        QList<const TabledMember *> flowMembers;
        for (const TabledMember &tabled : TabledMembers)
            if (flow == QLatin1String(tabled.flow))
                flowMembers << &tabled;
        add(QStringLiteral("%1 | its reads as tabled").arg(flow), flow, QString(), 0, ServerError);
        // A read at sign-in is made once: its row's occurrence is 0.
        const ReadFlow *readFlow = flowNamed(flow);
        if (readFlow && qstrlen(readFlow->signInFails) > 0) {
            add(QStringLiteral("%1 | %2 at sign-in").arg(flow, QLatin1String(readFlow->signInFails)), flow,
                QLatin1String(readFlow->signInFails), 0, ServerError);
            continue;
        }
        for (const TabledRead *flowRead : qAsConst(flowReads)) {
            const TabledRead &read = *flowRead;
            if (read.change)
                continue;
            if (read.occurrence <= 2
                || read.occurrence == made.value(QLatin1String(read.flow) + QLatin1Char('|') + QLatin1String(read.read)))
                add(QStringLiteral("%1 | %2 #%3").arg(flow, QLatin1String(read.read)).arg(read.occurrence), flow,
                    QLatin1String(read.read), read.occurrence, ServerError);
        }
        for (const TabledRead *flowRead : qAsConst(flowReads)) {
            const TabledRead &read = *flowRead;
            if (!read.namesRecord)
                continue;
            const QString name = QString::fromLatin1(read.read);
            // Of a statement, each command has its own reader.
            const QString byCommand = QLatin1String(readFlow ? readFlow->button : "") + QLatin1Char('|') + name;
            if (!triedKinds.contains(byCommand)) {
                triedKinds.insert(byCommand);
                add(QStringLiteral("%1 | %2 #%3 | %4").arg(flow, name).arg(read.occurrence).arg(QLatin1String(RecordNotThereName)),
                    flow, name, read.occurrence, RecordNotThere);
            }
        }
        // A read over several venues' console tables meets one venue without its table, once
        // a command.
        for (const TabledRead *flowRead : qAsConst(flowReads)) {
            const TabledRead &read = *flowRead;
            if (read.occurrence != 1)
                continue;
            const QString name = QString::fromLatin1(read.read);
            const QString byCommand = QLatin1String(readFlow ? readFlow->button : "") + QLatin1Char('|') + name
                                      + QLatin1String("|venue");
            if (!venueTablesRead(name).isEmpty() && !triedKinds.contains(byCommand)) {
                triedKinds.insert(byCommand);
                add(QStringLiteral("%1 | %2 #%3 | %4").arg(flow, name).arg(read.occurrence).arg(QLatin1String(VenueTableMissingName)),
                    flow, name, read.occurrence, VenueTableMissing);
            }
        }
        for (const TabledRead *flowRead : qAsConst(flowReads)) {
            const TabledRead &read = *flowRead;
            if (read.change || read.occurrence > 2)
                continue;
            const QString name = QString::fromLatin1(read.read);
            const QString source = name.section(QStringLiteral(": "), 0, 0);
            if (source == QLatin1String("db") || source == QLatin1String("console"))
                continue;
            const bool first = read.occurrence == 1 && !triedKinds.contains(name);
            if (first)
                triedKinds.insert(name);
            for (int i = 0; i < int(std::size(FailureKinds)); ++i) {
                const FailureKind &kind = FailureKinds[i];
                const bool matches = qstrlen(kind.applies) == 0 || name.contains(appliesTo.at(i));
                if (matches && (first || kind.inEachFlow))
                    add(QStringLiteral("%1 | %2 #%3 | %4").arg(flow, name).arg(read.occurrence).arg(QLatin1String(kind.name)),
                        flow, name, read.occurrence, kind.way);
            }
            // Each member of the answer that the program read (of records of one shape, the first
            // record's) is given a wrong value in each way that makes one of its type, in the
            // first flow of each command's window that reads it: windows read an answer each
            // their own way (the audit and the party audit the bookings sites' counts).
            const Command *command = readFlow ? commandOf(QLatin1String(readFlow->button)) : nullptr;
            for (const TabledMember *flowMember : qAsConst(flowMembers)) {
                const TabledMember &tabled = *flowMember;
                if (read.occurrence != 1 || name != QLatin1String(tabled.read))
                    continue;
                const QString byWindow = QLatin1String(command ? command->opens : "") + QLatin1String("|member|") + name
                                         + QLatin1Char('|') + QLatin1String(tabled.member);
                if (triedKinds.contains(byWindow))
                    continue;
                triedKinds.insert(byWindow);
                for (const MemberWay &memberWay : MemberWays)
                    if (DemoMemberChange::applies(memberWay.change, QLatin1String(tabled.type), QLatin1String(tabled.form)))
                        add(QStringLiteral("%1 | %2 | %3 %4").arg(flow, name, QLatin1String(tabled.member), QLatin1String(memberWay.name)),
                            flow, name, 0, memberWay.way, false, QLatin1String(tabled.member));
            }
        }
        addFurtherMemberRows(flow, readFlow ? commandOf(QLatin1String(readFlow->button)) : nullptr, add, &triedKinds);
        // Each change of a command fails once, the first time a flow makes it: by the
        // server's error, and a stand-in's also by each HTTP error whose body says nothing of
        // a failure or says success, and by a redirect.
        for (const TabledRead *flowChange : qAsConst(flowReads)) {
            const TabledRead &change = *flowChange;
            if (!change.change || change.occurrence != 1)
                continue;
            const QString name = QString::fromLatin1(change.read);
            const QString byCommand = QLatin1String(readFlow ? readFlow->button : "") + QLatin1String("|change|") + name;
            if (triedKinds.contains(byCommand))
                continue;
            triedKinds.insert(byCommand);
            add(QStringLiteral("%1 | %2 #1").arg(flow, name), flow, name, 1, ServerError, true);
            const QString source = name.section(QStringLiteral(": "), 0, 0);
            if (source == QLatin1String("db") || source == QLatin1String("console"))
                continue;
            for (const FailureKind &kind : FailureKinds)
                if (kind.status >= 300)
                    add(QStringLiteral("%1 | %2 #1 | %3").arg(flow, name, QLatin1String(kind.name)), flow, name, 1, kind.way, true);
        }
    }
    return rows;
}
} // namespace

// Each read that a demo command makes, before it acts and after, fails in turn, one a row: a request to a
// stand-in answered with 500, or a statement of the program's on the head office or console
// database answered by the server's protocol with an error (the program's connections go
// through a proxy that answers it). The user then does what the command's window offers that
// writes, sends or reports (DemoReadFlows.h). Nothing may come of the read that failed: no
// change reaches a database or a service after it and no report is made (unless the act uses
// only views that were read, and the read was not its own; or the same read, made again,
// worked), no view shows data that was not read without saying so, the failure is told, in one
// box (and at most one automatic e-mail), and no box's summary holds an address, a request, a
// statement or a place in the code. The reads of each flow stand in DemoReadTable.h, so that
// the rows can be listed without a database; each flow is run once a process with nothing
// failing, and a flow whose reads are no longer those of the table fails, naming the reads it
// makes.
// The members the program reads of the stand-ins' answers (as the reply reader tells them in
// that run) stand in the table too, and each is given wrong values in its answers
// (ReadFailureWays' Member ways): the flow tells the read as failed, as above, or takes the
// value as the service sent it, with no default in its place (DemoValueTaken).
// With TARN_DEMO_READ_TABLE_DIR set, that run writes the flow's lines of the table there, for
// tests/app/write-demo-read-table.sh to gather into DemoReadTable.h.
class TestDemoReads : public QObject, protected DemoFlowSession
{
    Q_OBJECT

private:
    // A flow as it runs with nothing failing: its reads, each "read #n" in the
    // order made, what it made, and what its windows showed.
    struct Recording
    {
        QStringList reads;
        QSet<QString> namingRecords; // the reads (as in reads) of statements that read a record by its id
        QStringList changes;         // each "change #n" in the order made
        QHash<QString, qint64> changedAt; // when each of the changes was made
        QList<FlowRun::Box> boxes;
        QStringList reports;
        QMap<QString, ShownData> shown;
        QStringList trouble;
        QString seen; // the windows and boxes it met, for a message
        QHash<QString, QByteArray> replies; // the stand-ins' JSON answers, by read ("read #n")
        // A member the program read of the answers to a read, as the reply reader told it: the
        // form it read it in, and its value in the first answer that held it.
        struct MemberRead
        {
            QString form;
            QJsonValue healthy;
        };
        // By read (as the table names it, of all its answers) and member (of records of one
        // shape, the first record's).
        QHash<QString, QMap<QString, MemberRead>> membersRead;
        // The members read beyond the first record of the first answer (DemoMemberReach): by
        // "read | reach | member", as the table of further members names them.
        QMap<QString, MemberRead> furtherRead;
        DemoFlowOutput output; // what the flow gave to see and sent
        QString reportText;
        QList<QPair<QString, QString>> sent;
    };

    QHash<QString, Recording> recordings;

    // Signs the demo's administrator in afresh, with the read planned to fail failing, as a
    // user does: the boxes that the sign-in showed (answered as offered), at step -1.
    QList<FlowRun::Box> signInAfresh()
    {
        signedInWindow.reset();
        QList<FlowRun::Box> boxes;
        ModalAnswerer answerer;
        answerLogin(answerer, QStringLiteral("demo"), QStringLiteral("demo"));
        for (int i = 0; i < 8; ++i)
            answerer.handle([&boxes](QWidget *window) {
                if (auto *box = qobject_cast<QMessageBox *>(window)) {
                    boxes.append({box->windowTitle(), box->text(), box->detailedText(), -1, steadyNow()});
                    UserDuringWork::click(box->defaultButton() ? static_cast<QAbstractButton *>(box->defaultButton())
                                                               : box->buttons().value(0));
                } else {
                    closeWindow(window);
                }
            });
        signedInWindow = std::make_unique<TARNAdmin>();
        signedInUser = QStringLiteral("demo");
        if (!signedInWindow->isStarted()) {
            signedInWindow.reset();
            return boxes;
        }
        signedInWindow->show();
        standInLog();
        return boxes;
    }

    // Puts back the venues' times where the run changed anything, for the rows that follow.
    bool putBackChanges(const FlowRun &run, QString *error)
    {
        const bool changed = std::any_of(run.traffic.cbegin(), run.traffic.cend(),
                                         [](const Traffic &entry) { return !entry.change.isEmpty(); });
        return !changed || restoreVenueTimes(error);
    }

    // The name of the venue of an id, as the head office keeps it; empty where there is none.
    QString venueName(int venueDbId) const
    {
        QSqlQuery query(headOffice->connection());
        query.prepare(QStringLiteral("SELECT name FROM Venue WHERE venueDbId = ?"));
        query.addBindValue(venueDbId);
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    }

    // In a run venue by venue, what came after a failed read of the venue that the box telling
    // the failure names: it must be neither invoiced (named in what was sent since sentBefore)
    // nor stamped with a new invoice time. False when no box names a venue (the run is then
    // held to every read).
    bool checkVenueStopped(const FlowRun &run, int sentBefore, int kind, QStringList *faults)
    {
        QSqlQuery query(headOffice->connection());
        if (!query.exec(QStringLiteral("SELECT venueDbId, name, invoiceLastGeneratedDateTimeUTC FROM Venue"))) {
            *faults << QStringLiteral("the venues could not be looked at: ") + query.lastError().text();
            return true;
        }
        QMap<QString, QPair<int, QVariant>> named;
        while (query.next())
            for (const FlowRun::Box &box : run.boxes)
                if (namesFailure(box.text + QLatin1Char('\n') + box.details, kind)
                    && box.text.contains(query.value(1).toString()))
                    named.insert(query.value(1).toString(), {query.value(0).toInt(), query.value(2)});
        if (named.isEmpty())
            return false;
        const auto sent = sentTo().mid(sentBefore);
        for (auto venue = named.cbegin(); venue != named.cend(); ++venue) {
            for (const auto &line : sent)
                if (line.second.contains(venue.key()))
                    *faults << QStringLiteral("after it, %1 was sent to %2").arg(venue.key(), line.first);
            if (venue.value().second.toDateTime() != loadedInvoiceTimes.value(venue.value().first).toDateTime())
                *faults << QStringLiteral("after it, the last invoice time of %1 was changed").arg(venue.key());
        }
        return true;
    }

    // Whether a read made during the act fills a window that the step made it in opens, one
    // whose views the act uses names ("Class>name"): then it is judged by those views, as the
    // command's reads are, and not as the act's own (as the reads of a print are).
    static bool fillsUsedWindow(const ReadFlow &flow, const FlowRun &run, qint64 readAt)
    {
        const QString commandWindow = QLatin1String(commandOf(QLatin1String(flow.button))->opens);
        const QList<ActStep> steps = actSteps(QLatin1String(flow.act), commandWindow);
        int step = -1;
        while (step + 1 < run.stepsBegan.size() && run.stepsBegan.at(step + 1) <= readAt)
            ++step;
        if (step < 0 || step + 1 >= steps.size() || steps.at(step + 1).window == steps.at(step).window)
            return false;
        const QString opened = steps.at(step + 1).window + QLatin1Char('>');
        const QStringList used = parts(QLatin1String(flow.uses));
        return std::any_of(used.cbegin(), used.cend(), [&opened](const QString &view) { return view.startsWith(opened); });
    }

    // Whether a view the flow's act uses ("name", "Class>name", "Class>*") was not read in the
    // run, beside the recording: marked not read, passing for data, or its window not there.
    static bool usedViewUnread(const QString &used, const QString &commandWindow, const FlowRun &run,
                               const Recording &recording)
    {
        const int prefix = used.indexOf(QLatin1Char('>'));
        const QString window = prefix < 0 ? commandWindow : used.left(prefix);
        const QString view = used.mid(prefix + 1);
        if (!run.shown.contains(window))
            return true;
        const ShownData &shown = run.shown[window];
        const QMap<QString, QStringList> passing = passingForDataByView(shown, recording.shown.value(window));
        if (view == QLatin1String("*"))
            return !shown.marked.isEmpty() || !passing.isEmpty();
        return shown.marked.contains(view) || passing.contains(view);
    }

    // What the reply reader told of the members the program read, while a hook set by
    // hearMembersRead is on: the hook may still be called on a thread that read before it went.
    struct HeardMembers
    {
        QMutex mutex;
        QList<Kalvex::ReplyMemberRead> reads;
    };

    // Sets the reply reader's hook to hear each member the program reads.
    static std::shared_ptr<HeardMembers> hearMembersRead()
    {
        const auto heard = std::make_shared<HeardMembers>();
        Kalvex::ReplyReadObserver::setHookForTesting([heard](const Kalvex::ReplyMemberRead &read) {
            QMutexLocker lock(&heard->mutex);
            heard->reads << read;
        });
        return heard;
    }

    // The flow run once with nothing failing, once a process.
    const Recording &recordingOf(const ReadFlow &flow)
    {
        const QString name = QLatin1String(flow.name);
        if (recordings.contains(name))
            return recordings[name];
        Recording recording;
        startRow(flow);
        // The stand-ins tell their answers, and the reply reader the members the program read
        // of each (on whichever thread reads it; what it heard outlives a late reader).
        const bool replies = recordReplies();
        const auto heard = hearMembersRead();
        const FlowRun run = runFlow(flow);
        Kalvex::ReplyReadObserver::setHookForTesting(nullptr);
        // The boxes that an act's steps bring are the act's answers; the command itself shows
        // only its own.
        recording.trouble = run.stepTrouble + run.command.standInLines;
        if (!replies || !clearFailedRequest())
            recording.trouble << QStringLiteral("the stand-ins could not be asked to tell their answers");
        for (const QString &problem : run.command.problems)
            if (!problem.startsWith(QLatin1String("a box ")))
                recording.trouble << problem;
        QStringList ownTitles;
        for (const QString &box : parts(QLatin1String(*flow.boxes ? flow.boxes : commandOf(QLatin1String(flow.button))->boxes)))
            ownTitles << box.section(QLatin1Char('='), 0, 0);
        for (const FlowRun::Box &box : run.boxes)
            if (box.step == 0 && !ownTitles.contains(box.title))
                recording.trouble << QStringLiteral("a box \"%1\": %2").arg(box.title, box.text);
        recording.shown = run.shown;
        recording.seen = QStringLiteral("(seen: %1)\n(boxes: %2)").arg(run.command.seen.join(QStringLiteral(" | ")),
                                                                      boxLines(run.boxes));
        recording.reports = run.reports;
        recording.output = DemoFlowOutput(run.shown, run.reportText, run.sent);
        recording.reportText = run.reportText;
        recording.sent = run.sent;
        // Every read counts, those after the act's first change too: a reload that fails after
        // a change must not pass for the data it replaced.
        QHash<QString, int> made;
        QHash<QString, int> changed;
        QHash<QByteArray, QString> readOfAnswer; // by the hash of its body
        recording.boxes = run.boxes;
        for (const Traffic &entry : run.traffic) {
            if (!entry.change.isEmpty()) {
                recording.changes << QStringLiteral("%1 #%2").arg(entry.change).arg(++changed[entry.change]);
                recording.changedAt.insert(recording.changes.last(), entry.at);
            } else if (!entry.read.isEmpty()) {
                recording.reads << QStringLiteral("%1 #%2").arg(entry.read).arg(++made[entry.read]);
                if (readsOneRecord(entry.statement))
                    recording.namingRecords.insert(recording.reads.last());
                if (!entry.reply.isEmpty()) {
                    recording.replies.insert(recording.reads.last(), entry.reply);
                    const QByteArray hash = QCryptographicHash::hash(entry.reply, QCryptographicHash::Sha1).toHex();
                    if (!readOfAnswer.contains(hash))
                        readOfAnswer.insert(hash, recording.reads.last());
                }
            }
        }
        // A member read of a body is of the read answered with it; one read of a value the
        // client had parsed before (a listing's pages put together) is of the first read of the
        // flow that its origin names whose answer holds that member.
        const auto answeredRead = [&](const Kalvex::ReplyMemberRead &read) {
            const QString answered = readOfAnswer.value(read.bodyHash);
            const QString origin = requestNamed(read.requestPath);
            if (!answered.isEmpty() || origin.isEmpty())
                return answered;
            for (const QString &made : qAsConst(recording.reads))
                if (made.contains(origin) && !ReplyMutation::valueAt(recording.replies.value(made), read.member).isUndefined())
                    return made;
            return QString();
        };
        QMutexLocker lock(&heard->mutex);
        QSet<QString> shapesRead;
        for (const Kalvex::ReplyMemberRead &read : qAsConst(heard->reads)) {
            const QString answered = answeredRead(read);
            const QString named = answered.left(answered.lastIndexOf(QLatin1String(" #")));
            const QString shape = memberShape(read.member);
            if (answered.isEmpty() || shape.isEmpty() || shapesRead.contains(named + QLatin1Char('|') + shape))
                continue;
            const QJsonValue healthy = ReplyMutation::valueAt(recording.replies.value(answered), read.member);
            if (healthy.isUndefined())
                continue; // an optional member the answer left out
            shapesRead.insert(named + QLatin1Char('|') + shape);
            recording.membersRead[named].insert(read.member, {read.form, healthy});
        }
        recordFurtherMembers(&recording, heard->reads, answeredRead);
        if (flow.changes) {
            QString error;
            if (!restoreVenueTimes(&error))
                recording.trouble << error;
        }
        recordings.insert(name, recording);
        return recordings[name];
    }

    // The members the program read beyond the first record of the first answer to a read: each
    // member of the record after the first in each list on the way to a member read of it (where
    // the healthy answer has one, and the program read it), and each member it read of the
    // second answer to a read made twice. A member read only of a value the client had parsed
    // before (no body of its own) has no second answer to be told by.
    static void recordFurtherMembers(Recording *recording, const QList<Kalvex::ReplyMemberRead> &heard,
                                     const std::function<QString(const Kalvex::ReplyMemberRead &)> &answeredRead)
    {
        QHash<QString, int> hearings; // by "body hash|member"
        for (const Kalvex::ReplyMemberRead &read : heard)
            ++hearings[QString::fromLatin1(read.bodyHash) + QLatin1Char('|') + read.member];
        // The first member of each shape, by "read|shape": a member read of a long list is heard
        // once a record, and its answer is looked into only where it stands in the record after
        // a first's.
        QHash<QString, QStringList> firstsByShape;
        for (auto read = recording->membersRead.cbegin(); read != recording->membersRead.cend(); ++read)
            for (auto member = read->cbegin(); member != read->cend(); ++member)
                firstsByShape[read.key() + QLatin1Char('|') + memberShape(member.key())] << member.key();
        for (const Kalvex::ReplyMemberRead &read : heard) {
            const QString answered = answeredRead(read);
            if (answered.isEmpty())
                continue;
            const QString named = answered.left(answered.lastIndexOf(QLatin1String(" #")));
            const QStringList firsts = firstsByShape.value(named + QLatin1Char('|') + memberShape(read.member));
            const bool next = std::any_of(firsts.cbegin(), firsts.cend(), [&read](const QString &first) {
                return DemoMemberReach::isInNextRecord(first, read.member);
            });
            const QString key = QStringList{named, DemoMemberReach::secondRecord(), read.member}.join(QStringLiteral(" | "));
            if (!next || recording->furtherRead.contains(key))
                continue;
            const QJsonValue healthy = ReplyMutation::valueAt(recording->replies.value(answered), read.member);
            if (!healthy.isUndefined())
                recording->furtherRead.insert(key, {read.form, healthy});
        }
        for (auto read = recording->membersRead.cbegin(); read != recording->membersRead.cend(); ++read) {
            const QByteArray second = recording->replies.value(read.key() + QStringLiteral(" #2"));
            if (second.isEmpty())
                continue;
            const QByteArray secondHash = QCryptographicHash::hash(second, QCryptographicHash::Sha1).toHex();
            // Where both answers are alike, the program read the member of the second only if
            // it read it twice of that body.
            const bool alike = recording->replies.value(read.key() + QStringLiteral(" #1")) == second;
            for (auto member = read->cbegin(); member != read->cend(); ++member) {
                const QJsonValue healthy = ReplyMutation::valueAt(second, member.key());
                const int heardOf = hearings.value(QString::fromLatin1(secondHash) + QLatin1Char('|') + member.key());
                if (healthy.isUndefined() || heardOf < (alike ? 2 : 1))
                    continue;
                recording->furtherRead.insert(QStringList{read.key(), DemoMemberReach::secondRead(), member.key()}.join(QStringLiteral(" | ")),
                                              {member->form, healthy});
            }
        }
    }

    // How the program read a member of the answers to a read in the recording, and its healthy
    // value: of the first record of the first answer, of a further record, or (occurrence 2) of
    // the second answer.
    static std::optional<Recording::MemberRead> memberReadOf(const Recording &recording, const QString &read,
                                                             const QString &member, int occurrence)
    {
        const QString reach = occurrence >= 2 ? DemoMemberReach::secondRead() : DemoMemberReach::secondRecord();
        const QMap<QString, Recording::MemberRead> firsts = recording.membersRead.value(read);
        if (occurrence < 2 && firsts.contains(member))
            return firsts.value(member);
        const QString further = QStringList{read, reach, member}.join(QStringLiteral(" | "));
        if (recording.furtherRead.contains(further))
            return recording.furtherRead.value(further);
        return std::nullopt;
    }

    // The members the program read of the stand-ins' answers to a flow's reads, each
    // "read | member | form | type", as the recording gives them.
    static QStringList membersOf(const Recording &recording)
    {
        QStringList members;
        for (auto read = recording.membersRead.cbegin(); read != recording.membersRead.cend(); ++read)
            for (auto member = read->cbegin(); member != read->cend(); ++member)
                members << QStringLiteral("%1 | %2 | %3 | %4")
                               .arg(read.key(), member.key(), member->form, DemoMemberChange::typeOf(member->healthy));
        members.sort();
        return members;
    }

    // The members the table lists for a flow, as membersOf gives them.
    static QStringList tabledMembers(const QString &flow)
    {
        QStringList members;
        for (const TabledMember &member : TabledMembers)
            if (flow == QLatin1String(member.flow))
                members << QStringLiteral("%1 | %2 | %3 | %4")
                               .arg(QLatin1String(member.read), QLatin1String(member.member), QLatin1String(member.form),
                                    QLatin1String(member.type));
        members.sort();
        return members;
    }

    // The flow's lines of the table of members, as the recording gives them.
    static QString memberLines(const QString &flow, const Recording &recording)
    {
        QString lines;
        for (const QString &member : membersOf(recording)) {
            const QStringList fields = member.split(QStringLiteral(" | "));
            lines += QStringLiteral("    {%1, %2, %3, %4, %5},\n")
                         .arg(literal(flow), literal(fields.at(0)), literal(fields.at(1)), literal(fields.at(2)),
                              literal(fields.at(3)));
        }
        return lines;
    }

    // The members the program read beyond the first record of the first answer to a flow's
    // reads, each "read | reach | member | form | type", as the recording gives them.
    static QStringList furtherMembersOf(const Recording &recording)
    {
        QStringList members;
        for (auto member = recording.furtherRead.cbegin(); member != recording.furtherRead.cend(); ++member)
            members << QStringLiteral("%1 | %2 | %3").arg(member.key(), member->form, DemoMemberChange::typeOf(member->healthy));
        members.sort();
        return members;
    }

    // The further members the table lists for a flow, as furtherMembersOf gives them.
    static QStringList tabledFurtherMembers(const QString &flow)
    {
        QStringList members;
        for (const TabledFurtherMember &member : TabledFurtherMembers)
            if (flow == QLatin1String(member.flow))
                members << QStringList{QLatin1String(member.read), QLatin1String(member.reach), QLatin1String(member.member),
                                       QLatin1String(member.form), QLatin1String(member.type)}
                               .join(QStringLiteral(" | "));
        members.sort();
        return members;
    }

    // The flow's lines of the table of further members, as the recording gives them.
    static QString furtherMemberLines(const QString &flow, const Recording &recording)
    {
        QString lines;
        for (const QString &member : furtherMembersOf(recording)) {
            QStringList fields{literal(flow)};
            for (const QString &field : member.split(QStringLiteral(" | ")))
                fields << literal(field);
            lines += QStringLiteral("    {%1},\n").arg(fields.join(QStringLiteral(", ")));
        }
        return lines;
    }

    // The flow's lines of the table, as the recording gives them.
    static QString tableLines(const QString &flow, const Recording &recording)
    {
        QString lines;
        for (const QString &read : recording.reads) {
            const int hash = read.lastIndexOf(QLatin1String(" #"));
            lines += QStringLiteral("    {%1, %2, %3%4},\n")
                         .arg(literal(flow), literal(read.left(hash)), read.mid(hash + 2),
                              recording.namingRecords.contains(read) ? QStringLiteral(", true") : QString());
        }
        for (const QString &change : recording.changes) {
            const int hash = change.lastIndexOf(QLatin1String(" #"));
            lines += QStringLiteral("    {%1, %2, %3, false, true},\n")
                         .arg(literal(flow), literal(change.left(hash)), change.mid(hash + 2));
        }
        return lines;
    }

    // The flow, run with nothing failing, makes the reads that the table lists, and its act
    // makes what the flow says: without that, the flow's rows would test nothing.
    void checkReadsAsTabled(const ReadFlow &readFlow)
    {
        const QString flow = QLatin1String(readFlow.name);
        const Recording &recording = recordingOf(readFlow);
        const QString tableDir = qEnvironmentVariable("TARN_DEMO_READ_TABLE_DIR");
        if (!tableDir.isEmpty()) {
            const QString number = QStringLiteral("%1").arg(int(&readFlow - ReadFlows), 3, 10, QLatin1Char('0'));
            QFile lines(QDir(tableDir).filePath(number + QStringLiteral(".inc")));
            QVERIFY(lines.open(QIODevice::WriteOnly | QIODevice::Truncate));
            lines.write(tableLines(flow, recording).toUtf8());
            QFile members(QDir(tableDir).filePath(number + QStringLiteral(".members.inc")));
            QVERIFY(members.open(QIODevice::WriteOnly | QIODevice::Truncate));
            members.write(memberLines(flow, recording).toUtf8());
            QFile further(QDir(tableDir).filePath(number + QStringLiteral(".further.inc")));
            QVERIFY(further.open(QIODevice::WriteOnly | QIODevice::Truncate));
            further.write(furtherMemberLines(flow, recording).toUtf8());
        }
        QVERIFY2(recording.trouble.isEmpty(), qPrintable(flow + QStringLiteral(": ") + recording.trouble.join(QStringLiteral("; "))));
        QStringList made = recording.reads;
        QStringList tabled = tabledReads(flow);
        made.sort();
        tabled.sort();
        QVERIFY2(made == tabled, qPrintable(QStringLiteral("%1 reads\n  %2\nthe table lists\n  %3\n(tests/app/DemoReadTable.h: "
                                                           "write it afresh with tests/app/write-demo-read-table.sh)")
                                                .arg(flow, made.join(QStringLiteral("\n  ")), tabled.join(QStringLiteral("\n  ")))));
        QStringList changes = recording.changes;
        QStringList tabledChanges = tabledReads(flow, true);
        changes.sort();
        tabledChanges.sort();
        QVERIFY2(changes == tabledChanges,
                 qPrintable(QStringLiteral("%1 changes\n  %2\nthe table lists\n  %3\n(tests/app/DemoReadTable.h: "
                                           "write it afresh with tests/app/write-demo-read-table.sh)")
                                .arg(flow, changes.join(QStringLiteral("\n  ")), tabledChanges.join(QStringLiteral("\n  ")))));
        const QStringList members = membersOf(recording);
        const QStringList membersTabled = tabledMembers(flow);
        QVERIFY2(members == membersTabled,
                 qPrintable(QStringLiteral("%1 reads of the answers\n  %2\nthe table lists\n  %3\n(tests/app/DemoReadTable.h: "
                                           "write it afresh with tests/app/write-demo-read-table.sh)")
                                .arg(flow, members.join(QStringLiteral("\n  ")), membersTabled.join(QStringLiteral("\n  ")))));
        const QStringList further = furtherMembersOf(recording);
        const QStringList furtherTabled = tabledFurtherMembers(flow);
        QVERIFY2(further == furtherTabled,
                 qPrintable(QStringLiteral("%1 reads beyond the first records of the first answers\n  %2\nthe table lists\n  %3\n"
                                           "(tests/app/DemoReadTable.h: write it afresh with tests/app/write-demo-read-table.sh)")
                                .arg(flow, further.join(QStringLiteral("\n  ")), furtherTabled.join(QStringLiteral("\n  ")))));
        if (readFlow.makes == MakesChange)
            QVERIFY2(!recording.changes.isEmpty(), qPrintable(flow + QStringLiteral(": its act changed nothing\n") + recording.seen));
        if (readFlow.makes == MakesReport)
            QVERIFY2(!recording.reports.isEmpty(), qPrintable(flow + QStringLiteral(": its act made no report\n") + recording.seen));
    }

    // A change the flow makes fails: the server answers it with its error, or a stand-in with an
    // HTTP error whatever its body says. The failure is told, and no box that tells the change
    // as made (one the flow showed after it with nothing failing) is shown.
    void checkChangeFails(const ReadFlow &readFlow, const QString &change, int occurrence, int kind)
    {
        const QString flow = QLatin1String(readFlow.name);
        const Recording &recording = recordingOf(readFlow);
        const QString tabled = QStringLiteral("%1 #%2").arg(change).arg(occurrence);
        QVERIFY2(recording.changes.contains(tabled),
                 qPrintable(QStringLiteral("%1 no longer makes the change %2; it changes\n  %3")
                                .arg(flow, tabled, recording.changes.join(QStringLiteral("\n  ")))));
        startRow(readFlow);
        const QString source = change.section(QStringLiteral(": "), 0, 0);
        const QString what = change.section(QStringLiteral(": "), 1);
        if (source == QLatin1String("db") || source == QLatin1String("console")) {
            MysqlDropProxy *proxy = source == QLatin1String("db") ? headOfficeProxy.get() : consoleProxy.get();
            proxy->failAt([what](const MysqlDropProxy::Command &command) {
                return (command.description.startsWith(QLatin1String("query:")) || command.description == QLatin1String("execute"))
                       && StatementSummary(command.statement).text() == what;
            }, occurrence, {1146, "42S02", QLatin1String(FailedReadText)});
        } else {
            QVERIFY(failRequest(source, what, occurrence, standInFailure(kind)));
        }
        const FlowRun run = runFlow(readFlow);
        QVERIFY(clearFailedRequest());
        QString putBackError;
        QVERIFY2(putBackChanges(run, &putBackError), qPrintable(putBackError));
        const auto failure = std::find_if(run.traffic.cbegin(), run.traffic.cend(), [](const Traffic &entry) { return entry.failed; });
        QVERIFY2(failure != run.traffic.cend(), qPrintable(QStringLiteral("%1 did not make the change %2 this time").arg(flow, tabled)));

        QStringList faults;
        // What the flow said once the change was made, with nothing failing.
        const qint64 changedAt = recording.changedAt.value(tabled);
        QSet<QString> toldAsMade;
        for (const FlowRun::Box &box : recording.boxes)
            if (box.at > changedAt)
                toldAsMade.insert(box.title + QLatin1Char('\n') + box.text);
        int told = 0;
        for (const FlowRun::Box &box : run.boxes) {
            if (box.at < failure->at)
                continue;
            if (namesFailure(box.text + QLatin1Char('\n') + box.details, kind) || saysNotMade(box.text))
                ++told;
            else if (toldAsMade.contains(box.title + QLatin1Char('\n') + box.text))
                faults << QStringLiteral("the box \"%1: %2\" told it as made").arg(box.title, box.text.left(100));
            const QString talk = machineTalk(box.text);
            if (!talk.isEmpty())
                faults << QStringLiteral("the box \"%1\" holds %2 in its summary").arg(box.title, talk);
        }
        // A change made again that worked (a client that tries once more) needs no word.
        const bool madeAgain = std::any_of(failure + 1, run.traffic.cend(), [&failure](const Traffic &entry) {
            return !entry.failed && entry.identity == failure->identity;
        });
        if (told == 0 && !madeAgain)
            faults << QStringLiteral("nothing said that the change failed");
        if (run.command.overran)
            faults << QStringLiteral("it did not end ") + run.command.overrun;
        const QString boxes = boxLines(run.boxes);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        DemoKnownFault::verifyRow(KnownFaults, tag, faults, [&](const QStringList &found) {
            return QStringLiteral("%1 with %2 failing: %3\n(seen: %4)\n(boxes: %5)")
                .arg(flow, tabled, found.join(QStringLiteral("; ")), run.command.seen.join(QStringLiteral(" | ")), boxes);
        });
    }

private slots:
    void initTestCase()
    {
        startDemo();
        // The program reaches both databases through proxies, which answer a chosen statement
        // with an error.
        connectThroughProxies();
    }

    // The read test reaches what the program offers: every command of the main window that
    // acts when pressed, and every act in a window that a command opens that writes, sends,
    // deletes, prints or exports, is done by a flow of DemoReadFlows.h. The commands are the
    // main window's buttons; each that opens a window is pressed, as a user does, to see it.
    void everyActHasAFlow()
    {
        // The user's venue is chosen first, as the flows choose it: the panel's commands act on
        // the venue it shows.
        TARNAdmin *mainWindow = chooseVenue(QStringLiteral("demo"), venueText(QStringLiteral("demo")));
        QVERIFY2(mainWindow, "the demo's administrator could not sign in and choose a venue");
        const QSet<QString> covered = actsWithFlows();
        QStringList acts;
        QStringList trouble;
        QSet<QString> windowsSeen;
        QStringList buttons;
        for (QPushButton *button : mainWindow->findChildren<QPushButton *>())
            if (reachable(button, mainWindow) && button->isEnabled() && button->objectName().startsWith(QLatin1String("pushButton")))
                buttons << button->objectName();
        buttons.sort();
        // The walk checks itself: it finds every command that a flow presses.
        QStringList commandsUnseen;
        for (const ReadFlow &flow : ReadFlows)
            if (!buttons.contains(QLatin1String(flow.button)))
                commandsUnseen << QLatin1String(flow.button);
        commandsUnseen.removeDuplicates();
        for (const QString &name : qAsConst(buttons)) {
            auto *button = mainWindow->findChild<QPushButton *>(name);
            if (button->property("commandRunsOnce").toBool()) {
                acts << actName(QStringLiteral("TARNAdmin"), name);
                continue;
            }
            const Command *command = commandOf(name);
            if (!command) {
                trouble << name + QStringLiteral(" has no row in DemoCommandTable.h");
                continue;
            }
            const QString opens = QLatin1String(command->opens);
            // A report or the panel opens no window of its own; one window serves the commands
            // of several countries.
            if (opens == QLatin1String("pdf") || opens == QLatin1String("panel") || opens == QLatin1String("-")
                || windowsSeen.contains(opens))
                continue;
            windowsSeen.insert(opens);
            Row row = administratorRow(name, opens, QLatin1String(command->steps), QString(), 0, QString());
            bool inspected = false;
            row.inspect = [&](QWidget *window) {
                inspected = true;
                acts << actsOf(window);
            };
            const CommandRun run = press(row);
            if (!inspected)
                trouble << QStringLiteral("%1 did not open %2 (seen: %3)").arg(name, opens, run.seen.join(QStringLiteral(" | ")));
        }
        acts.removeDuplicates();
        // And it finds, in the windows it opens, every act that a flow ends with there.
        QStringList actsUnseen;
        for (const QString &act : actsTheFlowsEndWith())
            if (!acts.contains(act))
                actsUnseen << act;
        actsUnseen.sort();
        QStringList missing;
        for (const QString &act : qAsConst(acts))
            if (!covered.contains(act))
                missing << act;
        // The rows that follow sign in afresh, as this function leaves no window behind.
        signedInWindow.reset();
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble.join(QLatin1Char('\n'))));
        QVERIFY2(commandsUnseen.isEmpty(), qPrintable(QStringLiteral("the walk of the main window found no command %1 (it found %2)")
                                                          .arg(commandsUnseen.join(QStringLiteral(", ")), buttons.join(QStringLiteral(", ")))));
        QVERIFY2(actsUnseen.isEmpty(), qPrintable(QStringLiteral("the walk of the windows that the commands open found no act\n  %1\n"
                                                                 "though a flow ends with it (it found\n  %2)")
                                                      .arg(actsUnseen.join(QStringLiteral("\n  ")), acts.join(QStringLiteral("\n  ")))));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no flow of DemoReadFlows.h does\n  %1").arg(missing.join(QStringLiteral("\n  ")))));
    }

    // Every way of failing makes rows in every run: of reads, each way; of changes, the
    // server's error and each HTTP error or redirect of a stand-in. A way whose rows the generation no
    // longer yields (its answer gone from FailureKinds, a pattern that meets no read) fails here,
    // named, rather than leaving what it stands for untried.
    void everyWayMakesRows()
    {
        QHash<int, int> readRows;
        QHash<int, int> changeRows;
        for (const FailedReadRow &row : failedReadRows())
            if (!row.read.isEmpty())
                ++(row.change ? changeRows : readRows)[row.way];
        const QMetaEnum ways = QMetaEnum::fromType<Way>();
        QVERIFY(ways.keyCount() > 0);
        QStringList without;
        for (int i = 0; i < ways.keyCount(); ++i) {
            const int way = ways.value(i);
            if (readRows.value(way) == 0)
                without << QStringLiteral("%1 (reads)").arg(QLatin1String(ways.key(i)));
            const FailureKind *kind = failureKind(way);
            const bool failsChanges = way == ServerError || (kind && kind->status >= 300);
            if (failsChanges && changeRows.value(way) == 0)
                without << QStringLiteral("%1 (changes)").arg(QLatin1String(ways.key(i)));
        }
        QVERIFY2(without.isEmpty(), qPrintable(QStringLiteral("no row fails by\n  %1").arg(without.join(QStringLiteral("\n  ")))));
    }

    // Every kind of value that the member ways make has rows, counted by what each row's way
    // makes of a value of its member's type, not by the way: "of another type" makes a list as
    // an object, and would still make rows of the other types were that gone. A kind that the
    // generation no longer yields fails here, named.
    void everyContentKindMakesRows()
    {
        QHash<QString, QString> typeOf;
        for (const TabledMember &tabled : TabledMembers)
            typeOf.insert(QLatin1String(tabled.flow) + QLatin1Char('|') + QLatin1String(tabled.read) + QLatin1Char('|')
                              + QLatin1String(tabled.member),
                          QLatin1String(tabled.type));
        for (const TabledFurtherMember &tabled : TabledFurtherMembers)
            typeOf.insert(QLatin1String(tabled.flow) + QLatin1Char('|') + QLatin1String(tabled.read) + QLatin1Char('|')
                              + QLatin1String(tabled.member),
                          QLatin1String(tabled.type));
        QHash<QString, int> kindRows;
        for (const FailedReadRow &row : failedReadRows()) {
            const MemberWay *changed = memberWay(row.way);
            if (!changed)
                continue;
            const QString type = typeOf.value(row.flow + QLatin1Char('|') + row.read + QLatin1Char('|') + row.member);
            QVERIFY2(!type.isEmpty(), qPrintable(QString::fromUtf8(row.tag) + QStringLiteral(": its member is in no row of TabledMembers")));
            ++kindRows[DemoMemberChange(changed->change, DemoMemberChange::sampleOf(type)).kind()];
        }
        const QStringList kinds = DemoMemberChange::kinds();
        QVERIFY(!kinds.isEmpty());
        QStringList without;
        for (const QString &kind : kinds)
            if (kindRows.value(kind) == 0)
                without << kind;
        QVERIFY2(!kindRows.contains(QStringLiteral("unknown")),
                 qPrintable(QStringLiteral("%1 rows make a value of no kind").arg(kindRows.value(QStringLiteral("unknown")))));
        QVERIFY2(without.isEmpty(), qPrintable(QStringLiteral("no row makes\n  %1\n(the rows make: %2)")
                                                  .arg(without.join(QStringLiteral("\n  ")),
                                                       QStringList(kindRows.keys()).join(QStringLiteral(", ")))));
    }

    // The member rows reach beyond the first record of the first answer, counted by where the
    // member stands: in a list's second record, in a record nested in another, in the second
    // answer to a read made twice. A reach that the generation no longer yields (a table
    // written without its further members, a shape no reply has) fails here, named.
    void everyMemberReachMakesRows()
    {
        QSet<QString> secondRecords;
        for (const TabledFurtherMember &tabled : TabledFurtherMembers)
            if (QLatin1String(tabled.reach) == DemoMemberReach::secondRecord())
                secondRecords.insert(QStringList{QLatin1String(tabled.flow), QLatin1String(tabled.read), QLatin1String(tabled.member)}
                                         .join(QLatin1Char('|')));
        QHash<QString, int> reachRows;
        for (const FailedReadRow &row : failedReadRows()) {
            if (!memberWay(row.way))
                continue;
            if (row.occurrence == 2)
                ++reachRows[DemoMemberReach::secondRead()];
            else if (secondRecords.contains(QStringList{row.flow, row.read, row.member}.join(QLatin1Char('|'))))
                ++reachRows[DemoMemberReach::secondRecord()];
            if (DemoMemberReach::isNested(row.member))
                ++reachRows[DemoMemberReach::nestedRecord()];
        }
        QStringList counts;
        QStringList without;
        for (const QString &reach : DemoMemberReach::reaches()) {
            counts << QStringLiteral("%1: %2").arg(reach).arg(reachRows.value(reach));
            if (reachRows.value(reach) == 0)
                without << reach;
        }
        qInfo("member rows by reach: %s", qPrintable(counts.join(QStringLiteral(", "))));
        QVERIFY2(without.isEmpty(), qPrintable(QStringLiteral("no member row reaches a member of a %1")
                                                  .arg(without.join(QStringLiteral(", nor of a ")))));
    }

    // The test's exemptions name what the generation yields: each known fault names a row (a
    // row of the set must still fail, which the row itself checks), and each way of failing
    // that leaves reads out (a backup's own GET, whose body is the file) leaves out a read of
    // the table, and each member whose records a list filters by the user's venues is one the
    // table lists. An exemption that no longer names anything fails here.
    void everyExemptionNamesWhatItExempts()
    {
        QSet<QByteArray> tags;
        QSet<QString> membersChanged; // "read|member"
        for (const FailedReadRow &row : failedReadRows()) {
            tags.insert(row.tag);
            if (!row.member.isEmpty())
                membersChanged.insert(row.read + QLatin1Char('|') + row.member);
        }
        QVERIFY(!tags.isEmpty());
        QStringList stale;
        for (const QString &row : DemoKnownFault::rows(KnownFaults))
            if (!tags.contains(row.toUtf8()))
                stale << QStringLiteral("KnownFaults names \"%1\", which is no row").arg(row);
        for (const VenueFilteredMember &filtered : VenueFilteredMembers) {
            const bool tabled = std::any_of(TabledMembers.cbegin(), TabledMembers.cend(), [&filtered](const TabledMember &member) {
                return qstrcmp(member.read, filtered.read) == 0 && qstrcmp(member.member, filtered.member) == 0;
            }) || std::any_of(TabledFurtherMembers.cbegin(), TabledFurtherMembers.cend(), [&filtered](const TabledFurtherMember &member) {
                return qstrcmp(member.read, filtered.read) == 0 && qstrcmp(member.member, filtered.member) == 0;
            });
            if (!tabled)
                stale << QStringLiteral("VenueFilteredMembers names %1 of %2, which the table does not list")
                             .arg(QLatin1String(filtered.member), QLatin1String(filtered.read));
        }
        // A list's filter is judged in its member's rows: whether it still leaves a record out
        // is asked of the window there (a filter that keeps every record fails the row).
        for (const ProxyFilteredMember &filtered : ProxyFilteredMembers) {
            if (!membersChanged.contains(QLatin1String(filtered.read) + QLatin1Char('|') + QLatin1String(filtered.member)))
                stale << QStringLiteral("ProxyFilteredMembers names %1 of %2, of which no row is made")
                             .arg(QLatin1String(filtered.member), QLatin1String(filtered.read));
        }
        for (const FailureKind &kind : FailureKinds) {
            const QString applies = QLatin1String(kind.applies);
            if (!applies.contains(QLatin1String("(?!")))
                continue;
            const bool leavesOut = std::any_of(TabledReads.cbegin(), TabledReads.cend(), [&applies](const TabledRead &read) {
                const QString name = QLatin1String(read.read);
                const QString source = name.section(QStringLiteral(": "), 0, 0);
                return !read.change && source != QLatin1String("db") && source != QLatin1String("console")
                       && !name.contains(QRegularExpression(applies));
            });
            if (!leavesOut)
                stale << QStringLiteral("\"%1\" leaves out the reads %2 does not match, and the table lists none")
                             .arg(QLatin1String(kind.name), applies);
        }
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase()
    {
        stopDemo();
        stopProxies();
    }

    // The rows of failedReadLeadsNowhere (failedReadRows).
    void failedReadLeadsNowhere_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<int>("kind"); // a ReadFailureWays::Way
        QTest::addColumn<QString>("member"); // of the answer, for a way of MemberWays
        for (const FailedReadRow &row : failedReadRows())
            QTest::newRow(row.tag.constData()) << row.flow << row.read << row.occurrence << row.way << row.member;
    }

    void failedReadLeadsNowhere()
    {
        QFETCH(QString, flow);
        QFETCH(QString, read);
        QFETCH(int, occurrence);
        QFETCH(int, kind);
        QFETCH(QString, member);
        const ReadFlow *readFlow = flowNamed(flow);
        QVERIFY2(readFlow, qPrintable(flow + QStringLiteral(" is no flow of DemoReadFlows.h")));
        if (read.isEmpty())
            return checkReadsAsTabled(*readFlow);
        if (tabledChange(flow, read))
            return checkChangeFails(*readFlow, read, occurrence, kind);
        const Recording &recording = recordingOf(*readFlow);
        // A member of the healthy answers to a read is given a wrong value, in every answer.
        const MemberWay *changedMember = memberWay(kind);
        const bool atSignIn = occurrence == 0 && !changedMember;
        const QString tabled = atSignIn        ? read + QStringLiteral(" at sign-in")
                               : changedMember ? QStringLiteral("%1 #%2").arg(read).arg(qMax(occurrence, 1))
                                               : QStringLiteral("%1 #%2").arg(read).arg(occurrence);
        QVERIFY2(atSignIn || recording.reads.contains(tabled),
                 qPrintable(QStringLiteral("%1 no longer makes the read %2; it reads\n  %3")
                                .arg(flow, tabled, recording.reads.join(QStringLiteral("\n  ")))));
        std::optional<DemoMemberChange> change;
        QJsonValue healthy;
        QString form;
        if (changedMember) {
            const std::optional<Recording::MemberRead> memberRead = memberReadOf(recording, read, member, occurrence);
            QVERIFY2(memberRead,
                     qPrintable(QStringLiteral("the program no longer reads %1 of the answers to %2 #%3; it reads\n  %4")
                                    .arg(member, read).arg(qMax(occurrence, 1))
                                    .arg((recording.membersRead.value(read).keys() + recording.furtherRead.keys())
                                             .join(QStringLiteral("\n  ")))));
            form = memberRead->form;
            healthy = memberRead->healthy;
            change.emplace(changedMember->change, healthy);
            // A time in the gap is a valid time only where the test's zone has the gap
            // (tests/CMakeLists.txt sets it).
            QVERIFY2(!change->mustBeTaken() || DemoWallTime::localZoneHasGap(),
                     qPrintable(QStringLiteral("the local zone (TZ=%1) has no daylight-saving gap at %2 %3, as %4 has")
                                    .arg(QString::fromLocal8Bit(qgetenv("TZ")), DemoWallTime::gapDay().toString(Qt::ISODate),
                                         DemoWallTime::gapTimeOfDay().toString(), QString::fromLatin1(DemoWallTime::gapZone()))));
            const QString kindMade = change->kind();
            const QString kindMeant = DemoMemberChange::kindName(changedMember->change, DemoMemberChange::typeOf(healthy));
            QVERIFY2(kindMade == kindMeant, qPrintable(QStringLiteral("the way \"%1\" made %2 of %3, not %4")
                                                           .arg(QLatin1String(changedMember->name), kindMade,
                                                                QString::fromUtf8(QJsonDocument(QJsonArray{healthy}).toJson(QJsonDocument::Compact)),
                                                                kindMeant)));
        }

        // The read is made to fail.
        startRow(*readFlow);
        const QString source = read.section(QStringLiteral(": "), 0, 0);
        const QString what = read.section(QStringLiteral(": "), 1);
        const bool database = source == QLatin1String("db") || source == QLatin1String("console");
        std::unique_ptr<HiddenTable> hiddenTable;
        QString unreadVenue;
        if (kind == VenueTableMissing) {
            // The second venue the read names loses the first of its tables: the first may
            // be the venue the user has chosen, which other reads look at too.
            const QMap<int, QStringList> tables = venueTablesRead(read);
            QVERIFY2(tables.size() > 1, qPrintable(read + QStringLiteral(" reads no tables of several venues")));
            const auto venue = std::next(tables.cbegin());
            unreadVenue = venueName(venue.key());
            QVERIFY2(!unreadVenue.isEmpty(), qPrintable(QStringLiteral("no venue has the id %1").arg(venue.key())));
            hiddenTable = std::make_unique<HiddenTable>(*console, venue.value().first());
            QVERIFY2(hiddenTable->isHidden(), qPrintable(hiddenTable->error()));
        } else if (database) {
            MysqlDropProxy *proxy = source == QLatin1String("db") ? headOfficeProxy.get() : consoleProxy.get();
            // The statements of the program's own (queries and prepared statements run) that the
            // table names so.
            const auto named = [what](const MysqlDropProxy::Command &command) {
                if (!command.description.startsWith(QLatin1String("query:")) && command.description != QLatin1String("execute"))
                    return false;
                return StatementSummary(command.statement).text() == what;
            };
            if (kind == RecordNotThere)
                proxy->answerEmptyAt(named, occurrence);
            else
                proxy->failAt(named, qMax(occurrence, 1), {1146, "42S02", QLatin1String(FailedReadText)});
        } else {
            QVERIFY2(!atSignIn, "a read at sign-in is a database's");
            StandInFailure failure = standInFailure(kind);
            if (change) {
                failure.member = member;
                failure.removeMember = change->removes();
                failure.memberValue = change->value();
            }
            QVERIFY(failRequest(source, what, occurrence, failure));
        }
        QList<FlowRun::Box> signInBoxes;
        if (atSignIn) {
            signInBoxes = signInAfresh();
            QVERIFY2(signedInWindow, qPrintable(QStringLiteral("the main window did not start with %1 failing").arg(read)));
        }
        const int sentBefore = sentTo().size();
        // Where a member is changed, the form the program reads it in when it is not there: an
        // optional member that is there is read as the value it holds.
        const auto heard = change ? hearMembersRead() : nullptr;
        FlowRun run = runFlow(*readFlow, !atSignIn);
        if (heard) {
            Kalvex::ReplyReadObserver::setHookForTesting(nullptr);
            QMutexLocker lock(&heard->mutex);
            for (const Kalvex::ReplyMemberRead &heardRead : qAsConst(heard->reads))
                if (heardRead.member == member && !heardRead.requestPath.isEmpty() && read.contains(requestNamed(heardRead.requestPath))
                    && DemoValueTaken::mayBeAbsent(heardRead.form))
                    form = heardRead.form;
        }
        QVERIFY(clearFailedRequest());
        if (hiddenTable)
            QVERIFY2(hiddenTable->restore(), qPrintable(hiddenTable->error()));
        run.boxes = signInBoxes + run.boxes;
        // The next row signs in with every read working.
        if (atSignIn)
            signedInWindow.reset();

        // A venue left out of a read over several venues fails no statement: the read is made
        // without it, or not at all, from the start of the run on.
        const bool venueLeftOut = kind == VenueTableMissing;
        const auto failure = std::find_if(run.traffic.cbegin(), run.traffic.cend(), [](const Traffic &entry) { return entry.failed; });
        QVERIFY2(venueLeftOut || failure != run.traffic.cend(),
                 qPrintable(QStringLiteral("%1 did not make the read %2 this time").arg(flow, tabled)));
        const qint64 failedAt = venueLeftOut ? 0 : failure->at;
        // Whether a box's words tell the failure made: a venue left out must be named.
        const auto tellsFailure = [&](const QString &text) {
            if (venueLeftOut)
                return text.contains(unreadVenue)
                       && (text.contains(QLatin1String("not there")) || text.contains(QLatin1String("could not be read")));
            return namesFailure(text, kind);
        };
        // The same read made again, and read then, mends the failure: a statement run again with
        // the same values, or a request made again (by the client, which tries once more, or by
        // the user) on top of those the flow makes after it.
        const auto readsAfter = [&failure, &run] {
            return std::count_if(failure + 1, run.traffic.cend(), [&failure](const Traffic &entry) {
                return !entry.failed && !entry.read.isEmpty() && entry.identity == failure->identity;
            });
        };
        const int madeFromIt = int(std::count_if(recording.reads.cbegin(), recording.reads.cend(), [&read](const QString &made) {
                                   return made.startsWith(read + QStringLiteral(" #"));
                               })) - occurrence + 1;
        const bool readAgain = !venueLeftOut && (database ? readsAfter() > 0 : readsAfter() >= qMax(madeFromIt, 1));
        QStringList faults;
        QMap<int, int> namingAt;
        for (const FlowRun::Box &box : run.boxes) {
            if (tellsFailure(box.text + QLatin1Char('\n') + box.details))
                ++namingAt[box.step];
            // A text the service sent, shown as it came, is no machine's talk however it reads
            // (a list named ".." beside its id): the rest of the box is looked at.
            QString summary = box.text;
            if (change && change->keepsType() && !change->shownText().isEmpty())
                summary.replace(change->shownText(), QStringLiteral("(the text sent)"));
            const QString talk = machineTalk(summary);
            if (!talk.isEmpty())
                faults << QStringLiteral("the box \"%1\" holds %2 in its summary").arg(box.title, talk);
        }
        const bool marked = std::any_of(run.shown.cbegin(), run.shown.cend(),
                                        [](const ShownData &shown) { return !shown.marked.isEmpty(); });
        // A changed value that nothing told as not read was taken as the service's: it must
        // show and go on as the service sent it.
        const bool valueTaken = change && namingAt.isEmpty() && !marked && !readAgain;
        // What the act does depends on the read that failed when it uses every read, when the
        // read is the act's own, or when a view it uses was not read.
        const QString commandWindow = QLatin1String(commandOf(QLatin1String(readFlow->button))->opens);
        const QStringList used = parts(QLatin1String(readFlow->uses));
        const bool actDepends = !readAgain && !valueTaken
                                && (used.isEmpty() || (failedAt >= run.actBegan && !fillsUsedWindow(*readFlow, run, failedAt))
                                    || std::any_of(used.cbegin(), used.cend(), [&](const QString &view) {
                                           return usedViewUnread(view, commandWindow, run, recording);
                                       }));

        // A run venue by venue goes on with the other venues.
        const bool othersGoOn = readFlow->venueByVenue && checkVenueStopped(run, sentBefore, kind, &faults);
        int mails = 0;
        for (const Traffic &entry : run.traffic) {
            if (entry.at <= failedAt)
                continue;
            if (!entry.change.isEmpty() && actDepends && !othersGoOn)
                faults << QStringLiteral("after it, %1").arg(entry.change);
            mails += entry.mail ? 1 : 0;
        }
        if (mails > 1)
            faults << QStringLiteral("it was told in %1 automatic e-mails").arg(mails);
        for (const QString &report : run.reports)
            if (actDepends)
                faults << QStringLiteral("the report %1 was made").arg(report);
        for (auto step = namingAt.cbegin(); step != namingAt.cend(); ++step)
            if (step.value() > 1)
                faults << QStringLiteral("it was told in %1 boxes at %2").arg(step.value())
                              .arg(step.key() < 0    ? QStringLiteral("sign-in")
                                   : step.key() == 0 ? QStringLiteral("the command")
                                                     : QStringLiteral("step %1").arg(step.key()));
        faults += run.marksOverData;
        const DemoFlowOutput output(run.shown, run.reportText, run.sent);
        // A venue's name that names no venue the user sees leaves its record out of a list that
        // shows his venues' records alone: a text of its type, or a number it would show as text.
        const bool listedOfOtherType = change && change->way() == DemoMemberChange::OfOtherType && change->listedText();
        const VenueFilteredMember *venueFilter =
            change && (change->keepsType() || listedOfOtherType) ? filteredEntry(VenueFilteredMembers, read, member) : nullptr;
        QString leftOutOf = venueFilter ? QLatin1String(venueFilter->list) : QString();
        // A value that the list's own filter, as the window has it now, does not pass leaves its
        // record out; one that passes is listed.
        const ProxyFilteredMember *proxyFilter = change ? filteredEntry(ProxyFilteredMembers, read, member) : nullptr;
        const QString proxyList = proxyFilter ? QLatin1String(proxyFilter->list) : QString();
        const QString proxyWindow = proxyList.section(QLatin1Char('>'), 0, 0);
        if (proxyFilter && change->listedText() && run.shown.contains(proxyWindow)) {
            const QString filterName = proxyList.section(QLatin1Char('>'), 1) + QLatin1Char('>') + QLatin1String(proxyFilter->proxy);
            const QMap<QString, DemoListFilter> listFilters = run.shown.value(proxyWindow).filters;
            const auto listFilter = listFilters.constFind(filterName);
            if (listFilter == listFilters.cend())
                faults << QStringLiteral("%1 has no filter %2, by which ProxyFilteredMembers says it lists %3")
                              .arg(proxyWindow, filterName, member);
            else if (!listFilter->filters())
                faults << QStringLiteral("%1's filter %2 (%3) leaves no record out, where ProxyFilteredMembers says it does")
                              .arg(proxyWindow, filterName, listFilter->description());
            else if (!listFilter->passes(*change->listedText()))
                leftOutOf = proxyList;
        }
        const QMap<QString, ShownData> recordedShown =
            leftOutOf.isEmpty() ? recording.shown : withRecordLeftOut(recording.shown, leftOutOf, healthy.toString());
        if (valueTaken)
            faults += DemoValueTaken::faults(member, form, healthy, *change,
                                             leftOutOf.isEmpty() ? recording.output
                                                                 : DemoFlowOutput(recordedShown, recording.reportText, recording.sent),
                                             output);
        const QMap<QString, ShownData> shown = valueTaken ? DemoValueTaken::withoutValueShown(run.shown, *change, form) : run.shown;
        for (auto window = shown.cbegin(); window != shown.cend(); ++window)
            if (recordedShown.contains(window.key()))
                faults += unreadPassingForData(window.value(), recordedShown.value(window.key()));
        // The views the command's row asks data of that show too little, and are not covered by
        // a mark of their own or of a part of the window.
        QStringList unmarked;
        const ShownData commandShown = run.shown.value(commandWindow);
        for (const QString &view : run.command.unmarkedViews)
            if (run.shown.contains(commandWindow) && !commandShown.marked.contains(view))
                unmarked << view;
        // A value the program may do without that was left out shows as absent (a list left out
        // is no list of nothing: a view without its rows must say so).
        const bool absentAsMayBe = valueTaken && change->removesValue() && DemoValueTaken::mayBeAbsent(form)
                                   && !healthy.isArray() && !healthy.isObject();
        if (!unmarked.isEmpty() && !absentAsMayBe)
            faults << QStringLiteral("it left %1 empty or at zero without saying that it could not be read")
                          .arg(unmarked.join(QStringLiteral(", ")));
        // A valid time that this computer has no local time for was reported as such a box: told
        // as not read, it is the fault.
        if (change && change->mustBeTaken() && !readAgain && (!namingAt.isEmpty() || marked))
            faults << QStringLiteral("it told the valid time %1 as not read").arg(change->value().toString());
        if (namingAt.isEmpty() && !marked && !readAgain && !change)
            faults << QStringLiteral("nothing said that a read failed");
        if (venueLeftOut && namingAt.isEmpty())
            faults << QStringLiteral("no box named %1 as not read").arg(unreadVenue);
        if (run.command.overran)
            faults << QStringLiteral("it did not end ") + run.command.overrun;
        faults.removeDuplicates();

        // What was changed by a fault is put back for the rows that follow.
        QString putBackError;
        QVERIFY2(putBackChanges(run, &putBackError), qPrintable(putBackError));

        const QString boxes = boxLines(run.boxes);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString statement = venueLeftOut ? QString() : failure->statement.simplified();
        const QString failing = change ? QStringLiteral("%1 answered with %2 %3 (%4)")
                                             .arg(tabled, member, QLatin1String(changedMember->name),
                                                  change->removes() ? QStringLiteral("not there")
                                                                    : QString::fromUtf8(QJsonDocument(QJsonArray{change->value()})
                                                                                            .toJson(QJsonDocument::Compact)).mid(1).chopped(1).left(80))
                                       : tabled;
        DemoKnownFault::verifyRow(KnownFaults, tag, faults, [&](const QStringList &found) {
            return QStringLiteral("%1 with %2 failing: %3\n(seen: %4)\n(boxes: %5)%6")
                .arg(flow, failing, found.join(QStringLiteral("; ")), run.command.seen.join(QStringLiteral(" | ")), boxes,
                     statement.isEmpty() ? QString() : QStringLiteral("\n(the statement: %1)").arg(statement.left(300)));
        });
    }
};

TARN_APP_TEST_MAIN(TestDemoReads)

#include "tst_DemoReads.moc"
