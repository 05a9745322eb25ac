/*
 * Runs the Kalvex HTTP calls against a fake server on this machine and checks three sides of a
 * call: what the caller gets back, what the server received, and what is still alive afterwards. A
 * test tells its FakeHttpServer how to answer, makes a call and compares body, error text and
 * request count. Blocking calls mostly go through the helper call(); asynchronous ones report to
 * an AsyncReceiver, whose recorded events are compared in order. The tests for leftovers count
 * live Qt objects before and after a call, which relies on the counting begun in initTestCase().
 * Wait limits and the default TLS configuration are shared by the whole process, so a test that
 * changes them sets them back before it ends.
 */
#include "ClosedPort.h"
#include "FakeHttpServer.h"
#include "HttpRequestRunner.h"
#include "LiveQObjects.h"
#include "MessageMaterial.h"
#include "ReachabilityWait.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"
#include "ThreadWorkGuard.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QUuid>
#include <QtConcurrent>
#include <QtCrypto>
#include <QtTest>

#include <memory>

using namespace Kalvex;

// Receives asynchronous calls the way the main window does, recording the order of events.
Q_DECLARE_METATYPE(FakeReply)

class AsyncReceiver : public QObject
{
    Q_OBJECT
public:
    // One entry per slot call, in order of arrival: "finished", "error" with Qt's number, or
    // "ssl". Tests compare the whole list or its size, so an extra event fails them as well as a
    // missing one.
    QStringList events;
    // Grows in step with events, one id per slot call. A test that clears events alone breaks the
    // pairing, so it has to read the ids it needs first.
    QList<QUuid> ids;
    // The body of the reply that finished last; a later finish overwrites it.
    QByteArray body;

public slots:
    // Takes over the reply: it is read here and released here, so a test must not touch the reply
    // after "finished" has been recorded.
    void kalvexMakeHttpCallFinishedSlot(QNetworkReply *reply, QUuid callId)
    {
        events.append(QStringLiteral("finished"));
        ids.append(callId);
        body = reply->readAll();
        // Released through the event loop, not deleted on the spot, because the reply may still be
        // in the middle of the signal that led here.
        reply->deleteLater();
    }
    // Leaves the reply alone: a failed call reports its error first and "finished" after it, and
    // the finished slot does the reading and the release.
    void kalvexMakeHttpCallErrorSlot(QNetworkReply *, QUuid callId, QNetworkReply::NetworkError code)
    {
        events.append(QStringLiteral("error %1").arg(int(code)));
        ids.append(callId);
    }
    // Records the event and does not tell the reply to ignore the errors, so a receiver of this
    // kind does not let a call past a certificate problem.
    void kalvexMakeHttpCallSslErrorsSlot(QNetworkReply *, QUuid callId, QList<QSslError>)
    {
        events.append(QStringLiteral("ssl"));
        ids.append(callId);
    }
};

// Qt Test runs the private slots as tests, in the order they are declared, and feeds a slot from
// the one of the same name ending in _data. The methods under plain private are helpers and are
// not run by themselves. A failed QCOMPARE or QVERIFY returns from the function it stands in, so
// clean-up that must happen belongs in a guard or before the check.
class TestHttpRequestRunner : public QObject
{
    Q_OBJECT

private:
    // What becomes of the listener of an asynchronous call: a null receiver from the start, one
    // destroyed while the call is under way, or one that outlives the call. The values travel
    // through an int column of the test data.
    enum Receiver { NoReceiver, ReceiverGoneFirst, ReceiverStays };

    // A blocking call with no receiver and the runner's default request effect; tests of changes
    // call the runner or the send functions directly. The error string belongs to the test and is
    // often handed to several calls in a row, so what it holds beforehand matters.
    QByteArray call(const QUrl &url, const QUrlQuery &query, int method, QString *error,
                    int timeoutMs = TestBudgets::AnsweredCallMs, bool retry = false, const HttpHeaders &headers = {},
                    const HttpRawHeaders &raw = {})
    {
        QSsl::SslProtocol protocol = defaultSslProtocol();
        return runQNetworkRequest(url, query, true, error, nullptr, timeoutMs, retry, method,
                                  headers, raw, protocol);
    }

    // What the runner's calls hold: the replies, the access managers of changes and their
    // threads.
    static QStringList heldKinds()
    {
        // One list serves both the count and the failure text, so the text reports exactly the
        // kinds that were compared.
        return {QStringLiteral("QNetworkAccessManager"), QStringLiteral("QNetworkReply"),
                QStringLiteral("QThread")};
    }

    // The counts of what calls hold, once what was released to be deleted later is gone.
    static QMap<QString, int> heldNow()
    {
        // An object released with deleteLater() dies only when its DeferredDelete event is
        // handled. A null receiver covers the objects of the current thread; without this line a
        // reply that was properly released would still be counted as held. Objects living in other
        // threads need their own thread to get there, which is why stillHeldAfter() polls.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return LiveQObjects::countsOf(heldKinds());
    }

    // Empty once the counts are back to before within waitMs, else what is still alive.
    static QString stillHeldAfter(const QMap<QString, int> &before, int waitMs)
    {
        // An upper bound, not a fixed delay: the loop ends as soon as the counts agree.
        QDeadlineTimer deadline(waitMs);
        // qWait() runs the event loop between counts, so time-outs fire and threads wind down
        // meanwhile. The maps are compared for equality, so a count below the earlier one differs
        // too; the earlier count must therefore be taken once older calls have let go of their
        // objects.
        while (heldNow() != before && !deadline.hasExpired())
            QTest::qWait(20);
        // Counted once more after the loop, so that a release during the last 20 ms still passes
        // although the deadline has expired.
        const QMap<QString, int> after = heldNow();
        if (after == before)
            return QString();
        // Goes by heldKinds() rather than by the map's own keys, so a kind that is missing from
        // the map shows as 0. The text reads like "QNetworkAccessManager 1, QNetworkReply 0,
        // QThread 1".
        const auto countsText = [](const QMap<QString, int> &counts) {
            QStringList parts;
            for (const QString &kind : heldKinds())
                parts.append(QStringLiteral("%1 %2").arg(kind).arg(counts.value(kind)));
            return parts.join(QStringLiteral(", "));
        };
        return QStringLiteral("still alive: %1; before the call: %2")
            .arg(countsText(after), countsText(before));
    }

    // Opens the runner's connection to server, TLS handshake and all, so that a timed call
    // that follows spends its time-out on the request alone; the server then forgets it.
    void openConnection(FakeHttpServer &server)
    {
        // This sets the server's default reply, so a test gives the server its own replies after
        // calling openConnection(), not before.
        server.setDefaultReply(FakeReply::ok("open"));
        QString error;
        QCOMPARE(call(server.url(QStringLiteral("/open")), {}, HttpGet, &error), QByteArray("open"));
        // Back to no requests: a test that follows can expect a request count of 1 for its own
        // single call, without adding the one to /open.
        server.reset();
    }

private slots:
    void initTestCase()
    {
        // Begins before the first test, so that the managers, replies and threads made by the
        // tests are within the count.
        LiveQObjects::startCounting();
    }

    // The mode goes through an int column and is cast back when the server is made, so the enum
    // needs no metatype of its own.
    void blockingCallsReturnTheBodyOverHttpAndHttps_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("https") << int(FakeHttpServer::Https);
        QTest::newRow("http") << int(FakeHttpServer::Http);
    }
    void blockingCallsReturnTheBodyOverHttpAndHttps()
    {
        QFETCH(int, mode);
        FakeHttpServer server{FakeHttpServer::Mode(mode)};
        server.setRoute(QStringLiteral("/hello"), FakeReply::ok("hi there"));
        // Not empty on purpose: the comparison below shows that a call that ends well clears the
        // text. A time-out, by contrast, leaves the caller's text as it was.
        QString error = QStringLiteral("stale");
        QUrlQuery query;
        // The blank has to be encoded for the address and come back as a blank once the server's
        // side is fully decoded.
        query.addQueryItem(QStringLiteral("a"), QStringLiteral("1 2"));
        QCOMPARE(call(server.url(QStringLiteral("/hello")), query, HttpGet, &error),
                 QByteArray("hi there"));
        QCOMPARE(error, QString());
        const FakeRequest request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("a"), QUrl::FullyDecoded),
                 QStringLiteral("1 2"));
        // The query of a GET travels in the address, so nothing is left for the body.
        QCOMPARE(request.body, QByteArray());
    }

    void timeoutWithoutRetryGivesTheTimeoutBodyAndLeavesTheErrorText()
    {
        FakeHttpServer server;
        openConnection(server);
        // Set after the connection is open, so the 500 ms below are spent waiting for an answer
        // and not on the handshake.
        server.setDefaultReply(FakeReply::never());
        QString error = QStringLiteral("caller's text");
        const QByteArray body = call(server.url(QStringLiteral("/slow")), {}, HttpGet, &error, 500);
        // A time-out of a read is told through the returned body alone. A caller that looks just
        // at the error text sees no sign of it, since that text is not touched.
        QCOMPARE(body, QByteArray("Specified timeout reached (500 ms)"));
        QCOMPARE(error, QStringLiteral("caller's text"));
        // One request, because retry was not asked for.
        QCOMPARE(server.requestCount(), 1);
    }

    // A test that is not about time-outs sets a floor under them: an answer later than the
    // caller's time-out but within the floor is read, the time-out's text still names the
    // caller's time-out, and a wait limit still ends the wait.
    void waitFloorLetsALateAnswerIn()
    {
        FakeHttpServer server;
        openConnection(server);
        // Runs on each way out, a failed check included. A floor or limit left set would change
        // the waits of later tests, whose time-outs are meant to be the ones they pass.
        const auto noFloor = qScopeGuard([] {
            setWaitFloorForTesting(0);
            setWaitLimitForTesting(0);
        });
        // The answer comes after 800 ms and the caller allows 300 ms, so it can be read only
        // because the floor lengthens the wait.
        setWaitFloorForTesting(TestBudgets::AnsweredCallMs);
        server.queueReply(FakeReply::delayed(800, "late but fine"));
        QString error;
        QCOMPARE(call(server.url(QStringLiteral("/late")), {}, HttpGet, &error, 300), QByteArray("late but fine"));

        // The floor is still set, so an unanswered call would last as long as the floor. The limit
        // cuts that wait short, and the text still names the caller's 300 ms rather than the time
        // really waited.
        setWaitLimitForTesting(TestBudgets::TimedOutCallMs);
        server.setDefaultReply(FakeReply::never());
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(call(server.url(QStringLiteral("/never")), {}, HttpGet, &error, 300),
                 QByteArray("Specified timeout reached (300 ms)"));
        // The bound is the floor itself: staying under it shows that the limit ended the wait.
        QVERIFY2(waited.elapsed() < TestBudgets::AnsweredCallMs,
                 qPrintable(QStringLiteral("the wait lasted %1 ms past its limit").arg(waited.elapsed())));
    }

    void retryWaitsTenTimesLongerOnce()
    {
        // The first attempt goes over an open connection; the one it leaves by timing out is
        // closed, so the retry's ten-fold wait holds a new handshake as well as the answer,
        // which comes after more than the first wait.
        FakeHttpServer server;
        openConnection(server);
        // The replies are used up in order. The first attempt gets no answer and gives up after
        // 300 ms; the second is answered after 800 ms, too late for 300 ms but well within 10 x
        // 300 = 3000 ms.
        server.queueReply(FakeReply::never());
        server.queueReply(FakeReply::delayed(800, "late but fine"));
        QString error;
        QCOMPARE(call(server.url(QStringLiteral("/retry")), {}, HttpGet, &error, 300, true),
                 QByteArray("late but fine"));
        QCOMPARE(server.requestCount(), 2);

        // Starts the count again at 0, so the 2 expected below belongs to the second call alone.
        server.reset();
        server.setDefaultReply(FakeReply::never());
        // With neither attempt answered, the text names the second wait, 3000 ms, not the first
        // and not the sum of both. The count of 2 shows that no third attempt follows.
        QCOMPARE(call(server.url(QStringLiteral("/retry")), {}, HttpGet, &error, 300, true),
                 QByteArray("Specified timeout reached (3000 ms)"));
        QCOMPARE(server.requestCount(), 2);
    }

    void changesReachTheServerOnce_data()
    {
        QTest::addColumn<int>("method");
        // FakeReply can be a column because it is declared as a metatype near the top of the file;
        // QFETCH needs that to hand it back by type.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("timedOut");
        // True where the change may have been carried out but no answer settles it. A 502 comes
        // under this, as it does not tell what happened behind the gateway, while a 409 does not.
        QTest::addColumn<bool>("unconfirmed");
        // Each change opens a connection of its own, so the time-out holds a handshake.
        QTest::addColumn<int>("timeoutMs");
        // Rows that end by an answer or an error get the long time-out, which they do not use up.
        // Only the time-out rows wait theirs out, so they take the shorter one.
        const int answered = TestBudgets::AnsweredCallMs;
        // Three methods with five outcomes each make 15 rows. GET is among them because a change
        // is told by the function that sends it, not by its HTTP method.
        const QList<QPair<const char *, int>> methods = {
            {"POST", HttpPost}, {"DELETE", HttpDelete}, {"GET", HttpGet}};
        for (const auto &method : methods) {
            QTest::addRow("%s answer", method.first)
                << method.second << FakeReply::ok("made") << true << false << false << answered;
            QTest::addRow("%s 502", method.first) << method.second
                << FakeReply::withStatus(502, "bad gateway") << false << false << true << answered;
            // Qt's HTTP layer sends a request again on a new connection when the first one
            // drops before the reply (a POST when it can rewind the body, GET and DELETE always).
            QTest::addRow("%s dropped connection", method.first)
                << method.second << FakeReply::drop() << false << false << true << answered;
            QTest::addRow("%s time-out", method.first) << method.second << FakeReply::never()
                << false << true << true << TestBudgets::TimedOutCallMs;
            // A refusal says that nothing was done.
            QTest::addRow("%s refused with 409", method.first) << method.second
                << FakeReply::withStatus(409, "conflict") << false << false << false << answered;
        }
    }
    void changesReachTheServerOnce()
    {
        QFETCH(int, method);
        QFETCH(FakeReply, reply);
        QFETCH(bool, answered);
        QFETCH(bool, timedOut);
        QFETCH(bool, unconfirmed);
        QFETCH(int, timeoutMs);
        FakeHttpServer server;
        server.setDefaultReply(reply);
        QUrlQuery form;
        // The same form serves the three methods. The blank in its value shows how it is encoded
        // in a body and that it survives in an address.
        form.addQueryItem(QStringLiteral("action"), QStringLiteral("send it"));
        const SingleDeliveryReply result = sendOnce(server.url(QStringLiteral("/send")), form, method, timeoutMs);
        // The heart of the test: on the dropped connection rows a resend by Qt would make this 2.
        QCOMPARE(server.requestCount(), 1);
        // A POST carries the form in its body, and the raw bytes are compared, so a blank must be
        // sent as %20 and not as a plus sign. The other two methods carry it in the address.
        if (method == HttpPost)
            QCOMPARE(server.lastRequest().body, QByteArray("action=send%20it"));
        else
            QCOMPARE(server.lastRequest().query.queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded),
                     QStringLiteral("send it"));
        QCOMPARE(result.timedOut, timedOut);
        // A time-out leaves errorText empty and sets timedOut instead, so an empty errorText alone
        // does not mean success. failureText(), checked further down, gives the words for a
        // time-out.
        QCOMPARE(result.errorText.isEmpty(), answered || timedOut);
        // True on each row, also for a plain answer or a 409, because the request did reach the
        // server. It says nothing about the outcome; unconfirmed() does. With 409, for example,
        // mayHaveArrived is true and unconfirmed() false.
        QVERIFY(result.mayHaveArrived);
        QCOMPARE(result.unconfirmed(), unconfirmed);
        if (answered)
            QCOMPARE(result.body, QByteArray("made"));
        if (timedOut)
            QCOMPARE(result.failureText(), QStringLiteral("Specified timeout reached (%1 ms)").arg(timeoutMs));
        // A later call is not held up by anything the failed one left behind.
        server.setDefaultReply(FakeReply::ok("again"));
        // The same URL, form and method once more. The count goes from 1 to 2, so this later
        // change is sent once as well.
        QCOMPARE(sendOnce(server.url(QStringLiteral("/send")), form, method, TestBudgets::AnsweredCallMs).body,
                 QByteArray("again"));
        QCOMPARE(server.requestCount(), 2);
    }

    void changesThroughTheRunnerAreNeverRepeated_data()
    {
        // Chooses how the runner is called: blocking with an error string and no receiver, or
        // asynchronous with a receiver.
        QTest::addColumn<bool>("blocking");
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("blocking, dropped connection") << true << FakeReply::drop();
        QTest::newRow("blocking, time-out with retry asked") << true << FakeReply::never();
        QTest::newRow("asynchronous, dropped connection") << false << FakeReply::drop();
    }
    void changesThroughTheRunnerAreNeverRepeated()
    {
        QFETCH(bool, blocking);
        QFETCH(FakeReply, reply);
        FakeHttpServer server;
        server.setDefaultReply(reply);
        AsyncReceiver receiver;
        QSsl::SslProtocol protocol = defaultSslProtocol();
        QString error;
        // Retry is asked for on each row, and the method is GET, which would be repeated as a
        // read. RequestEffect::Changes is what must override both, so it has to be passed wherever
        // a GET alters something.
        runQNetworkRequest(server.url(QStringLiteral("/clean")), {}, blocking, &error,
                           blocking ? nullptr : &receiver, TestBudgets::TimedOutCallMs, true,
                           HttpGet, {}, {}, protocol,
                           nullptr, RequestEffect::Changes);
        // An asynchronous call returns at once; its end has to be awaited, or the count below
        // would be taken before a resend could happen.
        if (!blocking)
            QTRY_VERIFY_WITH_TIMEOUT(receiver.events.contains(QStringLiteral("finished")), TestBudgets::ComingMs);
        QVERIFY(server.waitForRequests(1));
        // Room for a repeat to arrive, were one sent.
        QTest::qWait(300);
        // waitForRequests(1) has shown that at least one request came; this shows that it was not
        // more.
        QCOMPARE(server.requestCount(), 1);
    }

    // A change whose connection closes before its answer is told as that, in words a user
    // reads; Qt's code for it stays in the details.
    void droppedChangeSaysTheConnectionClosed()
    {
        FakeHttpServer server;
        server.setDefaultReply(FakeReply::drop());
        QSsl::SslProtocol protocol = defaultSslProtocol();
        QString error;
        // The change effect matters here: a read whose connection drops is sent again by Qt, as
        // readsKeepTheirRetries() shows, and would not end in this message.
        runQNetworkRequest(server.url(QStringLiteral("/console_assign.php")), {}, true, &error, nullptr,
                           TestBudgets::AnsweredCallMs, false, HttpPost, {}, {}, protocol, nullptr,
                           RequestEffect::Changes);
        QCOMPARE(server.requestCount(), 1);
        const Kalvex::MessageMaterial split = Kalvex::MessageMaterial::split(error);
        // Compared as a whole, so neither the address nor Qt's number can slip into the part that
        // a user reads.
        QCOMPARE(split.readable, QStringLiteral("error text: The connection closed before the server answered."));
        // The code line opens the details. With no HTTP status to name, it holds Qt's own number,
        // here that of ContentReSendError.
        QVERIFY2(split.material.startsWith(QStringLiteral("error code: %1\n").arg(int(QNetworkReply::ContentReSendError))),
                 qPrintable(error));
    }

    void readsKeepTheirRetries()
    {
        FakeHttpServer server;
        // Dropped first, answered second: a single call by the caller has to use up both replies.
        server.queueReply(FakeReply::drop());
        server.queueReply(FakeReply::ok("read again"));
        QString error;
        // Qt's own resend of a read whose connection dropped stays.
        QCOMPARE(call(server.url(QStringLiteral("/list")), {}, HttpGet, &error), QByteArray("read again"));
        // Two requests although call() asks for no retry by default, so the second one is not the
        // runner's ten-fold retry. The error text stays empty, since the caller sees one call that
        // ended well.
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(error, QString());
    }

    void changeThatNeverLeftIsSentOnceMore()
    {
        // Nothing listens on this port, so the connection is refused and no byte of the request
        // can arrive. Port 0 would mean that there is none to use, and the test stops there.
        const quint16 port = closedLoopbackPort();
        QVERIFY(port != 0);
        QStringList heard;
        const SingleDeliveryReply refused = sendOnceRetryingUnsent(
            QUrl(QStringLiteral("http://127.0.0.1:%1/send").arg(port)), QUrlQuery(), HttpPost,
            3000, 3000, [&heard](const QString &error) { heard.append(error); });
        // The callback is told once, for one repeat. As nothing arrived in either attempt, the
        // result is a failure but not an unconfirmed one.
        QCOMPARE(heard.size(), 1);
        QVERIFY(!refused.mayHaveArrived);
        QVERIFY(!refused.unconfirmed());

        FakeHttpServer server;
        server.setDefaultReply(FakeReply::drop());
        // Emptied so that the second half can show that the callback is not run at all.
        heard.clear();
        const SingleDeliveryReply dropped = sendOnceRetryingUnsent(
            server.url(QStringLiteral("/send")), QUrlQuery(), HttpPost, 3000, 3000,
            [&heard](const QString &error) { heard.append(error); });
        // Here the server did receive the request before the connection dropped. Sending it again
        // could carry out the change twice, so there is no repeat, and the result is unconfirmed
        // instead.
        QVERIFY(heard.isEmpty());
        QVERIFY(dropped.unconfirmed());
        QCOMPARE(server.requestCount(), 1);
    }

    void postOnceThatNeverLeftSaysSo()
    {
        const quint16 port = closedLoopbackPort();
        QVERIFY(port != 0);
        const SingleDeliveryReply refused = postOnce(
            QUrl(QStringLiteral("http://127.0.0.1:%1/send").arg(port)), QUrlQuery(), 3000);
        // Both facts are needed together: the call failed, and nothing can have arrived. A caller
        // may then send the change again without the risk of doing it twice.
        QVERIFY(!refused.errorText.isEmpty());
        QVERIFY(!refused.mayHaveArrived);
    }

    void httpErrorsGiveBodyAndErrorText()
    {
        FakeHttpServer server;
        server.setRoute(QStringLiteral("/broken"), FakeReply::withStatus(500, "server says no"));
        server.setRoute(QStringLiteral("/missing"), FakeReply::withStatus(404, "nothing here"));
        // Shared by both calls below: the exact comparison after the second shows that a new error
        // replaces the old text and is not added to it.
        QString error;
        const QUrl broken = server.url(QStringLiteral("/broken"));
        // The body the server sent with its error is still returned, so a non-empty body is no
        // proof of success; the error text is.
        QCOMPARE(call(broken, {}, HttpGet, &error), QByteArray("server says no"));
        // The start and the end of the text are fixed, while the words after "error text: " are
        // left open.
        QVERIFY2(error.startsWith(QStringLiteral("error code: HTTP status 500 Internal Server Error\n"
                                                 "error text: ")),
                 qPrintable(error));
        QVERIFY(error.endsWith(QStringLiteral("\nrequest was: ") + broken.toString()));

        const QUrl missing = server.url(QStringLiteral("/missing"));
        QCOMPARE(call(missing, {}, HttpGet, &error), QByteArray("nothing here"));
        // A 404 has a sentence of its own instead of the lines for code, text and request, so code
        // that reads those lines must not expect them here.
        QCOMPARE(error, QStringLiteral("Error - could not find ") + missing.toString()
                            + QStringLiteral(" (HTTP status 404 Not Found)"));
    }

    // Qt's own number for a failed reply says little (401 is its number for any status 500,
    // and reads as "unauthorised"): the text names the HTTP status where the server answered.
    void errorTextsNameTheHttpStatus_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("codeLine"); // a pattern for the first line
        QTest::newRow("500") << FakeReply::withStatus(500, "Organisation is not subscribed")
                             << "^error code: HTTP status 500 Internal Server Error$";
        QTest::newRow("503") << FakeReply::withStatus(503, "{\"error\": \"down for maintenance\"}")
                             << "^error code: HTTP status 503 Service Unavailable$";
        QTest::newRow("403 without a body") << FakeReply::withStatus(403) << "^error code: HTTP status 403 Forbidden$";
        // The word boundary leaves the reason phrase open but would not accept a longer number
        // such as 5020. The rows above end in $ and so fix the phrase too.
        QTest::newRow("502") << FakeReply::withStatus(502, "<html>Bad Gateway</html>")
                             << "^error code: HTTP status 502\\b";
        // Without an answer there is no status: Qt's number stays.
        QTest::newRow("connection dropped") << FakeReply::drop() << "^error code: \\d+$";
    }
    void errorTextsNameTheHttpStatus()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, codeLine);
        FakeHttpServer server;
        server.setDefaultReply(reply);
        const QUrl url = server.url(QStringLiteral("/invoices"));
        QString error;
        // Where the reply has no body, or the connection drops, the result must be as empty as the
        // reply's own body; no error words are put in its place.
        QCOMPARE(call(url, {}, HttpPost, &error), reply.body);
        const QStringList lines = error.split(QLatin1Char('\n'));
        // Exactly three lines for code, text and request, whichever body the server sent.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(QRegularExpression(codeLine).match(lines.at(0)).hasMatch(), qPrintable(error));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("error text: ")), qPrintable(error));
        QCOMPARE(lines.at(2), QStringLiteral("request was: ") + url.toString());
    }

    // Qt follows no redirect and reports none, nor any other status below 400, as an error: a
    // call ends well only with a 2xx status, for reads and changes alike, and a change answered
    // otherwise may have reached the server.
    void onlyA2xxStatusEndsACallWell_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("codeLine"); // how the error begins; empty: the call ended well
        // The Location as the server sends it. A relative one has to show up in the error as a
        // full address; an empty value here means that there is nothing to look for.
        QTest::addColumn<QString>("sentOnTo");
        QTest::newRow("302 empty") << FakeReply::withStatus(302).withHeader("Location", "/login?next=home")
                                   << "error code: HTTP status 302" << "/login?next=home";
        QTest::newRow("301 with a page") << FakeReply::withStatus(301, "<html>Moved</html>")
                                                .withHeader("Location", "https://elsewhere.example/api")
                                         << "error code: HTTP status 301"
                                         << "https://elsewhere.example/api";
        QTest::newRow("307 without a location") << FakeReply::withStatus(307)
                                                << "error code: HTTP status 307" << "";
        QTest::newRow("304") << FakeReply::withStatus(304) << "error code: HTTP status 304" << "";
        // The rows from here on have an empty codeLine, which the test takes as success. An empty
        // body does not make a 2xx answer a failure.
        QTest::newRow("200 empty") << FakeReply::withStatus(200) << "" << "";
        QTest::newRow("201") << FakeReply::withStatus(201, "{}") << "" << "";
        QTest::newRow("204") << FakeReply::withStatus(204) << "" << "";
    }

    void onlyA2xxStatusEndsACallWell()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, codeLine);
        QFETCH(QString, sentOnTo);
        FakeHttpServer server;
        server.setDefaultReply(reply);
        const QUrl url = server.url(QStringLiteral("/api/Venue"));

        QString error;
        call(url, {}, HttpGet, &error);
        // An empty codeLine has to be told apart first, because startsWith() with an empty string
        // is true for any text and would check nothing.
        if (codeLine.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
        } else {
            const QStringList lines = error.split(QLatin1Char('\n'));
            QVERIFY2(lines.first().startsWith(codeLine), qPrintable(error));
            QVERIFY2(lines.at(1).startsWith(QStringLiteral("error text: ")), qPrintable(error));
            // Looks at the last line, not the third: a redirect adds its "sent on to" line before
            // the request line.
            QCOMPARE(lines.last(), QStringLiteral("request was: ") + url.toString());
            // Where it was sent is told, in full, beside the request.
            if (!sentOnTo.isEmpty())
                QVERIFY2(error.contains(QStringLiteral("\nsent on to: ") + url.resolved(QUrl(sentOnTo)).toString()),
                         qPrintable(error));
        }

        // A change answered so is not done, and may have been.
        const SingleDeliveryReply change = postOnce(url, QUrlQuery(QStringLiteral("a=1")), TestBudgets::AnsweredCallMs);
        // A redirect or a 304 counts as failed and as unconfirmed, unlike the 409 in
        // changesReachTheServerOnce(): it does not say that the change was turned down.
        QCOMPARE(change.failed(), !codeLine.isEmpty());
        QCOMPARE(change.unconfirmed(), !codeLine.isEmpty());
        // One read and one change make two. A followed redirect or a repeated change would raise
        // the number.
        QCOMPARE(server.requests().size(), 2);

        // An asynchronous call tells its receiver of the failure too.
        AsyncReceiver receiver;
        QSsl::SslProtocol protocol = defaultSslProtocol();
        runQNetworkRequest(url, {}, false, nullptr, &receiver, TestBudgets::AnsweredCallMs, false, HttpGet, {}, {},
                           protocol);
        // "finished" is the last event of a call, so once it is there the list is complete and its
        // size can be compared.
        QTRY_VERIFY_WITH_TIMEOUT(receiver.events.contains(QStringLiteral("finished")), TestBudgets::AnsweredCallMs);
        // A call that ends well gives "finished" alone; a failed one gives an error event before
        // it, also for a 302 that Qt itself does not report as an error.
        QCOMPARE(receiver.events.size(), codeLine.isEmpty() ? 1 : 2);
    }

    // A path with a blank ("New Zealand") and its query stay one address in the error text, so
    // that a box takes all of it into its details and none of it into its summary.
    void errorTextsKeepAnAddressWhole()
    {
        FakeHttpServer server;
        server.setDefaultReply(FakeReply::withStatus(500, "down"));
        // The blank is written as such here and has to come out as %20 in the error text. Left as
        // a blank, it would cut the address in two for a reader that splits at white space.
        const QUrl url = server.url(QStringLiteral("/api/Orders/ordersForCountry/New Zealand"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("fromDateyyyyMMdd"), QStringLiteral("20261101"));
        QString error;
        call(url, query, HttpGet, &error);
        // The query was handed over separately, yet the text shows it joined to the address, as it
        // was sent.
        QVERIFY2(error.contains(QStringLiteral("/ordersForCountry/New%20Zealand?fromDateyyyyMMdd=20261101")), qPrintable(error));
        const Kalvex::MessageMaterial split = Kalvex::MessageMaterial::split(error);
        // Neither half of the address may remain in the readable part: "Zealand" stands after the
        // blank and "fromDate" in the query, the two places where a cut would show.
        QVERIFY2(!split.readable.contains(QStringLiteral("Zealand")) && !split.readable.contains(QStringLiteral("fromDate")),
                 qPrintable(split.readable));
        QVERIFY2(split.material.contains(QStringLiteral("New%20Zealand?fromDateyyyyMMdd")), qPrintable(split.material));
    }

    void unknownHostIsReported()
    {
        QString error;
        // The top-level name "invalid" is reserved and does not resolve, so this needs no server
        // and does not depend on the machine's network.
        call(QUrl(QStringLiteral("http://tarn-no-such-host.invalid/x")), {}, HttpGet, &error);
        QCOMPARE(error, QStringLiteral("Error - could not find server.  Are you on the internet?"));
    }

    void contentTypeRules_data()
    {
        // The first three columns are the inputs: whether the query holds the JSON item, a type
        // set as a known header, and the name under which "text/xml" is set as a raw header. An
        // empty name or type means that the header is not set.
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("knownType");
        QTest::addColumn<QByteArray>("rawName");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("form default") << false << QString() << QByteArray()
                                      << QByteArray("application/x-www-form-urlencoded");
        QTest::newRow("json default") << true << QString() << QByteArray()
                                      << QByteArray("application/json");
        QTest::newRow("known header kept") << false << QStringLiteral("text/csv") << QByteArray()
                                           << QByteArray("text/csv");
        QTest::newRow("known header kept for json") << true << QStringLiteral("text/csv")
                                                    << QByteArray() << QByteArray("text/csv");
        // Together with the next row this fixes that the spelling of a raw header's name counts:
        // "text/xml" stays under "content-type" and gives way to the default under "Content-Type".
        QTest::newRow("raw lower-case kept") << true << QString() << QByteArray("content-type")
                                             << QByteArray("text/xml");
        QTest::newRow("raw capitalised replaced")
            << false << QString() << QByteArray("Content-Type")
            << QByteArray("application/x-www-form-urlencoded");
    }
    void contentTypeRules()
    {
        QFETCH(bool, json);
        QFETCH(QString, knownType);
        QFETCH(QByteArray, rawName);
        QFETCH(QByteArray, expected);
        FakeHttpServer server;
        HttpHeaders headers;
        // Inserted only when the row names a type: an empty one would still be a header that is
        // set, and the default rows would no longer test the default.
        if (!knownType.isEmpty())
            headers.insert(QNetworkRequest::ContentTypeHeader, knownType);
        HttpRawHeaders raw;
        if (!rawName.isEmpty())
            raw.insert(rawName, "text/xml");
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("x"), QStringLiteral("1"));
        // The presence of this item is what turns the POST into a JSON one; the ordinary item x is
        // in the query either way.
        if (json)
            query.addQueryItem(QLatin1String(JsonPostDataField), QStringLiteral("{\"a\":1}"));
        QString error;
        call(server.url(QStringLiteral("/post")), query, HttpPost, &error, TestBudgets::AnsweredCallMs, false,
             headers, raw);
        QCOMPARE(server.lastRequest().header("content-type"), expected);
    }

    void jsonPostSendsOnlyTheJsonItem()
    {
        FakeHttpServer server;
        QUrlQuery query;
        // An item beside the JSON one, there to show that it does not get into the body.
        query.addQueryItem(QStringLiteral("apikey"), QStringLiteral("secret"));
        query.addQueryItem(QLatin1String(JsonPostDataField),
                           QStringLiteral("{\"name\":\"Zoë & co\",\"n\":2}"));
        QString error;
        call(server.url(QStringLiteral("/json")), query, HttpPost, &error);
        // The body is the item's text as UTF-8 and nothing else. The ampersand and the accented
        // letter would show any percent-encoding or splitting that a form goes through.
        QCOMPARE(server.lastRequest().body, QStringLiteral("{\"name\":\"Zoë & co\",\"n\":2}").toUtf8());
        QCOMPARE(server.lastRequest().method, QByteArray("POST"));
    }

    void formPostEncodesTheQuery()
    {
        FakeHttpServer server;
        QUrlQuery query;
        // The value holds the characters that separate items in a form. Sent unencoded, "a b&c=d"
        // would be read as name "a b" and a further item c with the value "d".
        query.addQueryItem(QStringLiteral("name"), QStringLiteral("a b&c=d"));
        query.addQueryItem(QStringLiteral("n"), QStringLiteral("2"));
        QString error;
        call(server.url(QStringLiteral("/form")), query, HttpPost, &error);
        const QUrlQuery form = server.lastRequest().form();
        QCOMPARE(form.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded),
                 QStringLiteral("a b&c=d"));
        QCOMPARE(form.queryItemValue(QStringLiteral("n")), QStringLiteral("2"));
        // For a POST the items belong in the body alone; the address the server sees has no query.
        QVERIFY(server.lastRequest().query.isEmpty());
    }

    void getWithEmptyQueryHasNoQueryPart()
    {
        FakeHttpServer server;
        QString error;
        // The address brings a query of its own, and the empty one handed to the call takes its
        // place: the server sees /plain without "old=1". Whatever a GET needs in its query must
        // therefore be passed as the query argument.
        call(server.url(QStringLiteral("/plain?old=1")), {}, HttpGet, &error);
        QVERIFY(server.lastRequest().query.isEmpty());
        QCOMPARE(server.lastRequest().path, QStringLiteral("/plain"));
    }

    void deleteSendsADeleteWithTheQuery()
    {
        FakeHttpServer server;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("id"), QStringLiteral("7"));
        QString error;
        call(server.url(QStringLiteral("/item")), query, HttpDelete, &error);
        // Handled like a GET as to its query, with the items in the address and a different method
        // name.
        QCOMPARE(server.lastRequest().method, QByteArray("DELETE"));
        QCOMPARE(server.lastRequest().query.queryItemValue(QStringLiteral("id")), QStringLiteral("7"));
    }

    void unknownMethodIsRefusedWithoutARequest()
    {
        FakeHttpServer server;
        QString error;
        QCOMPARE(call(server.url(QStringLiteral("/x")), {}, 4, &error), QByteArray());
        QVERIFY(error.contains(QStringLiteral("Unknown request method 4")));
        // The text names the function that refused the call, which tells this error from those
        // that come from the network.
        QVERIFY(error.startsWith(QStringLiteral("Kalvex::runQNetworkRequest->")));
        // Without some time for a request to arrive, a count of 0 would prove nothing.
        QTest::qWait(100);
        QCOMPARE(server.requestCount(), 0);
    }

    void secretsAreLeftOutOfTheDebugLine()
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("apikey"), QStringLiteral("k-123"));
        query.addQueryItem(QStringLiteral("data"), QStringLiteral("signed"));
        query.addQueryItem(QStringLiteral("queryParams"), QStringLiteral("p"));
        query.addQueryItem(QStringLiteral("password"), QStringLiteral("pw"));
        query.addQueryItem(QStringLiteral("venue"), QStringLiteral("12"));
        // An item with a secret name keeps its name and loses both the equals sign and the value,
        // so one can still see that it was sent. Others, such as venue=12, are left whole and the
        // order is kept.
        QCOMPARE(redactedQueryText(query),
                 QStringLiteral("apikey&data&queryParams&password&venue=12"));
        // The bookings site's key k stands in the address itself.
        QCOMPARE(redactedUrlText(QUrl(QStringLiteral("https://b.invalid/bookings-query?i=1,2&f=01/02/2026&k=abc123"))),
                 QStringLiteral("https://b.invalid/bookings-query?i=1,2&f=01/02/2026&k"));
    }

    void errorTextsLeaveTheKeyOut_data()
    {
        // Two statuses because the texts are built differently: a 404 gives a single sentence, a
        // 500 the lines for code, text and request. The key has to be left out of both.
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("server error") << 500;
    }

    void errorTextsLeaveTheKeyOut()
    {
        QFETCH(int, status);
        FakeHttpServer server;
        server.setDefaultReply(FakeReply::withStatus(status, "no"));
        QString error;
        // The key is part of the address here and not of the query argument, so leaving it out of
        // the query argument would not be enough.
        call(server.url(QStringLiteral("/bookings-query?i=1&k=0123456789abcdef")), {}, HttpPost, &error);
        QVERIFY2(error.contains(QStringLiteral("/bookings-query?i=1&k")), qPrintable(error));
        // Checked apart from the line above, as the key must not turn up elsewhere in the text
        // either, for instance in the words that Qt supplies.
        QVERIFY2(!error.contains(QStringLiteral("0123456789abcdef")), qPrintable(error));
    }

    void asynchronousCallReportsToTheReceiver()
    {
        FakeHttpServer server;
        server.setRoute(QStringLiteral("/ok"), FakeReply::ok("async body"));
        server.setRoute(QStringLiteral("/bad"), FakeReply::withStatus(500, "bad"));
        AsyncReceiver receiver;
        QSsl::SslProtocol protocol = defaultSslProtocol();
        // An asynchronous call returns its id as text, not a body. The body comes later through
        // the receiver's finished slot.
        const QByteArray id =
            runQNetworkRequest(server.url(QStringLiteral("/ok")), {}, false, nullptr, &receiver,
                               TestBudgets::AnsweredCallMs, false, HttpGet, {}, {}, protocol);
        // 32 hexadecimal digits and 4 hyphens, without braces.
        QCOMPARE(id.size(), 36);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.events, QStringList{QStringLiteral("finished")},
                                  TestBudgets::AnsweredCallMs);
        // The slot gets the same id that the call returned, which is how a receiver with several
        // calls under way can tell them apart.
        QCOMPARE(receiver.ids.first().toByteArray(QUuid::WithoutBraces), id);
        QCOMPARE(receiver.body, QByteArray("async body"));

        // Only the events are cleared, so the comparisons below see the second call alone; ids
        // still holds the first call's entry.
        receiver.events.clear();
        runQNetworkRequest(server.url(QStringLiteral("/bad")), {}, false, nullptr, &receiver,
                           TestBudgets::AnsweredCallMs, false, HttpGet, {}, {}, protocol);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.events.size(), 2, TestBudgets::AnsweredCallMs);
        // The error comes before "finished", and "finished" comes for a failed call too. A
        // receiver must not release the reply on the error and then use it in the finished slot.
        QCOMPARE(receiver.events.at(0),
                 QStringLiteral("error %1").arg(int(QNetworkReply::InternalServerError)));
        QCOMPARE(receiver.events.at(1), QStringLiteral("finished"));
    }

    // An asynchronous call ends at its time-out, and what it holds (its access manager with
    // that manager's HTTP thread, and the reply) is released when nobody takes the reply.
    void asynchronousCallLeavesNothingBehind_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<int>("receiver");
        QTest::addColumn<bool>("answered");
        // Looked at only in rows that have a listener at the end. An empty list in the other rows
        // means that there is nobody left to ask.
        QTest::addColumn<QStringList>("receiverHears");
        const int change = int(RequestEffect::Changes);
        QTest::newRow("change without a receiver") << change << int(NoReceiver) << false << QStringList();
        QTest::newRow("read without a receiver")
            << int(RequestEffect::Reads) << int(NoReceiver) << false << QStringList();
        QTest::newRow("change whose receiver is gone first")
            << change << int(ReceiverGoneFirst) << false << QStringList();
        // The time-out cancels the reply, so the receiver hears it as OperationCanceledError
        // followed by "finished"; its finished slot then releases the reply.
        QTest::newRow("change whose receiver stays")
            << change << int(ReceiverStays) << false
            << QStringList{QStringLiteral("error %1").arg(int(QNetworkReply::OperationCanceledError)),
                           QStringLiteral("finished")};
        // Answered, but nobody takes the answer.
        QTest::newRow("answered change whose receiver is gone first")
            << change << int(ReceiverGoneFirst) << true << QStringList();
    }
    void asynchronousCallLeavesNothingBehind()
    {
        QFETCH(int, effect);
        QFETCH(int, receiver);
        QFETCH(bool, answered);
        QFETCH(QStringList, receiverHears);
        FakeHttpServer server;
        // The shared manager of reads, with its HTTP thread, is there from the first read on.
        openConnection(server);
        // The reply of that read, released once its call returned, goes before the count.
        const QMap<QString, int> before = heldNow();

        // Held back in the answered rows until releaseHeldReplies() is called, so that the test
        // can destroy the receiver before the answer leaves the server.
        FakeReply reply = FakeReply::ok("cleaned");
        if (answered)
            reply.heldUntilReleased();
        server.setDefaultReply(answered ? reply : FakeReply::never());
        // Owned by pointer so that it can be destroyed in the middle of the call. Without a
        // receiver it stays empty, and get() hands the runner a null pointer.
        std::unique_ptr<AsyncReceiver> listener;
        if (receiver != NoReceiver)
            listener = std::make_unique<AsyncReceiver>();
        QSsl::SslProtocol protocol = defaultSslProtocol();
        QElapsedTimer clock;
        // Started before the call, so the time measured cannot be shorter than the call's own
        // wait.
        clock.start();
        runQNetworkRequest(server.url(QStringLiteral("/clean")), {}, false, nullptr, listener.get(),
                           TestBudgets::TimedOutCallMs, false, HttpGet, {}, {}, protocol, nullptr,
                           RequestEffect(effect));
        // From here the request has arrived and its answer is withheld or will not come, so the
        // call is certain to be under way when its objects are counted.
        QVERIFY(server.waitForRequests(1, TestBudgets::AnsweredCallMs));
        // The counts see the call under way.
        QCOMPARE(heldNow().value(QStringLiteral("QNetworkReply")),
                 before.value(QStringLiteral("QNetworkReply")) + 1);
        // Has to come before the held answer is released, or the receiver might still take the
        // reply and release it itself.
        if (receiver == ReceiverGoneFirst)
            listener.reset();
        server.releaseHeldReplies();

        // The call's time-out and some seconds to release what it held.
        const QString held = stillHeldAfter(before, TestBudgets::TimedOutCallMs + TestBudgets::ComingMs);
        // The text names the kinds that are left over with both counts, so a failure shows whether
        // a reply, a manager or a thread stayed behind.
        QVERIFY2(held.isEmpty(), qPrintable(held));
        // Unanswered, it ended by its time-out, not before.
        if (!answered)
            QVERIFY2(clock.elapsed() >= TestBudgets::TimedOutCallMs, qPrintable(QString::number(clock.elapsed())));
        if (listener)
            QCOMPARE(listener->events, receiverHears);
        // A change is not sent again.
        QCOMPARE(server.requestCount(), 1);
    }

    // A blocking call releases its reply before it returns, whatever its outcome: the shared
    // manager of reads lives as long as the program, and would keep every reply it is left.
    void blockingCallLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("outcome");
        // Four ways with five outcomes each make 20 rows.
        const QStringList ways{QStringLiteral("read"), QStringLiteral("read retried"),
                               QStringLiteral("change"), QStringLiteral("sent once")};
        const QStringList outcomes{QStringLiteral("answer"), QStringLiteral("502"),
                                   QStringLiteral("dropped"), QStringLiteral("refused"),
                                   QStringLiteral("time-out")};
        for (const QString &way : ways) {
            for (const QString &outcome : outcomes)
                QTest::addRow("%s, %s", qPrintable(way), qPrintable(outcome)) << way << outcome;
        }
    }
    void blockingCallLeavesNothingBehind()
    {
        QFETCH(QString, way);
        QFETCH(QString, outcome);
        FakeHttpServer server;
        openConnection(server);
        const QMap<QString, int> before = heldNow();

        // "refused" has no branch here: its call goes to a closed port below and does not reach
        // this server.
        if (outcome == QLatin1String("answer"))
            server.setDefaultReply(FakeReply::ok("fine"));
        else if (outcome == QLatin1String("502"))
            server.setDefaultReply(FakeReply::withStatus(502, "bad gateway"));
        else if (outcome == QLatin1String("dropped"))
            server.setDefaultReply(FakeReply::drop());
        else if (outcome == QLatin1String("time-out"))
            server.setDefaultReply(FakeReply::never());
        QUrl url = server.url(QStringLiteral("/call"));
        if (outcome == QLatin1String("refused")) {
            const quint16 port = closedLoopbackPort();
            QVERIFY(port != 0);
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/call").arg(port));
        }
        // Short in the time-out rows, which have to wait it out. A retried read waits 300 ms and
        // then ten times that, about 3300 ms in all.
        const int timeoutMs = outcome == QLatin1String("time-out") ? 300 : TestBudgets::AnsweredCallMs;
        QString error;
        QByteArray body;
        // Both kinds of call are brought to the same two variables, body and error, so that the
        // checks below serve the four ways alike.
        if (way == QLatin1String("sent once")) {
            const SingleDeliveryReply result = sendOnce(url, {}, HttpPost, timeoutMs);
            body = result.body;
            error = result.errorText;
        } else {
            QSsl::SslProtocol protocol = defaultSslProtocol();
            body = runQNetworkRequest(url, {}, true, &error, nullptr, timeoutMs,
                                      way == QLatin1String("read retried"), HttpGet, {}, {}, protocol,
                                      nullptr,
                                      way == QLatin1String("change") ? RequestEffect::Changes
                                                                     : RequestEffect::Reads);
        }
        // The call ended as its row says, so the count is of the path the row names.
        if (outcome == QLatin1String("answer"))
            QCOMPARE(body, QByteArray("fine"));
        else if (outcome == QLatin1String("time-out"))
            QVERIFY2(body.startsWith("Specified timeout reached"), body.constData());
        else
            QVERIFY2(!error.isEmpty(), body.constData());

        // The call has already returned, so no time-out of its own needs to be added to this wait,
        // as the asynchronous test has to do.
        const QString held = stillHeldAfter(before, TestBudgets::ComingMs);
        QVERIFY2(held.isEmpty(), qPrintable(held));
    }

    void asynchronousCallWithoutReceiverStillSends()
    {
        FakeHttpServer server;
        QSsl::SslProtocol protocol = defaultSslProtocol();
        // Answered calls: their time-out is not reached.
        const QByteArray first =
            runQNetworkRequest(server.url(QStringLiteral("/fire")), {}, false, nullptr, nullptr,
                               TestBudgets::AnsweredCallMs, false, HttpPost, {}, {}, protocol);
        // The same call again, so that the ids can be compared: each call gets an id of its own,
        // even when the two are alike and nobody listens.
        const QByteArray second =
            runQNetworkRequest(server.url(QStringLiteral("/fire")), {}, false, nullptr, nullptr,
                               TestBudgets::AnsweredCallMs, false, HttpPost, {}, {}, protocol);
        QVERIFY(!QUuid::fromString(QLatin1String(first)).isNull());
        QVERIFY(first != second);
        // Without a receiver the requests themselves are the only sign that the calls were made.
        // Waiting for them also keeps the server alive until both have arrived.
        QVERIFY(server.waitForRequests(2, TestBudgets::AnsweredCallMs));
    }

    void untrustedCertificateFails()
    {
        FakeHttpServer server;
        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration withoutTestCa = saved;
        // Leaves the system's own authorities in place and drops the one that vouches for the fake
        // server, so the handshake has to fail.
        withoutTestCa.setCaCertificates(QSslConfiguration::systemCaCertificates());
        QSslConfiguration::setDefaultConfiguration(withoutTestCa);
        QString error;
        const QByteArray body = call(server.url(QStringLiteral("/x")), {}, HttpGet, &error);
        // Put back before the first check: a failed check returns at once, and the later tests
        // need the earlier configuration for their HTTPS calls.
        QSslConfiguration::setDefaultConfiguration(saved);
        QVERIFY(body.isEmpty());
        // No HTTP answer came, so the code line holds Qt's number for the failed handshake.
        QVERIFY2(error.startsWith(QStringLiteral("error code: %1")
                                      .arg(int(QNetworkReply::SslHandshakeFailedError))),
                 qPrintable(error));
        // The request would follow the handshake, so the server must not have seen one.
        QCOMPARE(server.requestCount(), 0);
    }

    void requestFromAWorkerThread()
    {
        FakeHttpServer server;
        server.setRoute(QStringLiteral("/worker"), FakeReply::ok("from worker"));
        const QUrl url = server.url(QStringLiteral("/worker"));
        // Taken here so that the job can show that it really ran in another thread.
        QThread *guiThread = QThread::currentThread();
        // The job captures its values by copy and uses no test macros, which belong in the test's
        // own thread. It returns the body together with a flag that is true only if it ran off
        // this thread and the error text stayed empty.
        QFuture<QPair<QByteArray, bool>> future = QtConcurrent::run([url, guiThread] {
            QString error;
            QSsl::SslProtocol protocol = defaultSslProtocol();
            const QByteArray body = runQNetworkRequest(url, {}, true, &error, nullptr,
                                                       TestBudgets::AnsweredCallMs, false,
                                                       HttpGet, {}, {}, protocol);
            return qMakePair(body, QThread::currentThread() != guiThread && error.isEmpty());
        });
        // The server goes with this function: the call ends first.
        const ThreadWorkGuard callEnds(future);
        // Waits with this thread's event loop running. result() is read only afterwards, when it
        // can no longer block. Twice the call's own time-out leaves room for the job to start.
        QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 2 * TestBudgets::AnsweredCallMs);
        QCOMPARE(future.result().first, QByteArray("from worker"));
        QVERIFY(future.result().second);
    }

    void reachability()
    {
        FakeHttpServer server;
        server.setRoute(QStringLiteral("/up"), FakeReply::ok("yes"));
        // 600 ms later than the program's own wait, whatever that constant is set to, so this test
        // needs no change when the wait does.
        server.setRoute(QStringLiteral("/late"), FakeReply::delayed(ReachabilityWaitMs + 600, "too late"));
        QVERIFY(isUrlReachable(server.url(QStringLiteral("/up"))));
        // An answer later than the program's own wait, however quick the machine, is none.
        setReachabilityWaitForTesting(0);
        // Made right after the wait was changed, so that the longer wait for tests is back even if
        // one of the next checks fails.
        const auto restore = qScopeGuard([] { setReachabilityWaitForTesting(TestBudgets::AnsweredCallMs); });
        QVERIFY(!isUrlReachable(server.url(QStringLiteral("/late"))));
        QVERIFY(!isUrlReachable(QUrl("http://tarn-no-such-host.invalid/")));
    }
};

// The moc file is included below because classes with Q_OBJECT are defined in this source file;
// without it their meta-object code would be missing at link time.
TARN_TEST_MAIN(TestHttpRequestRunner)
#include "tst_httprequestrunner.moc"
