/*
 * Checks the submission of draft invoices against a local fake HTTP server: the signed request it
 * sends, the replies it accepts as proof that the invoices were made, and the error text it builds
 * when that proof is lacking. The tests share one server object and the process-wide
 * DeploymentConfig, so init() puts both back to a known state before each test function and data
 * row. A typical test sets the server's default reply, builds a DraftInvoiceSubmission on the
 * server's address, submits a request from requestWith(), then looks at the result, the error text
 * and the number of requests that arrived. The last test needs no request and checks the region
 * values and the URL built from an endpoint.
 */
#include "DeploymentConfig.h"
#include "DraftInvoiceSubmission.h"
#include "FakeHttpServer.h"
#include "InvoicingRegion.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtCrypto>
#include <QtTest>

namespace {
// The count matters to the tests, because a reply is accepted only if it confirms as many invoices
// as were sent. With 2 the result is {"invoices":[{"customerId":"c-1"},{"customerId":"c-2"}]}.
QJsonObject requestWith(int invoiceCount)
{
    QJsonArray invoices;
    for (int i = 1; i <= invoiceCount; ++i)
        invoices.append(QJsonObject{{"customerId", QStringLiteral("c-%1").arg(i)}});
    return QJsonObject{{"invoices", invoices}};
}
} // namespace

// QtTest carries data columns as meta-types, so this must come before addColumn<FakeReply> and
// QFETCH(FakeReply, ...) are used, and it must stand outside any namespace.
Q_DECLARE_METATYPE(FakeReply)

class TestDraftInvoiceSubmission : public QObject
{
    Q_OBJECT

private:
    FakeHttpServer server;

private slots:
    // QtTest calls this before every test function and again before every data row, so a blanked
    // key or a request count from one row can't reach the next.
    void init()
    {
        server.reset();
        DeploymentConfig &config = DeploymentConfig::instance();
        config.clear();
        // The user name and the key below both enter the signature, so changing either one changes
        // the Authorization value expected in signedHeaderForFixedInputs().
        config.setValue(QStringLiteral("invoicing/userName"), QStringLiteral("tarn-admin"));
        config.setValue(QStringLiteral("invoicing/signingKey"),
                        QStringLiteral("123e4567-e89b-12d3-a456-426614174000"));
    }

    void signedHeaderForFixedInputs()
    {
        // One record with a number answers the one invoice sent, which submit() needs in order to
        // return true.
        server.setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"}]})"));
        DraftInvoiceSubmission submission(server.hostAndPort());
        // The nonce and the time normally vary between calls. Pinning them makes the whole header
        // reproducible, so it can be compared with a constant.
        submission.setSigningInputs(QStringLiteral("AbCdEf123456"), 1712000000);
        QString errors;
        QVERIFY(submission.submit(requestWith(1), &errors));
        QVERIFY2(errors.isEmpty(), qPrintable(errors));

        // Checked before lastRequest(), so that the request examined below is known to be the only
        // one that arrived.
        QCOMPARE(server.requestCount(), 1);
        const FakeRequest request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/api/Invoices/createNewDraftCustomerInvoices"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // The indented JSON text is what was signed and what arrives.
        QCOMPARE(request.body, QByteArray("{\n    \"invoices\": [\n        {\n            "
                                          "\"customerId\": \"c-1\"\n        }\n    ]\n}\n"));
        // HMAC-SHA256 under the key over user, Base64 SHA-256 of the body, nonce and time,
        // worked out independently of the program.
        QCOMPARE(request.header("Authorization"),
                 QByteArray("xapi tarn-admin:+JTDuMBCIJwGDm3wbTzeHHBJb70d/qFfX4jV6c0lJEU=:"
                            "AbCdEf123456:1712000000"));
    }

    // Calls authorizationFor() directly, with no signing inputs set and nothing sent.
    void freshSignaturesDiffer()
    {
        DraftInvoiceSubmission submission(server.hostAndPort());
        const QByteArray body("{}");
        const QByteArray first = submission.authorizationFor(body);
        const QByteArray second = submission.authorizationFor(body);
        QVERIFY(first.startsWith("xapi tarn-admin:"));
        // The four parts are the scheme with the user name, the signature, the nonce and the time.
        // Base64 has no colon in its alphabet, so the signature can't add a part.
        QCOMPARE(first.split(':').size(), 4);
        // Both calls may well fall within the same second, so the time alone could not be relied
        // on to tell the two headers apart.
        QVERIFY(first != second); // a new nonce each time
    }

    void replyMustConfirmEveryInvoice_data()
    {
        // The rows are written for a request of two invoices, which is what the test function
        // sends. For accepted rows errorPart is left empty and is not looked at.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("replyBody");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("errorPart");

        QTest::newRow("one record per invoice, with its number")
            << 200 << QByteArray(R"({"invoices":[{"invoiceNumber":"INV-1"},{"invoiceNumber":"INV-2"}]})") << true
            << QString();
        // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold exactly. A
        // number given as a JSON number counts as confirmation just as text does.
        QTest::newRow("numbers as whole numbers")
            << 200 << QByteArray(R"({"invoices":[{"invoiceNumber":9007199254740993},{"invoiceNumber":"INV-2"}]})")
            << true << QString();
        // As many elements as invoices sent, but an element that is no invoice's record
        // confirms nothing: the invoice it stands for may not have been made.
        const QString unconfirmed = QStringLiteral("The invoicing interface's answer does not confirm every draft "
                                                   "invoice sent.  Check the invoicing system's draft invoices "
                                                   "before you try again.\nThe server's answer could not be read: "
                                                   "its member ");
        QTest::newRow("an invoice as null")
            << 200 << QByteArray(R"({"invoices":[null,{"invoiceNumber":"INV-2"}]})") << false
            << unconfirmed + "invoices[0] is null";
        // Both elements are unusable, and the message names the first: index 0, counted from zero.
        QTest::newRow("elements that are no records") << 200 << QByteArray(R"({"invoices":[1,{"x":2}]})") << false
                                                      << unconfirmed + "invoices[0] is a number";
        QTest::newRow("a record without its number")
            << 200 << QByteArray(R"({"invoices":[{"invoiceNumber":"INV-1"},{"x":2}]})") << false
            << unconfirmed + "invoices[1].invoiceNumber is missing";
        QTest::newRow("a blank number") << 200 << QByteArray(R"({"invoices":[{"invoiceNumber":"INV-1"},{"invoiceNumber":""}]})")
                                        << false << unconfirmed + "invoices[1].invoiceNumber is an empty text";
        QTest::newRow("a number that is a fraction")
            << 200 << QByteArray(R"({"invoices":[{"invoiceNumber":"INV-1"},{"invoiceNumber":2.5}]})") << false
            << unconfirmed + "invoices[1].invoiceNumber is no whole number";
        // A body of nothing but white space is reported as empty.
        QTest::newRow("empty reply") << 200 << QByteArray("  \n") << false
                                     << QStringLiteral("empty reply");
        // One element against two invoices sent. Here the server's reply follows the headline
        // directly, without the advice that the rows above expect.
        QTest::newRow("fewer invoices")
            << 200 << QByteArray(R"({"invoices":[{"id":1}]})") << false
            << QStringLiteral("Error sending full create Invoice String.\n{\"invoices\":[{\"id\":1}]}");
        // The value 2 equals the number of invoices sent, but a bare number is not a list of
        // records and confirms nothing.
        QTest::newRow("no invoices array") << 200 << QByteArray(R"({"invoices":2})") << false
                                           << QStringLiteral("{\"invoices\":2}");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>Bad gateway</html>") << false
                                  << QStringLiteral("<html>Bad gateway</html>");
        // The literal is split before "essayez" because a hex escape takes in every hex digit that
        // follows, and the "e" would otherwise be read as part of \xa9.
        QTest::newRow("not JSON, shown as the server wrote it")
            << 200 << QByteArray("Passerelle indisponible \xe2\x80\x93 r\xc3\xa9" "essayez") << false
            << QString::fromUtf8("Passerelle indisponible \xe2\x80\x93 r\xc3\xa9" "essayez");
        // The same body is accepted with status 200 in the first row, so only the status makes
        // this one fail.
        QTest::newRow("HTTP error, even with a matching body")
            << 500 << QByteArray(R"({"invoices":[{"invoiceNumber":"INV-1"},{"invoiceNumber":"INV-2"}]})") << false
            << QStringLiteral("Error sending full create Invoice String.");
    }

    void replyMustConfirmEveryInvoice()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, replyBody);
        QFETCH(bool, accepted);
        QFETCH(QString, errorPart);

        server.setDefaultReply(FakeReply::withStatus(status, replyBody));
        DraftInvoiceSubmission submission(server.hostAndPort());
        // Starting with text already in place shows that submit() adds to the caller's errors and
        // does not replace them: success leaves the text as it was, and failure appends after a
        // line break.
        QString errors = QStringLiteral("Earlier problem");
        QCOMPARE(submission.submit(requestWith(2), &errors), accepted);
        if (accepted) {
            QCOMPARE(errors, QStringLiteral("Earlier problem"));
        } else {
            QVERIFY2(errors.startsWith(QStringLiteral("Earlier problem\nError sending full create "
                                                      "Invoice String.\n")),
                     qPrintable(errors));
            QVERIFY2(errors.contains(errorPart), qPrintable(errors));
        }
    }

    void timeOutIsAFailure()
    {
        server.setDefaultReply(FakeReply::never());
        DraftInvoiceSubmission submission(server.hostAndPort());
        // The one request must reach the server within the time-out.
        submission.setTimeoutMs(TestBudgets::TimedOutCallMs);
        QString errors;
        QVERIFY(!submission.submit(requestWith(1), &errors));
        // The message states the limit that was set, so the expected text is built from the same
        // constant.
        QVERIFY2(errors.contains(QStringLiteral("Specified timeout reached (%1 ms)").arg(TestBudgets::TimedOutCallMs)),
                 qPrintable(errors));
        QCOMPARE(server.requestCount(), 1); // one attempt only
    }

    void droppedConnectionIsAFailure()
    {
        server.setDefaultReply(FakeReply::drop());
        DraftInvoiceSubmission submission(server.hostAndPort());
        QString errors;
        QVERIFY(!submission.submit(requestWith(1), &errors));
        QVERIFY(errors.startsWith(QStringLiteral("Error sending full create Invoice String.\n")));
        // The headline with its line break is 42 characters long, so a longer text means that some
        // reason follows it.
        QVERIFY(errors.size() > 42);
    }

    void invoicesOfUnknownOutcomeAreSentOnce_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("dropped after the body") << FakeReply::drop();
        // A gateway's error doesn't tell whether the server behind it acted on the request, so
        // this counts as an unknown outcome like a dropped connection.
        QTest::newRow("502") << FakeReply::withStatus(502, "<html>Bad Gateway</html>");
        QTest::newRow("time-out") << FakeReply::never();
    }

    void invoicesOfUnknownOutcomeAreSentOnce()
    {
        QFETCH(FakeReply, reply);
        server.setDefaultReply(reply);
        DraftInvoiceSubmission submission(server.hostAndPort());
        // The request must reach the server over a new connection first, its handshake
        // included, whether or not an answer comes.
        submission.setTimeoutMs(reply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs
                                                                     : TestBudgets::AnsweredCallMs);
        QString errors;
        QVERIFY(!submission.submit(requestWith(2), &errors));
        // Room for a repeat to arrive, were one sent: it would raise every invoice twice.
        QTest::qWait(300);
        QCOMPARE(server.requestCount(), 1);
        // The count in the message comes from the request, here 2. As errors began empty, the
        // headline comes first with no line break before it.
        QVERIFY2(errors.startsWith(QStringLiteral(
                     "Error sending full create Invoice String.\nSending the 2 draft invoice(s) was "
                     "not confirmed: no answer said whether it arrived, so it may have been done all "
                     "the same.  Check the invoicing system's draft invoices before you try again.\n\n")),
                 qPrintable(errors));
    }

    void missingConfigurationIsNamedAndNothingIsSent_data()
    {
        QTest::addColumn<QString>("blankKey");
        QTest::addColumn<bool>("blankEndpoint");
        QTest::addColumn<QString>("named");
        // The endpoint is handed over as an argument, yet the message must name a configuration
        // key that the user can fill in.
        QTest::newRow("endpoint") << QString() << true << QStringLiteral("invoicing/australiaHost");
        QTest::newRow("user") << QStringLiteral("invoicing/userName") << false
                              << QStringLiteral("invoicing/userName");
        QTest::newRow("key") << QStringLiteral("invoicing/signingKey") << false
                             << QStringLiteral("invoicing/signingKey");
    }

    void missingConfigurationIsNamedAndNothingIsSent()
    {
        QFETCH(QString, blankKey);
        QFETCH(bool, blankEndpoint);
        QFETCH(QString, named);
        // The endpoint row has no key to blank; it leaves the configuration whole and passes an
        // empty endpoint instead.
        if (!blankKey.isEmpty())
            DeploymentConfig::instance().setValue(blankKey, QString());
        const QString endpoint = blankEndpoint ? QString() : server.hostAndPort();
        // The static check and the submit() below must both name the missing setting.
        QVERIFY(DraftInvoiceSubmission::configurationError(endpoint).contains(named));

        DraftInvoiceSubmission submission(endpoint);
        QString errors;
        QVERIFY(!submission.submit(requestWith(1), &errors));
        QVERIFY2(errors.contains(named), qPrintable(errors));
        // The signing key must not show up in an error text. This bites in the endpoint and user
        // rows, where the key is still set.
        QVERIFY(!errors.contains(QStringLiteral("123e4567")));
        // In the user and key rows the endpoint is the running server, so a request sent despite
        // the missing setting would be counted here.
        QCOMPARE(server.requestCount(), 0);
    }

    void regionsFromDeploymentValues()
    {
        DeploymentConfig &config = DeploymentConfig::instance();
        config.setValue(QStringLiteral("invoicing/australiaHost"), QStringLiteral("au.invalid"));
        config.setValue(QStringLiteral("invoicing/newZealandHost"), QStringLiteral("nz.invalid"));
        config.setValue(QStringLiteral("invoicing/sandboxHost"), QStringLiteral("sb.invalid"));
        config.setValue(QStringLiteral("invoicing/australiaBrandingThemeId"), QStringLiteral("t-au"));
        config.setValue(QStringLiteral("invoicing/newZealandBrandingThemeId"), QStringLiteral("t-nz"));
        config.setValue(QStringLiteral("invoicing/sandboxBrandingThemeId"), QStringLiteral("t-sb"));

        const InvoicingRegion au = InvoicingRegion::australia();
        QCOMPARE(QStringList({au.endpoint, au.taxType, au.brandingThemeId, au.trackingName}),
                 QStringList({"au.invalid", "OUTPUT", "t-au", "Site"}));
        const InvoicingRegion nz = InvoicingRegion::newZealand();
        QCOMPARE(QStringList({nz.endpoint, nz.taxType, nz.brandingThemeId, nz.trackingName}),
                 QStringList({"nz.invalid", "OUTPUT2", "t-nz", "Cost Centre"}));
        // The sandbox has its own host and theme but takes its tracking name from the caller: with
        // New Zealand's it gets "Cost Centre", while its tax type stays "OUTPUT".
        const InvoicingRegion sandbox = InvoicingRegion::sandbox(nz.trackingName);
        QCOMPARE(QStringList({sandbox.endpoint, sandbox.taxType, sandbox.brandingThemeId,
                              sandbox.trackingName}),
                 QStringList({"sb.invalid", "OUTPUT", "t-sb", "Cost Centre"}));
        QVERIFY(InvoicingRegion::isSandboxEndpoint(QStringLiteral("sb.invalid")));
        QVERIFY(!InvoicingRegion::isSandboxEndpoint(QStringLiteral("au.invalid")));
        // With no sandbox host configured, an empty endpoint equals the empty setting, and must
        // still not pass for the sandbox.
        config.setValue(QStringLiteral("invoicing/sandboxHost"), QString());
        QVERIFY(!InvoicingRegion::isSandboxEndpoint(QString()));
        // A port given with the host is kept, and the scheme is always https here.
        QCOMPARE(DraftInvoiceSubmission::urlFor(QStringLiteral("nz.invalid:8443")).toString(QUrl::FullyEncoded),
                 QStringLiteral("https://nz.invalid:8443/api/Invoices/createNewDraftCustomerInvoices"));
    }
};

TARN_TEST_MAIN(TestDraftInvoiceSubmission)
#include "tst_DraftInvoiceSubmission.moc"
