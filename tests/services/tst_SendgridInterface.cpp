/*
 * Drives the e-mail sender against a fake HTTP server and checks both the documents it builds and
 * the posts it makes. The building functions are called directly and their JSON is compared; the
 * sending functions run in full, and the posts that the server recorded are decoded and read back.
 * The server and the log capture are shared by all tests, so init() resets them and rewrites the
 * configuration before each test and data row. Failure reports and automatic e-mails go in the
 * background, so a test lets them finish before it counts posts. The wait limit for calls is
 * shared state too, but init() leaves it alone: a test that shortens it sets it back to 0 itself.
 */
#include "TestBudgets.h"
#include "BackgroundSend.h"
#include "DeploymentConfig.h"
#include "DialogErrorMail.h"
#include "FakeHttpServer.h"
#include "HttpRequestRunner.h"
#include "LiveQObjects.h"
#include "LogCapture.h"
#include "ProgramExit.h"
#include "SendgridInterface.h"
#include "TestEnvironment.h"
#include "ThreadWorkGuard.h"
#include "UserDuringWork.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Kalvex::SendgridInterface;
using ContactData = SendgridInterface::ContactData;
using ContactDataList = SendgridInterface::ContactDataList;

namespace {
// Posts are counted on this path alone, so other requests that reach the server, such as those of
// another method, do not disturb the expected numbers.
const QString SendPath = QStringLiteral("/Gateway_Utils/sendgrid/email_send_support.php");
// The two keys differ so that a handler can tell a message from its failure report by the "apikey"
// field. The words "programKey" and "reportKey" inside them are what keyNeverReachesTheLog
// searches for, so they must stay in the values.
const QString ProgramKey = QStringLiteral("SG.programKeyAAAAAAAAAAAAA.BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
const QString ReportKey = QStringLiteral("SG.reportKeyCCCCCCCCCCCCCC.DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD");

// Keeps the order of the list. A missing "cc" or "bcc" arrives here as an empty array and gives an
// empty list, while a contact without "email" gives an empty string and so still counts.
QStringList emailsOf(const QJsonArray &contacts)
{
    QStringList emails;
    for (const QJsonValue &contact : contacts)
        emails.append(contact.toObject().value(QStringLiteral("email")).toString());
    return emails;
}

ContactDataList contacts(const QStringList &addresses)
{
    ContactDataList list;
    for (const QString &address : addresses)
        list.append(ContactData(address, QStringLiteral("Name of ") + address));
    return list;
}

// Undoes the two layers of a post: the form field "data" is percent-decoded first, then parsed as
// JSON. Text that is not JSON gives an empty object, so a comparison on it fails instead of
// crashing.
QJsonObject postedDocument(const FakeRequest &request)
{
    const QString data = request.form().queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded);
    return QJsonDocument::fromJson(data.toUtf8()).object();
}

// Keeps the order of the server's own list, on which the tests rely when they take index 0 as the
// message and index 1 as its report or repeat.
QList<FakeRequest> posts(const FakeHttpServer &server)
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : server.requests())
        if (request.method == "POST" && request.path == SendPath)
            found.append(request);
    return found;
}

// Lets the e-mails that go in the background finish; false when one is still on its way.
bool backgroundSendsFinish()
{
    // An e-mail may be posted a second time after a failure, so the limit is twice the budget of
    // one answered call.
    return Kalvex::BackgroundSend::finishPending(2 * TestBudgets::AnsweredCallMs);
}

SendgridInterface *newMailer()
{
    return new SendgridInterface(QCA::SecureArray(ProgramKey.toUtf8()), QStringLiteral("TARN Admin"),
                                 QStringLiteral("from@x.test"), QStringLiteral("From"),
                                 QStringLiteral("log@x.test"), QStringLiteral("Log"), QString(),
                                 QString());
}

// A window with a button that counts the clicks that reach it.
class ClickCounter : public QWidget
{
public:
    // The button is a child of the window and is deleted with it. The window is also the context
    // of the connection, so the lambda cannot run on a window that is gone.
    ClickCounter() : button(new QPushButton(QStringLiteral("Count"), this))
    {
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        resize(160, 60);
    }
    QPushButton *button;
    // Counts the button's clicked signals, not the attempts to click, so a click that is held back
    // on its way leaves it unchanged.
    int clicks = 0;
};

// Class names whose live objects are counted before and after an automatic e-mail; a higher count
// afterwards means that something of the sending is still held.
const QStringList HeldKinds{QStringLiteral("QNetworkAccessManager"), QStringLiteral("QNetworkReply"),
                            QStringLiteral("QThread"), QStringLiteral("Kalvex::BackgroundSend")};

// Makes a text such as "QNetworkReply 1, QThread 2" for a failure message. A QMap runs in key
// order, so equal counts give equal texts.
QString countsText(const QMap<QString, int> &counts)
{
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
    return parts.join(QStringLiteral(", "));
}
} // namespace

// Lets a QVariant hold a FakeReply, which the data tables need for their columns of that type. It
// has to stand outside the unnamed namespace and before the first addColumn<FakeReply>().
Q_DECLARE_METATYPE(FakeReply)

class TestSendgridInterface : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase() once at the start, init() before each test and each data row,
    // and cleanupTestCase() once at the end. A slot whose name ends in _data is not a test: it
    // fills the table from which its namesake is run row by row.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void contactDataDropsNameEqualToAddress();
    void displayTexts();
    void recipientsAreDeduplicated_data();
    void recipientsAreDeduplicated();
    void contactNameEqualToAddressIsQuoted();
    void messageDocumentHasContentAndFailureText();
    void attachmentsAreEncoded();
    void taggedSubject_data();
    void taggedSubject();
    void sendEmailPostsTheFormToTheGateway();
    void sendEmailKeepsSubjectThatEndsWithTag();
    void gatewayErrorsAreJoinedAndReportedOnce();
    void gatewayErrorsOfBlanksAreNoReason_data();
    void gatewayErrorsOfBlanksAreNoReason();
    void failedFailureReportIsNotReportedAgain();
    void sendOfUnknownOutcomeIsPostedOnce_data();
    void sendOfUnknownOutcomeIsPostedOnce();
    void automaticEmailIsPostedAgainAfterAFailure_data();
    void automaticEmailIsPostedAgainAfterAFailure();
    void automaticEmailLeavesTheUserFree_data();
    void automaticEmailLeavesTheUserFree();
    void automaticEmailFromAWorkerThreadGoes();
    void endingProgramLetsAutomaticEmailsGo_data();
    void endingProgramLetsAutomaticEmailsGo();
    void waitForAutomaticEmailsIsBounded();
    void failureReportIsPostedAgainAfterAFailure();
    void replyWithoutResponseIsFailureWithoutReport_data();
    void replyWithoutResponseIsFailureWithoutReport();
    void unreachableGatewayPostsNothing();
    void missingGatewayHostNamesTheKey();
    void keyNeverReachesTheLog();

private:
    // Both objects are made in initTestCase() and deleted in cleanupTestCase(), so they live
    // through all tests and carry state from one to the next unless init() resets it.
    FakeHttpServer *m_server = nullptr;
    LogCapture *m_log = nullptr;
};

void TestSendgridInterface::initTestCase()
{
    // Counting starts before the server and the log capture are made, so what they create falls
    // within it.
    LiveQObjects::startCounting();
    m_server = new FakeHttpServer;
    m_log = new LogCapture;
}

void TestSendgridInterface::cleanupTestCase()
{
    delete m_log;
    delete m_server;
}

// Points the sender at the fake server and gives the failure report its own address and key.
// Clearing first matters because some tests change the gateway host, and that value would
// otherwise still be there for the next one.
void TestSendgridInterface::init()
{
    m_server->reset();
    DeploymentConfig &config = DeploymentConfig::instance();
    config.clear();
    config.setValue(QStringLiteral("sendgrid/gatewayHost"), m_server->hostAndPort());
    config.setValue(QStringLiteral("sendgrid/failureReportAddress"), QStringLiteral("admin@example.test"));
    config.setValue(QStringLiteral("sendgrid/failureReportKey"), ReportKey);
    // Comes last, so that lines logged during the set-up do not count as lines of the test.
    m_log->clear();
}

void TestSendgridInterface::contactDataDropsNameEqualToAddress()
{
    QCOMPARE(ContactData(QStringLiteral("a@x.test"), QStringLiteral("a@x.test")).name, QString());
    QCOMPARE(ContactData(QStringLiteral("a@x.test"), QStringLiteral("A@x.test")).name,
             QStringLiteral("A@x.test"));
    QCOMPARE(ContactData(QStringLiteral("a@x.test"), QStringLiteral("Ann")).name, QStringLiteral("Ann"));
}

void TestSendgridInterface::displayTexts()
{
    QCOMPARE(ContactData(QStringLiteral("a@x.test"), QStringLiteral("Ann")).toDisplayText(),
             QStringLiteral("{Ann:a@x.test}"));
    ContactDataList list{ContactData(QStringLiteral("a@x.test"), QStringLiteral("Ann")),
                         ContactData(QStringLiteral("b@x.test"), QString())};
    QCOMPARE(list.toDisplayText(), QStringLiteral("{Ann:a@x.test},{:b@x.test}"));
    QCOMPARE(ContactDataList().toDisplayText(), QString());
}

// The lists rank in the order primary, additional to, cc, bcc: an address stays where it comes
// first and is left out of the later places.
void TestSendgridInterface::recipientsAreDeduplicated_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("additionalTo");
    QTest::addColumn<QStringList>("cc");
    QTest::addColumn<QStringList>("bcc");
    QTest::addColumn<QStringList>("expectedTo");
    QTest::addColumn<QStringList>("expectedCc");
    QTest::addColumn<QStringList>("expectedBcc");

    QTest::newRow("copy equal to primary left out")
        << "p@x.test" << QStringList() << QStringList{"p@x.test", "c@x.test"} << QStringList()
        << QStringList{"p@x.test"} << QStringList{"c@x.test"} << QStringList();
    QTest::newRow("additional to wins over blind copy")
        << "p@x.test" << QStringList{"a@x.test"} << QStringList() << QStringList{"a@x.test", "b@x.test"}
        << QStringList{"p@x.test", "a@x.test"} << QStringList() << QStringList{"b@x.test"};
    QTest::newRow("letter case makes addresses differ")
        << "p@x.test" << QStringList{"P@x.test"} << QStringList{"p@X.test"} << QStringList()
        << QStringList{"p@x.test", "P@x.test"} << QStringList{"p@X.test"} << QStringList();
    // QStringList{""} is a list of one empty address, not an empty list. Such entries vanish from
    // the three extra lists, but the primary recipient is written even when its address is empty,
    // so "to" still has one entry.
    QTest::newRow("empty addresses skipped, empty primary kept")
        << "" << QStringList{""} << QStringList{"", "c@x.test"} << QStringList{""}
        << QStringList{""} << QStringList{"c@x.test"} << QStringList();
    QTest::newRow("repeats within one list")
        << "p@x.test" << QStringList() << QStringList() << QStringList{"b@x.test", "b@x.test"}
        << QStringList{"p@x.test"} << QStringList() << QStringList{"b@x.test"};
}

// Runs one row through buildRecipientsJson(), which writes into the document it is handed. Just
// the addresses are compared for the recipients, since contacts() makes the names up.
void TestSendgridInterface::recipientsAreDeduplicated()
{
    QFETCH(QString, to);
    QFETCH(QStringList, additionalTo);
    QFETCH(QStringList, cc);
    QFETCH(QStringList, bcc);
    QFETCH(QStringList, expectedTo);
    QFETCH(QStringList, expectedCc);
    QFETCH(QStringList, expectedBcc);

    QJsonObject document;
    SendgridInterface::buildRecipientsJson(document, ContactData(QStringLiteral("from@x.test"), QStringLiteral("From")),
                                           ContactData(to, QStringLiteral("Primary")),
                                           contacts(additionalTo), contacts(cc), contacts(bcc));
    const QJsonArray personalizations = document.value(QStringLiteral("personalizations")).toArray();
    // All recipients share a single entry, so the gateway is asked for one message and not for one
    // per recipient.
    QCOMPARE(personalizations.size(), 1);
    const QJsonObject personalization = personalizations.first().toObject();
    QCOMPARE(emailsOf(personalization.value(QStringLiteral("to")).toArray()), expectedTo);
    // When nothing remains for "cc" or "bcc", the member is left out and not written as an empty
    // list. The address comparisons below cannot tell the two apart, as emailsOf() gives an empty
    // list for both, hence this check.
    QCOMPARE(personalization.contains(QStringLiteral("cc")), !expectedCc.isEmpty());
    QCOMPARE(personalization.contains(QStringLiteral("bcc")), !expectedBcc.isEmpty());
    QCOMPARE(emailsOf(personalization.value(QStringLiteral("cc")).toArray()), expectedCc);
    QCOMPARE(emailsOf(personalization.value(QStringLiteral("bcc")).toArray()), expectedBcc);
    QCOMPARE(document.value(QStringLiteral("from")).toObject(),
             QJsonObject({{"email", "from@x.test"}, {"name", "From"}}));
}

// A name equal to its address is written in quotation marks. The default contact used as sender
// falls under the same rule: its name and address are both empty, so they are equal, and the name
// becomes two quotation marks with nothing between them.
void TestSendgridInterface::contactNameEqualToAddressIsQuoted()
{
    // The fields are set one by one because the constructor would empty a name equal to the
    // address, and the case would never arise.
    ContactData sameName;
    sameName.emailAddress = QStringLiteral("s@x.test");
    sameName.name = QStringLiteral("s@x.test");
    QJsonObject document;
    SendgridInterface::buildRecipientsJson(document, ContactData(), sameName, ContactDataList(),
                                           ContactDataList(), ContactDataList());
    const QJsonObject to = document.value(QStringLiteral("personalizations"))
                               .toArray().first().toObject().value(QStringLiteral("to"))
                               .toArray().first().toObject();
    QCOMPARE(to.value(QStringLiteral("name")).toString(), QStringLiteral("\"s@x.test\""));
    // Built through the constructor, only an empty contact gets there.
    QCOMPARE(document.value(QStringLiteral("from")).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("\"\""));
}

// The same body appears twice in the document: as HTML in "content", where a line break becomes
// <BR/>, and with its plain line breaks in "debugEmailContent", the text prepared for a report in
// case the send fails.
void TestSendgridInterface::messageDocumentHasContentAndFailureText()
{
    const QJsonObject document = SendgridInterface::buildMessageJson(
        ContactData(QStringLiteral("f@x.test"), QStringLiteral("F")),
        ContactData(QStringLiteral("t@x.test"), QStringLiteral("T")), QStringLiteral("Subject 1"),
        QStringLiteral("line 1\nline 2"), contacts({QStringLiteral("a@x.test")}), ContactDataList(),
        contacts({QStringLiteral("b@x.test")}));
    QCOMPARE(document.value(QStringLiteral("subject")).toString(), QStringLiteral("Subject 1"));
    QCOMPARE(document.value(QStringLiteral("content")).toArray(),
             QJsonArray({QJsonObject({{"type", "text/html"}, {"value", "line 1<BR/>line 2"}})}));
    // <<ERROR MESSAGE>> keeps the place of the reason, which is not known until the send has
    // failed; gatewayErrorsAreJoinedAndReportedOnce checks that it is filled in. A list without
    // contacts keeps its label, as the empty CC line shows.
    QCOMPARE(document.value(QStringLiteral("debugEmailContent")).toString(),
             QStringLiteral("I have just tried sending a message, but there was an error.\n\n"
                            "<b>Subject:</b> Subject 1\n\n<b>From:</b> {F:f@x.test}\n\n"
                            "<b>To:</b> {T:t@x.test}\n\n<b>Additional To:</b> {Name of a@x.test:a@x.test}\n\n"
                            "<b>Additional CC:</b> \n\n<b>Additional BCC:</b> {Name of b@x.test:b@x.test}\n\n"
                            "<b>Error:</b>\n<<ERROR MESSAGE>>\n\n<b>Message:</b>\nline 1\nline 2"));
    // Without files the member is absent, not an empty list.
    QVERIFY(!document.contains(QStringLiteral("attachments")));
}

// Each path gives an entry in the order of the paths, with the bare file name and the content in
// Base64. A file that cannot be found is no error here: it keeps its entry, with empty content.
void TestSendgridInterface::attachmentsAreEncoded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The length is given because the text holds a zero byte: 13 bytes before it, the zero itself
    // and 5 after it make 19. Without the length, writing would stop at 13 and the test would not
    // show that binary content survives.
    file.write("%PDF-1.4 body\0bytes", 19);
    // Closing writes out what is still buffered; the attachment is read through the path, not
    // through this object.
    file.close();

    const QJsonArray attachments = SendgridInterface::buildAttachmentsJson(
        {path, dir.filePath(QStringLiteral("missing.txt"))});
    QCOMPARE(attachments.size(), 2);
    QCOMPARE(attachments.at(0).toObject(),
             QJsonObject({{"content", QString::fromLatin1(QByteArray("%PDF-1.4 body\0bytes", 19).toBase64())},
                          {"filename", "report.pdf"},
                          {"disposition", "attachment"}}));
    QCOMPARE(attachments.at(1).toObject(),
             QJsonObject({{"content", ""}, {"filename", "missing.txt"}, {"disposition", "attachment"}}));
}

// The parts that are not empty are joined with " - " in the order subject, application name, tag
// 1. Tag 2 follows tag 1 in parentheses, so "S" with "TARN Admin", "AU" and "Live" gives "S - TARN
// Admin - AU (Live)".
void TestSendgridInterface::taggedSubject_data()
{
    QTest::addColumn<QString>("applicationName");
    QTest::addColumn<QString>("tag1");
    QTest::addColumn<QString>("tag2");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("expected");

    QTest::newRow("application only") << "TARN Admin" << "" << "" << "Backup failed" << "Backup failed - TARN Admin";
    QTest::newRow("empty subject") << "TARN Admin" << "" << "" << "" << "TARN Admin";
    QTest::newRow("both tags") << "TARN Admin" << "AU" << "Live" << "" << "TARN Admin - AU (Live)";
    QTest::newRow("both tags with subject") << "TARN Admin" << "AU" << "Live" << "S" << "S - TARN Admin - AU (Live)";
    // With nothing in front of it, tag 2 stands plain, without parentheses.
    QTest::newRow("tag 2 alone") << "" << "" << "Live" << "" << "Live";
    QTest::newRow("tag 1 without application") << "" << "AU" << "" << "S" << "S - AU";
    QTest::newRow("nothing") << "" << "" << "" << "S" << "S";
}

void TestSendgridInterface::taggedSubject()
{
    QFETCH(QString, applicationName);
    QFETCH(QString, tag1);
    QFETCH(QString, tag2);
    QFETCH(QString, subject);
    QFETCH(QString, expected);
    // Key and addresses stay empty because taggedSubject() needs just the application name and the
    // tags.
    SendgridInterface sender(QCA::SecureArray(), applicationName, QString(), QString(), QString(),
                             QString(), tag1, tag2);
    QCOMPARE(sender.taggedSubject(subject), expected);
}

// Follows one message from sendEmail() to the server: first the result, then the raw form, then
// the JSON document inside it.
void TestSendgridInterface::sendEmailPostsTheFormToTheGateway()
{
    // A "response" object without "errors" is the gateway's answer for success.
    m_server->setRoute(SendPath, FakeReply::json(R"({"response": {}})"));
    SendgridInterface sender(QCA::SecureArray(ProgramKey.toUtf8()), QStringLiteral("TARN Admin"),
                             QStringLiteral("system@x.test"), QStringLiteral("TARN Admin System"),
                             QStringLiteral("logs@x.test"), QStringLiteral("TARN Admin Logs"),
                             QString(), QString());
    // The body holds characters with a meaning in a form ("+", "&", "=", "%"), markup, a line
    // break and letters outside ASCII, so a fault in any layer of the encoding changes the text
    // compared at the end.
    const QString body = QStringLiteral("Total + tax & more = 100% <b>done</b>\nÜnïcode");
    const auto result = sender.sendEmail(QStringLiteral("Backup failed"), body, QStringList(),
                                         contacts({QStringLiteral("logs@x.test"), QStringLiteral("extra@x.test")}));
    QVERIFY(result.success);
    QVERIFY(result.message.isEmpty());

    const QList<FakeRequest> sent = posts(*m_server);
    QCOMPARE(sent.size(), 1);
    const FakeRequest request = sent.first();
    QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    const auto items = request.form().queryItems(QUrl::FullyDecoded);
    // The number and order of the fields are fixed: apikey, action, data. A new field has to be
    // added here as well.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).first, QStringLiteral("apikey"));
    QCOMPARE(items.at(0).second, ProgramKey);
    QCOMPARE(items.at(1), qMakePair(QStringLiteral("action"), QStringLiteral("sendEmail")));
    QCOMPARE(items.at(2).first, QStringLiteral("data"));
    // "+" and "&" of the JSON text travel percent-encoded, never as form syntax.
    QVERIFY(!request.body.contains("data={"));
    // Checked on the raw body, because the decoded form no longer shows how the characters
    // travelled.
    QVERIFY(request.body.contains("%2B"));

    const QJsonObject document = postedDocument(request);
    QCOMPARE(document.value(QStringLiteral("subject")).toString(), QStringLiteral("Backup failed - TARN Admin"));
    QCOMPARE(document.value(QStringLiteral("from")).toObject(),
             QJsonObject({{"email", "system@x.test"}, {"name", "TARN Admin System"}}));
    const QJsonObject personalization =
        document.value(QStringLiteral("personalizations")).toArray().first().toObject();
    QCOMPARE(emailsOf(personalization.value(QStringLiteral("to")).toArray()),
             QStringList({"logs@x.test", "extra@x.test"}));
    // Only the line break is changed. The <b> markup arrives unescaped, so callers may use HTML in
    // the body.
    QCOMPARE(document.value(QStringLiteral("content")).toArray().first().toObject()
                 .value(QStringLiteral("value")).toString(),
             QStringLiteral("Total + tax & more = 100% <b>done</b><BR/>Ünïcode"));
}

// The tag is not added a second time to a subject that already ends with it, which matters for
// subjects that were tagged before they were handed over.
void TestSendgridInterface::sendEmailKeepsSubjectThatEndsWithTag()
{
    m_server->setRoute(SendPath, FakeReply::json(R"({"response": {}})"));
    SendgridInterface sender(QCA::SecureArray(ProgramKey.toUtf8()), QStringLiteral("TARN Admin"),
                             QStringLiteral("s@x.test"), QStringLiteral("S"), QStringLiteral("l@x.test"),
                             QStringLiteral("L"), QStringLiteral("jo"), QString());
    sender.sendEmail(QStringLiteral("Report - TARN Admin - jo"), QStringLiteral("x"));
    // An empty subject becomes the tag alone, without a leading " - ".
    sender.sendEmail(QString(), QStringLiteral("x"));
    // The tag is read when a subject is made, so the new value holds for the e-mails sent from
    // here on.
    sender.setTag1(QStringLiteral("kim"));
    // This one goes in the background, while sendEmail() returned with its result. The two posts
    // before it are therefore over, and the order of the three is fixed.
    sender.sendDebugEmail(QStringLiteral("Email Error"), QStringLiteral("x"));
    QVERIFY(backgroundSendsFinish());
    const QList<FakeRequest> sent = posts(*m_server);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(postedDocument(sent.at(0)).value(QStringLiteral("subject")).toString(),
             QStringLiteral("Report - TARN Admin - jo"));
    QCOMPARE(postedDocument(sent.at(1)).value(QStringLiteral("subject")).toString(),
             QStringLiteral("TARN Admin - jo"));
    QCOMPARE(postedDocument(sent.at(2)).value(QStringLiteral("subject")).toString(),
             QStringLiteral("Email Error - TARN Admin - kim"));
}

// Follows a refused message and its report. The message is posted with the program's key, the
// gateway lists two errors, and a second post with the report key carries the reasons to the
// configured address.
void TestSendgridInterface::gatewayErrorsAreJoinedAndReportedOnce()
{
    // Answers by key: the report succeeds, and a post with another key gets the errors. Requests
    // that are not posts get an empty success, so that they do not count as failures.
    m_server->setHandler([](const FakeRequest &request) {
        if (request.method != "POST")
            return FakeReply::ok("");
        const QString key = request.form().queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded);
        if (key == ReportKey)
            return FakeReply::json(R"({"response": {}})");
        return FakeReply::json(R"({"response": {"errors": [{"message": "A"}, {"message": "B"}]}})");
    });
    const auto result = SendgridInterface::sendEmailMessage(
        QCA::SecureArray(ProgramKey.toUtf8()), ContactData(QStringLiteral("f@x.test"), QStringLiteral("F")),
        ContactData(QStringLiteral("t@x.test"), QString()), QStringLiteral("Hello"), QStringLiteral("Body\ntext"),
        QStringList(), ContactDataList(), ContactDataList(), ContactDataList(), true);
    QVERIFY(!result.success);
    // The reasons are joined with a line break, "A" and "B" giving "A\nB", while the reply itself
    // stays available in response.
    QCOMPARE(result.message, QStringLiteral("A\nB"));
    QVERIFY(result.response.contains(QStringLiteral("errors")));

    // The report goes in the background.
    QVERIFY(backgroundSendsFinish());
    const QList<FakeRequest> sent = posts(*m_server);
    QCOMPARE(sent.size(), 2);
    const FakeRequest report = sent.at(1);
    QCOMPARE(report.form().queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded), ReportKey);
    const QJsonObject document = postedDocument(report);
    // The report's subject is fixed and carries no application tag.
    QCOMPARE(document.value(QStringLiteral("subject")).toString(), QStringLiteral("There was a send error"));
    QCOMPARE(document.value(QStringLiteral("from")).toObject(),
             QJsonObject({{"email", "admin@example.test"}, {"name", "Sendgrid Interface"}}));
    const QJsonObject personalization =
        document.value(QStringLiteral("personalizations")).toArray().first().toObject();
    // The report goes from the configured address to the same address; the two names tell sender
    // and recipient apart.
    QCOMPARE(personalization.value(QStringLiteral("to")).toArray(),
             QJsonArray({QJsonObject({{"email", "admin@example.test"}, {"name", "Sendgrid Interface Admin"}})}));
    const QString reportBody = document.value(QStringLiteral("content")).toArray().first().toObject()
                                   .value(QStringLiteral("value")).toString();
    // The reasons take the place of the marker before the text is turned into HTML, so the line
    // break between A and B becomes <BR/> like the others.
    QVERIFY2(reportBody.contains(QStringLiteral("<b>Error:</b><BR/>A<BR/>B<BR/><BR/>")), qPrintable(reportBody));
    QVERIFY(reportBody.contains(QStringLiteral("<b>Message:</b><BR/>Body<BR/>text")));
    QVERIFY(!reportBody.contains(QStringLiteral("<<ERROR MESSAGE>>")));
}

// A gateway error whose message is blanks alone gives no reason; a failure still says why.
void TestSendgridInterface::gatewayErrorsOfBlanksAreNoReason_data()
{
    QTest::addColumn<QByteArray>("errors");
    QTest::addColumn<QString>("message");
    // The entry of blanks is dropped before joining, so the result is "bad address" without an
    // empty line in front of it.
    QTest::newRow("one of blanks beside a reason") << QByteArray(R"([{"message": "  "}, {"message": "bad address"}])")
                                                   << QStringLiteral("bad address");
    // Line breaks count as blanks. With no reason left, the message is the fixed text of
    // noReasonText(), so the caller never gets an empty reason for a refusal.
    QTest::newRow("blanks alone") << QByteArray(R"([{"message": " \n "}])") << SendgridInterface::noReasonText();
    // An entry without the member "message" is treated like one of blanks.
    QTest::newRow("no message") << QByteArray(R"([{}])") << SendgridInterface::noReasonText();
}

void TestSendgridInterface::gatewayErrorsOfBlanksAreNoReason()
{
    QFETCH(QByteArray, errors);
    QFETCH(QString, message);
    // The errors are copied into the handler, so it does not depend on this function's variables.
    // The report key is answered with success to keep the report from failing as well.
    m_server->setHandler([errors](const FakeRequest &request) {
        if (request.method != "POST")
            return FakeReply::ok("");
        if (request.form().queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded) == ReportKey)
            return FakeReply::json(R"({"response": {}})");
        return FakeReply::json(R"({"response": {"errors": )" + errors + "}}");
    });
    const auto result = SendgridInterface::sendEmailMessage(
        QCA::SecureArray(ProgramKey.toUtf8()), ContactData(QStringLiteral("f@x.test"), QString()),
        ContactData(QStringLiteral("t@x.test"), QString()), QStringLiteral("Hello"), QStringLiteral("Body"),
        QStringList(), ContactDataList(), ContactDataList(), ContactDataList(), true);
    QVERIFY(!result.success);
    QCOMPARE(result.message, message);
    // Lets the report end here, so that its post does not arrive during the next test.
    QVERIFY(backgroundSendsFinish());
}

// The route gives the same refusal whatever the key, so the report is refused just as the message
// was. Were a failed report reported in turn, each report would cause another one without end.
void TestSendgridInterface::failedFailureReportIsNotReportedAgain()
{
    m_server->setRoute(SendPath, FakeReply::json(R"({"response": {"errors": [{"message": "bad key"}]}})"));
    const auto result = SendgridInterface::sendEmailMessage(
        QCA::SecureArray(ProgramKey.toUtf8()), ContactData(QStringLiteral("f@x.test"), QString()),
        ContactData(QStringLiteral("t@x.test"), QString()), QStringLiteral("Hello"), QStringLiteral("Body"),
        QStringList(), ContactDataList(), ContactDataList(), ContactDataList(), true);
    QVERIFY(!result.success);
    QCOMPARE(result.message, QStringLiteral("bad key"));
    // The message, then its one report, which fails too and is not reported again.
    QVERIFY(backgroundSendsFinish());
    QCOMPARE(posts(*m_server).size(), 2);
}

// callError tells where the failure is described: true for an error text of the call in
// result.callError, false for a text in result.message.
void TestSendgridInterface::sendOfUnknownOutcomeIsPostedOnce_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("callError");
    QTest::newRow("500") << FakeReply::withStatus(500, "server trouble") << true;
    QTest::newRow("502") << FakeReply::withStatus(502, "<html>Bad Gateway</html>") << true;
    // The body is a readable list of errors, but the status wins: the outcome counts as unknown
    // and the error "x" does not become the message.
    QTest::newRow("503 with errors") << FakeReply::withStatus(503, R"({"response": {"errors": [{"message": "x"}]}})") << true;
    QTest::newRow("dropped after the body") << FakeReply::drop() << true;
    // A time-out is told in the message and leaves callError empty, unlike the other rows.
    QTest::newRow("time-out") << FakeReply::never() << false;
}

// After these failures the gateway may have accepted the message, so a repeat could deliver it
// twice. The result is marked unconfirmed, and the message is neither posted again nor reported.
void TestSendgridInterface::sendOfUnknownOutcomeIsPostedOnce()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, callError);
    // Were the message posted again, the second post would succeed and hide the double.
    QAtomicInt postCount;
    m_server->setHandler([&postCount, reply](const FakeRequest &request) {
        if (request.method != "POST")
            return FakeReply::ok("");
        // fetchAndAddOrdered() returns the value before the addition, so the first post sees 0 and
        // gets the failure, and a later one gets success. Counting inside the post branch keeps
        // other requests from using up the failure.
        if (postCount.fetchAndAddOrdered(1) == 0)
            return reply;
        return FakeReply::json(R"({"response": {}})");
    });
    // Only the call that is never answered meets the limit; one that is answered is waited for.
    Kalvex::setWaitLimitForTesting(callError ? 0 : TestBudgets::TimedOutCallMs);
    const auto result = SendgridInterface::sendEmailMessage(
        QCA::SecureArray(ProgramKey.toUtf8()), ContactData(QStringLiteral("f@x.test"), QString()),
        ContactData(QStringLiteral("t@x.test"), QString()), QStringLiteral("Hello"), QStringLiteral("Body"),
        QStringList(), ContactDataList(), ContactDataList(), ContactDataList(), true);
    // Set back before the checks, because a failed QVERIFY leaves the function at once and the
    // short limit would then hold for the tests that follow.
    Kalvex::setWaitLimitForTesting(0);
    QVERIFY(!result.success);
    QVERIFY(result.unconfirmed);
    if (callError) {
        QVERIFY2(result.callError.contains(QStringLiteral("error code:")), qPrintable(result.callError));
        QVERIFY(result.message.isEmpty());
    } else {
        QVERIFY(result.callError.isEmpty());
        // The text is compared in full, so it has to name 30000 ms whatever TimedOutCallMs is.
        QCOMPARE(result.message, QStringLiteral("Specified timeout reached (30000 ms)"));
    }
    // Room for a repeat to arrive, were one sent.
    QTest::qWait(300);
    QCOMPARE(posts(*m_server).size(), 1);
    QVERIFY(!m_log->contains(QStringLiteral("Trying again.")));
}

// The three kinds of failure are tried in full with sendAutomaticEmail(); the other two senders
// get one each. first() and last() take the 502 and the time-out by position, so the order of the
// list matters.
void TestSendgridInterface::automaticEmailIsPostedAgainAfterAFailure_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<FakeReply>("firstReply");
    const QList<QPair<const char *, FakeReply>> failures = {
        {"502", FakeReply::withStatus(502, "<html>Bad Gateway</html>")},
        {"dropped after the body", FakeReply::drop()},
        {"time-out", FakeReply::never()}};
    for (const auto &failure : failures)
        QTest::addRow("automatic e-mail, %s", failure.first) << "sendAutomaticEmail" << failure.second;
    QTest::newRow("debug e-mail, 502") << "sendDebugEmail" << failures.first().second;
    QTest::newRow("dialog error, time-out") << "mailDialogError" << failures.last().second;
}

// A report that nobody waits for goes again after a failure whose outcome is unknown, where a
// message the user sends is posted once (sendOfUnknownOutcomeIsPostedOnce).
void TestSendgridInterface::automaticEmailIsPostedAgainAfterAFailure()
{
    QFETCH(QString, sender);
    QFETCH(FakeReply, firstReply);
    QAtomicInt postCount;
    m_server->setHandler([&postCount, firstReply](const FakeRequest &request) {
        if (request.method != "POST")
            return FakeReply::ok("");
        if (postCount.fetchAndAddOrdered(1) == 0)
            return firstReply;
        return FakeReply::json(R"({"response": {}})");
    });
    const QScopedPointer<SendgridInterface> mailer(newMailer());
    // Only the post that is never answered meets the limit; one that is answered is waited for.
    Kalvex::setWaitLimitForTesting(firstReply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs : 0);
    if (sender == QLatin1String("sendAutomaticEmail"))
        mailer->sendAutomaticEmail(QStringLiteral("Report"), QStringLiteral("Body"));
    else if (sender == QLatin1String("sendDebugEmail"))
        mailer->sendDebugEmail(QStringLiteral("Report"), QStringLiteral("Body"));
    else
        TARNCommon::mailDialogError(mailer.data(), QStringLiteral("SomeDlg::save"), 12, QStringLiteral("Body"));
    QVERIFY(backgroundSendsFinish());
    // The limit stays in force until the background sends are over, since the posts run after the
    // sending call has returned.
    Kalvex::setWaitLimitForTesting(0);
    // The second post went through.
    QVERIFY(!m_log->contains(QStringLiteral("may not have been sent")));

    const QList<FakeRequest> sent = posts(*m_server);
    QCOMPARE(sent.size(), 2);
    // The repeat must carry the same document, so that the reader gets the same report whichever
    // post arrives.
    QCOMPARE(postedDocument(sent.at(1)), postedDocument(sent.at(0)));
    const QJsonObject personalization =
        postedDocument(sent.at(1)).value(QStringLiteral("personalizations")).toArray().first().toObject();
    // None of the three senders is told a recipient; they all use the log address given to the
    // mailer.
    QCOMPARE(emailsOf(personalization.value(QStringLiteral("to")).toArray()), QStringList{"log@x.test"});
    // The log line is the trace of the repeat, and sendOfUnknownOutcomeIsPostedOnce checks that it
    // is absent.
    QVERIFY(m_log->contains(QStringLiteral("Trying again.")));
}

// A failed first post is followed by one repeat and no third, hence 2 even when both fail. The
// late answer is a success, so 1 post is enough.
void TestSendgridInterface::automaticEmailLeavesTheUserFree_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("expectedPosts");
    QTest::newRow("gateway never answers") << FakeReply::never() << 2;
    QTest::newRow("gateway fails twice") << FakeReply::withStatus(502, "<html>Bad Gateway</html>") << 2;
    QTest::newRow("gateway answers late") << FakeReply::json(R"({"response": {}})").heldUntilReleased() << 1;
}

// An automatic e-mail is sent while the user goes on working: a click made while the gateway
// keeps it waiting reaches its button. It is posted at most twice, and once it is over
// nothing of it is left.
void TestSendgridInterface::automaticEmailLeavesTheUserFree()
{
    // The order of the steps counts: window and mailer first, then the count of live objects, then
    // the user's action and the wait limit, and the send last.
    QFETCH(FakeReply, reply);
    QFETCH(int, expectedPosts);
    m_server->setRoute(QStringLiteral("/"), FakeReply::ok("up"));
    m_server->setRoute(SendPath, reply);
    ClickCounter window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QScopedPointer<SendgridInterface> mailer(newMailer());
    // What the process held before, the first call's shared parts included.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Objects waiting for deleteLater() are removed just before this. Counted here, they would
    // vanish later and make the two counts differ although the e-mail left nothing behind. The
    // mailer exists already, so what it holds is part of the count.
    const QMap<QString, int> before = LiveQObjects::countsOf(HeldKinds);

    FakeHttpServer *server = m_server;
    UserDuringWork user;
    const auto postArrived = [server] { return !posts(*server).isEmpty(); };
    // The action waits until a post has arrived, so the click falls into the time in which the
    // e-mail is under way. It clicks first and releases the held reply afterwards; the other way
    // round, the e-mail could be over before the click.
    user.when(postArrived, [&window, server] {
        UserDuringWork::click(window.button);
        server->releaseHeldReplies();
    });
    // Only the post that is never answered meets the limit; one held until the user clicked is
    // waited for.
    Kalvex::setWaitLimitForTesting(reply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs : 0);
    mailer->sendAutomaticEmail(QStringLiteral("Report"), QStringLiteral("Body"));
    // However slow the machine, the program did not wait for the e-mail: it is still under way.
    QVERIFY2(Kalvex::BackgroundSend::pendingCount() == 1, "the e-mail kept the program waiting until it was over");
    // The event loop runs during this wait, which gives the user's action the chance to happen.
    // The click count below is meaningful once the action is known to be done.
    QTRY_VERIFY_WITH_TIMEOUT(user.done() == 1, TestBudgets::AnsweredCallMs);
    QCOMPARE(window.clicks, 1);

    QVERIFY(backgroundSendsFinish());
    Kalvex::setWaitLimitForTesting(0);
    QCOMPARE(posts(*m_server).size(), expectedPosts);
    // Threads and replies may be deleted a little after the e-mail has ended, so the counts are
    // polled for a limited time and not compared at once.
    QDeadlineTimer deadline(TestBudgets::AnsweredCallMs);
    while (LiveQObjects::countsOf(HeldKinds) != before && !deadline.hasExpired())
        QTest::qWait(20);
    QVERIFY2(LiveQObjects::countsOf(HeldKinds) == before,
             qPrintable(QStringLiteral("still alive: %1; before the e-mail: %2")
                            .arg(countsText(LiveQObjects::countsOf(HeldKinds)), countsText(before))));
}

// A notice of the database, which may work on a worker thread, goes all the same, and is
// under way from the moment it is sent: the program ending just after still lets it go.
void TestSendgridInterface::automaticEmailFromAWorkerThreadGoes()
{
    m_server->setRoute(SendPath, FakeReply::json(R"({"response": {}})"));
    const QScopedPointer<SendgridInterface> mailer(newMailer());
    // The lambda refers to the mailer held by this function, so the worker must have ended before
    // the mailer goes.
    const std::unique_ptr<QThread> worker(QThread::create([&mailer] {
        mailer->sendAutomaticEmail(QStringLiteral("From a worker"), QStringLiteral("Body"));
    }));
    worker->start();
    const ThreadWorkGuard workerEnds(worker.get());
    // wait() blocks this thread without running its event loop. The count of 1 that follows thus
    // shows that the e-mail was registered without the main thread's help and outlives the worker
    // that sent it.
    QVERIFY(worker->wait(TestBudgets::AnsweredCallMs));
    QCOMPARE(Kalvex::BackgroundSend::pendingCount(), 1);
    QVERIFY(backgroundSendsFinish());
    QCOMPARE(posts(*m_server).size(), 1);
    QCOMPARE(postedDocument(posts(*m_server).first()).value(QStringLiteral("subject")).toString(),
             QStringLiteral("From a worker - TARN Admin"));
}

// Both first replies are held until the user's action releases them, so the program is already
// ending when the answer comes. The 502 row then needs a second post within the same exit.
void TestSendgridInterface::endingProgramLetsAutomaticEmailsGo_data()
{
    QTest::addColumn<FakeReply>("firstReply");
    QTest::addColumn<int>("expectedPosts");
    QTest::newRow("answered while the program ends")
        << FakeReply::json(R"({"response": {}})").heldUntilReleased() << 1;
    QTest::newRow("second post after a 502")
        << FakeReply::withStatus(502, "<html>Bad Gateway</html>").heldUntilReleased() << 2;
}

// A report sent just before the program ends (an error at start-up, then the exit) still goes:
// the exit waits for it. A click made meanwhile starts nothing.
void TestSendgridInterface::endingProgramLetsAutomaticEmailsGo()
{
    QFETCH(FakeReply, firstReply);
    QFETCH(int, expectedPosts);
    QAtomicInt postCount;
    // Unlike the other handlers, this one does not look at the method: the first request of any
    // kind gets firstReply, and the ones after it succeed.
    m_server->setHandler([&postCount, firstReply](const FakeRequest &) {
        if (postCount.fetchAndAddOrdered(1) == 0)
            return firstReply;
        return FakeReply::json(R"({"response": {}})");
    });
    ClickCounter window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QScopedPointer<SendgridInterface> mailer(newMailer());
    FakeHttpServer *server = m_server;
    UserDuringWork user;
    // Clicks before it releases the reply, so the exit is still waiting for the e-mail at the time
    // of the click.
    user.whenRequests(*m_server, 1, [&window, server] {
        UserDuringWork::click(window.button);
        server->releaseHeldReplies();
    });
    int exitCode = 0;
    // -1 cannot be a count, so the checks fail if the handler was never called. exitCode starts at
    // 0 for the same reason, as -1 is the code expected there.
    int postsAtExit = -1;
    int pendingAtExit = -1;
    // The handler notes the state at the moment the exit is carried out, which must come after the
    // wait: by then nothing may be pending.
    const Kalvex::ProgramExit::Handler previous =
        Kalvex::ProgramExit::setHandler([&](int code) {
            exitCode = code;
            postsAtExit = posts(*server).size();
            pendingAtExit = Kalvex::BackgroundSend::pendingCount();
        });
    mailer->sendAutomaticEmail(QStringLiteral("Start-up error"), QStringLiteral("Body"));
    Kalvex::ProgramExit::exitNow(-1);
    // The handler refers to variables of this function, so the previous one is put back before a
    // failed check can leave it.
    Kalvex::ProgramExit::setHandler(previous);

    QCOMPARE(exitCode, -1);
    QCOMPARE(pendingAtExit, 0);
    QCOMPARE(postsAtExit, expectedPosts);
    // Shows that the click was made. The count of 0 below then means that it was held back,
    // whereas the same click counts as 1 in automaticEmailLeavesTheUserFree.
    QCOMPARE(user.done(), 1);
    QCOMPARE(window.clicks, 0);
}

// The wait for e-mails on their way ends after its time, whatever the gateway does.
void TestSendgridInterface::waitForAutomaticEmailsIsBounded()
{
    m_server->setRoute(SendPath, FakeReply::never());
    const QScopedPointer<SendgridInterface> mailer(newMailer());
    // Both posts have to run into this limit, and the 300 ms waited below must stay clearly
    // shorter than it.
    Kalvex::setWaitLimitForTesting(TestBudgets::TimedOutCallMs);
    mailer->sendAutomaticEmail(QStringLiteral("Report"), QStringLiteral("Body"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!Kalvex::BackgroundSend::finishPending(300));
    // Returning sooner than one post can time out shows that the wait ended by its own limit and
    // not because the post was over.
    QVERIFY2(clock.elapsed() < TestBudgets::TimedOutCallMs, qPrintable(QString::number(clock.elapsed())));
    // Giving up the wait does not give up the e-mail, which stays under way and can be waited for
    // again.
    QCOMPARE(Kalvex::BackgroundSend::pendingCount(), 1);
    // Both posts end at their time-outs.
    QVERIFY(backgroundSendsFinish());
    Kalvex::setWaitLimitForTesting(0);
    QCOMPARE(posts(*m_server).size(), 2);
}

// A report that meets a 502 is repeated like an automatic e-mail. The refused message itself is
// not, as the gateway has answered clearly that it did not go.
void TestSendgridInterface::failureReportIsPostedAgainAfterAFailure()
{
    QAtomicInt reportCount;
    m_server->setHandler([&reportCount](const FakeRequest &request) {
        if (request.method != "POST")
            return FakeReply::ok("");
        const QString key = request.form().queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded);
        if (key != ReportKey)
            return FakeReply::json(R"({"response": {"errors": [{"message": "bad address"}]}})");
        // The message has returned above with its error, so this counts reports alone: the first
        // gets the 502, the second succeeds.
        if (reportCount.fetchAndAddOrdered(1) == 0)
            return FakeReply::withStatus(502, "<html>Bad Gateway</html>");
        return FakeReply::json(R"({"response": {}})");
    });
    const auto result = SendgridInterface::sendEmailMessage(
        QCA::SecureArray(ProgramKey.toUtf8()), ContactData(QStringLiteral("f@x.test"), QString()),
        ContactData(QStringLiteral("t@x.test"), QString()), QStringLiteral("Hello"), QStringLiteral("Body"),
        QStringList(), ContactDataList(), ContactDataList(), ContactDataList(), true);
    // The caller gets the reason of the message; the trouble with its report does not show in the
    // result.
    QCOMPARE(result.message, QStringLiteral("bad address"));
    // The message once, its report twice.
    QVERIFY(backgroundSendsFinish());
    const QList<FakeRequest> sent = posts(*m_server);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.at(1).form().queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded), ReportKey);
    // The repeated report is the same document as the first.
    QCOMPARE(postedDocument(sent.at(2)), postedDocument(sent.at(1)));
}

// The column told is the expected message. It is empty for replies without any "response", and a
// full sentence when "response" is there but is not an object.
void TestSendgridInterface::replyWithoutResponseIsFailureWithoutReport_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("told");
    QTest::newRow("object without response") << QByteArray(R"({"status": "ok"})") << QString();
    QTest::newRow("not json") << QByteArray("<html>Gateway down</html>") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    // A "response" that is no object says neither that the message went nor why not: the send
    // is not taken as done, and the reply is named.
    QTest::newRow("response a text")
        << QByteArray(R"({"response": "queued"})")
        << "The server's answer could not be read: its member response is a text, not a record (\"queued\").";
    QTest::newRow("response null")
        << QByteArray(R"({"response": null})")
        << "The server's answer could not be read: its member response is null, not a record (null).";
    QTest::newRow("response a list")
        << QByteArray(R"({"response": [{"errors": []}]})")
        << "The server's answer could not be read: its member response is a list, not a record.";
}

// Such a reply is a failure without a stated refusal, so no report is made: one post in total,
// where a refusal would give two.
void TestSendgridInterface::replyWithoutResponseIsFailureWithoutReport()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, told);
    // The reply goes out with a success status, which is why callError stays empty: the call
    // worked, and just its content is of no use.
    m_server->setRoute(SendPath, FakeReply::ok(reply));
    const auto result = SendgridInterface::sendEmailMessage(
        QCA::SecureArray(ProgramKey.toUtf8()), ContactData(QStringLiteral("f@x.test"), QString()),
        ContactData(QStringLiteral("t@x.test"), QString()), QStringLiteral("Hello"), QStringLiteral("Body"),
        QStringList(), ContactDataList(), ContactDataList(), ContactDataList(), true);
    QVERIFY(!result.success);
    // The gateway took the post: the message may be on its way all the same.
    QVERIFY(result.unconfirmed);
    QCOMPARE(result.message, told);
    QVERIFY(result.callError.isEmpty());
    // A report would go in the background, so counting before this wait could miss it.
    QVERIFY(backgroundSendsFinish());
    QCOMPARE(posts(*m_server).size(), 1);
}

// Changes the gateway host for this test alone; init() writes the fake server's address again
// before the next. An empty document is enough, since sending stops before the post.
void TestSendgridInterface::unreachableGatewayPostsNothing()
{
    // Nothing listens on port 1, so the reachability test fails at once.
    DeploymentConfig::instance().setValue(QStringLiteral("sendgrid/gatewayHost"),
                                          QStringLiteral("127.0.0.1:1"));
    const auto result = SendgridInterface::sendMessage(QCA::SecureArray(ProgramKey.toUtf8()),
                                                       QJsonObject(), true);
    QVERIFY(!result.success);
    QCOMPARE(result.message, QStringLiteral("No Internet"));
    QCOMPARE(m_server->requestCount(), 0);
}

// "Key" here is the name of the configuration entry, not the key of the account. The message names
// it so that the reader knows which entry to fill in, and an empty value counts as missing.
void TestSendgridInterface::missingGatewayHostNamesTheKey()
{
    DeploymentConfig::instance().setValue(QStringLiteral("sendgrid/gatewayHost"), QString());
    const auto result = SendgridInterface::sendMessage(QCA::SecureArray(ProgramKey.toUtf8()),
                                                       QJsonObject(), true);
    QVERIFY(!result.success);
    QVERIFY2(result.message.contains(QStringLiteral("sendgrid/gatewayHost")), qPrintable(result.message));
}

void TestSendgridInterface::keyNeverReachesTheLog()
{
    // A failing status is used because failures write to the log, which is where a key could slip
    // in.
    m_server->setRoute(SendPath, FakeReply::withStatus(500, R"({"response": {"errors": [{"message": "m"}]}})"));
    SendgridInterface::sendEmailMessage(
        QCA::SecureArray(ProgramKey.toUtf8()), ContactData(QStringLiteral("f@x.test"), QString()),
        ContactData(QStringLiteral("t@x.test"), QString()), QStringLiteral("Hello"), QStringLiteral("Body"),
        QStringList(), ContactDataList(), ContactDataList(), ContactDataList(), true);
    // The failure report's lines too.
    QVERIFY(backgroundSendsFinish());
    // With an empty log the loop below would check nothing and still pass.
    QVERIFY(!m_log->lines().isEmpty());
    for (const QString &line : m_log->lines()) {
        // Searches for a part of the key and not for the whole, so a shortened key that still
        // holds this part is found too.
        QVERIFY2(!line.contains(QStringLiteral("programKey")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("reportKey")), qPrintable(line));
    }
}

// The .moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header; without it the class's meta-object code would be missing when linking.
TARN_TEST_MAIN(TestSendgridInterface)
#include "tst_SendgridInterface.moc"
