/*
 * Drives the API client against a local fake HTTP server and checks what is sent: paths,
 * signatures, bodies and the number of requests. The fake server, log capture and exit handler are
 * set up once, while init() resets them and points the configured default host at the fake server
 * before each test. The clock is frozen, so signatures and clock differences can be worked out
 * exactly. Calls report trouble through an error text, and changing calls also report whether
 * their outcome is unknown.
 */
#include "TestBudgets.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "LogCapture.h"
#include "ModalAnswerer.h"
#include "ProgramExit.h"
#include "TARNServer.h"
#include "TestEnvironment.h"

#include <QJsonDocument>
#include <QMutex>
#include <QtCrypto>
#include <QtTest>

using Kalvex::APICall;

namespace {
// Made up for the tests. It is both put into the configuration and used to recompute signatures,
// so the two sides agree only if the client really signs with the configured key.
const QString SigningKey = QStringLiteral("unit-test-signing-key-0123456789abcdefghijklmnopqrstuv");
// The frozen client time in seconds. Server times in the clock tests are written as offsets from
// it.
const qint64 ClientNow = 1700000000;

// Splits "ta SIGNATURE:NONCE:TIME" and checks that it signs body under the test key.
bool signsBody(const QByteArray &authorization, const QByteArray &body)
{
    // The prefix is three characters with its blank, which is why mid(3) below starts at the
    // signature.
    if (!authorization.startsWith("ta "))
        return false;
    const QList<QByteArray> fields = authorization.mid(3).split(':');
    if (fields.size() != 3)
        return false;
    // The signature cannot be turned back into the body, so the header is built again from the
    // nonce and time it carries and compared as a whole. A different body, key, nonce or time
    // would give another text.
    return authorization
           == APICall::makeAuthorizationHeader(body, QStringLiteral("ta"), QString(), SigningKey.toUtf8(),
                                               QString::fromLatin1(fields.at(1)), fields.at(2).toLongLong());
}
} // namespace

class TestTARNServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void instanceIsOneObject();
    void defaultHostUntilTheSettingIsMade();
    void getPaths_data();
    void getPaths();
    void getIsSignedOverNoBody();
    void valuesAreOneSegmentOrRefused_data();
    void valuesAreOneSegmentOrRefused();
    void deleteHasNoApiSegment();
    void postSignsTheExactJsonText();
    void wrongClockShowsInvalidTimeAndEnds();
    void clockWithinAMinuteGoesOn();
    void missingConfigurationNamesTheKey_data();
    void missingConfigurationNamesTheKey();
    void signingKeyNeverReachesTheLog();
    void changesReachTheServerOnce_data();
    void changesReachTheServerOnce();
    void readsKeepQtsResend();

private:
    // The fake server and the log capture live from initTestCase() to cleanupTestCase() and are
    // deleted there; they have no QObject parent to do it.
    FakeHttpServer *m_server = nullptr;
    LogCapture *m_log = nullptr;
    // Exit codes the client asked for, in order. An empty list means that it did not try to end
    // the program.
    QList<int> m_exitCodes;
};

void TestTARNServer::initTestCase()
{
    m_server = new FakeHttpServer;
    m_log = new LogCapture;
    // With this handler a request to end the program is only recorded, so the test can go on and
    // check the code.
    Kalvex::ProgramExit::setHandler([this](int code) { m_exitCodes.append(code); });
}

void TestTARNServer::cleanupTestCase()
{
    // The handler captures this, so it is taken out before the test object goes away.
    Kalvex::ProgramExit::setHandler(nullptr);
    APICall::setClockForTesting(nullptr);
    delete m_log;
    delete m_server;
}

void TestTARNServer::init()
{
    m_server->reset();
    // The reply used wherever a test sets none of its own: a success with an empty resource list.
    m_server->setDefaultReply(FakeReply::json(R"({"success": true, "resource": []})"));
    m_exitCodes.clear();
    TestEnvironment::clearSettings();
    DeploymentConfig &config = DeploymentConfig::instance();
    config.clear();
    // The fake server's port is known only at run time, so the host is read from the running
    // server.
    config.setValue(QStringLiteral("api/defaultHost"), m_server->hostAndPort());
    config.setValue(QStringLiteral("api/signingKey"), SigningKey);
    APICall::setClockForTesting([] { return ClientNow; });
    // Cleared last, so that lines logged during the set-up are not counted as the test's own.
    m_log->clear();
}

void TestTARNServer::instanceIsOneObject()
{
    QVERIFY(TARNServer::instance());
    QCOMPARE(TARNServer::instance(), TARNServer::instance());
}

// Walks through three states of the host setting in one test: not made, made, and made but empty.
// The request counts of both servers show which one each call went to.
void TestTARNServer::defaultHostUntilTheSettingIsMade()
{
    FakeHttpServer other;
    other.setDefaultReply(FakeReply::json(R"({"success": true})"));
    QCOMPARE(TARNServer::apiServer(), m_server->hostAndPort());
    QString errorText;
    TARNServer::instance()->getCall(QStringLiteral("Equipment"), "allEquipment", &errorText,
                                    5000);
    QCOMPARE(m_server->requestCount(), 1);

    TARNServer::setApiServer(other.hostAndPort());
    QCOMPARE(QSettings().value(QStringLiteral("api-server")).toString(), other.hostAndPort());
    TARNServer::instance()->getCall(QStringLiteral("Equipment"), "allEquipment", &errorText,
                                    5000);
    QCOMPARE(other.requestCount(), 1);
    // Still 1 from the first call: once the setting is made, the default host is no longer asked.
    QCOMPARE(m_server->requestCount(), 1);
    QVERIFY(errorText.isEmpty());

    // An empty stored host is the user's choice too: calls fail instead of going to the default.
    TARNServer::setApiServer(QString());
    QCOMPARE(TARNServer::apiServer(), QString());
    TARNServer::instance()->getCall(QStringLiteral("Equipment"), "allEquipment", &errorText,
                                    5000);
    QVERIFY(!errorText.isEmpty());
    // An error that named the default host's key would mean that the client had fallen back to it
    // and found it missing, which is not the case here.
    QVERIFY2(!errorText.contains(QStringLiteral("api/defaultHost")), qPrintable(errorText));
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(other.requestCount(), 1);
}

void TestTARNServer::getPaths_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QString>("expectedPath");
    QTest::newRow("with id") << "Staff" << QByteArray("getStadiumStaffDetails/12")
                             << "/api/Staff/getStadiumStaffDetails/12";
    // constData() of an empty array points to a zero byte, so the call is built from an empty
    // string and not from a null pointer.
    QTest::newRow("empty id, no trailing slash") << "TrackedDocuments" << QByteArray() << "/api/TrackedDocuments";
}

void TestTARNServer::getPaths()
{
    QFETCH(QString, resource);
    QFETCH(QByteArray, id);
    QFETCH(QString, expectedPath);
    // The slash inside the id row stays a separator here. Text given to the constructor is a ready
    // path, unlike a value passed through segment().
    const Kalvex::UrlMaker call = Kalvex::UrlMaker(id.constData())
                                      .query(QStringLiteral("fromDateAsYYYYMMDD"), QStringLiteral("20240101"))
                                      .query(QStringLiteral("toDateAsYYYYMMDD"), QStringLiteral("20240131"));
    QString errorText;
    const QByteArray body = TARNServer::instance()->getCall(resource, call, &errorText, 5000);
    QVERIFY(errorText.isEmpty());
    QCOMPARE(body, QByteArray(R"({"success": true, "resource": []})"));
    const FakeRequest request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, expectedPath);
    QCOMPARE(request.query.queryItemValue(QStringLiteral("fromDateAsYYYYMMDD")), QStringLiteral("20240101"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("toDateAsYYYYMMDD")), QStringLiteral("20240131"));
}

void TestTARNServer::getIsSignedOverNoBody()
{
    QString errorText;
    TARNServer::instance()->getCall(QStringLiteral("Sales"), "firstOrderDateUtc/3", &errorText,
                                    5000);
    const FakeRequest request = m_server->lastRequest();
    QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // The signature of a GET must match an empty body, even though the request carries a content
    // type.
    QVERIFY2(signsBody(request.header("authorization"), QByteArray()), request.header("authorization"));
    // The last field is the frozen time, so the header has to end in ":1700000000".
    QVERIFY(request.header("authorization").endsWith(":" + QByteArray::number(ClientNow)));
}

// A value in a call is one segment of its path, whatever it holds, or the call is refused and
// nothing is sent: a request never reaches another endpoint than the one it names.
void TestTARNServer::valuesAreOneSegmentOrRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("value");
    // The path as sent; empty where the call must be refused.
    QTest::addColumn<QByteArray>("sentPath");
    // Each value is used for GET, DELETE and POST, so the table's 7 entries give 21 rows. An empty
    // encoded form marks a value that must be refused. The percent sign itself is encoded, so
    // "50%41" is sent as "50%2541" and cannot turn into "50A" on the way.
    const struct
    {
        const char *name;
        QString value;
        QByteArray encoded;
    } values[] = {
        {"two dots", QStringLiteral(".."), QByteArray()},
        {"one dot", QStringLiteral("."), QByteArray()},
        {"nothing", QString(), QByteArray()},
        {"question mark, slash, hash", QStringLiteral("d-1?/x#y"), "d-1%3F%2Fx%23y"},
        {"percent and blank", QStringLiteral("50%41 off"), "50%2541%20off"},
        {"four-byte character", QStringLiteral("tpl\U0001F388"), "tpl%F0%9F%8E%88"},
        {"dots within", QStringLiteral("..a"), "..a"},
    };
    for (const auto &value : values) {
        // Here the value stands in the middle of the path, so a value that vanished or climbed
        // upwards would change which endpoint is named. In the other two methods it comes last.
        QTest::addRow("GET, %s", value.name)
            << QByteArray("GET") << value.value
            << (value.encoded.isEmpty() ? QByteArray() : "/api/BookingEmail/" + value.encoded + "/GetMostRecentVersionId");
        QTest::addRow("DELETE, %s", value.name)
            << QByteArray("DELETE") << value.value
            << (value.encoded.isEmpty() ? QByteArray() : "/BookingEmail/DeleteTemplate/" + value.encoded);
        QTest::addRow("POST, %s", value.name) << QByteArray("POST") << value.value
                                              << (value.encoded.isEmpty() ? QByteArray() : "/api/Notes/Resend/" + value.encoded);
    }
}

void TestTARNServer::valuesAreOneSegmentOrRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, value);
    QFETCH(QByteArray, sentPath);
    m_server->setDefaultReply(FakeReply::json(R"({"success": true})"));
    QString errorText;
    // Starts as true so that a refused change passes only if the call itself writes false.
    bool unconfirmed = true;
    if (method == "GET") {
        TARNServer::instance()->getCall(QStringLiteral("BookingEmail"),
                                        Kalvex::UrlMaker().segment(value).steps("GetMostRecentVersionId"), &errorText,
                                        5000);
        // getCall() has no such output, as a read changes nothing, so the flag is set by hand for
        // the shared check below.
        unconfirmed = false;
    } else if (method == "DELETE") {
        TARNServer::instance()->deleteCall(QStringLiteral("BookingEmail"), Kalvex::UrlMaker("DeleteTemplate").segment(value),
                                           &errorText, 5000, &unconfirmed);
    } else {
        TARNServer::instance()->postCall(QStringLiteral("Notes"), Kalvex::UrlMaker("Resend").segment(value),
                                         QJsonObject(), &errorText, nullptr, 5000, &unconfirmed);
    }
    // Not sent is no change of unknown outcome.
    QVERIFY(!unconfirmed);
    if (sentPath.isEmpty()) {
        // Either wording is accepted, since the rows cover both a missing value and one that is
        // present but cannot be an id.
        QVERIFY2(errorText.contains(QStringLiteral("is not an id")) || errorText.contains(QStringLiteral("id is missing")),
                 qPrintable(errorText));
        // Gives a request sent by mistake time to arrive before the count is taken.
        QTest::qWait(100);
        QCOMPARE(m_server->requestCount(), 0);
        return;
    }
    QVERIFY2(errorText.isEmpty(), qPrintable(errorText));
    QVERIFY(m_server->waitForRequests(1));
    const FakeRequest request = m_server->lastRequest();
    QCOMPARE(request.method, method);
    // The target is compared in its encoded form, so a wrong or doubled encoding shows up.
    QCOMPARE(request.target, sentPath);
}

// DELETE goes to the resource directly under the host, while GET and POST put "/api" in front. It
// is signed over an empty body like a GET.
void TestTARNServer::deleteHasNoApiSegment()
{
    QString errorText;
    TARNServer::instance()->deleteCall(QStringLiteral("BookingEmail"), "DeleteTemplate/5", &errorText, 5000);
    const FakeRequest request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("DELETE"));
    QCOMPARE(request.path, QStringLiteral("/BookingEmail/DeleteTemplate/5"));
    QVERIFY(signsBody(request.header("authorization"), QByteArray()));
}

void TestTARNServer::postSignsTheExactJsonText()
{
    QJsonObject note;
    // The text holds characters that form encoding or percent decoding would alter, and one
    // outside ASCII, so any such step on the way would change the body.
    note.insert(QStringLiteral("text"), QStringLiteral("Fan belt 50%41 worn & noisy + ü"));
    note.insert(QStringLiteral("venueDbId"), 12);
    QString errorText;
    TARNServer::instance()->postCall(QStringLiteral("Notes"), Kalvex::UrlMaker(), note, &errorText, nullptr, 5000);
    QVERIFY(errorText.isEmpty());
    const FakeRequest request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/api/Notes"));
    QCOMPARE(request.header("content-type"), QByteArray("application/json"));
    // toJson() is compared with its default indented layout, because the signature covers the
    // exact bytes and a different spacing would be a different body.
    QCOMPARE(request.body, QJsonDocument(note).toJson());
    // Checks against the bytes that the server received, not against the note, so text signed and
    // text sent must be the same.
    QVERIFY(signsBody(request.header("authorization"), request.body));
}

void TestTARNServer::wrongClockShowsInvalidTimeAndEnds()
{
    // The server says 61 seconds less than the client, just past the allowed minute. 61 seconds
    // are reported as 1 whole minute ahead.
    m_server->setDefaultReply(FakeReply::json(R"({"success": true})")
                                  .withHeader("DateTimeUTC", QByteArray::number(ClientNow - 61)));
    ModalAnswerer answerer;
    // Has to be arranged before the call, because the message box appears inside getCall() and
    // blocks until it is answered.
    answerer.pressButton(QMessageBox::Ok);
    QString errorText;
    TARNServer::instance()->getCall(QStringLiteral("Sales"), "x", &errorText, 5000);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Invalid Time")});
    // The user and the caller must get the same message.
    QCOMPARE(answerer.seenTexts().value(0), errorText);
    QVERIFY(errorText.endsWith(QStringLiteral("Your clock is ahead by 1 minute(s)")));
    // Exactly one request to end the program, with code -1.
    QCOMPARE(m_exitCodes, QList<int>{-1});
}

void TestTARNServer::clockWithinAMinuteGoesOn()
{
    // Exactly 60 seconds is still accepted; together with the 61 of the previous test this fixes
    // the limit from both sides.
    m_server->setDefaultReply(FakeReply::json(R"({"success": true})")
                                  .withHeader("DateTimeUTC", QByteArray::number(ClientNow + 60)));
    QString errorText;
    TARNServer::instance()->getCall(QStringLiteral("Sales"), "x", &errorText, 5000);
    QVERIFY(errorText.isEmpty());
    QVERIFY(m_exitCodes.isEmpty());
    // A POST never checks the clock, whatever its reply says.
    m_server->setDefaultReply(FakeReply::json(R"({"success": true})")
                                  .withHeader("DateTimeUTC", QByteArray::number(ClientNow - 600)));
    TARNServer::instance()->postCall(QStringLiteral("Notes"), Kalvex::UrlMaker(), QJsonObject(), &errorText, nullptr,
                                     5000);
    QVERIFY(errorText.isEmpty());
    QVERIFY(m_exitCodes.isEmpty());
}

void TestTARNServer::missingConfigurationNamesTheKey_data()
{
    QTest::addColumn<QString>("missingKey");
    QTest::newRow("signing key") << "api/signingKey";
    QTest::newRow("default host") << "api/defaultHost";
}

void TestTARNServer::missingConfigurationNamesTheKey()
{
    QFETCH(QString, missingKey);
    // An empty value counts as missing. The other key keeps its value from init(), so the error
    // can only come from the one under test.
    DeploymentConfig::instance().setValue(missingKey, QString());
    QString errorText;
    TARNServer::instance()->getCall(QStringLiteral("Sales"), "x", &errorText, 5000);
    QVERIFY2(errorText.contains(missingKey), qPrintable(errorText));
    TARNServer::instance()->postCall(QStringLiteral("Notes"), Kalvex::UrlMaker(), QJsonObject(), &errorText, nullptr,
                                     5000);
    QVERIFY2(errorText.contains(missingKey), qPrintable(errorText));
    // Neither the GET nor the POST may send anything without a complete configuration.
    QCOMPARE(m_server->requestCount(), 0);
}

void TestTARNServer::signingKeyNeverReachesTheLog()
{
    QString errorText;
    TARNServer::instance()->getCall(QStringLiteral("Sales"), "x", &errorText, 5000);
    TARNServer::instance()->postCall(QStringLiteral("Notes"), Kalvex::UrlMaker(), QJsonObject{{"a", 1}}, &errorText,
                                     nullptr, 5000);
    const QByteArray authorization = m_server->lastRequest().header("authorization");
    // Without any lines the loop below would pass without having checked anything.
    QVERIFY(!m_log->lines().isEmpty());
    for (const QString &line : m_log->lines()) {
        QVERIFY2(!line.contains(SigningKey), qPrintable(line));
        // Skips the "ta " prefix and looks for the first 20 characters of the POST's signature, so
        // a log line with even a shortened header is caught.
        QVERIFY2(!line.contains(QString::fromLatin1(authorization.mid(3, 20))), qPrintable(line));
    }
}

// Lets a FakeReply be stored in a QVariant, which the data table and QFETCH need. It has to stand
// at global scope and before its first use in a column.
Q_DECLARE_METATYPE(FakeReply)

void TestTARNServer::changesReachTheServerOnce_data()
{
    QTest::addColumn<bool>("isDelete");
    QTest::addColumn<FakeReply>("reply");
    // True where the change may have been carried out although no usable answer came back. A 403
    // is a clear refusal and a readable success is a clear yes, so both are false.
    QTest::addColumn<bool>("unconfirmed");
    // The same six replies are tried for both methods, which gives 12 rows.
    for (const bool isDelete : {false, true}) {
        const char *method = isDelete ? "DELETE" : "POST";
        QTest::addRow("%s dropped after the body", method) << isDelete << FakeReply::drop() << true;
        QTest::addRow("%s 502", method) << isDelete << FakeReply::withStatus(502, "<html>Bad Gateway</html>") << true;
        QTest::addRow("%s time-out", method) << isDelete << FakeReply::never() << true;
        QTest::addRow("%s answer that cannot be read", method) << isDelete << FakeReply::ok("<html>ok</html>") << true;
        QTest::addRow("%s refused", method) << isDelete << FakeReply::withStatus(403, "no") << false;
        QTest::addRow("%s done", method) << isDelete << FakeReply::json(R"({"success": true})") << false;
    }
}

void TestTARNServer::changesReachTheServerOnce()
{
    QFETCH(bool, isDelete);
    QFETCH(FakeReply, reply);
    QFETCH(bool, unconfirmed);
    m_server->setDefaultReply(reply);
    // Only the call that is never answered meets the limit; one that is answered is waited for.
    Kalvex::setWaitLimitForTesting(reply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs : 0);
    QString errorText;
    // Starts as the opposite of the expected value, so the comparison fails if the call never
    // writes it.
    bool seenUnconfirmed = !unconfirmed;
    if (isDelete)
        TARNServer::instance()->deleteCall(QStringLiteral("BookingEmail"), "DeleteTemplate/5", &errorText, 20000,
                                           &seenUnconfirmed);
    else
        TARNServer::instance()->postCall(QStringLiteral("Notes"), Kalvex::UrlMaker(), QJsonObject{{"summary", "x"}},
                                         &errorText, nullptr, 20000, &seenUnconfirmed);
    // Taken back before the first check, since a failed check returns at once and the limit would
    // stay in force for later tests.
    Kalvex::setWaitLimitForTesting(0);
    QCOMPARE(seenUnconfirmed, unconfirmed);
    // Room for a repeat to arrive, were one sent.
    QTest::qWait(300);
    // A repeated POST or DELETE could carry out the change twice, so even a dropped connection
    // must not lead to a second request.
    QCOMPARE(m_server->requestCount(), 1);
}

// The counterpart for reads: a GET may be repeated, so the dropped first reply stays hidden and
// the caller receives the second one. One getCall() therefore makes two requests.
void TestTARNServer::readsKeepQtsResend()
{
    m_server->queueReply(FakeReply::drop());
    m_server->queueReply(FakeReply::json(R"({"success": true, "resource": "again"})"));
    QString errorText;
    const QByteArray body =
        TARNServer::instance()->getCall(QStringLiteral("Notes"), "getNoteTypes", &errorText, 5000);
    const Kalvex::ReplyReader reader(body);
    QCOMPARE(APICall::getResourceString(reader), QStringLiteral("again"));
    QVERIFY2(!reader.failed(), qPrintable(reader.failure()));
    QCOMPARE(m_server->requestCount(), 2);
}

TARN_TEST_MAIN(TestTARNServer)
#include "tst_TARNServer.moc"
