// A reply made on a worker thread by an access manager of the worker's own, and lost with it
// when the worker ends: on a thread that has ended nothing answers, releases or deletes it, and
// the manager's HTTP thread goes on running for it. The program must fail, naming the reply. Built with FRAME_RELEASES_REPLY, the worker deletes its manager, with the
// reply, and the program passes.

#include "ClosedPort.h"
#include "TestEnvironment.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QtCrypto>
#include <QtTest>

#include <memory>

class FrameWorkerReply : public QObject
{
    Q_OBJECT

private slots:
    void workerLosesItsReply()
    {
        const quint16 port = closedLoopbackPort();
        QVERIFY(port != 0);
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/lost-on-a-worker").arg(port));
        bool ended = false;
        const std::unique_ptr<QThread> worker(QThread::create([url, &ended] {
            auto *manager = new QNetworkAccessManager;
            QNetworkReply *reply = manager->get(QNetworkRequest(url));
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // Bounds a hang of the refused call only.
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
            ended = reply->isFinished();
#ifdef FRAME_RELEASES_REPLY
            delete manager;
#endif
        }));
        worker->start();
        QVERIFY2(worker->wait(120000), "the worker did not end within 120 s");
        QVERIFY2(ended, "the refused call did not end within 60 s");
    }
};

TARN_TEST_MAIN(FrameWorkerReply)
#include "frame_worker_reply.moc"
