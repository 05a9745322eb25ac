// Threads started by a test and never ended, of every kind a program can start: they still run
// when the program ends, which no leak checker reports (each thread holds what it uses). The
// program must fail, naming each: a QThread, a QThread that the program names as Qt names the
// threads of its access managers, a std::thread left detached (it names itself), and a thread
// pool of the program's own whose threads wait for more work. Built with FRAME_ENDS_THREAD, the
// test ends each and the program passes. Either way a thread that Qt starts for itself (an
// access manager's, kept by the test object with its manager) and a fixture's (a fake server's,
// likewise kept) run to the end too, and must not count.

#include "FakeHttpServer.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QtCrypto>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <thread>

namespace {

// Runs until told to stop.
class Waiting
{
public:
    void untilStopped()
    {
        while (!m_stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void stop() { m_stop.store(true); }

private:
    std::atomic<bool> m_stop{false};
};

} // namespace

class FrameRunningThread : public QObject
{
    Q_OBJECT

private slots:
    void startsAThread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("QThread") << QStringLiteral("QThread");
        QTest::newRow("QThread named as Qt's") << QStringLiteral("named as Qt's");
        QTest::newRow("std::thread") << QStringLiteral("std::thread");
        QTest::newRow("own pool") << QStringLiteral("pool");
    }

    void startsAThread()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("std::thread")) {
            // Left for good below: the program ends while it runs.
            auto *waiting = new Waiting;
            std::thread worker([waiting] {
                pthread_setname_np(pthread_self(), "planted std");
                waiting->untilStopped();
            });
#ifdef FRAME_ENDS_THREAD
            waiting->stop();
            worker.join();
            delete waiting;
#else
            worker.detach();
#endif
            return;
        }
        if (kind == QLatin1String("pool")) {
            // Its threads wait for more work for good.
            auto *pool = new QThreadPool;
            pool->setExpiryTimeout(-1);
            QSemaphore ran;
            pool->start([&ran] { ran.release(); });
            QVERIFY2(ran.tryAcquire(1, TestBudgets::ComingMs), "the pool's work did not run");
#ifdef FRAME_ENDS_THREAD
            QVERIFY2(pool->waitForDone(TestBudgets::ComingMs), "the pool's work did not end");
            delete pool;
#endif
            return;
        }
        auto *worker = new QThread;
        worker->setObjectName(kind == QLatin1String("QThread")
                                  ? QStringLiteral("planted")
                                  : QStringLiteral("QNetworkAccessManager thread"));
        worker->start();
        QVERIFY(worker->isRunning());
#ifdef FRAME_ENDS_THREAD
        worker->quit();
        QVERIFY2(worker->wait(60000), "the thread did not end within 60 s of being told to");
        delete worker;
#endif
    }

    // The access manager starts a thread of its own for its calls, which ends with the manager
    // (after the check); the fake server runs on a fixture's thread.
    void keepsQtsAndAFixturesThreads()
    {
        QNetworkReply *reply = m_manager.get(QNetworkRequest(m_server.url(QStringLiteral("/"))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY2(reply->isFinished() || finished.wait(TestBudgets::AnsweredCallMs),
                 "the fake server's answer did not come");
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        delete reply;
    }

private:
    FakeHttpServer m_server{FakeHttpServer::Http};
    QNetworkAccessManager m_manager;
};

TARN_TEST_MAIN(FrameRunningThread)
#include "frame_running_thread.moc"
