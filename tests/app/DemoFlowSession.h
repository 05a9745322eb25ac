#pragma once

#include "DemoReadFlows.h"
#include "DemoSession.h"
#include "DemoViewChecks.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class MysqlDropProxy;
class QWidget;

// Something that went on while the demo ran, on the steady clock: a read (as the read table
// names it: "db: SELECT FROM Venue", "api: GET /api/Notes/getNoteTypes"), a change (a write to
// a database, or a request to a service that changes something), an automatic e-mail, or a
// failure made.
struct Traffic
{
    qint64 at = 0;
    QString read;
    QString change;
    bool mail = false;
    bool failed = false;
    // What makes a read the same when it is made again: a statement's text and values, a
    // request's name.
    QString identity;
    QString statement; // a statement's text, for a message
    QByteArray reply;  // a stand-in's JSON answer to a read, where the stand-ins told it
    QString target;    // a request's path and query as the stand-in received them
    // A statement's connection (the proxy's number of it), and whether it ran within a
    // transaction there: then what it did is stored, or not, by the COMMIT that follows it.
    int connection = 0;
    bool inTransaction = false;
};

// Whether a box's summary says that a change was not made, in the program's words for it
// ("Your password has NOT been changed", "... could not be saved", "... failed").
bool saysNotMade(const QString &text);

// Now, on the steady clock that the proxies and the stand-ins' log share (nanoseconds).
qint64 steadyNow();

// What a flow made while it ran.
struct FlowRun
{
    CommandRun command;
    QList<Traffic> traffic;             // in the order it happened
    QMap<QString, ShownData> shown;     // each window's views, before its first step
    QStringList marksOverData;          // views marked not read that still show data
    QStringList reports;                // files opened or saved
    QString reportText;                 // what they hold, read back
    QList<QPair<QString, QString>> sent; // what reached the services (sent-to-services lines)
    QStringList stepTrouble;            // steps that could not be done
    qint64 actBegan = 0;                // when the first step of the act began (the command, without steps)
    QList<qint64> stepsBegan;           // when each step of the act began
    qint64 againBegan = 0;              // when the act's last step was done again, if it was
    struct Box
    {
        QString title;
        QString text;
        QString details;
        int step; // the user's step it answers: 0 the command, then each step of the act
        qint64 at = 0;
    };
    QList<Box> boxes;
};

// The demo with the program's connections to both databases through proxies that see (and
// may fail, drop or empty) each statement, and the ways through its commands that the read
// and write tests take (DemoReadFlows.h), run as a user does.
class DemoFlowSession : public DemoSession
{
protected:
    DemoFlowSession();
    ~DemoFlowSession();

    // Points the deployment's databases at proxies of the demo's servers; in initTestCase,
    // after startDemo. The connections must be plain: the proxies read the statements.
    void connectThroughProxies();
    void stopProxies();

    // What reached the stand-ins (requests, as the stand-ins' log gives them) and what the
    // proxies passed since they were last reset, in the order it happened; the clean-up calls
    // left out. The proxies' statements are reads (SELECTs, and temporary tables filled from
    // other tables) and changes (rows inserted, updated, deleted or replaced in a table that
    // outlives the session); the attempts' housekeeping is neither.
    QList<Traffic> trafficOf(const QList<StandInRequest> &requests) const;

    // What the test does once the act's last step is done and whatever it showed answered
    // (press 1), with the window it was done in; where that step closed its window (a dialog
    // accepted, whose opener goes on with the work), with null once the command has ended.
    // True has the step done again where the window still stands, as a user who presses once
    // more; it is asked again after that (press 2), whatever it answers then.
    using AfterAct = std::function<bool(QWidget *window, int press)>;

    // Where set: a box that offers to try again is answered Retry, once this has run (what held
    // the work up let go), as a user does who waits for the hold-up to pass.
    std::function<void()> beforeRetry;

    // Runs a flow as a user does: presses its command, looks at each window of it before the
    // first step done there, and does the steps of its act (and what afterAct asks).
    FlowRun runFlow(const ReadFlow &flow, bool venueChosen = true, const AfterAct &afterAct = {});

    // Starts a row: the demo's data as loaded, the venue chosen, nothing planned to fail yet.
    void startRow(const ReadFlow &flow);

    // What a report holds: a PDF's text read back, a CSV or HTML file's text.
    static QString reportText(const QString &file);
    // The boxes of a run, a line each, for a message.
    static QString boxLines(const QList<FlowRun::Box> &boxes);

    std::unique_ptr<MysqlDropProxy> headOfficeProxy;
    std::unique_ptr<MysqlDropProxy> consoleProxy;
};
