/*
 * Runs ConsoleScriptCall against a local fake HTTP server and checks the request it posts, how it
 * judges the reply, what it logs and what its failure boxes say. Most tests take their cases from
 * a table: a row sets the server's reply, the test builds a call, runs it and compares the
 * outcome. The server object is shared by the whole class, so init() clears it and deletes the log
 * file before a case starts. Boxes block until they are closed, which is why a button press is
 * queued before a box is opened.
 */
#include "APICall.h"
#include "ConsoleScriptCall.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "LogCapture.h"
#include "MessageMaterial.h"
#include "ModalAnswerer.h"
#include "TARNCommonFolders.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

// Replies travel through QTest::addColumn<FakeReply>() and QFETCH, which store values in Qt's
// meta-type system. Without this declaration the tables that hold a FakeReply do not compile.
Q_DECLARE_METATYPE(FakeReply)

// The console script convention: the posted form, the reading of replies, the desktop log
// line and the two failure forms, against the fake legacy script host.
class ConsoleScriptCallTest : public QObject
{
    Q_OBJECT

private:
    // Built together with the test object, so its address is already known when initTestCase()
    // writes it into the configuration. That address is written once, so reset() between the cases
    // must leave it unchanged.
    FakeHttpServer m_server;

    static QString logPath()
    {
        return TARNCommon::desktopLocation() + QStringLiteral("/logfile.txt");
    }

    // A log file that cannot be opened counts as no lines, which is the normal state after init()
    // has removed it. SkipEmptyParts drops the empty piece behind the last newline, which would
    // otherwise be counted as a line.
    static QStringList logLines()
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    // Qt Test calls this once before the first test. The host has to be set before any call runs,
    // as it is what sends the scripts' requests to m_server.
    void initTestCase()
    {
        DeploymentConfig &config = DeploymentConfig::instance();
        config.setValue(QStringLiteral("legacy/apiHost"), m_server.hostAndPort());
        config.setValue(QStringLiteral("legacy/scriptsKey"),
                        QStringLiteral("0123456789abcdef0123456789abcdef"));
    }

    // Qt Test calls this before each test function and again before each row of a table. Without
    // the removal, the line logged in the "transport error" row of replies() would still be there
    // in the "time-out" row, which expects none.
    void init()
    {
        m_server.reset();
        QFile::remove(logPath());
    }

    // Covers the forms the sql member can take. An array gives a heading and one indented line per
    // element, a text is passed on as it is, and another kind of value gives a fixed notice.
    void formatJsonErrorDetail_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("array") << QByteArray(R"({"sql":["SELECT 1","SELECT 2"]})")
                               << "Array:\n  SELECT 1\n  SELECT 2";
        // The 5 is not a text, so its element comes out empty but keeps its newline and indent:
        // "A" is followed by a line of two blanks, and the expected text ends in them.
        QTest::newRow("array with a number") << QByteArray(R"({"sql":["A",5]})") << "Array:\n  A\n  ";
        QTest::newRow("text") << QByteArray(R"({"sql":"UPDATE x"})") << "UPDATE x";
        QTest::newRow("number") << QByteArray(R"({"sql":5})")
                                << "COULDN'T DEBUG - NOT AN ARRAY OR STRING";
        QTest::newRow("null") << QByteArray(R"({"sql":null})")
                              << "COULDN'T DEBUG - NOT AN ARRAY OR STRING";
        // An absent member yields an empty text, unlike the null above, which is there but is
        // neither array nor string. A caller can thus tell "nothing to show" from "something
        // unreadable".
        QTest::newRow("missing") << QByteArray(R"({"error":"x"})") << "";
    }

    void formatJsonErrorDetail()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        // The leading :: selects the free function. Inside this class the bare name means the test
        // slot itself, which takes no arguments, so the call would not compile.
        QCOMPARE(::formatJsonErrorDetail(QJsonDocument::fromJson(reply).object(),
                                         QStringLiteral("sql")),
                 expected);
    }

    // Each row gives the server's answer and then what the call must make of it. A row can fail in
    // three ways: the JSON says no, the body is no JSON, or the request itself fails.
    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("isJson");
        // A "*" stands for a text that is not spelled out in the table: replies() then requires a
        // transport error that is not empty and a userText() equal to it.
        QTest::addColumn<QString>("userText");
        QTest::addColumn<QString>("debugDetail");
        QTest::addColumn<bool>("logLine");

        QTest::newRow("success") << 200 << QByteArray(R"({"success":true,"inventory":{}})") << 0
                                 << true << true << "" << "" << false;
        // Only the JSON value true counts as success. The text "true" fails the call although the
        // status is 200, and the error member still becomes the text for the user.
        QTest::newRow("true as text") << 200 << QByteArray(R"({"success":"true","error":"E1"})")
                                      << 0 << false << true << "E1" << "" << false;
        QTest::newRow("false with error and sql array")
            << 200 << QByteArray(R"({"success":false,"error":"No such venue","sql":["S1","S2"]})")
            << 0 << false << true << "No such venue" << "Array:\n  S1\n  S2" << false;
        // The sql text is debug detail and is expected in the log alone. It does not stand in for
        // the absent error: the user's text falls back to noMessageText().
        QTest::newRow("false without error, sql text")
            << 200 << QByteArray(R"({"success":false,"sql":"INSERT y"})") << 0 << false << true
            << Kalvex::APICall::noMessageText() << "INSERT y" << false;
        QTest::newRow("neither success nor error")
            << 200 << QByteArray(R"({"inventory":{}})") << 0 << false << true
            << "The console server's answer named no result." << "" << false;
        QTest::newRow("sql number") << 200 << QByteArray(R"({"success":false,"error":"E","sql":3})")
                                    << 0 << false << true << "E"
                                    << "COULDN'T DEBUG - NOT AN ARRAY OR STRING" << false;
        // An error told in another form than a text is told as such, never as no reason.
        QTest::newRow("error a number") << 200 << QByteArray(R"({"success":false,"error":7})") << 0 << false
                                        << true
                                        << "The server's answer could not be read: its member error is a number, not a text (7)."
                                        << "" << false;
        QTest::newRow("error a list") << 200 << QByteArray(R"({"success":false,"error":["E1"]})") << 0 << false
                                      << true << "The server's answer could not be read: its member error is a list, not a text."
                                      << "" << false;
        // A 200 with a body that is no JSON fails the call but leaves userText() empty and writes
        // no line to the log file. The server's words reach the user by another way, see
        // failureBoxes().
        QTest::newRow("not json") << 200 << QByteArray("<html>Fatal error</html>") << 0 << false
                                  << false << "" << "" << false;
        // The one row that expects a line in the log file. The others fail in the reply's content
        // or by time-out, or succeed, and must leave the file without an entry.
        QTest::newRow("transport error") << 500 << QByteArray("Internal error") << 0 << false
                                         << false << "*" << "" << true;
        // The body alone would be a success. The reply is held back for 2000 ms while replies()
        // allows this row 300 ms, so the call ends before the answer arrives.
        QTest::newRow("time-out") << 200 << QByteArray(R"({"success":true})") << 2000 << false
                                  << false << "" << "" << false;
    }

    // Runs one read and checks its result, its texts, its log output and the request, so that a
    // row fails if any of these disagrees with the others.
    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(bool, succeeds);
        QFETCH(bool, isJson);
        QFETCH(QString, userText);
        QFETCH(QString, debugDetail);
        QFETCH(bool, logLine);

        FakeReply reply = FakeReply::withStatus(status, body);
        reply.delayMs = delayMs;
        m_server.queueReply(reply);
        // Has to exist before run(), since debug output written during the call is looked for in
        // it afterwards.
        LogCapture log;
        ConsoleScriptCall call(QStringLiteral("getStadiumInventory.php"),
                               QStringLiteral("ManageConsoleDlg::addBlowers"), 321);
        // Only the answer held back past the time-out may time out: every other one comes,
        // however slow the machine.
        call.withData(QJsonObject{{QStringLiteral("stadiumId"), 12}})
            .withTimeoutMs(delayMs > 0 ? 300 : TestBudgets::AnsweredCallMs)
            .readsOnly();

        QCOMPARE(call.run(), succeeds);
        QCOMPARE(call.succeeded(), succeeds);
        QCOMPARE(call.isJson(), isJson);
        // The exact wording of a transport error is left open here. What counts is that there is
        // one and that the user is shown the same text.
        if (userText == QLatin1String("*")) {
            QVERIFY(!call.transportError().isEmpty());
            QCOMPARE(call.userText(), call.transportError());
        } else {
            QCOMPARE(call.userText(), userText);
        }
        // An empty debugDetail means that the row makes no demand on the captured log, not that
        // the log must be empty.
        if (!debugDetail.isEmpty())
            QVERIFY(log.contains(debugDetail));

        // The caller's name and the number 321 given to the constructor come back in the log line
        // as "caller->321 - caller - ". Filtering by that text ignores lines written by anything
        // else.
        const QString entry =
            QStringLiteral(": ManageConsoleDlg::addBlowers->321 - ManageConsoleDlg::addBlowers - ");
        const QStringList entries = logLines().filter(entry);
        QCOMPARE(entries.size(), logLine ? 1 : 0);
        // The log keeps one line per failure, so only the first line of a transport error of
        // several lines is expected in it. first() is in range here because the size was compared
        // with 1 just above.
        if (logLine)
            QVERIFY(entries.first().endsWith(entry + call.transportError().section(QLatin1Char('\n'), 0, 0)));
        QCOMPARE(m_server.lastRequest().path, QStringLiteral("/getStadiumInventory.php"));
        QVERIFY(m_server.lastRequest().header("authorization").startsWith("trn "));
    }

    void logFileGrowsByOneLinePerFailure()
    {
        // A default reply answers as often as it is asked. The same call object is run twice
        // below, so a reply queued for one request would not be enough.
        m_server.setDefaultReply(FakeReply::withStatus(404));
        ConsoleScriptCall call(QStringLiteral("addAdminUser.php"),
                               QStringLiteral("ManageConsoleDlg::addAdminUser"), 10);
        call.withData(QJsonObject());
        QVERIFY(!call.run());
        QVERIFY(!call.run());
        const QString entry = QStringLiteral(
            ": ManageConsoleDlg::addAdminUser->10 - ManageConsoleDlg::addAdminUser - ");
        const QStringList entries = logLines().filter(entry);
        QCOMPARE(entries.size(), 2);
        // "<program file> <date and time>: <caller->line> - <caller> - <error>"
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        // The second line is examined, since it shows that the entry was appended after the first
        // and is complete in itself. It must begin with the program's file name and a blank.
        QVERIFY2(entries.at(1).startsWith(program + QLatin1Char(' ')), qPrintable(entries.at(1)));
        QVERIFY(entries.at(1).endsWith(entry + call.transportError().section(QLatin1Char('\n'), 0, 0)));
    }

    // Separates a call that was given no data from one given an empty object: the first posts no
    // data item at all, the second posts the item with an empty JSON object in it.
    void postedForm_data()
    {
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<QJsonObject>("data");
        QTest::newRow("no data") << false << QJsonObject();
        QTest::newRow("empty object") << true << QJsonObject();
        // The value holds the characters that form encoding can spoil. Sent raw, a plus would be
        // read back as a blank and "%41" as the letter A.
        QTest::newRow("blank in a value")
            << true << QJsonObject{{QStringLiteral("adminUserName"), QStringLiteral("Ann Lee+1 %41")}};
    }

    void postedForm()
    {
        QFETCH(bool, hasData);
        QFETCH(QJsonObject, data);
        m_server.queueReply(FakeReply::json(R"({"success":true})"));
        ConsoleScriptCall call(QStringLiteral("updateStadiumAsDirty.php"),
                               QStringLiteral("ManageConsoleDlg::markDirty"), 1);
        if (hasData)
            call.withData(data);
        QVERIFY(call.run());

        const FakeRequest request = m_server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        const auto items = request.form().queryItems(QUrl::FullyDecoded);
        // Without withData() the body is exactly "sandbox=0". The checks further down need a data
        // item, so the test ends here for that row.
        if (!hasData) {
            QCOMPARE(request.body, QByteArray("sandbox=0"));
            return;
        }
        // The order is part of the convention that is checked: data first, sandbox second. The
        // decoded data item must parse back to the object that was handed in.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).first, QStringLiteral("data"));
        QCOMPARE(items.at(1), qMakePair(QStringLiteral("sandbox"), QStringLiteral("0")));
        QCOMPARE(QJsonDocument::fromJson(items.at(0).second.toUtf8()).object(), data);
        // "%7B" is the encoded opening brace of the JSON, so even the braces are escaped. These
        // checks read the raw body, because the decoded items would hide how a blank or a plus was
        // written.
        QVERIFY(request.body.startsWith("data=%7B"));
        QVERIFY(!request.body.contains('+'));
        QVERIFY(!request.body.contains(' '));
        // Traced for "Ann Lee+1 %41": blank becomes %20, plus becomes %2B and the percent sign
        // itself becomes %25, which gives "Ann%20Lee%2B1%20%2541". The empty object has no such
        // value to look for.
        if (!data.isEmpty())
            QVERIFY(request.body.contains("Ann%20Lee%2B1%20%2541"));
    }

    void failureBoxes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("changeText");
        QTest::newRow("reply error") << QByteArray(R"({"success":false,"error":"Unknown serial"})")
                                     << "Unknown serial" << "Couldn't add equipment to stadium.\n\nUnknown serial";
        QTest::newRow("no error member") << QByteArray(R"({"success":false})") << Kalvex::APICall::noMessageText()
                                         << "Couldn't add equipment to stadium.\n\n" + Kalvex::APICall::noMessageText();
        QTest::newRow("no result named") << QByteArray("{}") << "The console server's answer named no result."
                                         << "Couldn't add equipment to stadium.\n\nThe console server's answer named no result.";
        // Here the two boxes differ. The read box shows the body "oops" as its reason, while the
        // change box puts the empty userText() into %1 and ends after the blank line.
        QTest::newRow("not json") << QByteArray("oops") << "oops" << "Couldn't add equipment to stadium.\n\n";
    }

    // A failed read is always told, with the reply's reason or, where the reply was no JSON,
    // the server's own words; a failed change with the caller's text.
    void failureBoxes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        QFETCH(QString, changeText);
        m_server.setDefaultReply(FakeReply::ok(body));
        ConsoleScriptCall call(QStringLiteral("getAdminUsers.php"),
                               QStringLiteral("ManageConsoleDlg::loadAdminUsers"), 5);
        call.readsOnly();
        QVERIFY(!call.run());

        // The press is queued first because showReadFailure() does not return until its box is
        // closed.
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        call.showReadFailure(nullptr, QStringLiteral("The admin users"));
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Data")});
        QCOMPARE(answerer.seenTexts().first(), QStringLiteral("The admin users could not be read.\n\n") + reason);

        // Forgets the read box, so that the titles and first() below speak of the change box
        // alone.
        answerer.clearSeen();
        answerer.pressButton(QMessageBox::Ok);
        call.showChangeFailure(nullptr, QStringLiteral("Add Error"),
                               QStringLiteral("Couldn't add equipment to stadium.\n\n%1"));
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Add Error")});
        QCOMPARE(answerer.seenTexts().first(), changeText);
    }

    // A read the server refused with an error status names the status and keeps the server's
    // words, whatever the body.
    void readFailureNamesStatusAndServerWords_data()
    {
        // The named texts are fragments that must all occur in the reason; the rest of its wording
        // is free. For a known status that is its standard phrase, for a body with words also
        // those words.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("500 with text") << FakeReply::withStatus(500, "down for maintenance")
                                       << QStringList{"Internal Server Error", "down for maintenance"};
        QTest::newRow("503 without a body") << FakeReply::withStatus(503) << QStringList{"Service Unavailable"};
        // The status fails the read even where the body says that it worked.
        QTest::newRow("500 saying success") << FakeReply::withStatus(500, R"({"success":true,"questions":[]})")
                                            << QStringList{"HTTP status 500"};
        QTest::newRow("400 saying success") << FakeReply::withStatus(400, R"({"success":true})")
                                            << QStringList{"HTTP status 400"};
    }

    void readFailureNamesStatusAndServerWords()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QStringList, named);
        m_server.setDefaultReply(reply);
        ConsoleScriptCall call(QStringLiteral("getEquipmentQuestions.php"),
                               QStringLiteral("ManageConsoleDlg::populateQuestions"), 7);
        // Error statuses are transport errors, which write to the desktop log file unless the call
        // is told not to. This test is about the reason only.
        call.readsOnly().withoutLogLine();
        QVERIFY(!call.run());
        // qAsConst keeps the loop from detaching the shared list, which a range-for over a
        // non-const Qt container may do.
        for (const QString &text : qAsConst(named))
            QVERIFY2(call.readFailureReason().contains(text), qPrintable(call.readFailureReason()));
    }

    // A read of lists whose reply says success but holds a list as something else fails, with
    // that as its reason; a list that is there, or none at all, is read.
    void listThatIsNoListFailsTheRead_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("read");
        QTest::newRow("a list") << QByteArray(R"({"success":true,"adminUsers":[{"name":"Mia"}]})") << true;
        // An absent member passes, so an older or shorter reply is still read. Only a member that
        // is there in another form is refused, even the 0 below, which might be taken for "none".
        QTest::newRow("no list at all") << QByteArray(R"({"success":true})") << true;
        QTest::newRow("an object") << QByteArray(R"({"success":true,"adminUsers":{"name":"Mia"}})") << false;
        QTest::newRow("a text") << QByteArray(R"({"success":true,"adminUsers":"none"})") << false;
        QTest::newRow("a number") << QByteArray(R"({"success":true,"adminUsers":0})") << false;
    }

    void listThatIsNoListFailsTheRead()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, read);
        m_server.setDefaultReply(FakeReply::json(body));
        ConsoleScriptCall call(QStringLiteral("getAdminUsers.php"),
                               QStringLiteral("ManageConsoleDlg::populateAdminUsers"), 7);
        // readsLists() names the members that must be arrays if present. The status and the
        // success member are in order in each row, so a failure here can come from this check
        // alone.
        call.readsOnly().withoutLogLine().readsLists({QStringLiteral("adminUsers")});
        QCOMPARE(call.run(), read);
        QCOMPARE(call.succeeded(), read);
        // After a successful read the reason must be empty, so a reason left over from the check
        // would be noticed too.
        QCOMPARE(call.readFailureReason(), read ? QString() : QStringLiteral("The server's answer holds no list."));
    }

    // The unconfirmed column follows one rule. It is true where no readable answer came or the
    // status is 500 or above, since the script may have run; it is false for a 4xx status or a
    // JSON answer that came with a good status.
    void changesReachTheScriptOnce_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("unconfirmed");
        // What the box gives as the reason, after the fixed text.
        QTest::addColumn<QString>("reason");
        QTest::newRow("dropped after the body") << FakeReply::drop() << true
                                                << "error text: The connection closed before the server answered.";
        QTest::newRow("502") << FakeReply::withStatus(502, "<html>Bad Gateway</html>") << true
                             << "error code: HTTP status 502";
        // The expected text is built from the same constant that the test hands to
        // withTimeoutMs(), so changing the budget does not break the row.
        QTest::newRow("time-out") << FakeReply::never() << true
                                  << QStringLiteral("Specified timeout reached (%1 ms)").arg(TestBudgets::TimedOutCallMs);
        QTest::newRow("answer that cannot be read") << FakeReply::ok("<html>Fatal error</html>") << true
                                                    << "<html>Fatal error</html>";
        // An empty answer says nothing of whether the script made the change.
        QTest::newRow("empty answer") << FakeReply::ok("") << true
                                      << "The console server's answer was empty.";
        // The status is the reason when the reply gives none.
        QTest::newRow("500 whose reply has no error")
            << FakeReply::withStatus(500, R"({"success":false})") << true
            << "error code: HTTP status 500";
        QTest::newRow("refused") << FakeReply::withStatus(404, "no such script") << false
                                 << "Error - could not find ";
        // A failure the answer gives no reason for still says why.
        QTest::newRow("answer that names no result") << FakeReply::json("{}") << false
                                                     << "The console server's answer named no result.";
        QTest::newRow("failure without a reason") << FakeReply::json(R"({"success":false})") << false
                                                  << Kalvex::APICall::noMessageText();
        // A reason of blanks alone is none.
        QTest::newRow("error of blanks") << FakeReply::json(R"({"error":"   "})") << false
                                         << "The console server's answer named no result.";
        QTest::newRow("failure with an error of blanks") << FakeReply::json(R"({"success":false,"error":" \n "})")
                                                         << false << Kalvex::APICall::noMessageText();
        QTest::newRow("503 whose error is blanks") << FakeReply::withStatus(503, R"({"error":"   "})") << true
                                                   << "error code: HTTP status 503";
        // The server's reason, and the status it failed with.
        QTest::newRow("503 with an error") << FakeReply::withStatus(503, R"({"success":false,"error":"console offline"})")
                                           << true << "console offline";
        // A change answered with a server error is never done, whatever the body says.
        QTest::newRow("500 saying success") << FakeReply::withStatus(500, R"({"success":true})") << true
                                            << "error code: HTTP status 500";
        QTest::newRow("400 saying success") << FakeReply::withStatus(400, R"({"success":true})") << false
                                            << "error code: HTTP status 400";
    }

    // Sends a change, makes sure that it was posted a single time, and then reads the box. A
    // repeated change could add the same equipment twice, so a failed one must not be retried on
    // its own.
    void changesReachTheScriptOnce()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, unconfirmed);
        QFETCH(QString, reason);
        m_server.setDefaultReply(reply);
        ConsoleScriptCall call(QStringLiteral("addInventoryToStadium.php"),
                               QStringLiteral("ManageConsoleDlg::assignToStadium"), 7);
        // Only the call meant to time out may: every other answer comes, however slow the
        // machine.
        call.withData(QJsonObject{{QStringLiteral("stadiumId"), 12}})
            .withTimeoutMs(reply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs
                                                             : TestBudgets::AnsweredCallMs);
        QVERIFY(!call.run());
        QCOMPARE(call.unconfirmed(), unconfirmed);
        // Room for a repeat to arrive, were one sent.
        QTest::qWait(300);
        QCOMPARE(m_server.requestCount(), 1);

        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        call.showChangeFailure(nullptr, QStringLiteral("Update Error"),
                               QStringLiteral("Couldn't add equipment to stadium.\n\n%1"));
        // The wording depends on whether the change may have been made. An unconfirmed one
        // replaces the caller's text by a warning to look before trying again; a refused one keeps
        // the caller's title.
        if (unconfirmed) {
            QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Update Error - Not Confirmed")});
            // The script it went to is for whoever looks into it: in the details.
            QVERIFY2(answerer.seenTexts().first().startsWith(QStringLiteral(
                         "The change sent to the console server was not "
                         "confirmed: no answer said whether it arrived, so it may have been done all "
                         "the same.  Check the consoles' data in this dialog once it has reloaded "
                         "before you try again.")),
                     qPrintable(answerer.seenTexts().first()));
            QVERIFY2(answerer.seenDetails().first().contains(QStringLiteral("(addInventoryToStadium.php)")),
                     qPrintable(answerer.seenDetails().first()));
        } else {
            QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Update Error")});
        }
        // In both forms the fixed text ends at the first blank line, so everything after it is the
        // reason. For "Couldn't add equipment to stadium.\n\nE1" this leaves "E1".
        const QString shownReason = answerer.seenTexts().first().section(QStringLiteral("\n\n"), 1);
        // Compared by its start because the reason may go on, for example with the status behind
        // "console offline". The second condition refuses a box that gives no reason at all.
        QVERIFY2(shownReason.startsWith(reason) && !shownReason.trimmed().isEmpty(),
                 qPrintable(answerer.seenTexts().first()));
        // The reason in the summary; its address and request in the details.
        const Kalvex::MessageMaterial userText = Kalvex::MessageMaterial::split(call.userText());
        QCOMPARE(shownReason, userText.readable);
        QVERIFY(answerer.seenDetails().first().contains(userText.material));
        // A status that failed the call is named, as a whole phrase that no port can hold.
        if (reply.status >= 400)
            QVERIFY2(shownReason.contains(QStringLiteral("HTTP status %1").arg(reply.status)), qPrintable(shownReason));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it. Without that include its meta-object is undefined and the slots
// cannot be found.
TARN_TEST_MAIN(ConsoleScriptCallTest)
#include "tst_ConsoleScriptCall.moc"
