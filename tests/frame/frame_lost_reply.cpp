// A blocking call's reply left alive on its failure path: the reply is made as the request
// runner makes it, by the access manager that reads share for as long as the program runs,
// and the call fails (nothing listens at the port). Left unreleased, it is freed only with that
// manager when the application ends, so no leak checker reports it: the program must fail,
// naming it. Built with FRAME_RELEASES_REPLY, the reply is released and the program passes.

#include "ClosedPort.h"
#include "HttpRequestRunner.h"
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
};

TARN_TEST_MAIN(FrameLostReply)
#include "frame_lost_reply.moc"
