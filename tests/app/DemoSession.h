#pragma once

#include "DemoActSteps.h"
#include "DemoCommandTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QVariant>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class MysqlDropProxy;
class OpenedUrlRecorder;
class QJsonObject;
class QMessageBox;
class QTestData;
class QWidget;
class TARNAdmin;
class TestDatabase;

// A request that reached a stand-in, as the stand-ins' log tells it.
struct StandInRequest
{
    QString service;
    QString kind;        // "read", "change", or "failed" (a planned failure answered it)
    QString description; // the method and path ("GET /api/Notes/getNoteTypes"), as the stand-ins name it
    qint64 at = 0;       // when it came, on the steady clock (nanoseconds)
    QByteArray reply;    // the JSON body a read was answered with, where the stand-ins were asked to tell it
    QString target;      // its path and query as received, the values that carry keys hidden
};

// What a user met while a command ran, and what reached the stand-ins.
struct CommandRun
{
    QStringList seen;         // each modal window in order, "Class: title"
    QStringList problems;     // what the user would take for a fault
    QStringList standInLines; // the stand-ins' complaints (a call that no route answers)
    QStringList texts;        // every text the command showed
    QSet<QString> services;   // the stand-ins it called
    QList<StandInRequest> requests; // what reached them, in order, the clean-up calls included
    QString pdfText;          // the report it opened, read back
    QStringList boxTexts;     // the text of each box the command showed
    QStringList shortViews;   // the views that showed less data than the row asks for
    QStringList unmarkedViews; // the short views that do not say their data could not be read
    QStringList savedFiles;   // the files the user named in a file dialog, to save to
    bool overran = false;     // it did not end within the budget
    QString overrun;          // then: the budget and the windows that stood open when it ran out
};

// One row of the command table, as the test functions fetch it.
struct Row
{
    QString user;
    QString button;
    QString opens;   // the command's dialog class; "pdf" a report; "panel" the main window's panel; "-" none
    QString steps;   // what the user does in the dialog before it shows its data (doSteps)
    QString shows;   // the widgets that must hold data, "|"-separated
    int minimum = 0; // the data items each of them holds at least
    QString noData;  // why the command shows no data, where it shows none
    QString boxes;   // the boxes that belong to the command, "|"-separated: "title" or "title=text begins"
    QString uses;    // the stand-ins it calls, "|"-separated
    QString reads;   // the database tables it reads, "|"-separated (DemoCommandTable.h)
    QString sends;   // "service:text" that must reach a stand-in
    QString check;   // a further check of what it shows
    QString venue;   // the venue chosen in the main window's list first; empty: the user's own (venueText); "-": none
    QString pick;    // what a venue picker on the way picks (a region: its venues); empty: pickText
    std::function<void(QWidget *)> inspect; // a look of the test's own at the dialog (or the panel)
    std::function<void(QMessageBox *)> inspectBox; // a look of the test's own at each box, before it is answered
    // The test's own answer to a further window of the command (an editor, a menu): true where
    // it answered it, false to leave it to be accepted as offered.
    std::function<bool(QWidget *)> answerWindow;
    // The test's own answer to a box, after inspectBox: true where it answered it, false to
    // leave it to be answered yes (or as offered).
    std::function<bool(QMessageBox *)> answerBox;
};

// What a stand-in made to fail answers, with status 500.
extern const char *const FailingServiceText;

// How a stand-in answers a request made to fail: a status, a body and the body's content type
// (plain text where none is given), and further headers (a redirect's Location).
struct StandInFailure
{
    int status = 500;
    QByteArray body = FailingServiceText;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Where a member is named ("resource[0].orderTotal"): the healthy answer with that member
    // removed, or given memberValue, in place of the failure above.
    QString member;
    bool removeMember = false;
    QJsonValue memberValue;
    // In place of all of the above: the request is done as the healthy service does it, and its
    // answer is lost (the connection drops before it goes).
    bool dropAnswer = false;
};

// Whether a text the user was shown names a stand-in's failure: the stand-in's own words, or
// its status.
bool namesTheFailure(const QString &text);

// The demo as run.sh starts it: the demo data, the console database and the stand-ins of the
// outside services, reached over HTTPS proven by the demo CA that the deployment file names;
// a user signs in and presses the main window's commands as a user does. A test class of the
// demo takes it as a base, starts it in initTestCase and stops it in cleanupTestCase.
class DemoSession
{
protected:
    DemoSession();
    ~DemoSession();
    DemoSession(const DemoSession &) = delete;
    DemoSession &operator=(const DemoSession &) = delete;

    // The double-click time of the demo's user, who reads each window that long before clicking
    // in it.
    static constexpr int QuickReaderMs = 120;

    // Makes the databases, starts the stand-ins and loads the deployment file they wrote; in a
    // test's initTestCase, whose only statement it is: it skips where no database server is
    // configured and fails where the demo cannot start.
    void startDemo();
    // Signs out and stops the stand-ins; the databases go.
    void stopDemo();
    // Makes the program reach both databases through proxies of the test's own, which read
    // each statement (so the connections must be plain); after startDemo, before a sign-in.
    // False, saying why, where they could not be put in between.
    bool passDatabasesThrough(std::unique_ptr<MysqlDropProxy> *headOfficeProxy,
                              std::unique_ptr<MysqlDropProxy> *consoleProxy, QString *error);

    // One sign-in per user, as a user opens one command after another.
    TARNAdmin *signedIn(const QString &user);
    // The user's window with the venue chosen in its venue list, as a user clicks it (where it
    // is not chosen yet); null where the window did not start or lists no such venue.
    TARNAdmin *chooseVenue(const QString &user, const QString &venue);

    // The stand-ins each request went to since the last call; the clean-up calls, which every
    // report starts without waiting and whose outcome the user never sees, are left out.
    QSet<QString> standInRequests();
    // The requests that reached the stand-ins since the last call, in order, once the
    // automatic e-mails have gone.
    QList<StandInRequest> standInLog();
    // Whether a request is one of the clean-up calls.
    static bool isCleanUpCall(const StandInRequest &request);

    static QString venueText(const QString &user);

    // The venue a venue picker takes (a copy's source).
    static QString pickText(const QString &user);

    int venueId(const QString &text) const;

    // The columns of the command table, as QTest data.
    static void addCommandColumns();

    // The current data row of a function whose columns addCommandColumns made.
    static Row fetchRow();

    // A row of the table, for the administrator or for the New Zealand manager.
    static QTestData &addRow(const Command &command, bool forTheManager, const QString &nameSuffix = QString());

    // A row of a test of its own, for the administrator.
    static Row administratorRow(const QString &button, const QString &opens, const QString &steps,
                                const QString &shows, int minimum, const QString &uses);

    static bool changesData(const QString &button);

    // The last invoice times as loaded, and a window signed in afresh that reads them; false,
    // with the database's error, when a time could not be put back.
    bool restoreInvoiceTimes(QString *error);
    // The same, and the venues' time offsets as loaded.
    bool restoreVenueTimes(QString *error);

    // The sent-to-services lines so far: each line's service and what it carried.
    QList<QPair<QString, QString>> sentTo() const;

    // The data the named widgets show (waited for a few seconds at most where it comes from
    // the background); a problem for each that shows too little.
    void checkShown(QWidget *where, const Row &row, CommandRun *run);

    // What the user does in the dialog before it shows its data: "click:name" presses a
    // button, "monthBack:name" picks the first day of the month before in a calendar,
    // "sameDay:name" clicks the day a calendar has chosen again;
    // "background" says that the data comes from work in the background, so it is waited for.
    static void doSteps(QWidget *dialog, const QString &steps, CommandRun *run);
    // Closes a window as a user does: rejected (Escape), and where it stays open, by its Close
    // button.
    static void closeWindow(QWidget *window);
    // The answer to a window whose steps come next (steps[next]): stepsIn takes them, then the
    // window is closed unless a step closed it or it is a menu; another window is not answered.
    static std::function<bool(QWidget *)> answerWithSteps(const QList<ActStep> &steps, const int &next,
                                                          std::function<void(QWidget *)> stepsIn);
    // How many steps doSteps has taken so far: what a box answers to is the user's last step.
    static int stepsTaken() { return s_stepsTaken; }

    // The row's further check of what the dialog shows.
    void checkFurther(QWidget *dialog, const Row &row, CommandRun *run);

    // Presses the row's command as a user does and answers what comes, as a user would: the
    // command's dialog is filled as the row says, looked at and closed (by its Close button
    // where it stays open when rejected); a box is answered yes where it asks (else as offered)
    // and noted unless it is one of the row's; a venue picker picks; any other step is accepted
    // as offered, so the command runs as far as it goes.
    CommandRun press(const Row &row);

    // Makes a stand-in answer every request with 500 (with a path: the requests its route of
    // that path answers), or restores its routes.
    bool setFailing(const QString &service, bool failing, const QString &path = QString());
    // Makes a stand-in answer one request with a failure (500 with its own words unless told
    // otherwise): the occurrence-th (from 1) from now on of those it names as described
    // (StandInRequest's description). Until clearFailedRequest().
    bool failRequest(const QString &service, const QString &description, int occurrence,
                     const StandInFailure &failure = StandInFailure());
    bool clearFailedRequest();
    // Makes the stand-ins tell the JSON body of each read's answer (StandInRequest::reply) from
    // now on, failing nothing; until clearFailedRequest().
    bool recordReplies();

    TestDatabase *headOffice = nullptr;
    TestDatabase *console = nullptr;
    QTemporaryDir demoDir;
    QProcess services;
    QString routesDir;
    // The file that names the one request the stand-ins fail (failRequest).
    QString failedRequestFile;
    int failuresPlanned = 0;
    // Texts that mark Australia's venues, orders and items: the New Zealand manager sees none.
    QStringList australianMarks;
    // The venues' last invoice times as loaded; the invoice runs of the rows that change data
    // move them, and with them the days a command starts from.
    QMap<int, QVariant> loadedInvoiceTimes;
    QMap<int, QVariant> loadedTimeOffsets; // the venues' time offsets as loaded
    bool invoiceTimesMoved = false;
    std::unique_ptr<TARNAdmin> signedInWindow;
    QString signedInUser;
    // The files and pages the program opened (a report for its viewer) during the last press.
    std::unique_ptr<OpenedUrlRecorder> openedUrls;

private:
    // Writes the plan the stand-ins follow (RequestFailurePlan): each plan a file of new
    // contents, whose requests the stand-ins count afresh.
    bool writeRequestPlan(const QJsonObject &plan);
    // Puts a column of every venue back as loaded.
    bool putBack(const QString &column, const QMap<int, QVariant> &loaded, QString *error);

    static int s_stepsTaken;
};
