#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <sys/types.h>

// Where each thread of the test process was started, to tell the program's threads from those
// of Qt, of the other libraries and of the tests' fixtures by the code that started them,
// never by a name or a class. Every thread the process starts, whoever starts it (a QThread, a
// thread pool, std::thread, a library of its own), is started through pthread_create, which
// the test support wraps in the test programs: the wrapper records the stack that starts the
// thread. The first frame of it outside the libraries that only start threads for their
// callers (the C and C++ runtimes, the sanitizers', Qt's core and concurrency libraries)
// tells whose thread it is: a frame of another library makes it that library's own (Qt's
// network, platform or web engine threads, a graphics driver's), a frame of the test program
// makes it the program's, unless a fixture of the tests started it (FixtureThreadStart) or it
// was started on a fixture's thread. A thread started with no such frame (a pool's thread
// starting the next) is of whoever started the thread that started it.
class ThreadStarts
{
public:
    enum class Origin { Program, Fixture, Library, NotSeen };

    struct Thread
    {
        pid_t id = 0;
        // As the system names it.
        QString name;
        Origin origin = Origin::NotSeen;
        // The library that started it (Origin::Library).
        QString library;
        // The thread's handle, to find its QThread by.
        Qt::HANDLE handle = nullptr;
        // The frames that started it, from the one that decided whose it is outward (or, where
        // none did, from that of the thread that started it).
        QList<quintptr> stack;
    };

    // The process's threads other than the calling one that are still in their work (a thread
    // whose work has returned is ending and is not listed), as the system lists them; listed
    // says whether the system's list was read (it holds the calling thread).
    static QList<Thread> running(bool *listed);
    // Whether the thread (by its system id) has left its work since, or is gone.
    static bool hasEnded(pid_t id);
    // The frames as text, one each: where the sanitizer is built in, its function and source
    // line; elsewhere its library and the offset in it.
    static QStringList describe(const QList<quintptr> &stack);

    // For FixtureThreadStart.
    static void fixtureStartBegins();
    static void fixtureStartEnds();
};
