/*
 * Drives the two legacy script commands, the flood-table clean-up and the console block, against
 * one fake server and checks the request sent and the message box shown. The data tables pair a
 * server reply with the expected box, and the test bodies queue an answer, make the call and
 * compare. The replies fall into three groups: a success, a definite refusal, and an outcome left
 * open, where the user is told what to check. Every test starts from a cleared configuration, a
 * reset server and no log file.
 */
#include "APICall.h"
#include "TestBudgets.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "HttpRequestRunner.h"
#include "LegacyScriptCommands.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtCrypto>
#include <QtTest>

using Action = LegacyScriptCommands::ConsoleBlockAction;
// QtTest keeps column values in QVariant, so types used with addColumn and QFETCH need this
// declaration. It must stand at global scope, before the first use.
Q_DECLARE_METATYPE(LegacyScriptCommands::ConsoleBlockAction)
Q_DECLARE_METATYPE(FakeReply)

// The flood-table clean-up and the console block call against the fake HTTPS server: what
// each sends and what the user is told for every kind of answer.
class TestLegacyScriptCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // QtTest pairs a test with the function of the same name ending in _data and runs it once for
    // each row, with init before each.
    void floodTableOutcomes_data();
    void floodTableOutcomes();
    void floodTableWithoutStatusHostSendsNothing();

    void blockQuestionAnswers_data();
    void blockQuestionAnswers();
    void noVenueSelectedSendsNothing();
    void cancelledChoiceSendsNothingAndShowsNothing_data();
    void cancelledChoiceSendsNothingAndShowsNothing();
    void blockRequestIsSignedAndCarriesTheVenue_data();
    void blockRequestIsSignedAndCarriesTheVenue();
    void blockOutcomes_data();
    void blockOutcomes();
    void failedBlockCallIsLogged();

private:
    static QString logFilePath();

    // One server serves all the tests. init resets it, so the request counts start from zero each
    // time.
    FakeHttpServer m_server;
};

// Clears the whole configuration first, so a host changed by one test, as in
// floodTableWithoutStatusHostSendsNothing, does not reach the next.
void TestLegacyScriptCommands::init()
{
    m_server.reset();
    DeploymentConfig &config = DeploymentConfig::instance();
    config.clear();
    // The clean-up and the block call read different host settings; both lead to the same server,
    // and the tests tell the calls apart by path.
    config.setValue(QLatin1String(LegacyScriptCommands::StatusHostKey), m_server.hostAndPort());
    config.setValue(QStringLiteral("legacy/apiHost"), m_server.hostAndPort());
    config.setValue(QStringLiteral("legacy/scriptsKey"),
                    QStringLiteral("0123456789abcdef0123456789abcdef"));
    // Without this, entries from earlier tests would add to the count in failedBlockCallIsLogged.
    QFile::remove(logFilePath());
}

// This must name the file the program logs to. init removes it and failedBlockCallIsLogged reads
// it.
QString TestLegacyScriptCommands::logFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
           + QStringLiteral("/logfile.txt");
}

// The text column is the start of the expected message, not the whole of it, so rows can stop
// where the runner's own error wording begins.
void TestLegacyScriptCommands::floodTableOutcomes_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QMessageBox::Icon>("icon");

    // An empty body with a good status is this script's way of reporting success.
    QTest::newRow("empty answer: cleaned")
        << FakeReply::ok(QByteArray()) << "Cleaned"
        << "AU and NZ Databases cleaned.  Try logging in again now." << QMessageBox::Information;
    // A good status is not enough: any text in the body counts as the script's complaint and is
    // shown after the fixed sentence.
    QTest::newRow("script reports a problem")
        << FakeReply::ok("Could not reach the NZ database") << "Clean Error"
        << "There was an error running the cleanup script.\nCould not reach the NZ database" << QMessageBox::Warning;
    // A server or gateway error, a dropped connection or a time-out leaves open whether the
    // clean-up ran: the user is told what to check, and the post is not repeated.
    const QString unknown = QStringLiteral(
        "The clean-up of the blocked addresses was not confirmed: no answer said whether it "
        "arrived, so it may have been done all the same.  Check whether logging in works again "
        "before you try again.\n\n");
    QTest::newRow("server error: the error text, not the body")
        << FakeReply::withStatus(500, "stack trace") << "Clean Not Confirmed" << unknown + "error code: "
        << QMessageBox::Warning;
    QTest::newRow("gateway error") << FakeReply::withStatus(502, "bad gateway") << "Clean Not Confirmed"
                                   << unknown + "error code: " << QMessageBox::Warning;
    QTest::newRow("dropped after the request")
        << FakeReply::drop() << "Clean Not Confirmed"
        << unknown + "error text: The connection closed before the server answered." << QMessageBox::Warning;
    // The 20000 ms in the text is the call's own limit. This is the one row for which
    // floodTableOutcomes sets a wait limit for testing.
    QTest::newRow("time-out") << FakeReply::never() << "Clean Not Confirmed"
                              << unknown + "Specified timeout reached (20000 ms)" << QMessageBox::Warning;
}

void TestLegacyScriptCommands::floodTableOutcomes()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QMessageBox::Icon, icon);
    m_server.setDefaultReply(reply);

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // The limit applies to the row that gets no answer; the other rows pass 0. It is set back to 0
    // right after the call, as the setting would otherwise carry over into later tests.
    Kalvex::setWaitLimitForTesting(reply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs : 0);
    LegacyScriptCommands::unblockBookingAccess();
    Kalvex::setWaitLimitForTesting(0);

    // Room for a repeat to arrive, were one sent.
    QTest::qWait(300);
    // The clean-up may have run even when the answer is lost, so it must be posted once and no
    // more.
    QCOMPARE(m_server.requestCount(), 1);
    const FakeRequest request = m_server.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/cleanFloodTable.php"));
    // The clean-up goes out with no body and no authorization header, unlike the block call, which
    // is signed.
    QVERIFY(request.body.isEmpty());
    QVERIFY(request.header("authorization").isEmpty());

    QCOMPARE(answerer.seenTitles(), QStringList{title});
    QCOMPARE(answerer.seenIcons(), QList<QMessageBox::Icon>{icon});
    const QString shown = answerer.seenTexts().value(0);
    QVERIFY2(shown.startsWith(text), qPrintable(shown));
    // For these rows the expected text ends at "error code: ", so a longer message shows that an
    // error really follows. The 500 row's body, "stack trace", must not be passed on to the user.
    if (reply.status == 500 || reply.status == 502) {
        QVERIFY2(shown.size() > text.size() && !shown.contains(QLatin1String("stack trace")),
                 qPrintable(shown));
    }
}

// With the status host blank the command must stop before sending and name the missing setting.
// The block call's host still points at the fake server, so a count of zero also shows that it was
// not used in its place.
void TestLegacyScriptCommands::floodTableWithoutStatusHostSendsNothing()
{
    DeploymentConfig::instance().setValue(QLatin1String(LegacyScriptCommands::StatusHostKey),
                                          QString());
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    LegacyScriptCommands::unblockBookingAccess();

    QCOMPARE(m_server.requestCount(), 0);
    QCOMPARE(answerer.seenTitles(), QStringList{"Clean Error"});
    QVERIFY(answerer.seenTexts().value(0).contains(QLatin1String("legacy/statusHost")));
}

// An empty button name stands for closing the box without pressing a button; it must give the same
// result as Cancel.
void TestLegacyScriptCommands::blockQuestionAnswers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Action>("expected");
    QTest::newRow("Block") << "Block" << Action::Block;
    QTest::newRow("Unblock") << "Unblock" << Action::Unblock;
    QTest::newRow("Cancel") << "Cancel" << Action::None;
    QTest::newRow("closed") << QString() << Action::None;
}

void TestLegacyScriptCommands::blockQuestionAnswers()
{
    QFETCH(QString, button);
    QFETCH(Action, expected);

    ModalAnswerer answerer;
    // reject closes the dialog as the window's close button would, whereas pressButton needs a
    // button with that text.
    if (button.isEmpty())
        answerer.reject();
    else
        answerer.pressButton(button);
    QCOMPARE(LegacyScriptCommands::askConsoleBlockAction(), expected);
    QCOMPARE(answerer.seenTitles(), QStringList{"Change Block Status"});
    QVERIFY(answerer.seenTexts().value(0).startsWith(
        QLatin1String("Change whether TARN Console is blocked for the venue or not.\n\n")));
}

// The id -1 means that no venue is selected. Block is passed so that the missing venue, and not a
// cancelled choice, is what stops the call.
void TestLegacyScriptCommands::noVenueSelectedSendsNothing()
{
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    LegacyScriptCommands::changeConsoleBlockStatus(Action::Block, -1, QString());
    QCOMPARE(answerer.seenTitles(), QStringList{"No Venue Selected"});
    QCOMPARE(answerer.seenTexts(), QStringList{"You haven't selected any venues."});
    QCOMPARE(m_server.requestCount(), 0);
}

void TestLegacyScriptCommands::cancelledChoiceSendsNothingAndShowsNothing_data()
{
    QTest::addColumn<int>("venueDbId");
    QTest::addColumn<QString>("venueName");
    QTest::newRow("venue selected") << 7 << "Penrith";
    // A region row selects no venue: Cancel still ends the command without a further box.
    QTest::newRow("no venue selected") << -1 << "";
}

// No answer is queued, since no box is expected; the answerer is there to record one that appears.
void TestLegacyScriptCommands::cancelledChoiceSendsNothingAndShowsNothing()
{
    QFETCH(int, venueDbId);
    QFETCH(QString, venueName);
    ModalAnswerer answerer;
    LegacyScriptCommands::changeConsoleBlockStatus(Action::None, venueDbId, venueName);
    // Runs the event loop briefly, so a box or request started late would still be noticed.
    QTest::qWait(50);
    QVERIFY(answerer.seenTitles().isEmpty());
    QCOMPARE(m_server.requestCount(), 0);
}

void TestLegacyScriptCommands::blockRequestIsSignedAndCarriesTheVenue_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("actionText");
    QTest::newRow("block") << Action::Block << "block";
    QTest::newRow("unblock") << Action::Unblock << "unblock";
}

// Checks the form of a good request: its path, the signed header and the data field. Venue 42
// stands for a selected venue, and both actions must send the same fields.
void TestLegacyScriptCommands::blockRequestIsSignedAndCarriesTheVenue()
{
    QFETCH(Action, action);
    QFETCH(QString, actionText);
    m_server.setDefaultReply(FakeReply::json(R"({"success": true})"));

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    LegacyScriptCommands::changeConsoleBlockStatus(action, 42, QStringLiteral("Penrith"));

    QCOMPARE(m_server.requestCount(), 1);
    const FakeRequest request = m_server.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/changeBlockStatusInVenueCodeForStadium.php"));
    // Only the scheme at the start of the header is compared; the signature after it is not
    // checked here.
    QVERIFY(request.header("authorization").startsWith("trn "));
    // Fully decoded, because the form field arrives percent-encoded and is compared with plain
    // JSON text.
    const QString data = request.form().queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded);
    // QJsonObject sorts its keys, so the order written here does not matter: the text has action
    // first, then venueDbId, each on a line of its own. The comparison is exact, including the
    // white space.
    const QJsonObject expected{{QStringLiteral("venueDbId"), 42},
                               {QStringLiteral("action"), actionText}};
    // The script receives the indented JSON text.
    QCOMPARE(data, QString::fromUtf8(QJsonDocument(expected).toJson()));

    QCOMPARE(answerer.seenTitles(), QStringList{"Updated"});
    QCOMPARE(answerer.seenTexts(), QStringList{"The requested action was successful."});
}

// Where exact is true the whole message must match. Where it is false the text is only the start,
// and something must follow it, such as the runner's error wording.
void TestLegacyScriptCommands::blockOutcomes_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");

    QTest::newRow("refused with a reason")
        << FakeReply::json(R"({"success": false, "error": "Unknown venue code"})") << "Not Updated"
        << "There was an error for Penrith.\n\nUnknown venue code" << true;
    // A failure always says why, even where the answer gives no reason or one of blanks alone.
    QTest::newRow("refused without a reason")
        << FakeReply::json(R"({"success": false})") << "Not Updated"
        << "There was an error for Penrith.\n\n" + Kalvex::APICall::noMessageText() << true;
    QTest::newRow("refused with a reason of blanks")
        << FakeReply::json(R"({"success": false, "error": "  "})") << "Not Updated"
        << "There was an error for Penrith.\n\n" + Kalvex::APICall::noMessageText() << true;
    // An answer without the success member is kept apart from a refusal: the message says that no
    // result was named, not that no reason was given.
    QTest::newRow("success missing") << FakeReply::json(R"({"error": ""})") << "Not Updated"
                                     << "There was an error for Penrith.\n\nThe console server's answer named no result."
                                     << true;
    QTest::newRow("success missing, error of blanks")
        << FakeReply::json(R"({"error": "   "})") << "Not Updated"
        << "There was an error for Penrith.\n\nThe console server's answer named no result." << true;
    // A success of another form than true or false is neither: it is named, not taken as a
    // refusal without a reason.
    QTest::newRow("success as a text")
        << FakeReply::json(R"({"success": "true"})") << "Not Updated"
        << "There was an error for Penrith.\n\nThe server's answer could not be read: its member success is a "
           "text, not true or false (\"true\")."
        << true;
    QTest::newRow("success as a number")
        << FakeReply::json(R"({"success": 1})") << "Not Updated"
        << "There was an error for Penrith.\n\nThe server's answer could not be read: its member success is a "
           "number, not true or false (1)."
        << true;
    // The unreadable answer is quoted to the user, as it may be the only hint of what went wrong.
    QTest::newRow("answer that is no JSON")
        << FakeReply::ok("<html>maintenance</html>") << "Not Updated"
        << "There was an error for Penrith.\n\nThe server's answer could not be read:\n"
           "<html>maintenance</html>"
        << true;
    // A 403 is a definite refusal, so the title is "Not Updated". The 500 and 502 rows below leave
    // the outcome open and are titled "Not Confirmed".
    QTest::newRow("refused by the server") << FakeReply::withStatus(403, "oops") << "Not Updated"
                                           << "There was an error for Penrith.\n\n" << false;
    // The block may have gone through all the same: the user is told what to check, and the
    // request is not repeated.
    const QString unknown = QStringLiteral(
        "The block of the console of Penrith was not confirmed: no answer said whether it arrived, "
        "so it may have been done all the same.  Check whether the venue's console is blocked "
        "before you try again.\n\n");
    // The limit named is 3000 ms, against 20000 ms for the clean-up. blockOutcomes sets no wait
    // limit for testing, so this row takes as long as the call itself does.
    QTest::newRow("time-out") << FakeReply::never() << "Not Confirmed"
                              << unknown + "Specified timeout reached (3000 ms)" << true;
    QTest::newRow("server error") << FakeReply::withStatus(500, "oops") << "Not Confirmed"
                                  << unknown + "error code: " << false;
    QTest::newRow("gateway error") << FakeReply::withStatus(502, "bad gateway") << "Not Confirmed"
                                   << unknown + "error code: " << false;
    QTest::newRow("dropped after the request")
        << FakeReply::drop() << "Not Confirmed"
        << unknown + "error text: The connection closed before the server answered." << true;
}

void TestLegacyScriptCommands::blockOutcomes()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, exact);
    m_server.setDefaultReply(reply);

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // The name must be the one written into the expected texts of blockOutcomes_data, and the
    // action must be Block, since the unconfirmed texts speak of a block.
    LegacyScriptCommands::changeConsoleBlockStatus(Action::Block, 3, QStringLiteral("Penrith"));

    // Room for a repeat to arrive, were one sent.
    QTest::qWait(300);
    // One request for every kind of answer, a time-out and a dropped connection included.
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    const QString shown = answerer.seenTexts().value(0);
    if (exact)
        QCOMPARE(shown, text);
    else
        QVERIFY2(shown.startsWith(text) && shown.size() > text.size(), qPrintable(shown));
}

// Uses Unblock and a 503, neither of which the outcome rows cover, and checks the log as well as
// the box.
void TestLegacyScriptCommands::failedBlockCallIsLogged()
{
    m_server.setDefaultReply(FakeReply::withStatus(503, "down"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    LegacyScriptCommands::changeConsoleBlockStatus(Action::Unblock, 3, QStringLiteral("Penrith"));

    // Read straight after the call returns, so the entry must have been written and be readable by
    // then.
    QFile log(logFilePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // One entry: context, method and the runner's (several-line) error text.
    const QString text = QString::fromUtf8(log.readAll());
    // The log names the window's slot as the method, although the test calls LegacyScriptCommands
    // directly.
    const QString method = QStringLiteral("TARNAdmin::on_pushButtonBlockUnblockTARNConsole_clicked");
    // The form ": method->" is counted to show a single entry. Counting the bare method name would
    // not do, as the entry also holds it in the form " - method - " checked next.
    QCOMPARE(text.count(QStringLiteral(": %1->").arg(method)), 1);
    QVERIFY2(text.contains(QStringLiteral(" - %1 - ").arg(method)), qPrintable(text));
    // The standard reason phrase for status 503, which shows that the server's error reached the
    // log and not just the fact of a failure.
    QVERIFY2(text.contains(QLatin1String("Service Unavailable")), qPrintable(text));
    QCOMPARE(answerer.seenTitles(), QStringList{"Not Confirmed"});
}

TARN_TEST_MAIN(TestLegacyScriptCommands)
#include "tst_LegacyScriptCommands.moc"
