/*
 * Runs API list loads against a fake HTTP server and checks the reply, the model, the message box
 * and the log they leave behind. A test sets the server's reply, takes the shared request from
 * documentsRequest and passes it to loadApiList, or to fetchApiList where no model is involved.
 * The failure test is driven by a table of replies, with the reason to be told and whether the
 * call itself failed. The server object is shared by the tests, so init resets it and points the
 * configuration at it before a test runs. It also deletes the log file on the desktop, because the
 * log checks read that file whole.
 */
#include "ApiEnvelope.h"
#include "ApiListLoad.h"
#include "CodePlaces.h"
#include "DeploymentConfig.h"
#include "FailedCallReplies.h"
#include "FakeHttpServer.h"
#include "LogCapture.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtCrypto>
#include <QtTest>

// QTest stores table columns as QVariant, so FakeReply has to be a known meta type before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Reads the horizontal header through headerData in column order, so a test can compare both the
// labels and their number with one list.
QStringList headerLabels(const QStandardItemModel &model)
{
    QStringList labels;
    for (int column = 0; column < model.columnCount(); ++column)
        labels.append(model.headerData(column, Qt::Horizontal).toString());
    return labels;
}

// The request that the tests start from; each changes its own copy. The resource and the call
// become the path /api/TrackedDocument/TrackedDocuments. The %1 in failureText is where the reason
// of a failure goes, and the text in what begins the box: "The tracked documents could not be
// read."
TARNCommon::ApiListRequest documentsRequest()
{
    TARNCommon::ApiListRequest request;
    request.resource = QStringLiteral("TrackedDocument");
    request.call = "TrackedDocuments";
    request.timeoutMs = 3000;
    request.debugTitle = QStringLiteral("Error getting Documents");
    request.what = QStringLiteral("The tracked documents");
    request.failureText =
        QStringLiteral("Sorry - I couldn't get Tracked Documents.  Please try again.\n\n%1");
    return request;
}

// The result of open is not looked at: a log file that does not exist reads as an empty string.
// noLogLineUnlessAsked relies on this, since init has removed the file.
QString logFileText()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
               + QStringLiteral("/logfile.txt"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

} // namespace

// A list loaded from the API server into a model, and how a failed load is told.
class TestApiListLoad : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and again before each row of a data table, so no
    // row sees the replies, settings or log lines of the one before.
    void init()
    {
        m_server.reset();
        DeploymentConfig &config = DeploymentConfig::instance();
        config.clear();
        // The request names no host itself; this default leads the call to the fake server. It has
        // to be set after the clear above, which would drop it.
        config.setValue(QStringLiteral("api/defaultHost"), m_server.hostAndPort());
        config.setValue(QStringLiteral("api/signingKey"), QStringLiteral("list-test-key"));
        // A line left by an earlier row could satisfy the search in the log file, and would break
        // the check that nothing was logged.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                      + QStringLiteral("/logfile.txt"));
    }

    // The keys given to loadApiList decide the columns, whatever the order of the members in the
    // JSON. The id is asked for first, so row 0 reads "12", "Manual" and row 1 reads "3",
    // "Poster". The rows keep the server's order and are not sorted by id.
    void rowsFillTheModelInKeyOrder()
    {
        m_server.setDefaultReply(FakeReply::json(ApiEnvelope::success(QJsonArray{
            QJsonObject{{QStringLiteral("name"), QStringLiteral("Manual")},
                        {QStringLiteral("trackableDocumentDbId"), 12}},
            QJsonObject{{QStringLiteral("name"), QStringLiteral("Poster")},
                        {QStringLiteral("trackableDocumentDbId"), 3}}})));
        TARNCommon::ApiListRequest request = documentsRequest();
        // The value holds a blank, so the check on the received query also shows that it survives
        // the encoding in the address.
        request.call.query(QStringLiteral("country"), QStringLiteral("New Zealand"));
        Kalvex::JsonStandardItemModel model;
        // A row from before the load. It has to be gone afterwards: two records give a row count
        // of 2, where appending would give 3.
        model.appendRow(new QStandardItem(QStringLiteral("stale")));

        const TARNCommon::ApiListReply reply = TARNCommon::loadApiList(
            request, &model, {QStringLiteral("trackableDocumentDbId"), QStringLiteral("name")},
            {QStringLiteral("id"), QStringLiteral("Name")});

        QVERIFY(reply.ok);
        QCOMPARE(reply.rows.size(), 2);
        const FakeRequest sent = m_server.lastRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.path, QStringLiteral("/api/TrackedDocument/TrackedDocuments"));
        QCOMPARE(sent.query.queryItemValue(QStringLiteral("country")), QStringLiteral("New Zealand"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.item(0, 0)->text(), QStringLiteral("12"));
        QCOMPARE(model.item(1, 1)->text(), QStringLiteral("Poster"));
        QCOMPARE(headerLabels(model), (QStringList{QStringLiteral("id"), QStringLiteral("Name")}));
    }

    // The filter tests the member "type", which is not among the shown columns. NotEqual keeps the
    // rows whose type differs from "Blower", so C1 (Castle) stays and B1 goes.
    void filtersKeepOnlyMatchingRows()
    {
        m_server.setDefaultReply(FakeReply::json(ApiEnvelope::success(QJsonArray{
            QJsonObject{{QStringLiteral("code"), QStringLiteral("C1")}, {QStringLiteral("type"), QStringLiteral("Castle")}},
            QJsonObject{{QStringLiteral("code"), QStringLiteral("B1")}, {QStringLiteral("type"), QStringLiteral("Blower")}}})));
        Kalvex::JsonStandardItemModel model;
        QVERIFY(TARNCommon::loadApiList(documentsRequest(), &model, {QStringLiteral("code")},
                                        {QStringLiteral("Code")},
                                        {{QStringLiteral("type"), QStringLiteral("Blower"),
                                          Kalvex::JsonStandardItemModel::NotEqual}})
                    .ok);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.item(0, 0)->text(), QStringLiteral("C1"));
    }

    // A row gives the reply, the reason expected in the box and the reply object, and whether
    // callError is to be filled. An answer with a good HTTP status that is refused or unreadable
    // leaves callError empty.
    void failuresAreToldAndEmptyTheModel_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("callError");
        QTest::newRow("refused") << FakeReply::json(QJsonDocument(QJsonObject{
                                         {QStringLiteral("success"), false},
                                         {QStringLiteral("message"), QStringLiteral("No access")}})
                                                                .toJson())
                                 << "No access" << false;
        // The body is quoted after the colon. Here it is empty, so the expected text ends with the
        // colon and a blank.
        QTest::newRow("empty reply") << FakeReply::ok(QByteArray())
                                     << "Invalid Json Response From Server: " << false;
        // The body "oops" is no JSON and the status is 500, so both are told: the body in the
        // message and the status through the call error.
        QTest::newRow("server error") << FakeReply::withStatus(500, "oops")
                                      << "Invalid Json Response From Server: oops" << true;
        // An answer that is not the list asked for.
        QTest::newRow("an object for a list")
            << FakeReply::json(ApiEnvelope::success(QJsonObject{{QStringLiteral("name"), QStringLiteral("Manual")}}))
            << "The server's answer holds no list." << false;
        for (const NotAListReply &notAList : notAListReplies())
            QTest::newRow(qPrintable(notAList.tag)) << notAList.reply << notAList.reason << false;
        // A reply without its list is no list of no rows, and a record is read as the list
        // shows it: one of another form, or without the member the list requires, is not read.
        const QString notRead = QStringLiteral("The server's answer could not be read: its member ");
        QTest::newRow("no list") << FakeReply::json(R"({"success": true})") << notRead + "resource is missing."
                                 << false;
        QTest::newRow("a list that is null") << FakeReply::json(ApiEnvelope::success(QJsonValue::Null))
                                             << notRead + "resource is null, not a list (null)." << false;
        QTest::newRow("a record that is a text")
            << FakeReply::json(ApiEnvelope::success(QJsonArray{QStringLiteral("Manual")}))
            << notRead + R"(resource[0] is a text, not a record ("Manual").)" << false;
        QTest::newRow("a name told as a list")
            << FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{{QStringLiteral("name"), QJsonArray{QStringLiteral("Manual")}}}}))
            << notRead + "resource[0].name is a list, not a value to show." << false;
        QTest::newRow("a record without the name it requires")
            << FakeReply::json(ApiEnvelope::success(QJsonArray{
                   QJsonObject{{QStringLiteral("name"), QStringLiteral("Manual")}},
                   QJsonObject{{QStringLiteral("title"), QStringLiteral("Poster")}}}))
            << notRead + "resource[1].name is missing." << false;
        // An HTTP error status or a redirect fails the load whatever the body says.
        const QJsonArray documents{QJsonObject{{QStringLiteral("name"), QStringLiteral("Manual")}}};
        // The bodies are built around a well-formed list, so a load that looked at the body alone
        // could take one for a success. serverMessage may be empty, which the test handles apart.
        for (const FailedCallReply &failed : failedCallReplies(documents))
            QTest::newRow(qPrintable(failed.tag)) << failed.reply << failed.serverMessage << true;
    }
    // Checks one failed load at the places where it shows: the reply, the emptied model, the
    // message box, the captured log lines and the log file. Where the status failed, the texts are
    // compared by their beginning and the status they contain, otherwise whole.
    void failuresAreToldAndEmptyTheModel()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(bool, callError);
        m_server.setDefaultReply(reply);
        Kalvex::JsonStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("kept")));
        ModalAnswerer answerer;
        // The answer has to be set up before the load, because the box is modal and loadApiList
        // does not return until it is closed.
        answerer.pressButton(QMessageBox::Ok);
        LogCapture log;

        TARNCommon::ApiListRequest request = documentsRequest();
        // The qualified name and the line number ask for an entry in the log file. Without them
        // none is written, as noLogLineUnlessAsked checks.
        request.logQualifiedName = QStringLiteral("ManageConsoleDlg::populateTrainingDocuments");
        request.logLineNumber = 812;
        // Required::Shown makes "name" a member that a record must have. Without that rule the
        // table's record holding only "title" would not be expected to fail with "resource[1].name
        // is missing."
        const TARNCommon::ApiListReply result = TARNCommon::loadApiList(
            request, &model, {QStringLiteral("name")}, {QStringLiteral("Name")}, {},
            {{QStringLiteral("name"), Kalvex::JsonStandardItemModel::Required::Shown}});

        QVERIFY(!result.ok);
        QVERIFY(result.rows.isEmpty());
        // A failed status (any but 2xx, a redirect too) is named after the server's words, as a
        // whole phrase no port can hold.
        const bool failedStatus = reply.status < 200 || reply.status >= 300;
        const QString status = QStringLiteral("HTTP status %1").arg(reply.status);
        if (failedStatus) {
            // Where the body gives no words of the server's, the call error is the reason.
            const QString start = message.isEmpty() ? QStringLiteral("error code: ") : message + QLatin1Char('\n');
            QVERIFY2(result.errorMessage.startsWith(start) && result.errorMessage.contains(status),
                     qPrintable(result.errorMessage));
        } else {
            QCOMPARE(result.errorMessage, message);
        }
        QCOMPARE(!result.callError.isEmpty(), callError);
        // Rows of an earlier load never stand as this one's.
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Information")});
        // The box joins three parts: the sentence made from the request's what, its failureText,
        // and the reason in place of %1.
        const QString told = QStringLiteral("The tracked documents could not be read.\n\n"
                                            "Sorry - I couldn't get Tracked Documents.  Please "
                                            "try again.\n\n") + message;
        QCOMPARE(answerer.seenTexts().size(), 1);
        const QString seen = answerer.seenTexts().value(0);
        // The status in the summary; the address of the call in the details.
        if (failedStatus)
            QVERIFY2(seen.startsWith(message.isEmpty() ? told : told + QLatin1Char('\n')) && seen.contains(status)
                         && !seen.contains(QStringLiteral("://")),
                     qPrintable(seen));
        else
            QCOMPARE(seen, told);
        const QStringList lines = log.lines();
        // The debug title marks the start of the entry in the captured log. The call error and the
        // full error message must be the two lines straight after it, so their order counts too.
        const int first = lines.indexOf(QStringLiteral("Error getting Documents"));
        QVERIFY(first >= 0);
        QCOMPARE(lines.value(first + 1), QStringLiteral("Call Error: ") + result.callError);
        QCOMPARE(lines.value(first + 2), result.errorMessage);
        // The log file gets the first line of the message, so section cuts off what follows the
        // first line break. The two code places are compared as marks, which keeps the check free
        // of actual names and line numbers.
        QVERIFY2(withCodePlacesMarked(logFileText())
                     .contains(QStringLiteral("<place> - <place> - ")
                               + withCodePlacesMarked(message.section(QLatin1Char('\n'), 0, 0))),
                 qPrintable(logFileText()));
    }

    // The load fails on an empty body as in the table above, but documentsRequest sets no log name
    // or line. The box still needs its answer; the log file must stay empty.
    void noLogLineUnlessAsked()
    {
        m_server.setDefaultReply(FakeReply::ok(QByteArray()));
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        QVERIFY(!TARNCommon::fetchApiList(documentsRequest()).ok);
        QVERIFY(logFileText().isEmpty());
    }

private:
    // One server for the whole run. Its replies and recorded requests last until init resets it,
    // so lastRequest speaks of the current test.
    FakeHttpServer m_server;
};

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
TARN_TEST_MAIN(TestApiListLoad)
#include "tst_apilistload.moc"
