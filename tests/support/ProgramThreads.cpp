#include "ProgramThreads.h"

#include "LiveQObjects.h"
#include "ThreadWorkGuard.h"

#include <QByteArray>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <typeinfo>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Where the code of the class of an object's vtable lies.
const void *libraryOfClass(const QObject *object)
{
    Dl_info info;
    const void *vtable = *reinterpret_cast<const void *const *>(object);
    return dladdr(vtable, &info) ? info.dli_fbase : nullptr;
}

const void *libraryOf(const void *address)
{
    Dl_info info;
    return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

// The thread's class as C++ names it: Qt's own subclasses of QThread have no meta-object of
// their own. Asked only of classes of Qt's core library and of the test program, which carry
// their type information.
TARN_OBJECTS_OF_ANY_LIBRARY QByteArray classNameOf(const QThread *thread)
{
    const char *mangled = typeid(*thread).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QByteArray name = status == 0 && demangled ? QByteArray(demangled) : QByteArray(mangled);
    std::free(demangled);
    return name;
}

const char FixtureThread[] = "tarnFixtureThread";

TARN_OBJECTS_OF_ANY_LIBRARY bool isQtsOwn(const QThread *thread, const QByteArray &className)
{
    static const QByteArray qtThreadClasses[] = {"QAdoptedThread", "QThreadPoolThread",
                                                 "QDaemonThread"};
    for (const QByteArray &qtClass : qtThreadClasses) {
        if (className == qtClass)
            return true;
    }
    // The threads an access manager starts for its HTTP connections, named by Qt.
    const QString name = thread->objectName();
    return className == "QThread"
        && (name == QLatin1String("QNetworkAccessManager thread")
            || name == QLatin1String("Qt HTTP synchronous thread"));
}

} // namespace

void ProgramThreads::runsForAFixture(QThread *thread)
{
    thread->setProperty(FixtureThread, true);
}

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
    const void *program = libraryOf(reinterpret_cast<const void *>(&ProgramThreads::checkAtEnd));
    // The main thread's object is of a class of Qt's core library (the thread Qt adopted).
    const void *qtCore = libraryOfClass(QThread::currentThread());
    QStringList running;
    QList<QObject *> runningObjects;
    LiveQObjects::visitOnAnyThread("QThread", [&](QObject *object) {
        const auto *thread = static_cast<QThread *>(object);
        if (!thread->isRunning())
            return;
        const void *library = libraryOfClass(object);
        // A thread class of another of Qt's libraries (or of a library without type
        // information) is that library's own.
        if (library != program && library != qtCore)
            return;
        const QByteArray className = classNameOf(thread);
        if (isQtsOwn(thread, className) || thread->property(FixtureThread).toBool())
            return;
        running << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(className),
                                                   thread->objectName());
        runningObjects << object;
    });
    if (running.isEmpty())
        return true;
    std::fprintf(stderr, "FAIL!  : %d threads of the program still run at its end: %s\n",
                 int(running.size()), qPrintable(running.join(QStringLiteral(", "))));
#ifdef __SANITIZE_ADDRESS__
    for (QObject *object : qAsConst(runningObjects))
        __asan_describe_address(object);
#endif
    std::fflush(stderr);
    return false;
}
