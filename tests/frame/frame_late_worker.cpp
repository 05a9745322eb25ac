// A test function whose wait for its worker thread runs out while the worker still uses the
// function's data: the function must fail, and the worker must find its data alive to the end
// (ThreadWorkGuard), so the functions after it run and pass.

#include "TestEnvironment.h"
#include "ThreadWorkGuard.h"

#include <QAtomicInt>
#include <QThread>
#include <QtCrypto>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Data of a test function that knows whether it is still there.
class FunctionData
{
public:
    ~FunctionData() { s_gone.storeRelease(1); }
    static bool gone() { return s_gone.loadAcquire() != 0; }
    static void reset() { s_gone.storeRelease(0); }

private:
    static QAtomicInt s_gone;
};

QAtomicInt FunctionData::s_gone;

} // namespace

class FrameLateWorker : public QObject
{
    Q_OBJECT

private slots:
    void waitRunsOutWhileTheWorkerUsesTheData()
    {
        FunctionData::reset();
        const auto data = std::make_unique<FunctionData>();
        const std::unique_ptr<QThread> worker(QThread::create([&data] {
            QThread::msleep(1500);
            if (FunctionData::gone() || !data) {
                std::fprintf(stderr, "frame_late_worker: the worker used data that was gone\n");
                std::_Exit(3);
            }
        }));
        worker->start();
        const ThreadWorkGuard workerEnds(worker.get());
        QVERIFY2(worker->wait(100), "the worker did not end within 100 ms");
    }
    void comesAfter() { QVERIFY(FunctionData::gone()); }
};

TARN_TEST_MAIN(FrameLateWorker)
#include "frame_late_worker.moc"
