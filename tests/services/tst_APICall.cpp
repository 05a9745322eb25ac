/*
 * Tests how APICall signs, sends and judges HTTP calls. Qt Test runs init before each data row; it
 * resets the one shared fake server and fixes APICall's clock at ClientNow, so that signatures and
 * clock warnings can be compared with exact texts. Tests that go over HTTP set the server's
 * default reply, make the call, then look at the returned body, the error text written through the
 * caller's pointer or the request the server recorded. The others hand reply bytes straight to the
 * static functions that read an answer, with no call made.
 */
#include "APICall.h"
#include "ClosedPort.h"
#include "FakeHttpServer.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"

#include <QJsonDocument>
#include <QtCrypto>
#include <QtTest>

using Kalvex::APICall;

// Makes FakeReply usable as a column type for addColumn and QFETCH in failedCallsSayWhatHappened.
// The macro specialises a template of Qt's, so it stands at global scope and before the first use
// of the type as a column.
Q_DECLARE_METATYPE(FakeReply)

namespace {
// Put into errorText before a call, so that an empty text afterwards proves that the call cleared
// it and did not merely leave it alone.
const QString KeepText = QStringLiteral("caller's own text");
// The client's time in seconds for every test. The expected minutes in getClockCheck_data are
// derived from it, so a new value moves them along.
const qint64 ClientNow = 1700000000;
} // namespace

// Qt Test finds the private slots by name through the meta-object: a slot whose name ends in _data
// fills the table for the slot of the same name without the ending, which then runs once for each
// row. A renamed test must therefore keep both names in step, or it runs without its rows.
class TestAPICall : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any init, which relies on the server made here.
    void initTestCase();
    // Runs before each row and not just before each test function, so no reply or recorded request
    // passes from one row to the next.
    void init();
    void cleanupTestCase();

    void authorizationHeaderForFixedInputs_data();
    void authorizationHeaderForFixedInputs();
    void authorizationHeaderUsesFreshNonceAndClock();
    void postSendsExactlyTheSignedBytes_data();
    void postSendsExactlyTheSignedBytes();
    void getClockCheck_data();
    void getClockCheck();
    void postAndDeleteMakeNoClockCheck();
    void failedCallsSayWhatHappened_data();
    void failedCallsSayWhatHappened();
    void deleteUsesDeleteMethodAndQuery();
    void transportErrorKeepsBodyAndSetsErrorText();
    void envelopeGetters_data();
    void envelopeGetters();
    void resourceGetters();
    void resourceString_data();
    void resourceString();
    void failureMessageOfAnotherForm_data();
    void failureMessageOfAnotherForm();
    void serverWordsBesideAFailedCall_data();
    void serverWordsBesideAFailedCall();

private:
    // Owned by this object from initTestCase to cleanupTestCase and shared by all tests; a test
    // must set the default reply it needs, since init has reset the server.
    FakeHttpServer *m_server = nullptr;
};

void TestAPICall::initTestCase()
{
    m_server = new FakeHttpServer;
}

void TestAPICall::cleanupTestCase()
{
    // The clock is set through a static function and so belongs to no single APICall; the fixed
    // one is taken out here once the last test is done.
    APICall::setClockForTesting(nullptr);
    delete m_server;
}

void TestAPICall::init()
{
    m_server->reset();
    // The lambda needs no capture because ClientNow is a constant at namespace scope. It replaces
    // the running clock, without which a row at the exact limit of 60 s could tip over between two
    // seconds.
    APICall::setClockForTesting([] { return ClientNow; });
}

// The header is the scheme "ta", a space, then fields parted by colons: the user name if there is
// one, the signature in Base64, the nonce and the time. Without a user there are three fields,
// with one there are four.
void TestAPICall::authorizationHeaderForFixedInputs_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("nonce");
    // A value streamed into a row must have exactly its column's type, which is why the times
    // below are wrapped in qint64: the plain literal 1700000000 would be an int.
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QByteArray>("expected");

    // Values computed independently (HMAC-SHA256 over digest, nonce and time).
    QTest::newRow("json body, no user")
        << QByteArray("{}") << QString() << "ABCDEFGHIJKL" << qint64(1700000000)
        << QByteArray("ta LlXZtaOlcnaqHArrPtrrHfF1Pqgu7Qu/4vGXzNttO00=:ABCDEFGHIJKL:1700000000");
    QTest::newRow("json body, with user")
        << QByteArray("{}") << "inv-user" << "ABCDEFGHIJKL" << qint64(1700000000)
        << QByteArray("ta inv-user:Ht3nzc12/a4jvPmeg36Wpb4qiMGDlJWLX/No5YlRNkQ=:ABCDEFGHIJKL:1700000000");
    // An empty body is signed like any other; the header still carries a full signature and not an
    // empty field.
    QTest::newRow("empty body")
        << QByteArray() << QString() << "zyx987wvu654" << qint64(1234567890)
        << QByteArray("ta bw9siwene7LdW6Te/42ItTm9qOrWQl9OzUgTuI7UqCE=:zyx987wvu654:1234567890");
}

void TestAPICall::authorizationHeaderForFixedInputs()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, userName);
    QFETCH(QString, nonce);
    QFETCH(qint64, time);
    QFETCH(QByteArray, expected);
    QCOMPARE(APICall::makeAuthorizationHeader(body, QStringLiteral("ta"), userName,
                                              QByteArrayLiteral("test-signing-key"), nonce, time),
             expected);
}

// Leaves out the nonce and the time, so that makeAuthorizationHeader has to supply both itself,
// and then checks them by taking the header apart.
void TestAPICall::authorizationHeaderUsesFreshNonceAndClock()
{
    const QByteArray first = APICall::makeAuthorizationHeader(QByteArrayLiteral("{}"), QStringLiteral("ta"),
                                                              QString(), QByteArrayLiteral("k"));
    const QByteArray second = APICall::makeAuthorizationHeader(QByteArrayLiteral("{}"), QStringLiteral("ta"),
                                                               QString(), QByteArrayLiteral("k"));
    QVERIFY(first.startsWith("ta "));
    // mid(3) skips "ta ". Splitting at colons is sound because the Base64 alphabet has none, and
    // with a null user name exactly three fields remain: signature, nonce, time.
    const QList<QByteArray> fields = first.mid(3).split(':');
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields.at(1).size(), 12);
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{12}$")).match(QString::fromLatin1(fields.at(1))).hasMatch());
    QCOMPARE(fields.at(2), QByteArray::number(ClientNow));
    // Signing again with the nonce and time read from the header must give the same header. This
    // proves that the values shown are the ones that went into the signature, which a receiver
    // needs in order to recompute it.
    QCOMPARE(first, APICall::makeAuthorizationHeader(QByteArrayLiteral("{}"), QStringLiteral("ta"), QString(),
                                                     QByteArrayLiteral("k"), QString::fromLatin1(fields.at(1)),
                                                     ClientNow));
    // Body, key and clock are the same for both headers, so only a new nonce can make them differ.
    QVERIFY(first != second);
}

// The JSON text travels to the call inside a QUrlQuery, a class that treats percent signs and
// separators specially. Each note would come out changed if it were decoded or encoded on the way:
// "a%41b" would turn into "aAb", and "%C3%BC" into "ü".
void TestAPICall::postSendsExactlyTheSignedBytes_data()
{
    QTest::addColumn<QString>("note");
    QTest::newRow("percent-encoded looking text") << "see a%41b and %C3%BC";
    // The first percent sign is followed by a space and so starts no valid escape, while "%41" is
    // one. Text that mixes both must pass through unchanged too.
    QTest::newRow("lone percent sign") << "100% sure: a%41b";
    // In a form body "+" can stand for a space, "&" and "=" part the fields, and "#" ends the
    // query of a URL; "ü" takes two bytes in UTF-8. Here they are all plain content.
    QTest::newRow("form syntax and letters") << "a + b & c = d #e ü";
}

void TestAPICall::postSendsExactlyTheSignedBytes()
{
    QFETCH(QString, note);
    m_server->setDefaultReply(FakeReply::json(R"({"success": true})"));
    QJsonObject object;
    object.insert(QStringLiteral("note"), note);
    object.insert(QStringLiteral("count"), 3);
    APICall call;
    QString errorText = KeepText;
    const QByteArray reply = call.makeHttpApiPostCall(m_server->url(QStringLiteral("/api/Notes")),
                                                      APICall::jsonToPostQuery(object), {}, {},
                                                      &errorText, 5000, nullptr);
    QCOMPARE(reply, QByteArray(R"({"success": true})"));
    QVERIFY(errorText.isEmpty());
    const FakeRequest request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    // Two comparisons: the first ties the bytes sent to jsonToBytes, the second ties those to
    // QJsonDocument's default, indented form. With the first alone, a change of form in
    // jsonToBytes would go unnoticed.
    QCOMPARE(request.body, APICall::jsonToBytes(object));
    QCOMPARE(request.body, QJsonDocument(object).toJson());
    QCOMPARE(request.header("content-type"), QByteArray("application/json"));
}

// A GET compares the DateTimeUTC header of the reply with the client's clock. A difference of up
// to 60 s either way passes; beyond that the error text tells the direction and the whole minutes,
// rounded down.
void TestAPICall::getClockCheck_data()
{
    QTest::addColumn<QByteArray>("serverTime");
    QTest::addColumn<QString>("expectedError");

    const QString wrong = QStringLiteral("Your system time appears to be wrong.  Please correct it, and try again.\n\n");
    QTest::newRow("60 s behind the client passes") << QByteArray::number(ClientNow - 60) << QString();
    QTest::newRow("60 s ahead of the client passes") << QByteArray::number(ClientNow + 60) << QString();
    // The first second past the limit: 61 / 60 gives 1 minute. The server being behind means that
    // the client's clock is ahead.
    QTest::newRow("61 s behind the client")
        << QByteArray::number(ClientNow - 61) << wrong + QStringLiteral("Your clock is ahead by 1 minute(s)");
    // 125 / 60 gives 2 minutes, the 5 seconds left over being dropped.
    QTest::newRow("125 s ahead of the client")
        << QByteArray::number(ClientNow + 125) << wrong + QStringLiteral("Your clock is behind by 2 minute(s)");
    // A time read as 0 makes the difference ClientNow itself: 1700000000 / 60 gives 28333333
    // minutes. An unreadable header is thus reported as a wrong clock and not passed over.
    QTest::newRow("not a number reads as 0")
        << QByteArray("yesterday") << wrong + QStringLiteral("Your clock is ahead by %1 minute(s)").arg(ClientNow / 60);
    // Times that would overflow the difference read as unreadable; the last second of 9999 is
    // the latest that is read.
    QTest::newRow("hostile negative time reads as 0")
        << QByteArray("-9223372036854775000") << wrong + QStringLiteral("Your clock is ahead by %1 minute(s)").arg(ClientNow / 60);
    QTest::newRow("largest 64-bit time reads as 0")
        << QByteArray("9223372036854775807") << wrong + QStringLiteral("Your clock is ahead by %1 minute(s)").arg(ClientNow / 60);
    QTest::newRow("one second after the year 9999 reads as 0")
        << QByteArray("253402300800") << wrong + QStringLiteral("Your clock is ahead by %1 minute(s)").arg(ClientNow / 60);
    // (253402300799 - 1700000000) / 60 gives 4195038346 minutes, more than a signed 32-bit integer
    // holds, so the minutes have to be counted in 64 bits.
    QTest::newRow("last second of the year 9999 is read")
        << QByteArray("253402300799")
        << wrong + QStringLiteral("Your clock is behind by %1 minute(s)").arg((Q_INT64_C(253402300799) - ClientNow) / 60);
    // The lower end of the range that is read. The time is negative, so the difference is a sum:
    // (1700000000 + 62135596800) / 60 gives 1063926613 minutes.
    QTest::newRow("first second of the year 1 is read")
        << QByteArray("-62135596800")
        << wrong + QStringLiteral("Your clock is ahead by %1 minute(s)").arg((ClientNow + Q_INT64_C(62135596800)) / 60);
}

void TestAPICall::getClockCheck()
{
    QFETCH(QByteArray, serverTime);
    QFETCH(QString, expectedError);
    m_server->setDefaultReply(FakeReply::json(R"({"success": true})").withHeader("DateTimeUTC", serverTime));
    APICall call;
    QString errorText = KeepText;
    const QByteArray body = call.makeHttpApiGetCall(m_server->url(QStringLiteral("/api/Sales")),
                                                    QUrlQuery(), {}, {}, &errorText, 5000);
    // The body comes back whole even when the clock check fails: the warning goes into the error
    // text only, so a caller must look at that and not just at the body.
    QCOMPARE(body, QByteArray(R"({"success": true})"));
    QCOMPARE(errorText, expectedError);
}

void TestAPICall::postAndDeleteMakeNoClockCheck()
{
    // An hour behind the client, far past the limit: a GET with this reply would report a clock
    // ahead by 60 minutes. For POST and DELETE the error text must stay empty.
    m_server->setDefaultReply(FakeReply::json("{}").withHeader("DateTimeUTC", QByteArray::number(ClientNow - 3600)));
    APICall call;
    QString errorText;
    call.makeHttpApiPostCall(m_server->url(QStringLiteral("/api/x")), QUrlQuery(), {}, {}, &errorText,
                             5000, nullptr);
    QCOMPARE(errorText, QString());
    call.makeHttpApiDeleteCall(m_server->url(QStringLiteral("/x")), QUrlQuery(), {}, {}, &errorText, 5000);
    QCOMPARE(errorText, QString());
}

// Each row gives the start of the error text that the call sets and the start of the message that
// getErrorMessage makes from body and error text together. Starts are enough because what follows,
// such as a transport error's own wording, is not fixed here.
void TestAPICall::failedCallsSayWhatHappened_data()
{
    QTest::addColumn<bool>("serverListens");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("errorStart");
    QTest::addColumn<QString>("messageStart");
    // A call that is answered is given the time an answer takes on a loaded machine.
    QTest::addColumn<int>("timeoutMs");
    const int answered = TestBudgets::AnsweredCallMs;
    const QString noReply = QStringLiteral("No reply came from the server:\n");
    // Without a reply the box tells so, with the transport's own text.
    QTest::newRow("time-out") << true << FakeReply::never() << "Specified timeout reached (300 ms)"
                              << noReply + "Specified timeout reached (300 ms)" << 300;
    QTest::newRow("nobody listening") << false << FakeReply::never() << "error code: "
                                      << noReply + "error code: " << answered;
    // A reply that came keeps its own text, JSON or not.
    QTest::newRow("reply not json") << true << FakeReply::ok("oops") << ""
                                    << "Invalid Json Response From Server: oops" << answered;
    QTest::newRow("empty reply") << true << FakeReply::ok("") << ""
                                 << "Invalid Json Response From Server: " << answered;
    // The server's own words come first, and the status must still follow them: the test also
    // looks for "HTTP status 500" in this message, although the row names only "boom".
    QTest::newRow("refusal") << true
                             << FakeReply::withStatus(500, R"({"success": false, "message": "boom"})")
                             << "error code: " << "boom" << answered;
    // An HTTP error status fails the call whatever the body says; the reason is the server's
    // own message where the body gives one, else the call error, which names the status.
    QTest::newRow("error page") << true << FakeReply::withStatus(502, "<html>Bad Gateway</html>") << "error code: "
                                << "Invalid Json Response From Server: <html>Bad Gateway</html>\nerror code: " << answered;
    // A message of blanks alone is none.
    QTest::newRow("refusal of blanks") << true << FakeReply::withStatus(503, R"({"success": false, "message": "  "})")
                                       << "error code: " << "error code: " << answered;
    QTest::newRow("error with a message and no success member")
        << true << FakeReply::withStatus(500, R"({"message": "probe failure"})") << "error code: "
        << "probe failure\nerror code: " << answered;
    QTest::newRow("error told in an error member")
        << true << FakeReply::withStatus(500, R"({"error": "probe failure"})") << "error code: "
        << "probe failure\nerror code: " << answered;
    QTest::newRow("error told as an object")
        << true << FakeReply::withStatus(500, R"({"error": {"code": 7, "message": "probe failure"}})")
        << "error code: " << "probe failure\nerror code: " << answered;
    QTest::newRow("error without success member")
        << true << FakeReply::withStatus(500, R"({"resource": []})") << "error code: " << "error code: " << answered;
    // The status outweighs the body: "success": true in an answer with status 400 or 500 does not
    // turn the failed call into a good one.
    QTest::newRow("client error saying success")
        << true << FakeReply::withStatus(400, R"({"success": true})") << "error code: " << "error code: " << answered;
    QTest::newRow("server error saying success")
        << true << FakeReply::withStatus(500, R"({"success": true, "resource": [{"id": 1}]})") << "error code: "
        << "error code: " << answered;
    // An empty body beside a call error reads as no reply, although a status came. The row "empty
    // reply" differs in having no call error, and so reads as invalid JSON.
    QTest::newRow("error with an empty body")
        << true << FakeReply::withStatus(500, "") << "error code: " << noReply + "error code: " << answered;
}

void TestAPICall::failedCallsSayWhatHappened()
{
    QFETCH(bool, serverListens);
    QFETCH(FakeReply, reply);
    QFETCH(QString, errorStart);
    QFETCH(QString, messageStart);
    QFETCH(int, timeoutMs);
    m_server->setDefaultReply(reply);
    QUrl url = m_server->url(QStringLiteral("/api/Slow"));
    if (!serverListens) {
        // A port that was free a moment ago: the connection is refused.
        const quint16 port = closedLoopbackPort();
        QVERIFY2(port != 0, "no free loopback port");
        url.setPort(port);
    }
    APICall call;
    QString errorText = KeepText;
    // Measures the whole call. In the time-out row the limit is 300 ms, so the call has to be back
    // in less than 3000 ms.
    QElapsedTimer timer;
    timer.start();
    const QByteArray body = call.makeHttpApiGetCall(url, QUrlQuery(), {}, {}, &errorText, timeoutMs);
    // No second, ten times longer wait follows the time-out.
    QVERIFY2(timer.elapsed() < 10 * timeoutMs, qPrintable(QString::number(timer.elapsed())));
    // An empty start means no transport error at all (a null text does not start with "").
    QVERIFY2(errorStart.isEmpty() ? errorText.isEmpty() : errorText.startsWith(errorStart),
             qPrintable(errorText));
    const QString message = APICall::getErrorMessage(body, errorText);
    QVERIFY2(message.startsWith(messageStart), qPrintable(message));
    // A failed status is named, as a whole phrase that no port can hold.
    if (reply.status >= 400)
        QVERIFY2(message.contains(QStringLiteral("HTTP status %1").arg(reply.status)), qPrintable(message));
    // Holds only for the row "empty reply", whose expected start is the bare prefix. startsWith
    // would also accept a prefix followed by some text, so the whole message is compared here.
    if (messageStart == QLatin1String("Invalid Json Response From Server: "))
        QCOMPARE(message, messageStart);
}

void TestAPICall::deleteUsesDeleteMethodAndQuery()
{
    m_server->setDefaultReply(FakeReply::json(R"({"success": true})"));
    APICall call;
    QString errorText;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("reason"), QStringLiteral("old"));
    call.makeHttpApiDeleteCall(m_server->url(QStringLiteral("/BookingEmail/DeleteTemplate/5")), query, {},
                               {}, &errorText, 5000);
    const FakeRequest request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("DELETE"));
    // The path is compared without the query, which the server records separately; the item
    // "reason" shows that a DELETE sends its parameters in the URL's query.
    QCOMPARE(request.path, QStringLiteral("/BookingEmail/DeleteTemplate/5"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("reason")), QStringLiteral("old"));
}

// An HTTP error status sets the error text but does not discard the body; otherwise the server's
// explanation, "boom" here, would be lost to the caller.
void TestAPICall::transportErrorKeepsBodyAndSetsErrorText()
{
    m_server->setDefaultReply(FakeReply::withStatus(500, R"({"success": false, "message": "boom"})"));
    APICall call;
    QString errorText;
    const QByteArray body = call.makeHttpApiGetCall(m_server->url(QStringLiteral("/api/x")), QUrlQuery(),
                                                    {}, {}, &errorText, 5000);
    QVERIFY(errorText.startsWith(QStringLiteral("error code: ")));
    QCOMPARE(APICall::getErrorMessage(body), QStringLiteral("boom"));
}

// Sets two readings of the same reply side by side: getErrorMessage, which is empty unless the
// reply is a failure, and getMessage, which gives the message as it stands, whether the reply
// tells of success or failure.
void TestAPICall::envelopeGetters_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("errorMessage");
    QTest::addColumn<QString>("message");
    // The failure the message's read tells; empty where the message was read.
    QTest::addColumn<QString>("messageNotRead");

    QTest::newRow("success") << QByteArray(R"({"success": true, "message": "saved", "resource": []})")
                             << QString() << "saved" << QString();
    // A missing success member is not a failure. Only a member that is there and is not the
    // boolean true makes one, as the row with the string "true" shows.
    QTest::newRow("no success member") << QByteArray(R"({"resource": {}})") << QString() << QString() << QString();
    QTest::newRow("failure with message") << QByteArray(R"({"success": false, "message": "No such venue"})")
                                          << "No such venue" << "No such venue" << QString();
    QTest::newRow("failure without message") << QByteArray(R"({"success": false})")
                                             << APICall::noMessageText() << QString() << QString();
    QTest::newRow("failure with empty message") << QByteArray(R"({"success": false, "message": ""})")
                                                << APICall::noMessageText() << QString() << QString();
    // For the error a message of blanks counts as none and the fallback text takes its place,
    // while getMessage hands the blanks back untrimmed.
    QTest::newRow("failure with a message of blanks") << QByteArray(R"({"success": false, "message": " \n "})")
                                                      << APICall::noMessageText() << QString(" \n ") << QString();
    QTest::newRow("success as a string") << QByteArray(R"({"success": "true", "message": "odd"})")
                                         << "odd" << "odd" << QString();
    // A null message is read as no message and is no fault of the form, unlike a number or a list.
    // The member resource is held to a stricter rule: null fails there.
    QTest::newRow("a message that is null") << QByteArray(R"({"success": true, "message": null})")
                                            << QString() << QString() << QString();
    // Words of another form are no words of the server's: never an empty message.
    QTest::newRow("success with a message that is a number")
        << QByteArray(R"({"success": true, "message": 42})") << QString() << QString()
        << "The server's answer could not be read: its member message is a number, not a text (42).";
    QTest::newRow("success with a message that is a list")
        << QByteArray(R"({"success": true, "message": ["late"]})") << QString() << QString()
        << "The server's answer could not be read: its member message is a list, not a text.";
    QTest::newRow("not json") << QByteArray("<html>502 Bad Gateway</html>")
                              << "Invalid Json Response From Server: <html>502 Bad Gateway</html>" << QString()
                              << "The server's answer is no JSON document (illegal value at character 1).";
    QTest::newRow("empty") << QByteArray() << "Invalid Json Response From Server: " << QString()
                           << "The server's answer is empty.";
    // Every reply of the server is an object: an array is no reply to a request, and is not
    // an object without members that reads as success.
    QTest::newRow("an array") << QByteArray(R"([{"id": 1}])") << R"(Invalid Json Response From Server: [{"id": 1}])"
                              << QString() << "The server's answer could not be read: it is a list, not a record.";
}

void TestAPICall::envelopeGetters()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, errorMessage);
    QFETCH(QString, message);
    QFETCH(QString, messageNotRead);
    QCOMPARE(APICall::getErrorMessage(reply), errorMessage);
    // The failure is asked for after getMessage, because it tells what went wrong in reading that
    // member: a reply with a numeric message is valid JSON, and the fault shows only when the
    // message is wanted as text. The last check looks for "success": false spelled with one space,
    // so a new failure row has to be written that way to be covered.
    const Kalvex::ReplyReader reader(reply);
    QCOMPARE(APICall::getMessage(reader), message);
    QCOMPARE(reader.failure(), messageNotRead);
    // A failure never reads as success.
    if (reply.contains("\"success\": false"))
        QVERIFY(!APICall::getErrorMessage(reply).isEmpty());
}

void TestAPICall::resourceGetters()
{
    QCOMPARE(APICall::stringToJsonObject(QStringLiteral(R"({"a": 1})")).value(QStringLiteral("a")).toInt(), 1);
    // A text that is valid JSON but holds an array gives an empty object, so a caller cannot tell
    // it from "{}" by the result alone.
    QVERIFY(APICall::stringToJsonObject(QStringLiteral("[1]")).isEmpty());
}

// The resource text is read as the text the server sends; a resource of another form, or none,
// fails the read naming it, never an empty text standing for it.
void TestAPICall::resourceString_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notRead");
    const QString member = QStringLiteral("The server's answer could not be read: its member resource ");
    QTest::newRow("a text") << QByteArray(R"({"success": true, "resource": "https://x.test/doc.pdf"})")
                            << "https://x.test/doc.pdf" << QString();
    // An empty text is a proper value: the result is the same as in the failing rows below, and
    // only the empty failure text sets it apart.
    QTest::newRow("an empty text") << QByteArray(R"({"success": true, "resource": ""})") << QString() << QString();
    QTest::newRow("a list") << QByteArray(R"({"success": true, "resource": [{"id": 1}]})") << QString()
                            << member + "is a list, not a text.";
    QTest::newRow("an object") << QByteArray(R"({"success": true, "resource": {}})") << QString()
                               << member + "is an object, not a text.";
    // The value is repeated in brackets for a number and for null, but not for a list or an
    // object, which are named by their kind alone.
    QTest::newRow("a number") << QByteArray(R"({"success": true, "resource": 12})") << QString()
                              << member + "is a number, not a text (12).";
    QTest::newRow("null") << QByteArray(R"({"success": true, "resource": null})") << QString()
                          << member + "is null, not a text (null).";
    QTest::newRow("missing") << QByteArray(R"({"success": true})") << QString() << member + "is missing.";
    QTest::newRow("not json") << QByteArray("not json") << QString()
                              << "The server's answer is no JSON document (illegal value at character 1).";
}

void TestAPICall::resourceString()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    QFETCH(QString, notRead);
    const Kalvex::ReplyReader reader(reply);
    QCOMPARE(APICall::getResourceString(reader), text);
    QCOMPARE(reader.failure(), notRead);
}

// A failure's message of another form is not read as none: the failure names the member.
void TestAPICall::failureMessageOfAnotherForm_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("told");
    QTest::newRow("a number") << QByteArray(R"({"success": false, "message": 42})")
                              << "The server reported a failure. The server's answer could not be read: its member "
                                 "message is a number, not a text (42).";
    QTest::newRow("a list") << QByteArray(R"({"success": false, "message": ["No such venue"]})")
                            << "The server reported a failure. The server's answer could not be read: its member "
                               "message is a list, not a text.";
}

void TestAPICall::failureMessageOfAnotherForm()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, told);
    // No call error is passed, so there is no status to fall back on, and the message has to say
    // both that the server reported a failure and why its words could not be read.
    QCOMPARE(APICall::getErrorMessage(reply), told);
}

// A failed call is told by the server's words where it gave them as a text (its "message",
// else its "error", a text or an object with a "message"), and by the call's status where its
// words are of another form: never by nothing.
void TestAPICall::serverWordsBesideAFailedCall_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("told");
    // Stands in for the error text of a call, so that the rows need no server. Where the server's
    // words can be used they come first and this follows on a line of its own.
    const QString status = QStringLiteral("error code: HTTP status 400 Bad Request");
    QTest::newRow("message") << QByteArray(R"({"success": false, "message": "No such venue"})")
                             << "No such venue\n" + status;
    // The same reply without a call error is told as unreadable in failureMessageOfAnotherForm;
    // here the status is reason enough and stands alone.
    QTest::newRow("message a number") << QByteArray(R"({"success": false, "message": 42})") << status;
    // A message of another form does not end the search: the error member is still tried, and its
    // text is used.
    QTest::newRow("message a number, error a text")
        << QByteArray(R"({"success": false, "message": 42, "error": "Quota exceeded"})") << "Quota exceeded\n" + status;
    QTest::newRow("error an object") << QByteArray(R"({"error": {"message": "Denied", "code": 7}})")
                                     << "Denied\n" + status;
    QTest::newRow("error an object with a number") << QByteArray(R"({"error": {"message": 7}})") << status;
    QTest::newRow("error a list") << QByteArray(R"({"error": ["Denied"]})") << status;
    QTest::newRow("message of blanks") << QByteArray(R"({"message": "  "})") << status;
}

void TestAPICall::serverWordsBesideAFailedCall()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, told);
    QCOMPARE(APICall::getErrorMessage(reply, QStringLiteral("error code: HTTP status 400 Bad Request")), told);
}

// Supplies the main function that runs the class. The moc file included after it holds the
// meta-object code for a Q_OBJECT class declared in a .cpp file; it has to come after the class,
// and without it the program would not link.
TARN_TEST_MAIN(TestAPICall)
#include "tst_APICall.moc"
