// Replies of calls left alive: each reply is made as the request runner makes it, by the access
// manager that reads share for as long as the program runs. One call fails (nothing listens at
// the port); another is never answered (the server holds its answer for as long as the program
// runs). Left unreleased, such a reply is freed only with that manager when the application
// ends, so no leak checker reports it: the program must fail, naming each. Built with
// FRAME_RELEASES_REPLY, the failed call's reply is released and the unanswered call is given up
// and released, and the program passes.

#include "ClosedPort.h"
#include "FakeHttpServer.h"
#include "HttpRequestRunner.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QtCrypto>
#include <QtTest>

class FrameLostReply : public QObject
{
    Q_OBJECT

private slots:
    void failedCallKeepsItsReply()
    {
        const quint16 port = closedLoopbackPort();
        QVERIFY(port != 0);
        QSsl::SslProtocol protocol = Kalvex::defaultSslProtocol();
        QNetworkReply *reply = Kalvex::buildNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/lost").arg(port)), {}, Kalvex::HttpGet, {}, {},
            protocol);
        QVERIFY(reply);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(reply->isFinished() || finished.wait(10000));
        QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
#ifdef FRAME_RELEASES_REPLY
        reply->deleteLater();
#endif
    }

    void unansweredCallKeepsItsReply()
    {
        m_server.setRoute(QStringLiteral("/unanswered"), FakeReply::never());
        QSsl::SslProtocol protocol = Kalvex::defaultSslProtocol();
        QNetworkReply *reply = Kalvex::buildNetworkRequest(m_server.url(QStringLiteral("/unanswered")),
                                                           {}, Kalvex::HttpGet, {}, {}, protocol);
        QVERIFY(reply);
        QVERIFY2(m_server.waitForRequests(1), "the call did not reach the server");
        QVERIFY(!reply->isFinished());
#ifdef FRAME_RELEASES_REPLY
        reply->abort();
        reply->deleteLater();
#endif
    }

private:
    // Lives until the program ends, after its checks.
    FakeHttpServer m_server{FakeHttpServer::Http};
};

TARN_TEST_MAIN(FrameLostReply)
#include "frame_lost_reply.moc"
