/*
 * Drives SendgridInterface against a scripted local gateway and compares what a call returned,
 * which forms it posted, which message boxes it raised and what it wrote to the error list and the
 * log file. A test usually scripts replies for an action on FakeGateway, queues button presses on
 * a ModalAnswerer, makes the call, and then reads back forms, titles and texts. init() gives each
 * test and each data row a new gateway, an empty error list and no log file, while the server, the
 * temporary directory and the log capture last for the whole run. Replies and button presses have
 * to be in place before the call, because the boxes come up while it runs. The wait limit and the
 * recipient pause are process-wide settings, so a test that changes one puts it back before its
 * first check.
 */
#include "TestBudgets.h"
#include "DeploymentConfig.h"
#include "FakeGateway.h"
#include "FakeHttpServer.h"
#include "HttpRequestRunner.h"
#include "LocalTimeZone.h"
#include "LogCapture.h"
#include "ModalAnswerer.h"
#include "SendgridInterface.h"
#include "TestEnvironment.h"
#include "ThreadWorkGuard.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMutex>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QtConcurrent>
#include <QtCrypto>
#include <QtTest>

using Kalvex::ReplyReader;
using Kalvex::SendgridInterface;

namespace {
// The tests compare this text with the posted apikey field, and keyNeverReachesTheLogs() searches
// boxes and logs for it. It must therefore stay a text that no other scripted reply contains by
// chance.
const QString AccountKey = QStringLiteral("SG.accountKeyEEEEEEEEEEEEE.FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");

// Both a scripted reply and the text expected in a box may be built with this helper. As the bytes
// come out the same each time, deleteCampaign_data() can expect the box to quote errorsReply()
// word for word.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Wraps one error object per message, in the order given. errorsReply({"not found"}) gives
// {"response":{"errors":[{"message":"not found"}]}}.
QByteArray errorsReply(const QStringList &messages)
{
    QJsonArray errors;
    for (const QString &message : messages)
        errors.append(QJsonObject{{"message", message}});
    return json({{"response", QJsonObject{{"errors", errors}}}});
}

// The reply that stands for success where the gateway has nothing to hand back, as for a deletion,
// a list fill or a test send. The response member has to be there and be null; a reply that leaves
// it out counts as a failure, as the "no response" row of deleteCampaign_data() shows.
const QByteArray NullResponse = R"({"response": null})";

// Ids run from first to first + count - 1, so neighbouring calls join without a gap. The pages
// campaignsNamed(1, 3), campaignsNamed(4, 3) and campaignsNamed(7, 1) put together equal
// campaignsNamed(1, 7), which lets the paging test check order and completeness with one
// comparison.
QJsonArray campaignsNamed(int first, int count)
{
    QJsonArray campaigns;
    for (int i = first; i < first + count; ++i)
        campaigns.append(QJsonObject{{"id", i}, {"title", QStringLiteral("Campaign %1").arg(i)}});
    return campaigns;
}

// Ids follow the position in names, starting at 100, so the fourth name gets 103. The deletion
// tests read the posted listId values back and tell from them which names were chosen and in what
// order.
QJsonArray listsNamed(const QStringList &names)
{
    QJsonArray lists;
    for (int i = 0; i < names.size(); ++i)
        lists.append(QJsonObject{{"id", 100 + i}, {"name", names.at(i)}});
    return lists;
}
} // namespace

// QTest::addColumn and QFETCH carry values in a QVariant, which needs FakeReply to be a known
// meta-type. The declaration has to stand at global scope before the first such column; the
// QList<FakeReply> column is covered by it as well.
Q_DECLARE_METATYPE(FakeReply)

class TestSendgridCampaigns : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these four by name: initTestCase() runs once before the first test, init() and
    // cleanup() around each test function and each of its data rows, and cleanupTestCase() once at
    // the end.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // listings and deletions
    void campaignsArePagedUntilAShortPage();
    void fullLastPageAsksForOneMore();
    void onePageWhenAPageIsGiven();
    // A slot whose name ends in _data is not run as a test. Qt Test calls it to fill the table for
    // the slot with the rest of the name, which then runs once per row.
    void failedLaterPageGivesNoShortList_data();
    void failedLaterPageGivesNoShortList();
    void listingPageWithErrorsIsNotRead_data();
    void listingPageWithErrorsIsNotRead();
    void endlessFullPagesStopWithAnError();
    void contactListsAreListed();
    void contactListingThatCannotBeReadFails();
    void deleteCampaign_data();
    void deleteCampaign();
    void failedListDeletionLogsTheNameAsItStands_data();
    void failedListDeletionLogsTheNameAsItStands();
    void deletingAListLinkedToACampaign_data();
    void deletingAListLinkedToACampaign();
    void oldestListsAreChosenByTheDateInTheirNames();
    void listDatesInThisComputersClockChangeAreKept();
    void atMostTenListsAreChosen();
    void cancelDeletesNothing();
    void noListOfTheKindAsksNothing();
    void noListIsDeletedOverAListingWithErrors_data();
    void noListIsDeletedOverAListingWithErrors();
    void listingFromAWorkerThread();
    void failedListingOnAWorkerThreadShowsItsBoxOnTheGuiThread();
    void keyNeverReachesTheLogs();

    // campaign sending
    void recipientsGoInBatchesOf500_data();
    void recipientsGoInBatchesOf500();
    void recipientErrorsExceptDuplicatesAreListed();
    void recipientRepliesThatNameAFailure_data();
    void recipientRepliesThatNameAFailure();
    void recipientRepliesThatConfirmNothing_data();
    void recipientRepliesThatConfirmNothing();
    void repliesAreQuotedWhole_data();
    void repliesAreQuotedWhole();
    void campaignIsCreatedTestedAndScheduled();
    void idsKeepTheirWidth_data();
    void idsKeepTheirWidth();
    void noAfterTheTestStopsTheRun();
    void eachFailedStepGivesItsErrorLine_data();
    void sendsOfUnknownOutcome_data();
    void sendsOfUnknownOutcome();
    void eachFailedStepGivesItsErrorLine();
    void listLimitDeletesOldListsAndRunsAgain();
    void recipientsPostIsNeverRepeated_data();
    void recipientsPostIsNeverRepeated();
    void readsKeepTheirSecondAttempt();
    void deletionsOfUnknownOutcomeArePostedOnce_data();
    void deletionsOfUnknownOutcomeArePostedOnce();
    void createStepsOfUnknownOutcomeArePostedOnce_data();
    void createStepsOfUnknownOutcomeArePostedOnce();
    void errorLines();

private:
    // Writes to *result without a check, so result must not be null. outcome may be left null by a
    // test that looks at the plain result only.
    QStringList runCampaign(bool *result, SendgridInterface::CampaignOutcome *outcome = nullptr);
    // Has to be called before a test scripts its own failing step, since the later script for an
    // action is the one that counts.
    void scriptSuccessfulSteps();
    // Adds two people, the gateway answering with {"response": response}; the ids it gave.
    QStringList addTwoRecipients(const QByteArray &response);

    // Created in initTestCase() and deleted in cleanupTestCase(). Between tests it is reset, not
    // replaced.
    FakeHttpServer *m_server = nullptr;
    // Cleared in init(), so the lines it holds during a test come from that test or row.
    LogCapture *m_log = nullptr;
    // Built on m_server in init() and deleted in cleanup(), so neither scripted replies nor
    // recorded forms pass from one test or row to the next.
    FakeGateway *m_gateway = nullptr;
    QTemporaryDir *m_dir = nullptr;
    // Named after the test function, so the data rows of one test share the path. init() removes
    // the file before each of them.
    QString m_logFile;
    // Handed by pointer to the calls, which append to it and leave earlier entries in place. The
    // size checks rely on init() having emptied it.
    QStringList m_errors;
};

// The server has to exist before the first init(), which resets it, builds the gateway on it and
// puts its host and port into the configuration.
void TestSendgridCampaigns::initTestCase()
{
    // The second's pause before each batch of recipients is measured in one test only.
    SendgridInterface::setRecipientPauseStepMsForTesting(0);
    m_server = new FakeHttpServer;
    m_dir = new QTemporaryDir;
    m_log = new LogCapture;
}

// Releases what initTestCase() made, in reverse order, with the server last. No gateway is left on
// the server by then, since cleanup() deletes it after each test.
void TestSendgridCampaigns::cleanupTestCase()
{
    delete m_log;
    delete m_dir;
    delete m_server;
}

// The server is reset first and the new gateway is built on it afterwards.
// recipientsGoInBatchesOf500() puts a handler of its own on the server, which must not answer the
// posts of the next test.
void TestSendgridCampaigns::init()
{
    m_server->reset();
    m_gateway = new FakeGateway(m_server);
    // The configuration is one shared instance, so values from an earlier test are cleared first.
    // The gateway host then points at the fake server, which is where the calls under test send
    // their posts.
    DeploymentConfig::instance().clear();
    DeploymentConfig::instance().setValue(QStringLiteral("sendgrid/gatewayHost"), m_server->hostAndPort());
    // currentTestFunction() gives the function's name without the data row. Removing the file is
    // what lets a test compare the whole content, or its very beginning, in each row.
    m_logFile = m_dir->filePath(QStringLiteral("%1.log").arg(QTest::currentTestFunction()));
    QFile::remove(m_logFile);
    m_errors.clear();
    m_log->clear();
}

// Qt Test calls this after a failed test too. A failing QVERIFY or QCOMPARE returns from the test
// function at once, so the gateway could not be released reliably at the end of the test itself.
void TestSendgridCampaigns::cleanup()
{
    delete m_gateway;
    m_gateway = nullptr;
}

// ----- listings and deletions -----

void TestSendgridCampaigns::campaignsArePagedUntilAShortPage()
{
    // With a page size of 3 the first two replies are full pages and the third, with one campaign,
    // is short. The short page ends the listing, so three requests and seven campaigns are
    // expected.
    m_gateway->script(QStringLiteral("getAllCampaigns"),
                      {FakeReply::json(json({{"response", QJsonObject{{"result", campaignsNamed(1, 3)}}}})),
                       FakeReply::json(json({{"response", QJsonObject{{"result", campaignsNamed(4, 3)}}}})),
                       FakeReply::json(json({{"response", QJsonObject{{"result", campaignsNamed(7, 1)}}}}))});
    // A page number of -1 asks for the whole listing, page after page. onePageWhenAPageIsGiven()
    // passes 1 at the same place and gets that page alone.
    const QJsonArray campaigns = SendgridInterface::getAllCampaigns(
        3, -1, QCA::SecureArray(AccountKey.toUtf8()), m_logFile, &m_errors);
    QCOMPARE(campaigns, campaignsNamed(1, 7));
    const QList<QUrlQuery> forms = m_gateway->forms(QStringLiteral("getAllCampaigns"));
    QCOMPARE(forms.size(), 3);
    // Pages count from 0, so the three forms carry pageToGet 0, 1 and 2. Comparing by position
    // pins down the order of the fields as well as their values.
    for (int page = 0; page < 3; ++page) {
        const auto items = forms.at(page).queryItems(QUrl::FullyDecoded);
        QCOMPARE(items.size(), 4);
        QCOMPARE(items.at(0), qMakePair(QStringLiteral("action"), QStringLiteral("getAllCampaigns")));
        QCOMPARE(items.at(1), qMakePair(QStringLiteral("apikey"), AccountKey));
        QCOMPARE(items.at(2), qMakePair(QStringLiteral("numOnPage"), QStringLiteral("3")));
        QCOMPARE(items.at(3), qMakePair(QStringLiteral("pageToGet"), QString::number(page)));
    }
    QVERIFY(m_errors.isEmpty());
}

// A page with three campaigns out of three does not tell whether more follow, so a second request
// has to be made. Its empty result ends the listing as complete, with the three campaigns kept.
void TestSendgridCampaigns::fullLastPageAsksForOneMore()
{
    m_gateway->script(QStringLiteral("getAllCampaigns"),
                      {FakeReply::json(json({{"response", QJsonObject{{"result", campaignsNamed(1, 3)}}}})),
                       FakeReply::json(json({{"response", QJsonObject{{"result", QJsonArray()}}}}))});
    const QJsonArray campaigns = SendgridInterface::getAllCampaigns(
        3, -1, QCA::SecureArray(AccountKey.toUtf8()), m_logFile, &m_errors);
    QCOMPARE(campaigns.size(), 3);
    QCOMPARE(m_gateway->forms(QStringLiteral("getAllCampaigns")).size(), 2);
    // The log gets this line although the listing succeeded and its three campaigns are returned.
    QVERIFY(m_log->contains(QStringLiteral("ERROR!  Response was:")));
}

void TestSendgridCampaigns::onePageWhenAPageIsGiven()
{
    // The page is full, yet one request must do: when a page is asked for by number, its length
    // says nothing about going on. The scripted reply would serve a second request too, which the
    // count of forms below would show.
    m_gateway->script(QStringLiteral("getAllCampaigns"),
                      json({{"response", QJsonObject{{"result", campaignsNamed(4, 3)}}}}));
    const QJsonArray campaigns = SendgridInterface::getAllCampaigns(
        3, 1, QCA::SecureArray(AccountKey.toUtf8()), m_logFile, &m_errors);
    QCOMPARE(campaigns, campaignsNamed(4, 3));
    const QList<QUrlQuery> forms = m_gateway->forms(QStringLiteral("getAllCampaigns"));
    QCOMPARE(forms.size(), 1);
    QCOMPARE(forms.first().queryItemValue(QStringLiteral("pageToGet")), QStringLiteral("1"));
}

// The rows break the second page in three ways: by the HTTP status, by a body that is no JSON, and
// by JSON whose response has no result. errorPart separates the transport failure from replies
// that arrived but could not be used.
void TestSendgridCampaigns::failedLaterPageGivesNoShortList_data()
{
    QTest::addColumn<FakeReply>("secondPage");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("transport error") << FakeReply::withStatus(500, "down") << "error code:";
    QTest::newRow("not json") << FakeReply::ok("<html>Gateway timeout</html>") << "could not be used";
    QTest::newRow("no result") << FakeReply::json(R"({"response": {}})") << "could not be used";
}

// The three campaigns of the first page could pass for a complete listing if they were handed
// back. The test asks for an empty array, one error entry and one box instead, so that a caller
// never takes a part for the whole.
void TestSendgridCampaigns::failedLaterPageGivesNoShortList()
{
    QFETCH(FakeReply, secondPage);
    QFETCH(QString, errorPart);
    m_gateway->script(QStringLiteral("getAllCampaigns"),
                      {FakeReply::json(json({{"response", QJsonObject{{"result", campaignsNamed(1, 3)}}}})),
                       secondPage});
    // Queued before the call, because the box comes up while getAllCampaigns() is still running
    // and has to be answered for it to return.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    const QJsonArray campaigns = SendgridInterface::getAllCampaigns(
        3, -1, QCA::SecureArray(AccountKey.toUtf8()), m_logFile, &m_errors);
    QVERIFY(campaigns.isEmpty());
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().contains(errorPart), qPrintable(m_errors.first()));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Get Campaigns Error")});
    // What was not read, the listing's own words and the reason, in one box.
    const QString told = answerer.seenTexts().value(0) + answerer.seenDetails().value(0);
    QVERIFY2(told.startsWith(QStringLiteral("The campaigns could not be read.\n\n"
                                            "Error getting Campaigns from Sendgrid.  Aborting.\n")),
             qPrintable(told));
    QVERIFY2(told.contains(errorPart), qPrintable(told));
    QFile log(m_logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // init() removed the file, so a match at the very start also shows that this entry is the
    // first thing the call wrote. The reason after the colon differs by row and is left out.
    QVERIFY(log.readAll().startsWith("\nThere was an error getting all Campaigns: "));
}

// A page that came with SendGrid's errors is a listing that was not read, not its last page:
// nothing of it is handed back as the whole, and the one box says why.
void TestSendgridCampaigns::listingPageWithErrorsIsNotRead_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<FakeReply>>("pages");
    // Counts the posts that are expected before the listing gives up. It is 2 where the second
    // page brings the errors and 1 where the first reply does.
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("what");
    // Expected twice: as the one entry of the error list, word for word, and somewhere inside the
    // box text.
    QTest::addColumn<QString>("reason");
    const QJsonArray rateLimited{QJsonObject{{"message", "rate limit reached"}}};
    // The third page is scripted so that going on would be noticed. If the errors on page two were
    // passed over, a third request would be counted and a campaign would come back.
    QTest::newRow("campaigns: a later page with errors only")
        << "getAllCampaigns"
        << QList<FakeReply>{FakeReply::json(json({{"response", QJsonObject{{"result", campaignsNamed(1, 3)}}}})),
                            FakeReply::json(json({{"response", QJsonObject{{"errors", rateLimited}}}})),
                            FakeReply::json(json({{"response", QJsonObject{{"result", campaignsNamed(4, 1)}}}}))}
        << 2 << "Get Campaigns Error" << "The campaigns" << "rate limit reached";
    // Two campaigns on a page of three would normally end the listing with success. Here the
    // errors member alone shows that the short page is not the last one.
    QTest::newRow("campaigns: a short page with errors")
        << "getAllCampaigns"
        << QList<FakeReply>{FakeReply::json(json(
               {{"response", QJsonObject{{"result", campaignsNamed(1, 2)}, {"errors", rateLimited}}}}))}
        << 1 << "Get Campaigns Error" << "The campaigns" << "rate limit reached";
    // An error without a message of its own is told as the gateway wrote it.
    QTest::newRow("campaigns: an error without a message")
        << "getAllCampaigns"
        << QList<FakeReply>{FakeReply::json(json(
               {{"response", QJsonObject{{"result", campaignsNamed(1, 3)},
                                         {"errors", QJsonArray{QJsonObject{{"field", "page_size"}}}}}}}))}
        << 1 << "Get Campaigns Error" << "The campaigns" << R"({"field":"page_size"})";
    // The contact listing has no pages, so this single reply decides. Its lists are readable, but
    // they must not be returned next to an error.
    QTest::newRow("contact lists with errors")
        << "getAllContactLists"
        << QList<FakeReply>{FakeReply::json(json(
               {{"response", QJsonObject{{"lists", listsNamed({QStringLiteral("A")})}, {"errors", rateLimited}}}}))}
        << 1 << "Get Lists Error" << "The contact lists" << "rate limit reached";
    // The gateway tells a failure in other shapes too: a text, an object.
    QTest::newRow("contact lists with errors as a text")
        << "getAllContactLists"
        << QList<FakeReply>{FakeReply::json(json(
               {{"response", QJsonObject{{"lists", listsNamed({QStringLiteral("A - Party")})},
                                         {"errors", "rate limit reached"}}}}))}
        << 1 << "Get Lists Error" << "The contact lists" << "rate limit reached";
    // The message is taken out of a lone object just as it is from an object inside an array, so
    // the expected reason is the bare text.
    QTest::newRow("contact lists with errors as an object")
        << "getAllContactLists"
        << QList<FakeReply>{FakeReply::json(json(
               {{"response", QJsonObject{{"lists", listsNamed({QStringLiteral("A - Party")})},
                                         {"errors", QJsonObject{{"message", "rate limit reached"}}}}}}))}
        << 1 << "Get Lists Error" << "The contact lists" << "rate limit reached";
    // The text stands directly under errors, without an object or a message member around it, and
    // is expected as the reason unchanged.
    QTest::newRow("campaigns: errors as a text")
        << "getAllCampaigns"
        << QList<FakeReply>{FakeReply::json(json(
               {{"response", QJsonObject{{"result", campaignsNamed(1, 2)}, {"errors", "rate limit reached"}}}}))}
        << 1 << "Get Campaigns Error" << "The campaigns" << "rate limit reached";
    // With no message to show, the object itself is quoted as compact JSON. The result is the same
    // text as for the array that holds this object.
    QTest::newRow("campaigns: errors as an object without a message")
        << "getAllCampaigns"
        << QList<FakeReply>{FakeReply::json(json(
               {{"response", QJsonObject{{"result", campaignsNamed(1, 2)}, {"errors", QJsonObject{{"field", "page_size"}}}}}}))}
        << 1 << "Get Campaigns Error" << "The campaigns" << R"({"field":"page_size"})";
}

void TestSendgridCampaigns::listingPageWithErrorsIsNotRead()
{
    QFETCH(QString, action);
    QFETCH(QList<FakeReply>, pages);
    QFETCH(int, requests);
    QFETCH(QString, title);
    QFETCH(QString, what);
    QFETCH(QString, reason);
    // The pages answer the posts of this action in the order given, so the first post gets
    // pages.at(0) and the next one pages.at(1).
    m_gateway->script(action, pages);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    const QCA::SecureArray key(AccountKey.toUtf8());
    // One test body serves both listings, and the action in the row picks the call. The page size
    // of 3 matters to the campaign rows, whose pages are full or short by that measure.
    const QJsonArray items = action == QLatin1String("getAllCampaigns")
                                 ? SendgridInterface::getAllCampaigns(3, -1, key, m_logFile, &m_errors)
                                 : SendgridInterface::getAllContactLists(key, m_logFile, &m_errors);
    QVERIFY2(items.isEmpty(), QJsonDocument(items).toJson().constData());
    QCOMPARE(m_gateway->forms(action).size(), requests);
    // The entry in the error list is the bare reason, while the box puts an introduction before
    // it. This is why the entry is compared whole and the box text in parts.
    QCOMPARE(m_errors, QStringList{reason});
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    const QString told = answerer.seenTexts().value(0);
    QVERIFY2(told.startsWith(what + QStringLiteral(" could not be read.\n\n")), qPrintable(told));
    QVERIFY2(told.contains(reason), qPrintable(told));
    // A listing that could not be read is shown as a warning, and just once.
    QCOMPARE(answerer.seenIcons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
}

void TestSendgridCampaigns::endlessFullPagesStopWithAnError()
{
    // A gateway that answers the same full page whatever is asked: the listing stops after
    // 1000 pages with the listing's error, not after ever more requests.
    m_gateway->script(QStringLiteral("getAllCampaigns"),
                      json({{"response", QJsonObject{{"result", campaignsNamed(1, 1)}}}}));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    const QJsonArray campaigns = SendgridInterface::getAllCampaigns(
        1, -1, QCA::SecureArray(AccountKey.toUtf8()), m_logFile, &m_errors);
    // Pages had been read without a fault until the limit was reached, yet nothing of them is
    // returned, because the listing has no proven end.
    QVERIFY(campaigns.isEmpty());
    const QList<QUrlQuery> forms = m_gateway->forms(QStringLiteral("getAllCampaigns"));
    QCOMPARE(forms.size(), 1000);
    // Pages count from 0, so the thousandth request asks for page 999. With a page size of 1, the
    // one scripted campaign fills each page, and no short page can end the run earlier.
    QCOMPARE(forms.last().queryItemValue(QStringLiteral("pageToGet")), QStringLiteral("999"));
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().contains(QStringLiteral("after 1000 pages")), qPrintable(m_errors.first()));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Get Campaigns Error")});
}

void TestSendgridCampaigns::contactListsAreListed()
{
    // The same array is scripted and expected, so the comparison covers ids, names and order
    // together.
    const QJsonArray lists = listsNamed({QStringLiteral("A"), QStringLiteral("B")});
    m_gateway->script(QStringLiteral("getAllContactLists"), json({{"response", QJsonObject{{"lists", lists}}}}));
    QCOMPARE(SendgridInterface::getAllContactLists(QCA::SecureArray(AccountKey.toUtf8()), m_logFile,
                                                   &m_errors),
             lists);
    QVERIFY(m_errors.isEmpty());
    const auto items = m_gateway->forms(QStringLiteral("getAllContactLists")).first().queryItems(QUrl::FullyDecoded);
    // Two fields and no more: unlike getAllCampaigns, this action is posted without a page size or
    // a page number.
    QCOMPARE(items, (QList<QPair<QString, QString>>{{"action", "getAllContactLists"}, {"apikey", AccountKey}}));
}

void TestSendgridCampaigns::contactListingThatCannotBeReadFails()
{
    // The reply arrives without a transport failure, but its body is no JSON. The box has to quote
    // that body, since it is the one hint the user gets about what the gateway answered.
    m_gateway->script(QStringLiteral("getAllContactLists"), {FakeReply::ok("Specified nonsense")});
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QVERIFY(SendgridInterface::getAllContactLists(QCA::SecureArray(AccountKey.toUtf8()), m_logFile, &m_errors)
                .isEmpty());
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Get Lists Error")});
    const QString told = answerer.seenTexts().value(0);
    QVERIFY2(told.startsWith(QStringLiteral("The contact lists could not be read.\n\n"
                                            "Error getting lists from Sendgrid.  Aborting.\n")),
             qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("Specified nonsense")), qPrintable(told));
    QCOMPARE(m_errors.size(), 1);
}

void TestSendgridCampaigns::deleteCampaign_data()
{
    // Each row states the outcome in three places: the returned value, the box and the log file.
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("deleted");
    // Empty where no box is expected. A text that ends in "error code: " is compared as a
    // beginning only, because what follows it is not fixed by the row.
    QTest::addColumn<QString>("boxText");
    // The whole content of the log file, leading line break included. An empty text means that
    // nothing may have been logged.
    QTest::addColumn<QString>("logText");

    // A response that is present and null is the confirmation, so there is neither a box nor a log
    // entry.
    QTest::newRow("response null") << FakeReply::json(NullResponse) << true << QString() << QString();
    // The reply is valid JSON but has no response member, so the deletion is not confirmed. The
    // box quotes the bytes as they came: the blank after the colon would be gone if the reply had
    // been parsed and written out again in compact form.
    QTest::newRow("no response") << FakeReply::json(R"({"status": 1})") << false
                                 << "There was an error...\n{\"status\": 1}" << "\nError deleting campaign: 5.\n";
    // Expected and scripted text come from the same helper call, so the quotation in the box is
    // compared byte for byte.
    QTest::newRow("errors") << FakeReply::json(errorsReply({"not found"})) << false
                            << "There was an error...\n" + QString::fromUtf8(errorsReply({"not found"}))
                            << "\nError deleting campaign: 5.\n";
    // A gateway error leaves open whether the campaign went: the user is told what to check.
    QTest::newRow("transport error") << FakeReply::withStatus(502, "bad gateway") << false
                                     << "Deleting campaign 5 was not confirmed: no answer said whether it "
                                        "arrived, so it may have been done all the same.  Check the "
                                        "gateway's campaign list before you try again.\n\nerror code: "
                                     << "\nThere was an error deleting campaign 5: bad gateway\n";
}

void TestSendgridCampaigns::deleteCampaign()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, deleted);
    QFETCH(QString, boxText);
    QFETCH(QString, logText);
    m_gateway->script(QStringLiteral("deleteCampaign"), {reply});
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QCOMPARE(SendgridInterface::deleteCampaign(5, QCA::SecureArray(AccountKey.toUtf8()), &m_errors, m_logFile),
             deleted);
    const auto items = m_gateway->forms(QStringLiteral("deleteCampaign")).first().queryItems(QUrl::FullyDecoded);
    // The fields are compared in order: the action first, then the campaign's id as decimal text,
    // and the key last.
    QCOMPARE(items, (QList<QPair<QString, QString>>{{"action", "deleteCampaign"}, {"campaignId", "5"}, {"apikey", AccountKey}}));
    // One post in each row, the 502 included. A deletion that may already have been carried out is
    // not sent again.
    QCOMPARE(m_gateway->actions(), QStringList{QStringLiteral("deleteCampaign")});
    // value(0) gives an empty text when no box was shown, so a missing box fails this check with a
    // message instead of reading past the end of the list.
    if (boxText.endsWith(QLatin1String("error code: ")))
        QVERIFY2(answerer.seenTexts().value(0).startsWith(boxText), qPrintable(answerer.seenTexts().value(0)));
    else
        QCOMPARE(answerer.seenTexts(), boxText.isEmpty() ? QStringList() : QStringList{boxText});
    // The rows without a box are settled by the comparison of the texts above, where an empty list
    // is expected.
    if (!boxText.isEmpty())
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Delete Campaign Error")});
    QFile log(m_logFile);
    // The result of open() is left unchecked on purpose of the first row, where nothing is logged
    // and there may be no file. readAll() then gives no bytes, which equals the row's empty
    // logText.
    log.open(QIODevice::ReadOnly);
    QCOMPARE(QString::fromUtf8(log.readAll()), logText);
}

void TestSendgridCampaigns::failedListDeletionLogsTheNameAsItStands_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("logText");
    // The list's name comes from the gateway; its "%1" is text like any other.
    QTest::newRow("no response") << FakeReply::json(R"({"status": 1})")
                                 << "\nError deleting list: Promo %1 %2 (9).\n";
    // The same name is expected in the line for a transport failure, which is worded differently
    // from the line for a reply that did not confirm.
    QTest::newRow("gateway error") << FakeReply::withStatus(502, "bad gateway")
                                   << "\nThere was an error deleting list Promo %1 %2 (9): bad gateway\n";
}

void TestSendgridCampaigns::failedListDeletionLogsTheNameAsItStands()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, logText);
    m_gateway->script(QStringLiteral("deleteContactList"), {reply});
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // If a message that already holds this name went through another arg() call, the id 9 would
    // replace the name's own %1. The expected lines keep both markers and add the id in brackets
    // after the name.
    QVERIFY(!SendgridInterface::deleteContactList(9, QStringLiteral("Promo %1 %2"),
                                                  QCA::SecureArray(AccountKey.toUtf8()), &m_errors,
                                                  m_logFile));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Delete List Error")});
    QFile log(m_logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()), logText);
}

// The two rows are the two answers to the question whether the campaign should go as well.
void TestSendgridCampaigns::deletingAListLinkedToACampaign_data()
{
    QTest::addColumn<bool>("deleteTheCampaign");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestSendgridCampaigns::deletingAListLinkedToACampaign()
{
    QFETCH(bool, deleteTheCampaign);
    // The campaign to delete is known from this sentence alone: 77 before the colon is posted as
    // campaignId, and the title after it is shown in the question. The angle brackets in the title
    // test how it is put into markup.
    const QString linked = QStringLiteral(
        "This List is being used in a campaign and cannot be deleted. The campaign(s) using the List are: 77 :Summer <Sale>");
    // The sentence comes as the second error, so looking at the first one would miss it. The
    // second reply confirms the list's deletion when it is posted again after the campaign has
    // gone.
    m_gateway->script(QStringLiteral("deleteContactList"),
                      {FakeReply::json(errorsReply({"other problem", linked})), FakeReply::json(NullResponse)});
    m_gateway->script(QStringLiteral("deleteCampaign"), NullResponse);
    ModalAnswerer answerer;
    // The Ok press is for the box that follows a No. In the Yes row it stays unused, since that
    // row shows one box only.
    answerer.pressButton(deleteTheCampaign ? QMessageBox::Yes : QMessageBox::No);
    answerer.pressButton(QMessageBox::Ok);
    // Both answers give true. After a No the list still exists, but the caller is to carry on with
    // its next list, as the title "Trying Next List" says.
    QVERIFY(SendgridInterface::deleteContactList(12, QStringLiteral("Party 20240101 120000"),
                                                 QCA::SecureArray(AccountKey.toUtf8()), &m_errors,
                                                 m_logFile));
    QCOMPARE(answerer.seenTitles().value(0), QStringLiteral("List linked to Campaign"));
    // The names are set in bold by markup, so the title's own brackets have to arrive as &lt; and
    // &gt;. Left as they were, <Sale> would be read as a tag and vanish from the question.
    QCOMPARE(answerer.seenTexts().value(0),
             QStringLiteral("The list <b>Party 20240101 120000</b> is linked to campaign <b>Summer &lt;Sale&gt;</b>.\n\nDelete Campaign and list?"));
    // Yes leads to three posts: the deletion that is refused, the campaign's deletion, and the
    // list's deletion once more.
    if (deleteTheCampaign) {
        QCOMPARE(m_gateway->actions(),
                 (QStringList{"deleteContactList", "deleteCampaign", "deleteContactList"}));
        QCOMPARE(m_gateway->forms(QStringLiteral("deleteCampaign")).first().queryItemValue(QStringLiteral("campaignId")),
                 QStringLiteral("77"));
        QCOMPARE(answerer.seenTitles().size(), 1);
    } else {
        // After a No nothing but the first, refused deletion has been posted, so neither the
        // campaign nor the list is touched again.
        QCOMPARE(m_gateway->actions(), QStringList{"deleteContactList"});
        QCOMPARE(answerer.seenTitles().value(1), QStringLiteral("Trying Next List"));
    }
    QCOMPARE(m_gateway->forms(QStringLiteral("deleteContactList")).first().queryItemValue(QStringLiteral("listId")),
             QStringLiteral("12"));
}

// With the computer in Sydney, a list named at a time its clock skips (02:00 to 03:00 on
// 4 October 2026) is chosen by that time, between the lists named before and after it, not
// taken for an undated list.
void TestSendgridCampaigns::listDatesInThisComputersClockChangeAreKept()
{
    // A named object, so that the zone applies to the rest of the test and not just to this
    // statement.
    const LocalTimeZone zone("Australia/Sydney");
    // Position sets the ids: 100 for 02:30, 101 for 03:30 and 102 for 01:30. On this day the clock
    // jumps from 02:00 to 03:00, so 02:30 is no valid local time.
    const QStringList names{QStringLiteral("Promo 20261004 023000 - Party"),
                            QStringLiteral("Promo 20261004 033000 - Party"),
                            QStringLiteral("Promo 20261004 013000 - Party")};
    m_gateway->script(QStringLiteral("getAllContactLists"),
                      json({{"response", QJsonObject{{"lists", listsNamed(names)}}}}));
    m_gateway->script(QStringLiteral("deleteContactList"), NullResponse);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    QVERIFY(SendgridInterface::deleteContactListsByName(QStringLiteral(" - Party"), QCA::SecureArray(AccountKey.toUtf8()),
                                                        &m_errors, m_logFile));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Delete List")});
    QStringList deletedIds;
    for (const QUrlQuery &form : m_gateway->forms(QStringLiteral("deleteContactList")))
        deletedIds.append(form.queryItemValue(QStringLiteral("listId")));
    // By time the order is 01:30, 02:30, 03:30, which is 102, 100, 101. If 02:30 were taken for no
    // date at all, its list would go first, as undated lists do, and the order would be 100, 102,
    // 101.
    QCOMPARE(deletedIds, (QStringList{"102", "100", "101"}));
}

void TestSendgridCampaigns::oldestListsAreChosenByTheDateInTheirNames()
{
    // By position the ids are 100 for 10:15, 101 for the list from 2023, 102 for 09:30, 103 for
    // the undated name and 104 for the one whose ending is in capitals. The undated name carries
    // tags and an ampersand to test that names are shown as written.
    const QStringList names{QStringLiteral("School Holidays 20240301 101500 - Party"),
                            QStringLiteral("Reminder 20230101 080000 - Party"),
                            QStringLiteral("School Holidays 20240301 093000 - Party"),
                            QStringLiteral("Old <b>list</b> & co - Party"),
                            QStringLiteral("Another 20200101 000000 - PARTY")};
    m_gateway->script(QStringLiteral("getAllContactLists"),
                      json({{"response", QJsonObject{{"lists", listsNamed(names)}}}}));
    m_gateway->script(QStringLiteral("deleteContactList"), NullResponse);
    ModalAnswerer answerer;
    // The question as the user reads it: its lines, each without the blanks around it.
    QStringList readLines;
    // A handler is used instead of a queued button, because the text has to be read from the box
    // while it is open. It then has to press Yes itself, as the call waits for an answer.
    answerer.handle([&readLines](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        QVERIFY(box);
        // Renders the text the way the box does, as markup or as plain text by the box's own
        // format. A <b> that is still visible afterwards came from a list's name and was escaped,
        // while the tags of the question itself have turned into layout.
        QTextDocument shown;
        if (box->textFormat() == Qt::RichText)
            shown.setHtml(box->text());
        else
            shown.setPlainText(box->text());
        // Blank lines are dropped and the rest trimmed, so the comparison depends on the words and
        // their order and not on spacing.
        for (const QString &line : shown.toPlainText().split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                readLines << line.trimmed();
        UserDuringWork::click(box->button(QMessageBox::Yes));
    });
    QVERIFY(SendgridInterface::deleteContactListsByName(QStringLiteral(" - Party"), QCA::SecureArray(AccountKey.toUtf8()),
                                                        &m_errors, m_logFile));
    // Five choices: the undated list first, then by age (09:30 before 10:15), and one empty
    // choice since only four names end with the ending (letter case counts). The names read as
    // written; the question's own markup reads as breaks and bold, not as tags.
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Delete List")});
    QCOMPARE(readLines, (QStringList{QStringLiteral("I am going to delete the lists named:"),
                                     QStringLiteral("Old <b>list</b> & co - Party"),
                                     QStringLiteral("Reminder 20230101 080000 - Party"),
                                     QStringLiteral("School Holidays 20240301 093000 - Party"),
                                     QStringLiteral("School Holidays 20240301 101500 - Party"),
                                     QStringLiteral("."),
                                     QStringLiteral("Delete and continue process (Yes) or abort whole process for you "
                                                    "to delete manually (Cancel)."),
                                     QStringLiteral("LET VAREK KNOW IF THIS HAS DONE THE RIGHT THING OR NOT AS IT'S "
                                                    "UNTESTED CODE")}));
    // Forms come back in the order they were posted, so this checks that the lists are deleted in
    // the order the question showed them: 103, 101, 102, 100.
    QStringList deletedIds;
    for (const QUrlQuery &form : m_gateway->forms(QStringLiteral("deleteContactList")))
        deletedIds.append(form.queryItemValue(QStringLiteral("listId")));
    QCOMPARE(deletedIds, (QStringList{"103", "101", "102", "100"}));
}

void TestSendgridCampaigns::atMostTenListsAreChosen()
{
    QStringList names;
    // i + 10 gives the day, so the names run from 10 to 21 January 2024 and are in order of age
    // already. Of the ids 100 to 111 the ten oldest are 100 to 109.
    for (int i = 0; i < 12; ++i)
        names.append(QStringLiteral("Run 202401%1 120000 - Party").arg(i + 10));
    m_gateway->script(QStringLiteral("getAllContactLists"),
                      json({{"response", QJsonObject{{"lists", listsNamed(names)}}}}));
    m_gateway->script(QStringLiteral("deleteContactList"), NullResponse);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    QVERIFY(SendgridInterface::deleteContactListsByName(QStringLiteral(" - Party"), QCA::SecureArray(AccountKey.toUtf8()),
                                                        &m_errors, m_logFile));
    const QList<QUrlQuery> deletions = m_gateway->forms(QStringLiteral("deleteContactList"));
    // Twelve names match, and the two youngest are left alone, so one confirmation covers ten
    // deletions at most.
    QCOMPARE(deletions.size(), 10);
    QCOMPARE(deletions.first().queryItemValue(QStringLiteral("listId")), QStringLiteral("100"));
    QCOMPARE(deletions.last().queryItemValue(QStringLiteral("listId")), QStringLiteral("109"));
}

// The list matches the ending, so the question does come up, and the user's answer is what
// prevents the deletion.
void TestSendgridCampaigns::cancelDeletesNothing()
{
    m_gateway->script(QStringLiteral("getAllContactLists"),
                      json({{"response", QJsonObject{{"lists", listsNamed({QStringLiteral("x - Party")})}}}}));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Cancel);
    QVERIFY(!SendgridInterface::deleteContactListsByName(QStringLiteral(" - Party"), QCA::SecureArray(AccountKey.toUtf8()),
                                                         &m_errors, m_logFile));
    // The cancelled question leaves an entry in the error list, so the caller can tell why false
    // came back.
    QCOMPARE(m_errors, QStringList{QStringLiteral("Cancelling at users request")});
    // The listing is read before the question is asked, and after Cancel nothing more is posted.
    QCOMPARE(m_gateway->actions(), QStringList{"getAllContactLists"});
}

// Neither name qualifies: one has another ending, and the other has the right one in capitals,
// which does not count as equal.
void TestSendgridCampaigns::noListOfTheKindAsksNothing()
{
    m_gateway->script(QStringLiteral("getAllContactLists"),
                      json({{"response", QJsonObject{{"lists", listsNamed({QStringLiteral("x - Reminder"),
                                                                            QStringLiteral("y - PARTY")})}}}}));
    // The deletion is scripted and a Yes is queued although neither should be used. A question or
    // a deletion that happened all the same would go through smoothly and show up in the titles or
    // the actions.
    m_gateway->script(QStringLiteral("deleteContactList"), NullResponse);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    QVERIFY(!SendgridInterface::deleteContactListsByName(QStringLiteral(" - Party"), QCA::SecureArray(AccountKey.toUtf8()),
                                                         &m_errors, m_logFile));
    // No question about lists with no names, nothing deleted, and the run says why it stopped.
    QCOMPARE(answerer.seenTitles(), QStringList());
    QCOMPARE(m_gateway->actions(), QStringList{"getAllContactLists"});
    // The entry quotes the ending in double quotes, its leading blank included, so the user sees
    // which kind of list was looked for.
    QVERIFY2(m_errors.join(QLatin1Char('\n')).contains(QStringLiteral("\" - Party\"")), qPrintable(m_errors.join('|')));
}

void TestSendgridCampaigns::noListIsDeletedOverAListingWithErrors_data()
{
    // A QJsonValue column lets one table hold a text, an object and an array. The words are the
    // same in each row, so the shape is what varies.
    QTest::addColumn<QJsonValue>("errors");
    QTest::newRow("a text") << QJsonValue(QStringLiteral("rate limit reached"));
    QTest::newRow("an object") << QJsonValue(QJsonObject{{"message", "rate limit reached"}});
    QTest::newRow("a list of texts") << QJsonValue(QJsonArray{"rate limit reached"});
}

void TestSendgridCampaigns::noListIsDeletedOverAListingWithErrors()
{
    QFETCH(QJsonValue, errors);
    m_gateway->script(QStringLiteral("getAllContactLists"),
                      json({{"response", QJsonObject{{"lists", listsNamed({QStringLiteral("x - Party")})},
                                                     {"errors", errors}}}}));
    // The deletion would be confirmed if it were posted, and the listing does contain a matching
    // name. What has to hold it back is the errors member next to the lists.
    m_gateway->script(QStringLiteral("deleteContactList"), NullResponse);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QVERIFY(!SendgridInterface::deleteContactListsByName(QStringLiteral(" - Party"), QCA::SecureArray(AccountKey.toUtf8()),
                                                         &m_errors, m_logFile));
    // The failed listing is told once; no deletion is asked about or sent.
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Get Lists Error")});
    QCOMPARE(m_gateway->actions(), QStringList{"getAllContactLists"});
    // The reason from the failed listing is passed on to the error list of the deletion run, so it
    // is not reduced to a plain false.
    QVERIFY2(m_errors.join(QLatin1Char('\n')).contains(QStringLiteral("rate limit reached")), qPrintable(m_errors.join('|')));
}

void TestSendgridCampaigns::listingFromAWorkerThread()
{
    const QJsonArray lists = listsNamed({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    m_gateway->script(QStringLiteral("getAllContactLists"), json({{"response", QJsonObject{{"lists", lists}}}}));
    m_gateway->script(QStringLiteral("getAllCampaigns"),
                      json({{"response", QJsonObject{{"result", campaignsNamed(1, 2)}}}}));
    // One error list for each call. Two threads appending to the same QStringList would be a data
    // race.
    QStringList listErrors;
    QStringList campaignErrors;
    const QCA::SecureArray key(AccountKey.toUtf8());
    QThread *guiThread = QThread::currentThread();
    QThread *listThread = nullptr;
    // The lambda holds the locals of this function by reference, so its work must be over before
    // the function returns.
    QFuture<QJsonArray> listing = QtConcurrent::run([&] {
        listThread = QThread::currentThread();
        return SendgridInterface::getAllContactLists(key, m_logFile, &listErrors);
    });
    QFuture<QJsonArray> counting = QtConcurrent::run([&] {
        // This overload takes neither a page size nor a page number. The scripted reply would be
        // the same for each request, so getting two campaigns back shows that its default page is
        // larger than two.
        return SendgridInterface::getAllCampaigns(key, m_logFile, &campaignErrors);
    });
    // Declared after the locals that the lambdas refer to. Locals are destroyed in reverse order,
    // so the guards go first, also when one of the checks below returns early.
    const ThreadWorkGuard listingEnds(listing);
    const ThreadWorkGuard countingEnds(counting);
    // QTRY_VERIFY_WITH_TIMEOUT checks the condition again and again and processes events in
    // between, so the GUI thread stays responsive while the two workers run.
    QTRY_VERIFY_WITH_TIMEOUT(listing.isFinished() && counting.isFinished(), TestBudgets::AnsweredCallMs);
    // Shows that the listing ran on a thread other than the GUI thread. listThread is written by
    // the worker, so it is read here after the future has finished.
    QVERIFY(listThread && listThread != guiThread);
    QCOMPARE(listing.result(), lists);
    QCOMPARE(counting.result().size(), 2);
    QVERIFY(listErrors.isEmpty());
    QVERIFY(campaignErrors.isEmpty());
}

void TestSendgridCampaigns::failedListingOnAWorkerThreadShowsItsBoxOnTheGuiThread()
{
    // A status of 500 makes the listing fail, which is what brings up a box from a worker thread.
    m_gateway->script(QStringLiteral("getAllContactLists"), {FakeReply::withStatus(500, "down")});
    QThread *boxThread = nullptr;
    ModalAnswerer answerer;
    // A handler is needed to note which thread the box belongs to. It also presses Ok, without
    // which the worker's call would not come back.
    answerer.handle([&](QWidget *box) {
        boxThread = box->thread();
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    });
    QStringList errors;
    const QCA::SecureArray key(AccountKey.toUtf8());
    QFuture<QJsonArray> listing = QtConcurrent::run([&] {
        return SendgridInterface::getAllContactLists(key, m_logFile, &errors);
    });
    const ThreadWorkGuard listingEnds(listing);
    // The box lives on this thread and needs its event loop. Blocking here in waitForFinished()
    // would leave the worker waiting for the box and the box waiting for this thread.
    QTRY_VERIFY_WITH_TIMEOUT(listing.isFinished(), TestBudgets::AnsweredCallMs);
    QVERIFY(listing.result().isEmpty());
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Get Lists Error")});
    // Widgets may be used on the GUI thread only, so a box raised by a worker has to be created
    // over here.
    QCOMPARE(boxThread, qApp->thread());
    QCOMPARE(errors.size(), 1);
}

void TestSendgridCampaigns::keyNeverReachesTheLogs()
{
    // Even a gateway that echoes the key back does not get it into the logs.
    m_gateway->script(QStringLiteral("deleteCampaign"),
                      json({{"response", QJsonObject{{"echo", AccountKey}}}}));
    ModalAnswerer answerer;
    QString boxText;
    // The text is kept by the handler while the box exists, because the checks run after it has
    // been closed.
    answerer.handle([&boxText](QWidget *box) {
        boxText = qobject_cast<QMessageBox *>(box)->text();
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    });
    // The response is not null, so the deletion counts as failed and the reply is quoted. That
    // quotation is the way by which the key could get into the box and the logs.
    QVERIFY(!SendgridInterface::deleteCampaign(9, QCA::SecureArray(AccountKey.toUtf8()), &m_errors, m_logFile));
    // The key is replaced inside the quotation, so the user still sees the rest of the gateway's
    // reply.
    QVERIFY(boxText.contains(QStringLiteral("(hidden)")));
    QVERIFY(!boxText.contains(AccountKey));
    QFile log(m_logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(!log.readAll().contains(AccountKey.toUtf8()));
    // The file is one place where a quoted reply may end up, and the captured log lines are the
    // other. Both are searched for the key.
    for (const QString &line : m_log->lines())
        QVERIFY2(!line.contains(AccountKey), qPrintable(line));
}

// ----- campaign sending -----

void TestSendgridCampaigns::recipientsGoInBatchesOf500_data()
{
    // 500 people just fill one post, 501 leave one person for a second post, and 1200 make two
    // full posts and a remainder of 200.
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("batches");
    QTest::newRow("500") << 500 << QList<int>{500};
    QTest::newRow("501") << 501 << QList<int>{500, 1};
    QTest::newRow("1200") << 1200 << QList<int>{500, 500, 200};
}

void TestSendgridCampaigns::recipientsGoInBatchesOf500()
{
    QFETCH(int, count);
    QFETCH(QList<int>, batches);
    // Each stored recipient's id repeats every 300 people, so ids repeat across batches.
    m_server->setHandler([](const FakeRequest &request) {
        // The reply depends on the people in the post, so a handler on the server computes it in
        // place of a scripted reply. Person 0 and person 300 both get id0, one in the first batch
        // and one again within it.
        const QJsonArray people = FakeGateway::data(request.form()).array();
        QJsonArray ids;
        for (const QJsonValue &person : people)
            ids.append(QStringLiteral("id%1").arg(person.toObject().value("n").toInt() % 300));
        return FakeReply::json(json({{"response", QJsonObject{{"persisted_recipients", ids}}}}));
    });
    QJsonArray recipients;
    for (int i = 0; i < count; ++i)
        recipients.append(QJsonObject{{"email", QStringLiteral("p%1@x.test").arg(i)}, {"n", i}});
    // Each batch waits ten pause steps first, here of 5 ms each.
    SendgridInterface::setRecipientPauseStepMsForTesting(5);
    // Started right before the call, so that building up to 1200 recipients is not counted as
    // waiting time.
    QElapsedTimer timer;
    timer.start();
    const QStringList ids = SendgridInterface::addRecipients(recipients, QCA::SecureArray(AccountKey.toUtf8()),
                                                             &m_errors, m_logFile);
    const qint64 elapsed = timer.elapsed();
    // Put back before the first check. A failing check returns from the function, and the pause
    // would otherwise stay in force for the tests that follow.
    SendgridInterface::setRecipientPauseStepMsForTesting(0);
    // Ten steps of 5 ms make 50 ms per batch, so 1200 people in three batches need at least 150
    // ms. There is no upper bound, since a busy machine may take longer.
    QVERIFY2(elapsed >= 10 * 5 * batches.size(), qPrintable(QString::number(elapsed)));
    QList<int> sizes;
    // Read from the server, as the posts were answered by the handler above and not by the
    // gateway's scripts.
    for (const FakeRequest &request : m_server->requests()) {
        QCOMPARE(request.form().queryItemValue(QStringLiteral("action")), QStringLiteral("addRecipients"));
        sizes.append(FakeGateway::data(request.form()).array().size());
    }
    QCOMPARE(sizes, batches);
    // Repeated ids are returned once, also when the repeat comes in a later batch. Each row has
    // more than 300 people, so 300 ids are expected.
    QCOMPARE(ids.size(), qMin(count, 300));
    QCOMPARE(ids.first(), QStringLiteral("id0"));
    // The ids stay in the order of their first appearance, which makes id299 the last one.
    QCOMPARE(ids.last(), QStringLiteral("id%1").arg(qMin(count, 300) - 1));
}

void TestSendgridCampaigns::recipientErrorsExceptDuplicatesAreListed()
{
    // The id a is reported twice and has to come back once. Of the three complaints two are about
    // duplicates, which are harmless here, so a single one is left to be listed.
    QJsonObject response{{"persisted_recipients", QJsonArray{"a", "b", "a"}},
                         {"errors", QJsonArray{QJsonObject{{"message", "Email duplicated in request."}},
                                               QJsonObject{{"message", "Invalid email: x@"}},
                                               QJsonObject{{"message", "Email duplicated in request."}}}}};
    // The first reply serves the call right below, the HTML page the second call at the end of the
    // test.
    m_gateway->script(QStringLiteral("addRecipients"),
                      {FakeReply::json(json({{"response", response}})), FakeReply::ok("<html>oops</html>")});
    QJsonArray recipients{QJsonObject{{"email", "a@x.test"}}, QJsonObject{{"email", "x@"}}};
    QCOMPARE(SendgridInterface::addRecipients(recipients, QCA::SecureArray(AccountKey.toUtf8()), &m_errors, m_logFile),
             (QStringList{"a", "b"}));
    QCOMPARE(m_errors, QStringList{QStringLiteral("Invalid email: x@")});
    const auto items = m_gateway->forms(QStringLiteral("addRecipients")).first().queryItems(QUrl::FullyDecoded);
    // data is the first field, ahead of the action, which differs from the listings, where the
    // action leads.
    QCOMPARE(items.at(0).first, QStringLiteral("data"));
    QCOMPARE(items.at(1), qMakePair(QStringLiteral("action"), QStringLiteral("addRecipients")));
    QCOMPARE(items.at(2), qMakePair(QStringLiteral("apikey"), AccountKey));

    // A reply that cannot be read is an error of its own, not a batch that stored nobody.
    ModalAnswerer answerer;
    // The answerer is created after the first call, which is expected to finish without a box. Its
    // Ok is for the second call.
    answerer.pressButton(QMessageBox::Ok);
    QVERIFY(SendgridInterface::addRecipients(recipients, QCA::SecureArray(AccountKey.toUtf8()), &m_errors, m_logFile)
                .isEmpty());
    // The entry of the first call is still there, because calls add to the list and do not clear
    // it.
    QCOMPARE(m_errors.size(), 2);
    QVERIFY(m_errors.last().contains(QStringLiteral("<html>oops</html>")));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Add Contact Error")});
}

void TestSendgridCampaigns::recipientRepliesThatNameAFailure_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("listed");
    // True where the batch as a whole counts as failed. One entry more than in listed is then
    // expected, and a box with it.
    QTest::addColumn<bool>("batchFailed");
    // Whatever shape the gateway gives its errors in, a complaint is listed; a batch that
    // stored nobody has failed, with a box and an entry of its own.
    QTest::newRow("text, some stored") << QByteArray(R"({"persisted_recipients": ["a"], "errors": "rate limit"})")
                                       << QStringList{"a"} << QStringList{"rate limit"} << false;
    // The same complaint as in the row before, but with nobody stored: the complaint is listed
    // first and the failure of the batch is added after it.
    QTest::newRow("text, none stored") << QByteArray(R"({"persisted_recipients": [], "errors": "rate limit"})")
                                       << QStringList() << QStringList{"rate limit"} << true;
    // The message about duplicates is left out in this shape too, when the errors are bare texts.
    QTest::newRow("texts in a list")
        << QByteArray(R"({"persisted_recipients": ["a"], "errors": ["quota", "Email duplicated in request."]})")
        << QStringList{"a"} << QStringList{"quota"} << false;
    // Without a message the object is listed as compact JSON. The blank after the colon in the
    // reply is gone in the expected entry, so it is written anew and not copied.
    QTest::newRow("object without a message")
        << QByteArray(R"({"persisted_recipients": ["a"], "errors": {"code": 429}})") << QStringList{"a"}
        << QStringList{R"({"code":429})"} << false;
    QTest::newRow("object with a message")
        << QByteArray(R"({"persisted_recipients": [], "errors": {"message": "account suspended"}})") << QStringList()
        << QStringList{"account suspended"} << true;
    // No complaint was made, but two people were sent and none was stored. That is still a
    // failure, and as there is no reason to show, the entry quotes the reply.
    QTest::newRow("no ids, no errors") << QByteArray(R"({"persisted_recipients": [], "errors": []})")
                                       << QStringList() << QStringList() << true;
    // An empty text and a null in errors both mean that there is nothing to complain about, so
    // they add no empty entry to the list.
    QTest::newRow("empty errors") << QByteArray(R"({"persisted_recipients": ["a"], "errors": ""})")
                                  << QStringList{"a"} << QStringList() << false;
    QTest::newRow("null errors") << QByteArray(R"({"persisted_recipients": ["a"], "errors": null})")
                                 << QStringList{"a"} << QStringList() << false;
    // Ids are texts of the gateway's own, or whole numbers kept digit for digit.
    QTest::newRow("ids as texts and numbers")
        << QByteArray(R"({"persisted_recipients": ["YUB4LnRlc3Q=", 17, 9007199254740993, "17"]})")
        << QStringList{"YUB4LnRlc3Q=", "17", "9007199254740993"} << QStringList() << false;
}

// A reply that does not say which contacts of the batch were stored (its list left out or
// null, or an element that is no id) leaves the batch unconfirmed: no contact of it goes on,
// none is dropped without a word, and the user is told what to check.
void TestSendgridCampaigns::recipientRepliesThatConfirmNothing_data()
{
    QTest::addColumn<QByteArray>("response");
    // For some rows this is just the beginning of the message, as with "is beyond", so the test
    // looks for it inside the text.
    QTest::addColumn<QString>("member"); // the member the failure names
    // Puts raw JSON text into the reply. A row can then hold forms that would change on the way
    // through a QJsonValue, such as a number with 20 digits.
    const auto ids = [](const QByteArray &list) {
        return QByteArray(R"({"persisted_recipients": )") + list + "}";
    };
    // A member that is left out and a member that is null are told apart in the message, although
    // both leave the batch unconfirmed.
    QTest::newRow("list left out") << QByteArray(R"({"errors": []})") << "response.persisted_recipients is missing";
    QTest::newRow("list null") << ids("null") << "response.persisted_recipients is null";
    // The first id is fine, but the second is not, so it is open which of the two people were
    // stored. The good id is not returned either.
    QTest::newRow("a null id") << ids(R"(["a", null])") << "response.persisted_recipients[1] is null";
    QTest::newRow("a fraction") << ids("[1234567.5]") << "response.persisted_recipients[0] is no whole number";
    // 12345678901234567890 is above 9223372036854775807, the largest signed 64-bit number.
    // Rounding it would name some other record.
    QTest::newRow("a number beyond what is held exactly")
        << ids("[12345678901234567890]") << "response.persisted_recipients[0] is beyond";
    QTest::newRow("an empty text") << ids(R"([""])") << "response.persisted_recipients[0] is an empty text";
    QTest::newRow("true") << ids("[true]") << "response.persisted_recipients[0] is true or false";
    QTest::newRow("a record") << ids(R"([{"id": "b"}])") << "response.persisted_recipients[0] is an object";
    QTest::newRow("a list") << ids(R"([["c"]])") << "response.persisted_recipients[0] is a list";
    // 0 is a whole number but is refused as an id, so it cannot be passed on as a contact.
    QTest::newRow("0") << ids("[0]") << "response.persisted_recipients[0] is no record's id";
}

void TestSendgridCampaigns::recipientRepliesThatConfirmNothing()
{
    QFETCH(QByteArray, response);
    QFETCH(QString, member);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QCOMPARE(addTwoRecipients(response), QStringList());
    QCOMPARE(answerer.seenTitles(), QStringList{"Add Contact Error"});
    const QString unconfirmed = QStringLiteral("Storing a batch of 2 contacts was not confirmed: no answer said "
                                               "whether it arrived, so it may have been done all the same.  Check "
                                               "the gateway's contacts before you try again.\n\n");
    // The reason may stand in the box text or in its details, so both are joined before they are
    // searched.
    const QString told = answerer.seenTexts().value(0) + QLatin1Char('\n') + answerer.seenDetails().value(0);
    QVERIFY2(told.startsWith(unconfirmed), qPrintable(told));
    QVERIFY2(told.contains(member), qPrintable(told));
    QCOMPARE(m_errors.size(), 1);
    // The error list gets the same warning and the same reason as the box, which matters to a
    // caller that shows the list later on.
    QVERIFY2(m_errors.first().startsWith(unconfirmed) && m_errors.first().contains(member), qPrintable(m_errors.first()));
    // The batch is not posted a second time, as its contacts may have been stored already.
    QCOMPARE(m_gateway->forms(QStringLiteral("addRecipients")).size(), 1);
}

void TestSendgridCampaigns::recipientRepliesThatNameAFailure()
{
    QFETCH(QByteArray, response);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, listed);
    QFETCH(bool, batchFailed);
    ModalAnswerer answerer;
    // Queued in each row, though it is used only where the batch failed and a box comes up.
    answerer.pressButton(QMessageBox::Ok);
    // In the row with mixed ids the number 17 and the text "17" come back as one id.
    // 9007199254740993 is 2^53 + 1, which a double would turn into 9007199254740992, so the digits
    // show that it was not read as one.
    QCOMPARE(addTwoRecipients(response), ids);
    // The complaints come first in the order of the reply, and the entry about the batch, if there
    // is one, is the last. mid() cuts out the first part for the comparison.
    QCOMPARE(m_errors.mid(0, listed.size()), listed);
    QCOMPARE(m_errors.size(), listed.size() + (batchFailed ? 1 : 0));
    if (batchFailed) {
        QVERIFY2(m_errors.last().startsWith("The e-mail gateway stored no contact of this batch of 2."),
                 qPrintable(m_errors.last()));
        // A reply that named no error is quoted for the user.
        QCOMPARE(m_errors.last().contains(QString::fromUtf8(response)), listed.isEmpty());
        QCOMPARE(answerer.seenTitles(), QStringList{"Add Contact Error"});
    } else {
        // Complaints alongside stored contacts go into the list without stopping the user with a
        // box.
        QVERIFY(answerer.seenTitles().isEmpty());
    }
}

void TestSendgridCampaigns::repliesAreQuotedWhole_data()
{
    // Names the step that gets the unreadable page. The other steps of a campaign run keep their
    // good replies.
    QTest::addColumn<QString>("action");
    // The boxes the run shows on the way, in order.
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("addRecipients") << "addRecipients" << QStringList{"Add Contact Error"};
    QTest::newRow("addList") << "addList" << QStringList{"Add List Error"};
    QTest::newRow("addToList") << "addToList" << QStringList{"Add Contacts To List Error"};
    QTest::newRow("createCampaign") << "createCampaign" << QStringList{"Add Campaign Error"};
    // An unreadable answer to the test send does not end the run: the user is told, and then gets
    // the usual question.
    QTest::newRow("sendTestCampaign") << "sendTestCampaign" << QStringList{"Test Send Not Confirmed", "Test OK"};
    // Here the order is the other way round, because the question about the test comes before the
    // campaign is sent.
    QTest::newRow("sendCampaign") << "sendCampaign" << QStringList{"Test OK", "Campaign Send Not Confirmed"};
}

void TestSendgridCampaigns::repliesAreQuotedWhole()
{
    QFETCH(QString, action);
    QFETCH(QStringList, titles);
    // A gateway page with a NUL byte in it: what follows the NUL is part of the reply too.
    static const char raw[] = "<html>Gateway fault\0 after the zero byte</html>";
    // The length is given, as a QByteArray made from the bare pointer would end at the NUL inside
    // the text. sizeof also counts the NUL that closes the literal, hence the - 1.
    const QByteArray page(raw, sizeof(raw) - 1);
    const QString tail = QStringLiteral("after the zero byte</html>");
    ModalAnswerer answerer;
    // One press per box in the order of the titles. The question about the test is answered Yes so
    // that the run goes on, and the other boxes are closed with Ok.
    for (const QString &title : titles)
        answerer.pressButton(title == QLatin1String("Test OK") ? QMessageBox::Yes : QMessageBox::Ok);
    // Storing recipients is not a step of createAndSendCampaign(), which is given ids that exist
    // already, so this row calls addRecipients() directly.
    if (action == QLatin1String("addRecipients")) {
        m_gateway->script(action, {FakeReply::ok(page)});
        QVERIFY(SendgridInterface::addRecipients(QJsonArray{QJsonObject{{"email", "a@x.test"}}},
                                                 QCA::SecureArray(AccountKey.toUtf8()), &m_errors,
                                                 m_logFile)
                    .isEmpty());
    } else {
        // The good replies are laid down first and the page is then scripted over the one for the
        // action of the row.
        scriptSuccessfulSteps();
        m_gateway->script(action, {FakeReply::ok(page)});
        bool result = false;
        runCampaign(&result);
    }
    QCOMPARE(answerer.seenTitles(), titles);

    // The log file quotes the reply whole, and so does every box or error entry that quotes it.
    QFile log(m_logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The NUL is turned into a blank, because qPrintable() hands over a C string that would end
    // there, and the failure message would hide the very part that is being looked for.
    const QString logText = QString::fromUtf8(log.readAll().replace('\0', ' '));
    QVERIFY2(logText.contains(tail), qPrintable(logText));
    // Counts the texts that quote the page. Without the count, the loop would also pass if no box
    // and no entry mentioned the reply.
    int quoting = 0;
    for (QString text : answerer.seenTexts() + m_errors) {
        text.replace(QChar(0), QLatin1Char(' '));
        if (!text.contains(QStringLiteral("Gateway fault")))
            continue;
        ++quoting;
        QVERIFY2(text.contains(tail), qPrintable(text));
    }
    QVERIFY(quoting > 0);
}

// response is put in as raw JSON text, so a test can use forms that a QJsonObject could not carry
// unchanged. There are always two people, which the messages about a "batch of 2" depend on.
QStringList TestSendgridCampaigns::addTwoRecipients(const QByteArray &response)
{
    m_gateway->script(QStringLiteral("addRecipients"), "{\"response\": " + response + "}");
    const QJsonArray recipients{QJsonObject{{"email", "a@x.test"}}, QJsonObject{{"email", "b@x.test"}}};
    return SendgridInterface::addRecipients(recipients, QCA::SecureArray(AccountKey.toUtf8()), &m_errors, m_logFile);
}

// The ids 987 for the list and 654 for the campaign differ on purpose, so a check can tell which
// of them was sent on in a later step.
void TestSendgridCampaigns::scriptSuccessfulSteps()
{
    m_gateway->script(QStringLiteral("addList"), R"({"response": {"id": 987, "name": "x"}})");
    m_gateway->script(QStringLiteral("addToList"), NullResponse);
    m_gateway->script(QStringLiteral("createCampaign"), R"({"response": {"id": 654}})");
    m_gateway->script(QStringLiteral("sendTestCampaign"), NullResponse);
    m_gateway->script(QStringLiteral("sendCampaign"), R"({"response": {"id": 654, "status": "Scheduled"}})");
}

// The list's name ends with the ending given as the second argument. By that ending old lists are
// chosen for deletion when the gateway refuses a new one.
// createStepsOfUnknownOutcomeArePostedOnce_data() repeats the name in its expected texts, so the
// two have to be changed together.
QStringList TestSendgridCampaigns::runCampaign(bool *result, SendgridInterface::CampaignOutcome *outcome)
{
    *result = SendgridInterface::createAndSendCampaign(
        QStringLiteral("Party Reminder 20240501 101010 - Springvale"), QStringLiteral(" - Springvale"),
        QStringLiteral("tester@x.test"), {QStringLiteral("r1"), QStringLiteral("r2")}, QStringLiteral("Party time"),
        QStringLiteral("<p>Hi [%first_name%]</p>"), QStringLiteral("Hi [%first_name%]"),
        QCA::SecureArray(AccountKey.toUtf8()), QStringLiteral("4321"), QStringLiteral("55"), 30, &m_errors,
        m_logFile, outcome);
    // Asked after the run, so the list covers its posts in order, those for deleting old lists
    // included.
    return m_gateway->actions();
}

void TestSendgridCampaigns::campaignIsCreatedTestedAndScheduled()
{
    scriptSuccessfulSteps();
    ModalAnswerer answerer;
    // A run without trouble asks one question, the one after the test send, so a single press is
    // enough.
    answerer.pressButton(QMessageBox::Yes);
    bool result = false;
    // Each step needs something from the one before it: the list's id to fill it, the filled list
    // for the campaign, and the campaign's id for both sends.
    QCOMPARE(runCampaign(&result),
             (QStringList{"addList", "addToList", "createCampaign", "sendTestCampaign", "sendCampaign"}));
    QVERIFY(result);
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Test OK")});
    QCOMPARE(answerer.seenTexts().value(0),
             QStringLiteral("A test has just been sent to tester@x.test.  If you are happy and want to proceed, press "
                            "YES.  Otherwise press NO.\n\nIt may take a few minutes for the test to be received."));

    QCOMPARE(FakeGateway::data(m_gateway->forms(QStringLiteral("addList")).first()).object(),
             QJsonObject({{"name", "Party Reminder 20240501 101010 - Springvale"}}));
    // 987 comes from the scripted reply to addList, so this shows that the id was handed on and
    // not made up from the name.
    const QUrlQuery addToList = m_gateway->forms(QStringLiteral("addToList")).first();
    QCOMPARE(addToList.queryItemValue(QStringLiteral("listId")), QStringLiteral("987"));
    QCOMPARE(FakeGateway::data(addToList).array(), QJsonArray({"r1", "r2"}));
    // The ids travel as texts in this object, the list's id inside an array. An object comparison
    // ignores the order of the members, but not a missing or an additional one.
    QCOMPARE(FakeGateway::data(m_gateway->forms(QStringLiteral("createCampaign")).first()).object(),
             QJsonObject({{"title", "Party Reminder 20240501 101010 - Springvale"},
                          {"subject", "Party time"},
                          {"sender_id", "4321"},
                          {"list_ids", QJsonArray{"987"}},
                          {"suppression_group_id", "55"},
                          {"html_content", "<p>Hi [%first_name%]</p>"},
                          {"plain_content", "Hi [%first_name%]"}}));
    // 654 comes from the reply to createCampaign and has to appear in the test send and in the
    // real one alike.
    const QUrlQuery test = m_gateway->forms(QStringLiteral("sendTestCampaign")).first();
    QCOMPARE(test.queryItemValue(QStringLiteral("campaignId")), QStringLiteral("654"));
    QCOMPARE(FakeGateway::data(test).object(), QJsonObject({{"to", "tester@x.test"}}));
    const auto sendItems = m_gateway->forms(QStringLiteral("sendCampaign")).first().queryItems(QUrl::FullyDecoded);
    QCOMPARE(sendItems.size(), 5);
    QCOMPARE(sendItems.at(1), qMakePair(QStringLiteral("campaignId"), QStringLiteral("654")));
    QCOMPARE(sendItems.at(2), qMakePair(QStringLiteral("delayMinutes"), QStringLiteral("30")));
    // The data field is compared as exact text: an empty object with its line breaks. Parsing it
    // first would let other spellings of an empty object pass.
    QCOMPARE(sendItems.at(4), qMakePair(QStringLiteral("data"), QStringLiteral("{\n}\n")));
}

// The list's and the campaign's ids are sent on as the gateway gave them: beyond 32 bits
// whole, as a text of digits as that number; an id of another form stops the run before the
// list is filled.
void TestSendgridCampaigns::idsKeepTheirWidth_data()
{
    // The ids are raw JSON, so a row can give a number, a quoted text, a fraction or null at the
    // same place.
    QTest::addColumn<QByteArray>("listId");
    QTest::addColumn<QByteArray>("campaignId");
    QTest::addColumn<QStringList>("actions");
    // Empty in a row where the id could not be used, which also switches off the check of the
    // forms that would have carried it.
    QTest::addColumn<QString>("sentListId");
    QTest::addColumn<QString>("sentCampaignId");
    const QStringList all{"addList", "addToList", "createCampaign", "sendTestCampaign", "sendCampaign"};
    // 4294967297 is 2^32 + 1. Cut down to 32 bits it would become 1, and the campaign's id would
    // become 2, which could be the ids of other records.
    QTest::newRow("beyond 32 bits") << QByteArray("4294967297") << QByteArray("4294967298") << all
                                    << "4294967297" << "4294967298";
    QTest::newRow("digits") << QByteArray(R"("987")") << QByteArray(R"("654")") << all << "987" << "654";
    // The list has been made, but 987.5 cannot be an id, so the run ends before anything is put
    // into a list.
    QTest::newRow("list id a fraction") << QByteArray("987.5") << QByteArray("654") << QStringList{"addList"}
                                        << QString() << QString();
    // The list's id is good, so the run gets one stage further and stops after createCampaign,
    // before a test is sent.
    QTest::newRow("campaign id null") << QByteArray("987") << QByteArray("null")
                                      << QStringList{"addList", "addToList", "createCampaign"} << "987" << QString();
}

void TestSendgridCampaigns::idsKeepTheirWidth()
{
    QFETCH(QByteArray, listId);
    QFETCH(QByteArray, campaignId);
    QFETCH(QStringList, actions);
    QFETCH(QString, sentListId);
    QFETCH(QString, sentCampaignId);
    scriptSuccessfulSteps();
    // Replaces the reply from scriptSuccessfulSteps(), as does the next line. The remaining steps
    // keep theirs.
    m_gateway->script(QStringLiteral("addList"), R"({"response": {"id": )" + listId + "}}");
    m_gateway->script(QStringLiteral("createCampaign"), R"({"response": {"id": )" + campaignId + "}}");
    // Five expected actions mean that both ids were usable. The flag then picks the button, the
    // result and the title that are expected.
    const bool whole = actions.size() == 5;
    ModalAnswerer answerer;
    answerer.pressButton(whole ? QMessageBox::Yes : QMessageBox::Ok);
    bool result = false;
    // Starts with a value that the checks below do not expect, so an outcome that was never
    // written would be noticed.
    SendgridInterface::CampaignOutcome outcome = SendgridInterface::CampaignOutcome::Failed;
    QCOMPARE(runCampaign(&result, &outcome), actions);
    QCOMPARE(result, whole);
    // The list or the campaign the gateway made without giving its id is told as made, and the
    // run's outcome says so: run again, it would be made twice.
    const QString told = whole ? QStringLiteral("Test OK")
                         : sentListId.isEmpty() ? QStringLiteral("List Id Not Read")
                                                : QStringLiteral("Campaign Id Not Read");
    QCOMPARE(answerer.seenTitles(), QStringList{told});
    if (!whole) {
        // MadeNotSent is kept apart from Failed, since a list or a campaign now exists at the
        // gateway.
        QCOMPARE(int(outcome), int(SendgridInterface::CampaignOutcome::MadeNotSent));
        QVERIFY2(answerer.seenTexts().first().startsWith(sentListId.isEmpty() ? QStringLiteral("The list ")
                                                                              : QStringLiteral("The campaign ")),
                 qPrintable(answerer.seenTexts().first()));
        QVERIFY2(answerer.seenTexts().first().contains(QStringLiteral(" was created, but the gateway's answer did not give its id")),
                 qPrintable(answerer.seenTexts().first()));
    }
    if (!sentListId.isEmpty()) {
        QCOMPARE(m_gateway->forms(QStringLiteral("addToList")).first().queryItemValue(QStringLiteral("listId")), sentListId);
        // The id is expected as a text in list_ids, also in the row where the gateway gave it as a
        // number.
        QCOMPARE(FakeGateway::data(m_gateway->forms(QStringLiteral("createCampaign")).first()).object().value("list_ids"),
                 QJsonValue(QJsonArray{sentListId}));
    }
    // Both sends have to carry the same id, unshortened, or the test would show one campaign and
    // the real send would start another.
    if (!sentCampaignId.isEmpty()) {
        QCOMPARE(m_gateway->forms(QStringLiteral("sendTestCampaign")).first().queryItemValue(QStringLiteral("campaignId")),
                 sentCampaignId);
        QCOMPARE(m_gateway->forms(QStringLiteral("sendCampaign")).first().queryItemValue(QStringLiteral("campaignId")),
                 sentCampaignId);
    }
}

void TestSendgridCampaigns::noAfterTheTestStopsTheRun()
{
    scriptSuccessfulSteps();
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::No);
    // For the box that confirms the stop. The first press answers No to the question after the
    // test.
    answerer.pressButton(QMessageBox::Ok);
    // result and outcome start with the opposite of what is expected, so the checks cannot pass on
    // values that were left untouched.
    bool result = true;
    SendgridInterface::CampaignOutcome outcome = SendgridInterface::CampaignOutcome::Scheduled;
    QCOMPARE(runCampaign(&result, &outcome),
             (QStringList{"addList", "addToList", "createCampaign", "sendTestCampaign"}));
    QVERIFY(!result);
    // Stopped by the user, which the caller must not report as a failure.
    QCOMPARE(int(outcome), int(SendgridInterface::CampaignOutcome::Declined));
    QCOMPARE(answerer.seenTitles(), (QStringList{"Test OK", "Aborting"}));
    // The user's own decision is not an error, so it goes into the log file and not into the error
    // list.
    QVERIFY(m_errors.isEmpty());
    QFile log(m_logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().endsWith("\nAborting because user cancelled after sending test.\n"));
}

void TestSendgridCampaigns::eachFailedStepGivesItsErrorLine_data()
{
    QTest::addColumn<QString>("failingAction");
    QTest::addColumn<FakeReply>("reply");
    // Empty where the failure is not entered in the error list. The test then requires the list to
    // be empty.
    QTest::addColumn<QString>("errorPart");
    // Empty where the failing step shows no box of its own.
    QTest::addColumn<QString>("boxTitle");

    QTest::newRow("addList not json") << "addList" << FakeReply::ok("Specified timeout reached (20000 ms)")
                                      << "Specified timeout reached" << "Add List Error";
    // Made at the gateway, though its id was not given: told as made, never as an error.
    QTest::newRow("addList without id") << "addList" << FakeReply::json(R"({"response": {}})")
                                        << "was created, but the gateway's answer did not give its id"
                                        << "List Id Not Read";
    // A readable refusal of the list is reported through the error list alone, without a box.
    QTest::newRow("addList other error") << "addList" << FakeReply::json(errorsReply({"name taken"}))
                                         << "name taken" << "";
    // This title has "Contact" and the one for a refused fill has "Contacts". They belong to
    // different failures, so the difference in the rows is intended.
    QTest::newRow("addToList transport") << "addToList" << FakeReply::withStatus(500, "x") << "error code:"
                                         << "Add Contact To List Error";
    // A refused list fill is told in its box and the log file only, not in the error list.
    QTest::newRow("addToList error") << "addToList" << FakeReply::json(errorsReply({"no list"})) << ""
                                     << "Add Contacts To List Error";
    // Each member becomes a line of its own. QJsonObject keeps its keys sorted, so field comes
    // before message whatever the order in the reply, while the two errors stay in the order of
    // the array.
    QTest::newRow("createCampaign errors")
        << "createCampaign" << FakeReply::json(json({{"response", QJsonObject{{"errors", QJsonArray{
                                   QJsonObject{{"field", "subject"}, {"message", "missing"}},
                                   QJsonObject{{"message", "bad sender"}}}}}}}))
        << "field: subject\nmessage: missing\nmessage: bad sender" << "Add Campaign Error";
    QTest::newRow("createCampaign without id") << "createCampaign" << FakeReply::json(R"({"response": {"title": "x"}})")
                                               << "was created, but the gateway's answer did not give its id"
                                               << "Campaign Id Not Read";
    // The reply can be read and names an error, so the test send is known to have failed. The run
    // ends without asking the question.
    QTest::newRow("test send errors") << "sendTestCampaign" << FakeReply::json(errorsReply({"bad to"}))
                                      << "message: bad to" << "Send Test Campaign Error";
    // Happens after the question, so the title "Test OK" is expected ahead of this one.
    QTest::newRow("send errors") << "sendCampaign" << FakeReply::json(errorsReply({"too soon"}))
                                 << "message: too soon" << "Send Campaign Error";
    // A create post that may have reached the gateway is never posted again: a second post
    // could make a second list or campaign.
    const QList<QPair<const char *, FakeReply>> mayHaveArrived = {
        {"502", FakeReply::withStatus(502, "<html>502 Bad Gateway</html>")},
        {"dropped connection", FakeReply::drop()}};
    // Two failures times three creating steps give six more rows. addRow() builds each row's name
    // from a printf format, hence the plain char pointers.
    for (const auto &failure : mayHaveArrived) {
        QTest::addRow("addList %s", failure.first) << "addList" << failure.second << "error code:"
                                                   << "Add List Error";
        QTest::addRow("addToList %s", failure.first) << "addToList" << failure.second << "error code:"
                                                     << "Add Contact To List Error";
        QTest::addRow("createCampaign %s", failure.first) << "createCampaign" << failure.second
                                                          << "error code:" << "Add Campaign Error";
    }
}

void TestSendgridCampaigns::eachFailedStepGivesItsErrorLine()
{
    QFETCH(QString, failingAction);
    QFETCH(FakeReply, reply);
    QFETCH(QString, errorPart);
    QFETCH(QString, boxTitle);
    // The order of a run without trouble, used below to find the step that must not be reached.
    const QStringList steps{"addList", "addToList", "createCampaign", "sendTestCampaign", "sendCampaign"};
    scriptSuccessfulSteps();
    // Scripted after the good replies, so it takes the place of the one for the failing step.
    m_gateway->script(failingAction, {reply});

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes); // the test question, when the run gets there
    // More presses are queued than some rows need. What was really shown is settled by the
    // comparison of the titles.
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    bool result = true;
    const QStringList actions = runCampaign(&result);
    QVERIFY(!result);
    // An empty errorPart needs a branch of its own, since contains() with an empty text is true
    // for any entry.
    if (errorPart.isEmpty()) {
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(errorPart), qPrintable(m_errors.first()));
    }
    QStringList expectedTitles;
    // Only the last step lies behind the question. A test send that fails in these rows was
    // refused, so the question is not asked there.
    if (failingAction == QLatin1String("sendCampaign"))
        expectedTitles.append(QStringLiteral("Test OK"));
    if (!boxTitle.isEmpty())
        expectedTitles.append(boxTitle);
    QCOMPARE(answerer.seenTitles(), expectedTitles);
    // The run stops at the failing step, posted once.
    const int failingStep = steps.indexOf(failingAction);
    // The failing step ends the list of posts and appears in it once.
    QCOMPARE(actions.last(), failingAction);
    QCOMPARE(actions.count(failingAction), 1);
    // For sendCampaign the index is past the end, where value() gives an empty text. No action has
    // that name, so the check holds for the last step too.
    QVERIFY(!actions.contains(steps.value(failingStep + 1)));
}

void TestSendgridCampaigns::sendsOfUnknownOutcome_data()
{
    // The runner gives its time-out text as the body of a reply that came too late.
    QTest::addColumn<QString>("action");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QStringList>("titles");
    // The outcome is stored as an int, so the enum need not be declared as a meta-type for the
    // table.
    QTest::addColumn<int>("outcome");
    // 0 goes with an outcome that is not known or a run that went on, 1 with a step that the
    // gateway refused.
    QTest::addColumn<int>("errorCount");

    const FakeReply late = FakeReply::ok("Specified timeout reached (20000 ms)");
    // The page arrives as an ordinary reply without a transport failure, but it cannot be read as
    // an answer. What was sent may have been carried out all the same.
    const FakeReply unreadable = FakeReply::ok("<html>502 Bad Gateway</html>");
    const int scheduled = int(SendgridInterface::CampaignOutcome::Scheduled);
    const int failed = int(SendgridInterface::CampaignOutcome::Failed);
    const int unconfirmed = int(SendgridInterface::CampaignOutcome::Unconfirmed);
    QTest::newRow("test send too late: said, then the question")
        << "sendTestCampaign" << late << QStringList{"Test Send Not Confirmed", "Test OK"} << scheduled << 0;
    QTest::newRow("test send unreadable: said, then the question")
        << "sendTestCampaign" << unreadable << QStringList{"Test Send Not Confirmed", "Test OK"} << scheduled << 0;
    // A readable reply with errors is a definite no. It ends the run as Failed with one entry,
    // while the late and the unreadable replies leave the matter open and add none.
    QTest::newRow("test send refused: a plain failure")
        << "sendTestCampaign" << FakeReply::json(errorsReply({"bad to"}))
        << QStringList{"Send Test Campaign Error"} << failed << 1;
    // The campaign may be on its way, so neither Scheduled nor Failed would be right. The caller
    // gets Unconfirmed and an empty error list.
    QTest::newRow("campaign send too late: may have gone out")
        << "sendCampaign" << late << QStringList{"Test OK", "Campaign Send Not Confirmed"} << unconfirmed << 0;
    QTest::newRow("campaign send unreadable: may have gone out")
        << "sendCampaign" << unreadable << QStringList{"Test OK", "Campaign Send Not Confirmed"} << unconfirmed << 0;
    QTest::newRow("campaign send refused: a plain failure")
        << "sendCampaign" << FakeReply::json(errorsReply({"too soon"}))
        << QStringList{"Test OK", "Send Campaign Error"} << failed << 1;
    // A send that failed after it may have reached the gateway is not posted again.
    const QList<QPair<const char *, FakeReply>> mayHaveArrived = {
        {"502", FakeReply::withStatus(502, "<html>502 Bad Gateway</html>")},
        {"dropped connection", FakeReply::drop()}};
    // Adds the same pair of cases for a 502 and for a dropped connection, with the same boxes and
    // outcomes as a late reply.
    for (const auto &failure : mayHaveArrived) {
        QTest::addRow("test send, %s: said, then the question", failure.first)
            << "sendTestCampaign" << failure.second << QStringList{"Test Send Not Confirmed", "Test OK"}
            << scheduled << 0;
        QTest::addRow("campaign send, %s: may have gone out", failure.first)
            << "sendCampaign" << failure.second << QStringList{"Test OK", "Campaign Send Not Confirmed"}
            << unconfirmed << 0;
    }
}

void TestSendgridCampaigns::sendsOfUnknownOutcome()
{
    QFETCH(QString, action);
    QFETCH(FakeReply, reply);
    QFETCH(QStringList, titles);
    QFETCH(int, outcome);
    QFETCH(int, errorCount);
    scriptSuccessfulSteps();
    // Were the post repeated, the second one would succeed and hide the double.
    m_gateway->script(action, {reply, FakeReply::json(R"({"response": {"id": 654, "status": "Scheduled"}})")});

    ModalAnswerer answerer;
    // Presses are queued in the order of the titles, since "Test OK" is the second box in some
    // rows and the first in others. It needs a Yes, or the campaign would not be sent.
    for (const QString &title : titles)
        answerer.pressButton(title == QLatin1String("Test OK") ? QMessageBox::Yes : QMessageBox::Ok);
    bool result = false;
    SendgridInterface::CampaignOutcome seen = SendgridInterface::CampaignOutcome::Scheduled;
    const QStringList actions = runCampaign(&result, &seen);
    QCOMPARE(answerer.seenTitles(), titles);
    QCOMPARE(int(seen), outcome);
    // The plain result is true for Scheduled alone. A caller that has to tell a failure from an
    // open outcome needs the outcome as well.
    QCOMPARE(result, outcome == int(SendgridInterface::CampaignOutcome::Scheduled));
    QCOMPARE(m_errors.size(), errorCount);
    // Nothing is sent twice, whatever the outcome.
    QCOMPARE(actions.count(QStringLiteral("sendTestCampaign")), 1);
    // Zero posts are right in one case, when the test send was refused and the run stopped there.
    // In the other rows the campaign is posted once.
    QCOMPARE(actions.count(QStringLiteral("sendCampaign")), action == QLatin1String("sendTestCampaign")
                                                                 && outcome == int(SendgridInterface::CampaignOutcome::Failed)
                                                             ? 0 : 1);
    // The text is compared up to the opening bracket, because the reason inside it differs from
    // row to row.
    if (titles.first() == QLatin1String("Test Send Not Confirmed"))
        QVERIFY2(answerer.seenTexts().first().startsWith(QStringLiteral(
                     "The gateway did not confirm the test send to tester@x.test (")),
                 qPrintable(answerer.seenTexts().first()));
    // Where the campaign may have gone out, the user has to be told to look before sending again,
    // as a second send would reach the same people twice.
    if (titles.last() == QLatin1String("Campaign Send Not Confirmed"))
        QVERIFY2(answerer.seenTexts().last().contains(QStringLiteral(
                     "It may have gone out: check the gateway's campaign list before you send it again.")),
                 qPrintable(answerer.seenTexts().last()));
}

void TestSendgridCampaigns::listLimitDeletesOldListsAndRunsAgain()
{
    // The first reply refuses the list because of the limit, the second accepts it when the run
    // starts over.
    m_gateway->script(QStringLiteral("addList"),
                      {FakeReply::json(errorsReply({"Your list could not be created because you've reached your limit of 1000 lists"})),
                       FakeReply::json(R"({"response": {"id": 988}})")});
    // The first name lacks the ending and keeps id 100, the second has it and is 101. Only the
    // second may be deleted.
    m_gateway->script(QStringLiteral("getAllContactLists"),
                      json({{"response", QJsonObject{{"lists", listsNamed({"Other", "Party 20230101 010101 - Springvale"})}}}}));
    m_gateway->script(QStringLiteral("deleteContactList"), NullResponse);
    m_gateway->script(QStringLiteral("addToList"), NullResponse);
    m_gateway->script(QStringLiteral("createCampaign"), R"({"response": {"id": 654}})");
    m_gateway->script(QStringLiteral("sendTestCampaign"), NullResponse);
    // This reply has a status but no id, and it is enough for the run to succeed.
    m_gateway->script(QStringLiteral("sendCampaign"), R"({"response": {"status": "Scheduled"}})");
    ModalAnswerer answerer;
    // The presses go to the boxes in this order: Ok for the notice about too many lists, Yes for
    // the deletion, Yes for the question after the test.
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Yes);
    bool result = false;
    // addList appears twice, before and after the clean-up. The later steps follow the second one
    // only, so nothing is filled or sent on the strength of the refused list.
    QCOMPARE(runCampaign(&result),
             (QStringList{"addList", "getAllContactLists", "deleteContactList", "addList", "addToList",
                          "createCampaign", "sendTestCampaign", "sendCampaign"}));
    QVERIFY(result);
    QCOMPARE(answerer.seenTitles(), (QStringList{"Too Many Lists", "Delete List", "Test OK"}));
    QCOMPARE(m_gateway->forms(QStringLiteral("deleteContactList")).first().queryItemValue(QStringLiteral("listId")),
             QStringLiteral("101"));
    // 988 is the id from the second addList reply, so the new run does not work with anything left
    // from the first.
    QCOMPARE(m_gateway->forms(QStringLiteral("addToList")).first().queryItemValue(QStringLiteral("listId")),
             QStringLiteral("988"));
}

void TestSendgridCampaigns::recipientsPostIsNeverRepeated_data()
{
    // Either failure can occur after the gateway has taken the post in, so it stays open whether
    // the contact was stored.
    QTest::addColumn<FakeReply>("reply");
    QTest::newRow("502") << FakeReply::withStatus(502, "<html>502 Bad Gateway</html>");
    QTest::newRow("dropped connection") << FakeReply::drop();
}

void TestSendgridCampaigns::recipientsPostIsNeverRepeated()
{
    QFETCH(FakeReply, reply);
    // The second reply would store the contact. A repeated post would therefore show up as a
    // returned id and as a second action, and not as just another failure.
    m_gateway->script(QStringLiteral("addRecipients"),
                      {reply, FakeReply::json(json({{"response", QJsonObject{{"persisted_recipients", QJsonArray{"a"}}}}}))});
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    const QStringList ids = SendgridInterface::addRecipients(
        QJsonArray{QJsonObject{{"email", "a@x.test"}}}, QCA::SecureArray(AccountKey.toUtf8()), &m_errors, m_logFile);
    QVERIFY(ids.isEmpty());
    QCOMPARE(m_gateway->actions(), QStringList{QStringLiteral("addRecipients")});
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Add Contact Error")});
    // The one entry tells the caller that the empty list of ids comes from a failure.
    QCOMPARE(m_errors.size(), 1);
}

void TestSendgridCampaigns::readsKeepTheirSecondAttempt()
{
    // Repeating a read does no harm, so a failed one is posted once more.
    m_gateway->script(QStringLiteral("getAllContactLists"),
                      {FakeReply::drop(), FakeReply::json(json({{"response", QJsonObject{{"lists", listsNamed({"Only"})}}}}))});
    const QCA::SecureArray key(AccountKey.toUtf8());
    // The first attempt is dropped and the second answered, so one list comes back. No answerer is
    // set up, since a read that succeeds in the end is expected to show no box.
    QCOMPARE(SendgridInterface::getAllContactLists(key, m_logFile, &m_errors).size(), 1);
    QCOMPARE(m_gateway->actions(), (QStringList{"getAllContactLists", "getAllContactLists"}));
    // The dropped first attempt is not reported, because the caller got the whole listing.
    QVERIFY(m_errors.isEmpty());
}

namespace {
// The failures after which a post may have reached the gateway all the same.
QList<QPair<const char *, FakeReply>> failuresOfUnknownOutcome()
{
    // never() gives no answer at all, so a call ends only when its wait limit has passed. A test
    // that uses these rows has to shorten that limit first.
    return {{"dropped after the body", FakeReply::drop()},
            {"502", FakeReply::withStatus(502, "<html>502 Bad Gateway</html>")},
            {"time-out", FakeReply::never()}};
}
} // namespace

void TestSendgridCampaigns::deletionsOfUnknownOutcomeArePostedOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");
    // Each failure gives one row for a campaign and one for a list, so both deletions are held to
    // the same rule.
    for (const auto &failure : failuresOfUnknownOutcome()) {
        QTest::addRow("campaign, %s", failure.first)
            << "deleteCampaign" << failure.second << "Delete Campaign Error"
            << "Deleting campaign 7 was not confirmed: no answer said whether it arrived, so it may have "
               "been done all the same.  Check the gateway's campaign list before you try again.\n\n";
        // The ampersand is expected as it stands, so the name is not escaped in this box, unlike
        // the campaign's title in the question about a linked list.
        QTest::addRow("list, %s", failure.first)
            << "deleteContactList" << failure.second << "Delete List Error"
            << "Deleting list Old & Cold was not confirmed: no answer said whether it arrived, so it may "
               "have been done all the same.  Check the gateway's contact lists before you try again.\n\n";
    }
}

void TestSendgridCampaigns::deletionsOfUnknownOutcomeArePostedOnce()
{
    QFETCH(QString, action);
    QFETCH(FakeReply, reply);
    QFETCH(QString, title);
    QFETCH(QString, textStart);
    // Were the post repeated, the second one would succeed and hide the double.
    m_gateway->script(action, {reply, FakeReply::json(NullResponse)});
    // Only the reply that never comes needs a short limit. The other rows pass 0, the same value
    // that is put back after the call.
    Kalvex::setWaitLimitForTesting(reply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs : 0);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    const QCA::SecureArray key(AccountKey.toUtf8());
    const bool deleted = action == QLatin1String("deleteCampaign")
                             ? SendgridInterface::deleteCampaign(7, key, &m_errors, m_logFile)
                             : SendgridInterface::deleteContactList(9, QStringLiteral("Old & Cold"), key, &m_errors,
                                                                    m_logFile);
    // Put back before the first check, because a failing check returns at once and would leave the
    // short limit to the tests that follow.
    Kalvex::setWaitLimitForTesting(0);
    QVERIFY(!deleted);
    // Gives a repeated post time to arrive. qWait() processes events while it waits, so a late
    // post would be recorded and counted on the next line.
    QTest::qWait(300);
    QCOMPARE(m_gateway->actions(), QStringList{action});
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(textStart), qPrintable(answerer.seenTexts().value(0)));
    QCOMPARE(m_errors.size(), 1);
}

void TestSendgridCampaigns::createStepsOfUnknownOutcomeArePostedOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");
    // Has to be the same name that runCampaign() passes, since the expected texts contain it.
    const QString campaign = QStringLiteral("Party Reminder 20240501 101010 - Springvale");
    const QString unknown = QStringLiteral(
        " was not confirmed: no answer said whether it arrived, so it may have been done all the same.  Check ");
    // Three failures and three creating steps make nine rows. The texts differ in what was being
    // made and in where the user should look.
    for (const auto &failure : failuresOfUnknownOutcome()) {
        QTest::addRow("addList, %s", failure.first)
            << "addList" << failure.second << "Add List Error"
            << "Creating the list " + campaign + unknown + "the gateway's contact lists before you try again.";
        // The title depends on how the failure shows. A time-out is handed over as the body of a
        // reply and so is told like a reply that did not confirm, with "Contacts", while a 502 and
        // a dropped connection are transport failures, with "Contact".
        QTest::addRow("addToList, %s", failure.first)
            << "addToList" << failure.second
            << (failure.second.kind == FakeReply::NeverAnswer ? "Add Contacts To List Error" : "Add Contact To List Error")
            << "Adding the contacts to the list " + campaign + unknown
                   + "that list's contacts at the gateway before you try again.";
        // Creating a campaign may take long, but a post that timed out is never posted again:
        // it could make a second campaign.
        QTest::addRow("createCampaign, %s", failure.first)
            << "createCampaign" << failure.second << "Add Campaign Error"
            << "Creating the campaign " + campaign + unknown
                   + "the gateway's campaign list (nothing has been sent) before you try again.";
    }
}

void TestSendgridCampaigns::createStepsOfUnknownOutcomeArePostedOnce()
{
    QFETCH(QString, action);
    QFETCH(FakeReply, reply);
    QFETCH(QString, title);
    QFETCH(QString, textStart);
    scriptSuccessfulSteps();
    // The second reply carries an id, so a repeated create post would succeed and the run would go
    // on, which the checks of the count and the last action would show.
    m_gateway->script(action, {reply, FakeReply::json(R"({"response": {"id": 654}})")});
    // The limit is shortened for the reply that never comes and is put back right after the run.
    Kalvex::setWaitLimitForTesting(reply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs : 0);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    bool result = true;
    const QStringList actions = runCampaign(&result);
    Kalvex::setWaitLimitForTesting(0);
    QVERIFY(!result);
    QTest::qWait(300);
    // Asked again after the wait, because actions was taken at the end of the run and would miss a
    // post that arrived later.
    QCOMPARE(m_gateway->actions().count(action), 1);
    QCOMPARE(actions.last(), action);
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(textStart), qPrintable(answerer.seenTexts().value(0)));
}

// Each member of an error is shown as the gateway sent it: a number by its digits, a list as
// its JSON, never as an empty text.
void TestSendgridCampaigns::errorLines()
{
    // The three elements cover a plain object, an object with a number and a list in it, and a
    // bare text in place of an object.
    const QJsonArray errors{QJsonObject{{"message", "Bad"}, {"field", "title"}},
                            QJsonObject{{"message", "Worse"}, {"error_id", 17}, {"fields", QJsonArray{"a", "b"}}},
                            "Quota exceeded"};
    // Wraps a value that is at hand already in a reader, with the action and the path given as
    // texts. No gateway is involved in this test.
    const ReplyReader reader = ReplyReader::ofValue(errors, QStringLiteral("createCampaign"), QStringLiteral("response.errors"));
    // Within an error the lines follow the sorted keys: error_id, fields, message. The errors
    // themselves keep the order of the array, and the bare text becomes a line without a name
    // before it.
    QCOMPARE(SendgridInterface::errorLines(reader.root().list()),
             (QStringList{"field: title", "message: Bad", "error_id: 17", R"(fields: ["a","b"])", "message: Worse",
                          "Quota exceeded"}));
    // Reading members of mixed types must not count as a failure of the reader, which would
    // otherwise report it here.
    QVERIFY2(!reader.failed(), qPrintable(reader.failure()));
}

// The class with Q_OBJECT is declared in a source file and not in a header, so the output of moc
// has to be included after it, at the end.
TARN_TEST_MAIN(TestSendgridCampaigns)
#include "tst_SendgridCampaigns.moc"
