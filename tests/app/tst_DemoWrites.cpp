#include "AppTestMain.h"
#include "DemoActSteps.h"
#include "DemoCommandTable.h"
#include "DemoFlowSession.h"
#include "DemoKnownFault.h"
#include "DemoReadFlows.h"
#include "DemoReadTable.h"
#include "DeploymentConfig.h"
#include "HeldLock.h"
#include "MysqlDropProxy.h"
#include "RunningStatements.h"
#include "StatementSummary.h"
#include "StoredTable.h"
#include "TARNAdmin.h"
#include "TestBudgets.h"
#include "TestDatabase.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The program's wait for another session's lock, as the walk sets it: each lock row meets it
// once; the lock is held on purpose, and the default (20 s) would only make the rows longer.
const int LockWaitSeconds = 3;
// How long another session holds a lock at most: far beyond the program's wait, so that the
// program gives up first; the test lets it go as soon as the first press was told.
const int HoldSeconds = 120;

// The console blowers' chain: the batch is added to the inventory and told as added; where the
// answer of its assignment to the venue or of the console's mark is lost, Add Blowers pressed
// again adds a new batch numbered on, as after any batch, which the walk counts as the add made
// twice.
const char *const ChainAgain = "the batch was told as added; Add Blowers again adds a new batch numbered on, as after any batch";
// A lost answer of the invoice run's stamp is read back and the run told whole: the walk's
// second run is a new run the user starts, over the period the calendars still show, which the
// invoicing service is asked to invoice as in any run the user starts.
const char *const NewRunInvoicesAgain = "the stamp read back and the run told whole, the walk's second run is a new run over the period still chosen";
// The invoices are made at the invoicing service before the venues' stamp, which the lock holds
// up: the run says "Invoice Date Not Saved", and Retry, once the lock is gone, saves the date
// alone. A database lock cannot hold back what a service has made. The walk's second run is then
// a new run, as above.
const char *const ServiceBeforeStamp = "the invoices are made at the service before the stamp the lock holds up; Retry saves the stamp alone, "
                                       "and the walk's second run is a new run over the period still chosen";

// Rows that fail today, each with the fault it shows or why the walk cannot judge it as it
// judges the others, and the words of the problems that show it (see DemoKnownFault).
const QString MadeTwice = QStringLiteral(" was made 2 times");
const QStringList BatchAgain = {QStringLiteral("legacy: POST /addEquipmentToInventory.php") + MadeTwice,
                                QStringLiteral("legacy: POST /addInventoryToStadium.php") + MadeTwice};
const QStringList InvoicesAgain = {QStringLiteral("invoicing: POST /api/Invoices/createNewDraftCustomerInvoices") + MadeTwice};
const QStringList StampAfterLock = {QStringLiteral("held up by the lock, db: Venue was stored half"), InvoicesAgain.first()};
const std::vector<DemoKnownFault> KnownFaults = {
    {"console blowers added | legacy: POST /addInventoryToStadium.php #1 | its answer lost", ChainAgain, BatchAgain},
    {"console blowers added | legacy: POST /updateStadiumAsDirty.php #1 | its answer lost", ChainAgain, BatchAgain},
    {"AU invoices | db: UPDATE Venue #1 | its answer lost", NewRunInvoicesAgain, InvoicesAgain},
    {"AU invoices | db: UPDATE Venue #1 | the table locked by another session", ServiceBeforeStamp, StampAfterLock},
    {"AU invoices | db: UPDATE Venue #1 | its rows locked by another session", ServiceBeforeStamp, StampAfterLock},
    {"selected venue invoice | db: UPDATE Venue #1 | its answer lost", NewRunInvoicesAgain, InvoicesAgain},
    {"selected venue invoice | db: UPDATE Venue #1 | the table locked by another session", ServiceBeforeStamp, StampAfterLock},
    {"selected venue invoice | db: UPDATE Venue #1 | its rows locked by another session", ServiceBeforeStamp, StampAfterLock},
    {"NZ invoices | db: UPDATE Venue #1 | its answer lost", NewRunInvoicesAgain, InvoicesAgain},
    {"NZ invoices | db: UPDATE Venue #1 | the table locked by another session", ServiceBeforeStamp, StampAfterLock},
    {"NZ invoices | db: UPDATE Venue #1 | its rows locked by another session", ServiceBeforeStamp, StampAfterLock},
};

// Requests that set a record in place, each with what it sets: sent again as it was, such a
// request leaves the record as the first left it, so a second press is judged by what the
// requests carried (the stand-ins keep what each carried, its keys hidden), not by how often
// they came. A request listed here must be one the table lists as a change.
const QHash<QString, QString> SetInPlace = {
    {QStringLiteral("api: POST /api/BookingEmail/Settings/#"), QStringLiteral("the venue's party e-mail settings, stored whole")},
    {QStringLiteral("legacy: POST /changeBlockStatusInVenueCodeForStadium.php"), QStringLiteral("a console's block status, set to the status sent")},
    {QStringLiteral("status: POST /cleanFloodTable.php"), QStringLiteral("the booking system's flood table, emptied")},
    {QStringLiteral("legacy: POST /updateStadiumAsDirty.php"), QStringLiteral("a console's flag that its data changed, set")},
    {QStringLiteral("gateway: POST /Gateway_Utils/sendgrid/email_campaign_support.php"),
     QStringLiteral("the campaigns or contact lists named, deleted")},
};

// Whether a box says that a change may have been made: its outcome is not known.
bool saysMayHaveBeenMade(const QString &text)
{
    return text.contains(QLatin1String("may have been"), Qt::CaseInsensitive);
}

// Whether a box says that what was asked for was found done already ("Already Created").
bool saysAlreadyDone(const QString &title, const QString &text)
{
    return title.startsWith(QLatin1String("Already")) || text.startsWith(QLatin1String("Already"));
}

// Whether a box names the database's wait for another session's lock, in the program's words.
bool namesTheLockWait(const QString &text)
{
    return text.contains(QLatin1String("(a lock wait)"));
}

} // namespace

// The ways the walk meets each write.
namespace WriteFailureWays {
Q_NAMESPACE
enum Way {
    // The write is done and its answer never comes back: a statement's outside a transaction,
    // the COMMIT's of the transaction it runs in, or a service's answer to the request.
    AnswerLost,
    // Another session holds the table the write changes (LOCK TABLES ... READ): the write waits
    // until the program's lock wait ends it.
    TableLocked,
    // Another session holds the rows of that table, and the gaps a new row goes into (a
    // locking read of all of them).
    RowsLocked,
};
Q_ENUM_NS(Way)
} // namespace WriteFailureWays

using namespace WriteFailureWays;

namespace {

// A row of writeToldAsItStands: a flow, and a write of it met in a way (no write: the flow's
// writes as tabled).
struct WriteRow
{
    QByteArray tag;
    QString flow;
    QString change;
    int way = AnswerLost;
};

const char *wayWords(int way)
{
    switch (way) {
    case TableLocked:
        return "the table locked by another session";
    case RowsLocked:
        return "its rows locked by another session";
    default:
        return "its answer lost";
    }
}

// Whether a write, as the table names it, is a statement on one of the databases.
bool isDatabaseWrite(const QString &change)
{
    const QString source = change.section(QStringLiteral(": "), 0, 0);
    return source == QLatin1String("db") || source == QLatin1String("console");
}

// The table a database write changes, as "db: Venue".
QString tableOf(const QString &change)
{
    return change.section(QStringLiteral(": "), 0, 0) + QStringLiteral(": ")
           + StatementSummary(change.section(QStringLiteral(": "), 1)).target();
}

// The writes the table lists for a flow, each once, in the order made.
QStringList tabledWrites(const QString &flow)
{
    QStringList writes;
    for (const TabledRead &read : TabledReads)
        if (read.change && flow == QLatin1String(read.flow) && !writes.contains(QLatin1String(read.read)))
            writes << QLatin1String(read.read);
    return writes;
}

// For each flow that writes (the table's flows, and those that say they change something):
// first its writes as tabled, then each of its writes with its answer lost, and each table it
// writes locked in each way, at the first write of that table. The rows of a flow follow one
// another, so the parts that run them in blocks run each flow with nothing failing once.
QList<WriteRow> writeRows()
{
    QStringList flows;
    for (const ReadFlow &flow : ReadFlows)
        flows << QLatin1String(flow.name);
    // A flow that the table names and DemoReadFlows.h no longer has gets rows too, to fail.
    for (const TabledRead &read : TabledReads)
        if (!flows.contains(QLatin1String(read.flow)))
            flows << QLatin1String(read.flow);
    QList<WriteRow> rows;
    for (const QString &flow : qAsConst(flows)) {
        const QStringList writes = tabledWrites(flow);
        const ReadFlow *readFlow = flowNamed(flow);
        if (writes.isEmpty() && (!readFlow || readFlow->makes != MakesChange))
            continue;
        rows.append({QStringLiteral("%1 | its writes as tabled").arg(flow).toUtf8(), flow, QString(), AnswerLost});
        QSet<QString> tablesLocked;
        for (const QString &write : writes) {
            rows.append({QStringLiteral("%1 | %2 #1 | %3").arg(flow, write, QLatin1String(wayWords(AnswerLost))).toUtf8(),
                         flow, write, AnswerLost});
            if (!isDatabaseWrite(write) || tablesLocked.contains(tableOf(write)))
                continue;
            tablesLocked.insert(tableOf(write));
            for (const int way : {TableLocked, RowsLocked})
                rows.append({QStringLiteral("%1 | %2 #1 | %3").arg(flow, write, QLatin1String(wayWords(way))).toUtf8(),
                             flow, write, way});
        }
    }
    return rows;
}

} // namespace

// The demo's write walk. Every write that the demo's commands and the windows they open make
// (a statement that inserts, updates, deletes or replaces rows, as the proxies see it, or a
// request that changes something, as the stand-ins log it) is met once with its answer lost
// and, in a database, once with another session's lock on its table and once on its rows.
// The ways through the commands are the read test's flows (DemoReadFlows.h), and the writes
// are those their runs with nothing failing make (DemoReadTable.h lists them, and each part
// runs each flow once with nothing failing and fails a flow whose writes are no longer those
// of the table); the data the writes change is read whole before and after (StoredTable) and
// put back after each run.
// With its answer lost, a write is told as it stands: "may have been made", "Already ...", or
// (only where it was stored) what the run with nothing failing tells, never as not made; the
// user presses again where the window still stands (a command without a window of its own:
// the command once more), and what the run stored is then what one run with nothing failing
// stores, no more: each table as that run leaves it, each request made no more often.
// Under another session's lock, the user is told of the wait in one box, nothing is stored
// half, and once the lock is gone a try again (the same press where the window stands, else
// the flow anew) stores what one run with nothing failing stores.
class TestDemoWrites : public QObject, protected DemoFlowSession
{
    Q_OBJECT

private:
    // The tables a flow writes, read whole ("db: Venue" each).
    using Tables = QMap<QString, std::shared_ptr<StoredTable>>;

    // A flow as it runs with nothing failing.
    struct Recording
    {
        QStringList changes;                  // each "change #n" in the order made
        QHash<QString, Traffic> changeMade;   // each change as it went, by "change #n"
        QHash<QString, int> made;             // how often each change was made
        QList<FlowRun::Box> boxes;
        QList<QPair<QString, QString>> sent;  // what its requests carried, as the stand-ins kept it
        QStringList tables;                   // the tables it writes, "db: Venue"
        QMap<QString, QStringList> loaded;    // each table before it, as compared
        QMap<QString, QStringList> written;   // each table after it, as compared
        QStringList trouble;
        QString seen;
    };
    QHash<QString, Recording> recordings;

    TestDatabase *databaseOf(const QString &table) const
    {
        return table.startsWith(QLatin1String("console: ")) ? console : headOffice;
    }

    // The tables, read whole; a table that cannot be read is noted in trouble.
    Tables readTables(const QStringList &tables, QStringList *trouble) const
    {
        Tables read;
        for (const QString &table : tables) {
            auto stored = std::make_shared<StoredTable>(*databaseOf(table), table.section(QStringLiteral(": "), 1));
            if (!stored->isRead())
                *trouble << QStringLiteral("%1 could not be read: %2").arg(table, stored->error());
            read.insert(table, stored);
        }
        return read;
    }

    // Each table's rows as they compare with another run's.
    static QMap<QString, QStringList> compared(const Tables &tables, const Tables &before, const QString &since)
    {
        QMap<QString, QStringList> rows;
        for (auto table = tables.cbegin(); table != tables.cend(); ++table)
            rows.insert(table.key(), table.value()->comparedWith(*before.value(table.key()), since));
        return rows;
    }

    // Puts the tables back as read before a run, where the run changed them; a window signs
    // in afresh after a change of the head office's data, as the next row must meet it as loaded.
    bool putBack(const Tables &before, QStringList *trouble)
    {
        QStringList readTrouble;
        const Tables now = readTables(before.keys(), &readTrouble);
        bool headOfficeChanged = false;
        for (auto table = before.cbegin(); table != before.cend(); ++table) {
            if (now.value(table.key())->rows() == table.value()->rows())
                continue;
            QString error;
            if (!table.value()->putBack(&error)) {
                *trouble << error;
                return false;
            }
            headOfficeChanged |= table.key().startsWith(QLatin1String("db: "));
        }
        if (headOfficeChanged)
            signedInWindow.reset();
        *trouble += readTrouble;
        return readTrouble.isEmpty();
    }

    // The tables a flow writes, as the table lists its writes.
    static QStringList tablesOf(const QString &flow)
    {
        QStringList tables;
        for (const QString &write : tabledWrites(flow))
            if (isDatabaseWrite(write) && !tables.contains(tableOf(write)))
                tables << tableOf(write);
        return tables;
    }

    static bool hasSteps(const ReadFlow &flow)
    {
        return !actSteps(QLatin1String(flow.act), QLatin1String(commandOf(QLatin1String(flow.button))->opens)).isEmpty();
    }

    // The flow run once with nothing failing, once a process: what it writes, what it tells,
    // and the tables it writes before and after (read before the run's own put-back).
    const Recording &recordingOf(const ReadFlow &flow)
    {
        const QString name = QLatin1String(flow.name);
        if (recordings.contains(name))
            return recordings[name];
        Recording recording;
        recording.tables = tablesOf(name);
        startRow(flow);
        const QString since = StoredTable::serverTimeNow(*headOffice);
        const Tables before = readTables(recording.tables, &recording.trouble);
        Tables after;
        const FlowRun run = runFlow(flow, true, [&](QWidget *, int press) {
            if (press == 1)
                after = readTables(recording.tables, &recording.trouble);
            return false;
        });
        if (after.isEmpty())
            after = readTables(recording.tables, &recording.trouble);
        recording.loaded = compared(before, before, since);
        recording.written = compared(after, before, since);
        recording.trouble += run.stepTrouble + run.command.standInLines;
        for (const QString &problem : run.command.problems)
            if (!problem.startsWith(QLatin1String("a box ")))
                recording.trouble << problem;
        recording.seen = QStringLiteral("(seen: %1)\n(boxes: %2)").arg(run.command.seen.join(QStringLiteral(" | ")),
                                                                      boxLines(run.boxes));
        recording.boxes = run.boxes;
        recording.sent = run.sent;
        for (const Traffic &entry : run.traffic) {
            if (entry.change.isEmpty())
                continue;
            recording.changes << QStringLiteral("%1 #%2").arg(entry.change).arg(++recording.made[entry.change]);
            recording.changeMade.insert(recording.changes.last(), entry);
        }
        putBack(before, &recording.trouble);
        recordings.insert(name, recording);
        return recordings[name];
    }

    // The flow, run with nothing failing, makes the writes that the table lists: the walk's
    // rows are those writes, so a write made and not tabled would go untried.
    void checkWritesAsTabled(const ReadFlow &readFlow)
    {
        const QString flow = QLatin1String(readFlow.name);
        const Recording &recording = recordingOf(readFlow);
        QVERIFY2(recording.trouble.isEmpty(), qPrintable(flow + QStringLiteral(": ") + recording.trouble.join(QStringLiteral("; "))));
        QStringList made = recording.changes;
        QStringList tabled;
        for (const TabledRead &read : TabledReads)
            if (read.change && flow == QLatin1String(read.flow))
                tabled << QStringLiteral("%1 #%2").arg(QLatin1String(read.read)).arg(read.occurrence);
        made.sort();
        tabled.sort();
        QVERIFY2(made == tabled, qPrintable(QStringLiteral("%1 writes\n  %2\nthe table lists\n  %3\n(tests/app/DemoReadTable.h: "
                                                           "write it afresh with tests/app/write-demo-read-table.sh)")
                                                .arg(flow, made.join(QStringLiteral("\n  ")), tabled.join(QStringLiteral("\n  ")))));
        if (readFlow.makes == MakesChange)
            QVERIFY2(!made.isEmpty(), qPrintable(flow + QStringLiteral(": it wrote nothing\n") + recording.seen));
    }

    // What a run stored beside the run with nothing failing: each table written as that run
    // writes it (or, where allowed, left as loaded), and each request made no more often.
    // What the requests that set a record in place carried, each once, by the request as the
    // table names it: a request sent again as it was sets nothing new.
    static QMap<QString, QSet<QString>> setInPlace(const QList<Traffic> &traffic, const QList<QPair<QString, QString>> &sent)
    {
        QMap<QString, QSet<QString>> carried;
        for (const Traffic &entry : traffic) {
            if (!SetInPlace.contains(entry.change))
                continue;
            const QString service = entry.change.section(QStringLiteral(": "), 0, 0);
            const QString method = entry.change.section(QStringLiteral(": "), 1).section(QLatin1Char(' '), 0, 0);
            const QString path = entry.target.section(QLatin1Char('?'), 0, 0);
            QSet<QString> &records = carried[entry.change];
            for (const auto &line : sent) {
                QJsonObject record = QJsonDocument::fromJson(line.second.toUtf8()).object();
                if (line.first != service || record.value(QStringLiteral("method")).toString() != method
                    || record.value(QStringLiteral("path")).toString() != path)
                    continue;
                record.remove(QStringLiteral("time"));
                records.insert(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
            }
        }
        return carried;
    }

    QStringList storedOnce(const Recording &recording, const QMap<QString, QStringList> &tables,
                           const QList<Traffic> &traffic, const QList<QPair<QString, QString>> &sent,
                           const QString &mustBeWritten, bool othersMayBeLoaded) const
    {
        QStringList faults;
        for (auto table = tables.cbegin(); table != tables.cend(); ++table) {
            const QStringList &written = recording.written.value(table.key());
            if (table.value() == written)
                continue;
            if (othersMayBeLoaded && table.key() != mustBeWritten && table.value() == recording.loaded.value(table.key()))
                continue;
            faults << QStringLiteral("%1 is not as one run stores it:\n    %2")
                          .arg(table.key(), StoredTable::differences(written, table.value()).mid(0, 8).join(QStringLiteral("\n    ")));
        }
        const QMap<QString, QSet<QString>> carried = setInPlace(traffic, sent);
        const QMap<QString, QSet<QString>> carriedOnce = setInPlace(recording.changeMade.values(), recording.sent);
        for (auto request = carried.cbegin(); request != carried.cend(); ++request)
            if (request.value().isEmpty())
                faults << QStringLiteral("%1 was made, and the stand-ins kept nothing of what it carried").arg(request.key());
            else if (request.value() != carriedOnce.value(request.key()))
                faults << QStringLiteral("%1, which sets %2, carried\n    %3\nwhere one run's carry\n    %4")
                              .arg(request.key(), SetInPlace.value(request.key()),
                                   request.value().values().join(QStringLiteral("\n    ")),
                                   carriedOnce.value(request.key()).values().join(QStringLiteral("\n    ")));
        QHash<QString, int> made;
        for (const Traffic &entry : traffic)
            if (!entry.change.isEmpty() && !isDatabaseWrite(entry.change))
                ++made[entry.change];
        for (auto request = made.cbegin(); request != made.cend(); ++request)
            if (request.value() > recording.made.value(request.key()) && !SetInPlace.contains(request.key()))
                faults << QStringLiteral("%1 was made %2 times, where one run makes it %3 times")
                              .arg(request.key())
                              .arg(request.value())
                              .arg(recording.made.value(request.key()));
        return faults;
    }

private slots:
    void initTestCase()
    {
        startDemo();
        // The program reaches both databases through proxies, which drop the answer of a
        // chosen statement.
        connectThroughProxies();
        DeploymentConfig::instance().setValue(QStringLiteral("database/lockWaitSeconds"), QString::number(LockWaitSeconds));
    }

    void cleanupTestCase()
    {
        stopDemo();
        stopProxies();
    }

    // The walk reaches what the demo writes: a flow that says it changes something has rows,
    // each write the table lists has its row with the answer lost, each table written its rows
    // under each lock, and each way of meeting a write makes rows, of both a database's write
    // and a service's where it applies to both.
    void everyWriteHasRows()
    {
        const QList<WriteRow> rows = writeRows();
        QHash<int, int> databaseRows;
        QHash<int, int> serviceRows;
        QSet<QString> lost;
        for (const WriteRow &row : rows) {
            if (row.change.isEmpty())
                continue;
            ++(isDatabaseWrite(row.change) ? databaseRows : serviceRows)[row.way];
            if (row.way == AnswerLost)
                lost.insert(row.flow + QLatin1Char('|') + row.change);
        }
        QStringList without;
        const QMetaEnum ways = QMetaEnum::fromType<Way>();
        QVERIFY(ways.keyCount() > 0);
        for (int i = 0; i < ways.keyCount(); ++i) {
            if (databaseRows.value(ways.value(i)) == 0)
                without << QStringLiteral("%1 (a database's write)").arg(QLatin1String(ways.key(i)));
            if (ways.value(i) == AnswerLost && serviceRows.value(ways.value(i)) == 0)
                without << QStringLiteral("%1 (a service's write)").arg(QLatin1String(ways.key(i)));
        }
        for (const ReadFlow &flow : ReadFlows)
            if (flow.makes == MakesChange && tabledWrites(QLatin1String(flow.name)).isEmpty())
                without << QStringLiteral("the flow %1, which changes something, has no write in DemoReadTable.h")
                               .arg(QLatin1String(flow.name));
        for (const TabledRead &read : TabledReads)
            if (read.change && !lost.contains(QLatin1String(read.flow) + QLatin1Char('|') + QLatin1String(read.read)))
                without << QStringLiteral("%1 of %2").arg(QLatin1String(read.read), QLatin1String(read.flow));
        QVERIFY2(without.isEmpty(), qPrintable(QStringLiteral("no row meets\n  %1").arg(without.join(QStringLiteral("\n  ")))));
    }

    // A known fault names a row the walk yields, and a request set in place one the table
    // lists as a change: an entry that no longer names anything fails here.
    void everyExemptionNamesWhatItExempts()
    {
        QSet<QByteArray> tags;
        for (const WriteRow &row : writeRows())
            tags.insert(row.tag);
        QVERIFY(!tags.isEmpty());
        QSet<QString> changes;
        for (const TabledRead &read : TabledReads)
            if (read.change)
                changes.insert(QLatin1String(read.read));
        QStringList stale;
        for (const QString &row : DemoKnownFault::rows(KnownFaults))
            if (!tags.contains(row.toUtf8()))
                stale << QStringLiteral("KnownFaults names \"%1\", which is no row").arg(row);
        for (auto request = SetInPlace.cbegin(); request != SetInPlace.cend(); ++request)
            if (!changes.contains(request.key()))
                stale << QStringLiteral("SetInPlace names \"%1\", which the table lists as no change").arg(request.key());
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char('\n'))));
    }

    // A known fault covers the problems that show it and no other: a problem beside it fails the
    // row, and so does a word of it that no problem shows any more (the fault mended or changed).
    void knownFaultCoversOnlyWhatItShows_data()
    {
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QStringList>("shows");
        QTest::addColumn<QStringList>("known");     // the problems taken as the fault's
        QTest::addColumn<QStringList>("others");    // those left to fail the row
        QTest::addColumn<QStringList>("notShown");  // the fault's words no problem holds
        const QString batch = QStringLiteral("legacy: POST /addEquipmentToInventory.php was made 2 times, where one run makes it 1 times");
        const QString assign = QStringLiteral("legacy: POST /addInventoryToStadium.php was made 2 times, where one run makes it 1 times");
        const QString half = QStringLiteral("held up by the lock, db: Venue was stored half:\n    + venueDbId='1'");
        QTest::newRow("its problems alone") << QStringList{batch, assign} << BatchAgain << QStringList{batch, assign}
                                            << QStringList() << QStringList();
        QTest::newRow("another problem beside it") << QStringList{half, batch, assign} << BatchAgain << QStringList{batch, assign}
                                                   << QStringList{half} << QStringList();
        QTest::newRow("one of its problems gone") << QStringList{batch} << BatchAgain << QStringList{batch} << QStringList()
                                                  << QStringList{BatchAgain.at(1)};
        QTest::newRow("mended") << QStringList() << StampAfterLock << QStringList() << QStringList() << StampAfterLock;
        QTest::newRow("one problem holding two of its words")
            << QStringList{QStringLiteral("a and b")} << QStringList{QStringLiteral("a"), QStringLiteral("b")}
            << QStringList{QStringLiteral("a and b")} << QStringList() << QStringList();
    }

    void knownFaultCoversOnlyWhatItShows()
    {
        QFETCH(QStringList, problems);
        QFETCH(QStringList, shows);
        QFETCH(QStringList, known);
        QFETCH(QStringList, others);
        QFETCH(QStringList, notShown);
        const DemoKnownFault fault{"a row", "a fault", shows};
        QStringList missing;
        QCOMPARE(fault.takeFrom(&problems, &missing), known);
        QCOMPARE(problems, others);
        QCOMPARE(missing, notShown);
    }

    // A request that sets a record in place passes a second press only where it carried again
    // what it carried the first time, and only where the stand-ins kept what it carried: judged
    // here on planted requests, as the walk's rows meet them.
    void setInPlaceIsJudgedByWhatItCarried_data()
    {
        QTest::addColumn<QStringList>("oneRun");  // the forms one run's requests carried
        QTest::addColumn<QStringList>("thisRun"); // those of a run pressed twice
        QTest::addColumn<int>("requests");        // the requests that run made
        QTest::addColumn<bool>("passes");
        QTest::newRow("sent again as it was") << QStringList{"blocked"} << QStringList{"blocked", "blocked"} << 2 << true;
        QTest::newRow("sent again otherwise") << QStringList{"blocked"} << QStringList{"blocked", "unblocked"} << 2 << false;
        QTest::newRow("nothing of it kept") << QStringList{"blocked"} << QStringList{} << 2 << false;
    }

    void setInPlaceIsJudgedByWhatItCarried()
    {
        QFETCH(QStringList, oneRun);
        QFETCH(QStringList, thisRun);
        QFETCH(int, requests);
        QFETCH(bool, passes);
        const QString change = QStringLiteral("legacy: POST /changeBlockStatusInVenueCodeForStadium.php");
        QVERIFY(SetInPlace.contains(change));
        const QString path = QStringLiteral("/changeBlockStatusInVenueCodeForStadium.php");
        Traffic request;
        request.change = change;
        request.target = path + QStringLiteral("?venue=1");
        const auto carried = [&path](const QStringList &statuses) {
            QList<QPair<QString, QString>> sent;
            for (const QString &status : statuses) {
                const QJsonObject record{{QStringLiteral("time"), QString::number(sent.size())},
                                         {QStringLiteral("service"), QStringLiteral("legacy")},
                                         {QStringLiteral("method"), QStringLiteral("POST")},
                                         {QStringLiteral("path"), path},
                                         {QStringLiteral("form"), QJsonObject{{QStringLiteral("status"), status}}}};
                sent.append({QStringLiteral("legacy"), QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))});
            }
            return sent;
        };
        Recording recording;
        recording.changeMade.insert(change + QStringLiteral(" #1"), request);
        recording.made.insert(change, 1);
        recording.sent = carried(oneRun);
        QList<Traffic> traffic;
        for (int made = 0; made < requests; ++made)
            traffic << request;
        const QStringList faults = storedOnce(recording, {}, traffic, carried(thisRun), QString(), true);
        QVERIFY2(faults.isEmpty() == passes, qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void writeToldAsItStands_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("way");
        for (const WriteRow &row : writeRows())
            QTest::newRow(row.tag.constData()) << row.flow << row.change << row.way;
    }

    void writeToldAsItStands()
    {
        QFETCH(QString, flow);
        QFETCH(QString, change);
        QFETCH(int, way);
        const ReadFlow *readFlow = flowNamed(flow);
        QVERIFY2(readFlow, qPrintable(flow + QStringLiteral(" is no flow of DemoReadFlows.h")));
        if (change.isEmpty())
            return checkWritesAsTabled(*readFlow);
        const Recording &recording = recordingOf(*readFlow);
        QVERIFY2(recording.trouble.isEmpty(), qPrintable(flow + QStringLiteral(": ") + recording.trouble.join(QStringLiteral("; "))));
        const QString first = change + QStringLiteral(" #1");
        QVERIFY2(recording.changes.contains(first), qPrintable(QStringLiteral("%1 no longer makes the write %2; it writes\n  %3")
                                                                   .arg(flow, first, recording.changes.join(QStringLiteral("\n  ")))));
        const bool database = isDatabaseWrite(change);
        const QString source = change.section(QStringLiteral(": "), 0, 0);
        const QString what = change.section(QStringLiteral(": "), 1);
        const QString table = database ? tableOf(change) : QString();
        MysqlDropProxy *proxy = source == QLatin1String("console") ? consoleProxy.get() : headOfficeProxy.get();

        startRow(*readFlow);
        QStringList trouble;
        const QString since = StoredTable::serverTimeNow(*headOffice);
        const Tables before = readTables(recording.tables, &trouble);
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble.join(QStringLiteral("; "))));
        const auto putBackAtEnd = qScopeGuard([&] {
            QStringList putBackTrouble;
            if (!putBack(before, &putBackTrouble))
                qWarning("%s", qPrintable(putBackTrouble.join(QStringLiteral("; "))));
            // A window keeps what it was told for its life (a change that may have been made
            // is not sent from it again): the next row meets a window signed in afresh.
            if (way == AnswerLost)
                signedInWindow.reset();
        });
        QVERIFY2(compared(before, before, since) == recording.loaded, "the data did not come back as loaded after the row before");

        std::unique_ptr<HeldLock> lock;
        if (way == AnswerLost && database) {
            const Traffic &write = recording.changeMade[first];
            // The answer that says whether it is stored: the statement's own, or, within a
            // transaction, that of the COMMIT that follows it on its connection.
            const auto connection = std::make_shared<int>(0);
            const bool inTransaction = write.inTransaction;
            proxy->dropWhere([what, connection, inTransaction](const MysqlDropProxy::Command &command) {
                const bool runs = command.description.startsWith(QLatin1String("query:")) || command.description == QLatin1String("execute");
                if (*connection == 0 && runs && StatementSummary(command.statement).text() == what) {
                    *connection = command.connection;
                    return !inTransaction;
                }
                return *connection != 0 && command.connection == *connection && command.description == QLatin1String("query: COMMIT");
            }, 1, MysqlDropProxy::Drop::AfterAnswer);
        } else if (way == AnswerLost) {
            StandInFailure dropped;
            dropped.dropAnswer = true;
            QVERIFY(failRequest(source, what, 1, dropped));
        } else {
            const QString name = table.section(QStringLiteral(": "), 1);
            lock = std::make_unique<HeldLock>(*databaseOf(table), HoldSeconds);
            QVERIFY(lock->take(way == TableLocked ? QStringLiteral("LOCK TABLES `%1` READ").arg(name)
                                                   : QStringLiteral("BEGIN; SELECT COUNT(*) FROM `%1` FOR UPDATE").arg(name)));
        }

        // Once the first press is told: the lock goes, and what the first press stored is read
        // once nothing of it still runs on the server. The user then presses again.
        QMap<QString, QStringList> afterFirst;
        QMap<QString, QStringList> afterAll;
        bool firstTold = false;
        const auto firstPressDone = [&] {
            firstTold = true;
            if (lock) {
                lock->release();
                QString still;
                if (!RunningStatements::waitUntilNone(*databaseOf(table), table.section(QStringLiteral(": "), 1),
                                                      TestBudgets::ComingMs, &still))
                    trouble << still;
            }
            afterFirst = compared(readTables(recording.tables, &trouble), before, since);
        };
        // A box offering to try again is answered once the lock is gone.
        beforeRetry = [&] {
            if (lock)
                lock->release();
        };
        const auto noRetryAfterRow = qScopeGuard([this] { beforeRetry = nullptr; });
        const FlowRun run = runFlow(*readFlow, true, [&](QWidget *, int press) {
            if (press == 1)
                firstPressDone();
            else
                afterAll = compared(readTables(recording.tables, &trouble), before, since);
            return true;
        });
        QVERIFY(clearFailedRequest());
        const bool dropped = proxy->hasDropped();
        // A command without a window of its own, or one whose act did not get as far as its
        // last step: the first press is over with the run.
        const bool reachedTheAct = run.actBegan > 0;
        if (!firstTold)
            firstPressDone();
        const bool pressedAgain = run.againBegan > 0;
        // Where the window is gone, or the command has none: the command again, as a user
        // does who tries once more (with its answer lost, only a command without a window of
        // its own; the form that told "may have been made" is the one to press again).
        FlowRun again;
        const bool ranAgain = !pressedAgain && (way != AnswerLost || !hasSteps(*readFlow));
        if (ranAgain) {
            headOfficeProxy->reset();
            consoleProxy->reset();
            again = runFlow(*readFlow, true, [&](QWidget *, int press) {
                if (press == 1)
                    afterAll = compared(readTables(recording.tables, &trouble), before, since);
                return false;
            });
            if (afterAll.isEmpty())
                afterAll = compared(readTables(recording.tables, &trouble), before, since);
        }
        if (afterAll.isEmpty())
            afterAll = afterFirst;
        // The first run's statements were read into its traffic before the proxies were reset.
        const QList<Traffic> traffic = run.traffic + again.traffic;

        QStringList faults = trouble;
        // The boxes of the first press, and of the second (or of the command again).
        const qint64 writeAt = [&] {
            for (const Traffic &entry : run.traffic)
                if (entry.change == change)
                    return entry.at;
            return qint64(0);
        }();
        const qint64 firstFrom = way == AnswerLost ? writeAt : run.actBegan;
        QList<FlowRun::Box> firstBoxes;
        QList<FlowRun::Box> secondBoxes = again.boxes;
        for (const FlowRun::Box &box : run.boxes) {
            if (pressedAgain && box.at >= run.againBegan)
                secondBoxes << box;
            else if (box.at >= firstFrom)
                firstBoxes << box;
        }
        // What the run with nothing failing told once the write was made.
        QSet<QString> toldAsMade;
        const qint64 madeAt = recording.changeMade.value(first).at;
        for (const FlowRun::Box &box : recording.boxes)
            if (box.at > madeAt)
                toldAsMade.insert(box.title + QLatin1Char('\n') + box.text);

        if (way == AnswerLost) {
            const bool lostOne = database ? dropped
                                          : std::any_of(run.traffic.cbegin(), run.traffic.cend(), [&](const Traffic &entry) {
                                                return entry.failed && entry.read == change;
                                            });
            QVERIFY2(writeAt > 0 && lostOne, qPrintable(QStringLiteral("%1 did not make the write %2 this time, or its answer was not lost\n%3")
                                                            .arg(flow, first, proxy->commands().join(QLatin1Char('\n')).right(2000))));
            const bool stored = !database || afterFirst.value(table) == recording.written.value(table);
            bool mayHaveBeenMade = false;
            QStringList notMade;
            QStringList other;
            for (const FlowRun::Box &box : qAsConst(firstBoxes)) {
                if (saysMayHaveBeenMade(box.text) || saysAlreadyDone(box.title, box.text)) {
                    mayHaveBeenMade = true;
                } else if (saysNotMade(box.text)) {
                    notMade << box.title + QStringLiteral(": ") + box.text.left(160);
                } else if (!toldAsMade.contains(box.title + QLatin1Char('\n') + box.text)) {
                    other << box.title + QStringLiteral(": ") + box.text.left(160);
                }
            }
            if (stored && !notMade.isEmpty())
                faults << QStringLiteral("stored, it was told as not made: %1").arg(notMade.join(QStringLiteral(" | ")));
            // Without "may have been made", the user is told what the data holds: a database's
            // write read back and found stored is told as the run with nothing failing tells it.
            if (!mayHaveBeenMade && notMade.isEmpty() && (!database || !stored || !other.isEmpty()))
                faults << QStringLiteral("it was told neither that it may have been made nor what was read back: %1")
                              .arg(other.isEmpty() ? QStringLiteral("no box") : other.join(QStringLiteral(" | ")));
            for (const FlowRun::Box &box : qAsConst(secondBoxes))
                if (saysNotMade(box.text) && !saysMayHaveBeenMade(box.text))
                    faults << QStringLiteral("stored by the first press, the second was told as not made: %1: %2")
                                  .arg(box.title, box.text.left(160));
            faults += storedOnce(recording, afterAll, traffic, run.sent + again.sent, table, true);
        } else {
            QVERIFY2(reachedTheAct, qPrintable(QStringLiteral("%1 did not reach its act under the lock\n(boxes: %2)").arg(flow, boxLines(run.boxes))));
            int waitsNamed = 0;
            for (const FlowRun::Box &box : qAsConst(firstBoxes)) {
                if (namesTheLockWait(box.text) || namesTheLockWait(box.details))
                    ++waitsNamed;
                else if (toldAsMade.contains(box.title + QLatin1Char('\n') + box.text))
                    faults << QStringLiteral("held up by the lock, it was told as made: %1: %2").arg(box.title, box.text.left(160));
            }
            if (waitsNamed != 1)
                faults << QStringLiteral("the wait for the lock was named in %1 boxes").arg(waitsNamed);
            for (auto written = afterFirst.cbegin(); written != afterFirst.cend(); ++written)
                if (written.value() != recording.loaded.value(written.key()))
                    faults << QStringLiteral("held up by the lock, %1 was stored half:\n    %2")
                                  .arg(written.key(), StoredTable::differences(recording.loaded.value(written.key()), written.value())
                                                          .mid(0, 8).join(QStringLiteral("\n    ")));
            for (const FlowRun::Box &box : qAsConst(secondBoxes))
                if (saysNotMade(box.text) || namesTheLockWait(box.text))
                    faults << QStringLiteral("tried again once the lock was gone, it was told as not made: %1: %2")
                                  .arg(box.title, box.text.left(160));
            faults += storedOnce(recording, afterAll, traffic, run.sent + again.sent, table, false);
        }
        if (run.command.overran || again.command.overran)
            faults << QStringLiteral("it did not end ") + run.command.overrun;
        faults.removeDuplicates();

        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const auto told = [&](const QStringList &found) {
            return QStringLiteral("%1 with %2 #1 %3: %4\n(first press: %5)\n(again: %6)\n(seen: %7)")
                .arg(flow, change, QLatin1String(wayWords(way)), found.join(QStringLiteral("; ")), boxLines(firstBoxes),
                     boxLines(secondBoxes), run.command.seen.join(QStringLiteral(" | ")));
        };
        DemoKnownFault::verifyRow(KnownFaults, tag, faults, told);
    }
};

TARN_APP_TEST_MAIN(TestDemoWrites)

#include "tst_DemoWrites.moc"
