#include "ProgramThreads.h"

#include "LiveQObjects.h"
#include "TestBudgets.h"
#include "ThreadDataOf.h"
#include "ThreadStarts.h"
#include "ThreadWorkGuard.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The frames of a start that the report shows.
constexpr int ShownFrames = 8;

// The thread's class as C++ names it: Qt's own subclasses of QThread have no meta-object of
// their own. Asked only of threads the program started, whose classes are of Qt's core library
// or of the test program, which carry their type information.
TARN_OBJECTS_OF_ANY_LIBRARY QByteArray classNameOf(const QThread *thread)
{
    const char *mangled = typeid(*thread).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QByteArray name = status == 0 && demangled ? QByteArray(demangled) : QByteArray(mangled);
    std::free(demangled);
    return name;
}

// The program's threads that run, and those whose start was not seen (which nothing exempts).
QList<ThreadStarts::Thread> programThreadsRunning(bool *listed)
{
    QList<ThreadStarts::Thread> found;
    const QList<ThreadStarts::Thread> threads = ThreadStarts::running(listed);
    for (const ThreadStarts::Thread &thread : threads) {
        if (thread.origin == ThreadStarts::Origin::Program
            || thread.origin == ThreadStarts::Origin::NotSeen)
            found << thread;
    }
    return found;
}

// A thread whose owner saw it finish still returns through its last frames: it is given the
// time of something that comes.
QList<ThreadStarts::Thread> stillRunningAfterTheirEnd(QList<ThreadStarts::Thread> threads)
{
    QElapsedTimer waited;
    waited.start();
    while (!threads.isEmpty()) {
        QList<ThreadStarts::Thread> running;
        for (const ThreadStarts::Thread &thread : qAsConst(threads)) {
            if (!ThreadStarts::hasEnded(thread.id))
                running << thread;
        }
        threads = running;
        if (threads.isEmpty() || waited.elapsed() > TestBudgets::ComingMs)
            break;
        QThread::msleep(10);
    }
    return threads;
}

// The live QThreads by the handle of the thread each runs.
TARN_OBJECTS_OF_ANY_LIBRARY QHash<Qt::HANDLE, QThread *> qThreadsByHandle()
{
    QHash<Qt::HANDLE, QThread *> byHandle;
    LiveQObjects::visitOnAnyThread("QThread", [&](QObject *object) {
        auto *thread = static_cast<QThread *>(object);
        if (Qt::HANDLE handle = threadDataOf(thread)->threadId.loadRelaxed())
            byHandle.insert(handle, thread);
    });
    return byHandle;
}

TARN_OBJECTS_OF_ANY_LIBRARY QString describe(const ThreadStarts::Thread &thread, QThread *qThread)
{
    if (thread.origin == ThreadStarts::Origin::NotSeen)
        return QStringLiteral("thread \"%1\" (%2), whose start was not seen")
            .arg(thread.name)
            .arg(thread.id);
    if (qThread)
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(classNameOf(qThread)),
                                               qThread->objectName());
    return QStringLiteral("thread \"%1\"").arg(thread.name);
}

} // namespace

TARN_OBJECTS_OF_ANY_LIBRARY bool ProgramThreads::checkAtEnd()
{
    // The work a test program leaves in the global pool has as long to end as a test's worker.
    const int poolWorkEndsMs = ThreadWorkGuard::EndBoundMs;
    if (!QThreadPool::globalInstance()->waitForDone(poolWorkEndsMs)) {
        std::fprintf(stderr,
                     "FAIL!  : work of the program in the global thread pool still runs %d s "
                     "after its tests ended\n",
                     poolWorkEndsMs / 1000);
        std::fflush(stderr);
        return false;
    }
    bool listed = false;
    const QList<ThreadStarts::Thread> running =
        stillRunningAfterTheirEnd(programThreadsRunning(&listed));
    if (!listed) {
        std::fprintf(stderr, "FAIL!  : the threads of the program could not be listed: "
                             "/proc/self/task does not hold the thread that looks\n");
        std::fflush(stderr);
        return false;
    }
    if (running.isEmpty())
        return true;
    const QHash<Qt::HANDLE, QThread *> qThreads = qThreadsByHandle();
    QStringList names;
    for (const ThreadStarts::Thread &thread : running)
        names << describe(thread, qThreads.value(thread.handle));
    std::fprintf(stderr, "FAIL!  : %d threads of the program still run at its end: %s\n",
                 int(running.size()), qPrintable(names.join(QStringLiteral(", "))));
    for (int i = 0; i < running.size(); ++i) {
        const QStringList frames = ThreadStarts::describe(running.at(i).stack.mid(0, ShownFrames));
        std::fprintf(stderr, "   %s was started at:\n", qPrintable(names.at(i)));
        for (const QString &frame : frames)
            std::fprintf(stderr, "      %s\n", qPrintable(frame));
#ifdef __SANITIZE_ADDRESS__
        if (QThread *qThread = qThreads.value(running.at(i).handle))
            __asan_describe_address(qThread);
#endif
    }
    std::fflush(stderr);
    return false;
}
