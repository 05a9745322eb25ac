// A thread started by a test and never ended: it still runs when the program ends, which no
// leak checker reports (the thread holds what it uses). The program must fail, naming the
// thread. Built with FRAME_ENDS_THREAD, the test ends its thread and the program passes.

#include "TestEnvironment.h"

#include <QThread>
#include <QtCrypto>
#include <QtTest>

class FrameRunningThread : public QObject
{
    Q_OBJECT

private slots:
    void startsAThread()
    {
        auto *worker = new QThread;
        worker->setObjectName(QStringLiteral("planted"));
        worker->start();
        QVERIFY(worker->isRunning());
#ifdef FRAME_ENDS_THREAD
        worker->quit();
        QVERIFY2(worker->wait(60000), "the thread did not end within 60 s of being told to");
        delete worker;
#endif
    }
};

TARN_TEST_MAIN(FrameRunningThread)
#include "frame_running_thread.moc"
