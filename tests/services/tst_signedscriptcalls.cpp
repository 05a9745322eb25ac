/*
 * Checks request signing and the remote SQL call against a fake HTTP server that records what
 * really arrives. Before each test the deployment settings are refilled so that both hosts point
 * at that server. A test then makes a call, takes the recorded request, splits its authorization
 * header and recomputes the signature from the received body. Other tests feed prepared replies
 * back and check the error text and the returned object, or blank a setting and check that no
 * request leaves.
 */
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "SignedScriptCalls.h"
#include "TestEnvironment.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Read as Base64, these 32 characters give 24 key bytes (32 * 6 / 8), the size that
// signatureOfFixedInputs checks.
const char *const TestScriptsKey = "0123456789abcdef0123456789abcdef";
// Goes into both the header and the signed text. It holds blanks but no colon, so splitting the
// header at colons still gives four fields.
const char *const SignatureUser = "rkji svhe - rqc tnyjob vpxk dp wly jkfdkx";

// Collects every message written through Qt's debug stream while it lives.
class LogCapture
{
public:
    // Only one capture may live at a time, because the lines are shared by the whole class.
    // Clearing them before the handler is installed keeps messages of an earlier capture out of
    // this one.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts back the handler that was active before, so later messages take their usual way again.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    // Qt takes a plain function pointer as handler, hence a static method and a static list.
    // Messages are only stored, not passed on to the previous handler, so they do not show in the
    // test output while a capture lives.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_lines.append(message);
    }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList LogCapture::s_lines;

// The four fields of an authorization header, in the order in which they are sent: "trn
// user:signature:nonce:time".
struct ParsedHeader
{
    QByteArray user, signature, nonce, time;
};

// Gives empty fields for a header with another prefix or another number of fields, so a malformed
// header shows up as a failed comparison in the calling test. Base64 text, letters, digits and the
// user text hold no colon, which makes the split unambiguous.
ParsedHeader parseHeader(const QByteArray &value)
{
    ParsedHeader parsed;
    if (!value.startsWith("trn "))
        return parsed;
    const QList<QByteArray> fields = value.mid(4).split(':');
    if (fields.size() != 4)
        return parsed;
    return {fields[0], fields[1], fields[2], fields[3]};
}

// The signature the scripts expect for a received request, computed independently.
QByteArray expectedSignature(const QByteArray &body, const ParsedHeader &header)
{
    // The key is the decoded bytes, not the Base64 text; signing with the text would give another
    // result.
    const QByteArray key = QByteArray::fromBase64(TestScriptsKey);
    // The signed text is user, body digest, nonce and time joined without separators. The digest
    // is the Base64 text of the MD5 hash, not its raw 16 bytes.
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Md5).toBase64();
    return QMessageAuthenticationCode::hash(QByteArray(SignatureUser) + digest + header.nonce
                                                + header.time,
                                            key, QCryptographicHash::Sha256)
        .toBase64();
}

} // namespace

// The "trn" signature of the legacy scripts, signed calls and the remote SQL call.
class TestSignedScriptCalls : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and again before each data row, so a test may
    // blank a setting or leave requests behind without touching the next one.
    void init();

    // QtTest finds the rows of a test by name: the slot with the suffix _data fills the table for
    // the slot without it.
    void signatureOfFixedInputs_data();
    void signatureOfFixedInputs();
    void randomStringUsesTheAlphabet();

    void signedPostCoversThePostedForm_data();
    void signedPostCoversThePostedForm();
    void twoCallsInOneSecondDiffer();
    void signedGetDigestsZeroBytes();
    void missingKeyIsReportedAndNothingIsSent();
    void signingSecretsStayOutOfTheLog();

    void remoteQueryPostsTheRequestObject();
    void remoteQueryReplies_data();
    void remoteQueryReplies();
    void remoteQueryTransportError();
    void remoteQueryWithoutScriptsHost();

private:
    // One server stands for both the scripts host and the legacy host. Its request count starts
    // again in init(), which lets tests compare it with exact numbers.
    FakeHttpServer m_server;
};

void TestSignedScriptCalls::init()
{
    m_server.reset();
    // The configuration is a single shared instance, so what an earlier test set has to go before
    // the values are filled in.
    DeploymentConfig::instance().clear();
    DeploymentConfig::instance().setValue(QLatin1String(TARNCommon::ScriptsKeyKey),
                                          QLatin1String(TestScriptsKey));
    DeploymentConfig::instance().setValue(QLatin1String(TARNCommon::ScriptsHostKey),
                                          m_server.hostAndPort());
    DeploymentConfig::instance().setValue(QLatin1String(TARNCommon::LegacyApiHostKey),
                                          m_server.hostAndPort());
}

void TestSignedScriptCalls::signatureOfFixedInputs_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("digest");
    QTest::addColumn<QByteArray>("signature");
    // Reference values computed outside the program (MD5, Base64 and HMAC-SHA256 of the
    // Base64-decoded key).
    QTest::newRow("empty body") << QByteArray() << QByteArray("1B2M2Y8AsgTpgAmY7PhCfg==")
                                << QByteArray("zUarQcA+P/wr+gnZXNCH/qB/5AcGqXDk67PCLfi0oWs=");
    QTest::newRow("form body") << QByteArray("data=%7B%7D&sandbox=0")
                               << QByteArray("j5ksWpQEwX4+hNpXg6s2vw==")
                               << QByteArray("5xDO5CRaPBMb/9RulO13RrnqkcqvW3eA1Fha2Kp3l90=");
}

// Nonce and time are passed in here, so the header is fully determined and can be compared with
// fixed text. This also guards against the helper above and the program sharing the same mistake.
void TestSignedScriptCalls::signatureOfFixedInputs()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, digest);
    QFETCH(QByteArray, signature);

    QCOMPARE(TARNCommon::bodyDigest(body), digest);
    QCOMPARE(TARNCommon::scriptsHmacKey().size(), 24);
    const QByteArray header = TARNCommon::signatureHeaderFor(
        digest, TARNCommon::scriptsHmacKey(), "ABCDEFGHabcdefgh", "1700000000");
    QCOMPARE(header, QByteArray("trn ") + SignatureUser + ':' + signature
                         + ":ABCDEFGHabcdefgh:1700000000");
}

void TestSignedScriptCalls::randomStringUsesTheAlphabet()
{
    const QString first = TARNCommon::randomString(16);
    QCOMPARE(first.size(), 16);
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{16}$")).match(first).hasMatch());
    // Two draws of 16 characters from 62 could in theory be equal, but the chance is negligible.
    QVERIFY(first != TARNCommon::randomString(16));
    QVERIFY(TARNCommon::randomString(0).isEmpty());
}

void TestSignedScriptCalls::signedPostCoversThePostedForm_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("{\"serialNumber\": \"SN001\"}");
    QTest::newRow("blanks and letters beyond ASCII")
        << QStringLiteral("{\"name\": \"Zoë & Jürgen = \\\"fun\\\"\"}");
    // A bare "+" would reach a form decoder as a blank, "%41" as "A".
    QTest::newRow("plus and percent") << QStringLiteral("{\"phone\": \"+61 %41 100%\"}");
}

// Follows a form from its values to the bytes on the wire: the server must decode the same values,
// and the signature must match the body exactly as received.
void TestSignedScriptCalls::signedPostCoversThePostedForm()
{
    QFETCH(QString, value);
    m_server.setDefaultReply(FakeReply::json("{\"success\": true}"));

    QUrlQuery form;
    TARNCommon::addFormItem(form, QStringLiteral("data"), value);
    // Added the plain way: its "+" must still not turn into a blank.
    form.addQueryItem(QStringLiteral("sandbox"), QStringLiteral("0+1"));
    QString error;
    QString urlError;
    // Taken before the call, so that the time in the header can be compared with it; two seconds
    // of difference are allowed for a slow run.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QByteArray body = TARNCommon::makeSignedHttpCall(
        TARNCommon::legacyApiUrl("addAdminUser.php", &urlError), form, &error,
        3000, Kalvex::HttpPost, nullptr);
    QVERIFY(urlError.isEmpty());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(body, QByteArray("{\"success\": true}"));

    const FakeRequest request = m_server.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/addAdminUser.php"));
    QVERIFY(request.header("content-type").startsWith("application/x-www-form-urlencoded"));
    QCOMPARE(request.form().queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded), value);
    QCOMPARE(request.form().queryItemValue(QStringLiteral("sandbox"), QUrl::FullyDecoded),
             QStringLiteral("0+1"));
    // A raw blank does not belong in a urlencoded body; the values that contain blanks must arrive
    // escaped.
    QVERIFY(!request.body.contains(' '));

    const ParsedHeader header = parseHeader(request.header("authorization"));
    QCOMPARE(header.user, QByteArray(SignatureUser));
    QCOMPARE(header.nonce.size(), 16);
    QVERIFY(qAbs(header.time.toLongLong() - before) <= 2);
    // Computed from the received bytes, so encoding the form once for signing and differently for
    // sending would fail here.
    QCOMPARE(header.signature, expectedSignature(request.body, header));
}

// Both calls send the same form to the same address and usually fall in the same second, so user,
// digest and time can all be equal. Only the nonce then makes the signatures differ.
void TestSignedScriptCalls::twoCallsInOneSecondDiffer()
{
    m_server.setDefaultReply(FakeReply::json("{}"));
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("sandbox"), QStringLiteral("0"));
    QString error;
    const QUrl url = m_server.url(QStringLiteral("/getAdminUsers.php"));
    TARNCommon::makeSignedHttpCall(url, form, &error, 3000, Kalvex::HttpPost, nullptr);
    TARNCommon::makeSignedHttpCall(url, form, &error, 3000, Kalvex::HttpPost, nullptr);
    QCOMPARE(m_server.requestCount(), 2);

    const ParsedHeader first = parseHeader(m_server.requests().at(0).header("authorization"));
    const ParsedHeader second = parseHeader(m_server.requests().at(1).header("authorization"));
    QVERIFY(first.nonce != second.nonce);
    QVERIFY(first.signature != second.signature);
    QCOMPARE(first.signature, expectedSignature(m_server.requests().at(0).body, first));
    QCOMPARE(second.signature, expectedSignature(m_server.requests().at(1).body, second));
}

// The parameters of a GET travel in the address and the body is empty, so the digest is that of
// zero bytes, the value in the "empty body" row above.
void TestSignedScriptCalls::signedGetDigestsZeroBytes()
{
    m_server.setDefaultReply(FakeReply::json("{}"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("serialNumber"), QStringLiteral("SN 1"));
    QString error;
    TARNCommon::runSignedQNetworkRequest(m_server.url(QStringLiteral("/probe.php")), query, true,
                                         &error, nullptr, 3000, false, Kalvex::HttpGet);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const FakeRequest request = m_server.lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("serialNumber")), QStringLiteral("SN 1"));
    const ParsedHeader header = parseHeader(request.header("authorization"));
    QCOMPARE(header.signature, expectedSignature(QByteArray(), header));
}

// The error has to name the missing setting, and the call has to stop before anything reaches the
// network.
void TestSignedScriptCalls::missingKeyIsReportedAndNothingIsSent()
{
    DeploymentConfig::instance().setValue(QLatin1String(TARNCommon::ScriptsKeyKey), QString());
    QString error;
    const QByteArray body = TARNCommon::makeSignedHttpCall(
        m_server.url(QStringLiteral("/getAdminUsers.php")), QUrlQuery(), &error, 3000,
        Kalvex::HttpPost, nullptr);
    QVERIFY(body.isEmpty());
    QVERIFY(error.contains(QLatin1String(TARNCommon::ScriptsKeyKey)));
    QCOMPARE(m_server.requestCount(), 0);
}

void TestSignedScriptCalls::signingSecretsStayOutOfTheLog()
{
    m_server.setDefaultReply(FakeReply::withStatus(500, "{\"status\": \"boom\"}"));
    // Has to exist before the call, since only messages written during its lifetime are collected.
    LogCapture log;
    QString error;
    const QJsonObject reply = TARNCommon::runDatabaseQuery(QStringLiteral("SELECT name FROM Staff WHERE pin = ?"),
                                                           QJsonArray{QStringLiteral("SecretPin4711")},
                                                           QStringLiteral("tarnconsole"), &error);
    QVERIFY(reply.isEmpty());
    QVERIFY(!error.isEmpty());
    const ParsedHeader header = parseHeader(m_server.lastRequest().header("authorization"));
    // Every text contains the empty text, so with an unparsed header the checks below would fail
    // for a misleading reason.
    QVERIFY(!header.signature.isEmpty());

    const QString logged = log.text();
    QVERIFY(!logged.contains(QLatin1String(TestScriptsKey)));
    QVERIFY(!logged.contains(QLatin1String(header.signature)));
    QVERIFY(!logged.contains(QLatin1String(header.nonce)));
    QVERIFY(!logged.contains(QStringLiteral("SecretPin4711")));
    QVERIFY(!error.contains(QStringLiteral("SecretPin4711")));
}

void TestSignedScriptCalls::remoteQueryPostsTheRequestObject()
{
    m_server.setDefaultReply(FakeReply::json(
        "{\"status\": \"OK\", \"results\": [{\"firstName\": \"Ana\", \"pin\": 7}]}"));
    // Starts with old text to show that a successful call empties the error variable.
    QString error = QStringLiteral("left over");
    const QJsonObject reply = TARNCommon::runDatabaseQuery(
        QStringLiteral("SELECT firstName, pin FROM Staff WHERE email = ? AND level > ?"),
        QJsonArray{QStringLiteral("a+b@example.com"), 3}, QStringLiteral("tarnconsole"),
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(reply.value(QStringLiteral("results")).toArray().at(0).toObject()
                 .value(QStringLiteral("firstName")).toString(),
             QStringLiteral("Ana"));

    const FakeRequest request = m_server.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/runDatabaseQuery.php"));
    const QUrlQuery form = request.form();
    QCOMPARE(form.queryItems().size(), 1);
    const QString data = form.queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded);
    const QJsonObject sent = QJsonDocument::fromJson(data.toUtf8()).object();
    QCOMPARE(sent.value(QStringLiteral("queryString")).toString(),
             QStringLiteral("SELECT firstName, pin FROM Staff WHERE email = ? AND level > ?"));
    // The extra parentheses keep the comma inside the braces from being read by the macro as a
    // further argument.
    QCOMPARE(sent.value(QStringLiteral("queryParams")).toArray(),
             (QJsonArray{QStringLiteral("a+b@example.com"), 3}));
    QCOMPARE(sent.value(QStringLiteral("database")).toString(), QStringLiteral("tarnconsole"));
    // The indented document text, as the scripts host has always received it.
    QVERIFY(data.contains(QLatin1String("\n    \"database\": \"tarnconsole\"")));

    const ParsedHeader header = parseHeader(request.header("authorization"));
    QCOMPARE(header.signature, expectedSignature(request.body, header));
}

// Each row pairs a reply body with the exact error text and tells whether the parsed object is
// still returned. A reply that is a JSON object comes back even when it reports a failure; one
// that cannot be parsed, or is no object, gives an empty result.
void TestSignedScriptCalls::remoteQueryReplies_data()
{
    QTest::addColumn<QByteArray>("replyBody");
    QTest::addColumn<QString>("expectedError");
    QTest::addColumn<bool>("objectReturned");

    QTest::newRow("refused statement")
        << QByteArray("{\"status\": \"Unknown column 'x'\", \"results\": []}")
        << QStringLiteral("Unknown column 'x'") << true;
    QTest::newRow("not json") << QByteArray("<html>oops</html>")
                              << QStringLiteral("Error parsing json - illegal value") << false;
    QTest::newRow("json without status")
        << QByteArray("{\"results\": []}")
        << QStringLiteral("Error running query - the reply carries no status") << true;
    // A status of blanks alone names nothing.
    QTest::newRow("status of blanks")
        << QByteArray("{\"status\": \"  \", \"results\": []}")
        << QStringLiteral("Error running query - the reply carries no status") << true;
    // A status of another form is no status text, nor a missing one: the failure names it.
    QTest::newRow("status a number")
        << QByteArray("{\"status\": 500, \"results\": []}")
        << QStringLiteral("Error running query - The server's answer could not be read: its member status is "
                          "a number, not a text (500).")
        << true;
    // Unlike the number above, which is quoted as (500), an object is named by its kind only.
    QTest::newRow("status an object")
        << QByteArray("{\"status\": {\"code\": 1146}, \"results\": []}")
        << QStringLiteral("Error running query - The server's answer could not be read: its member status is "
                          "an object, not a text.")
        << true;
    // Rows that are no list are none read, not none found.
    QTest::newRow("results an object")
        << QByteArray("{\"status\": \"OK\", \"results\": {\"name\": \"Mia\"}}")
        << QStringLiteral("The server's answer holds no list.") << true;
    QTest::newRow("results a text")
        << QByteArray("{\"status\": \"OK\", \"results\": \"none\"}")
        << QStringLiteral("The server's answer holds no list.") << true;
    // Valid JSON, so the parser itself reports nothing; the array is turned down in a separate
    // step with its own text.
    QTest::newRow("json array") << QByteArray("[]")
                                << QStringLiteral(
                                       "Error parsing json - the reply is not a JSON object")
                                << false;
}

void TestSignedScriptCalls::remoteQueryReplies()
{
    QFETCH(QByteArray, replyBody);
    QFETCH(QString, expectedError);
    QFETCH(bool, objectReturned);

    m_server.setDefaultReply(FakeReply::json(replyBody));
    QString error;
    const QJsonObject reply = TARNCommon::runDatabaseQuery(
        QStringLiteral("SELECT x FROM Staff"), QJsonArray(), QStringLiteral("tarnconsole"),
        &error);
    QCOMPARE(error, expectedError);
    QCOMPARE(!reply.isEmpty(), objectReturned);
}

// The server drops the connection instead of answering, so there is no reply body to take a status
// from.
void TestSignedScriptCalls::remoteQueryTransportError()
{
    m_server.setDefaultReply(FakeReply::drop());
    QString error;
    const QJsonObject reply = TARNCommon::runDatabaseQuery(
        QStringLiteral("SELECT 1"), QJsonArray(), QStringLiteral("tarnconsole"), &error);
    QVERIFY(reply.isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("Error running query - ")), qPrintable(error));
    // The fixed prefix alone would tell the user nothing; some reason must follow it.
    QVERIFY(error.size() > QStringLiteral("Error running query - ").size());
}

// The key and the legacy host stay set, and the legacy host is the same fake server. A count of
// zero therefore also shows that the query does not fall back to that host.
void TestSignedScriptCalls::remoteQueryWithoutScriptsHost()
{
    DeploymentConfig::instance().setValue(QLatin1String(TARNCommon::ScriptsHostKey), QString());
    QString error;
    const QJsonObject reply = TARNCommon::runDatabaseQuery(
        QStringLiteral("SELECT 1"), QJsonArray(), QStringLiteral("tarnconsole"), &error);
    QVERIFY(reply.isEmpty());
    QVERIFY(error.contains(QLatin1String(TARNCommon::ScriptsHostKey)));
    QCOMPARE(m_server.requestCount(), 0);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output is
// included here, after the definition it needs.
TARN_TEST_MAIN(TestSignedScriptCalls)
#include "tst_signedscriptcalls.moc"
