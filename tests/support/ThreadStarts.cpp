#include "ThreadStarts.h"

#include "TestBudgets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <unistd.h>
#include <unwind.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

constexpr int StackDepth = 32;

// One thread's start. Records are made as threads start, from any thread, and never freed:
// the check may read one while its thread ends.
struct StartRecord
{
    std::atomic<pid_t> id{0};
    std::atomic<bool> ended{false};
    std::atomic<Qt::HANDLE> handle{nullptr};
    ThreadStarts::Origin origin = ThreadStarts::Origin::Program;
    char library[96] = {};
    // The frames from the one that decided the origin outward; none where no frame did.
    void *stack[StackDepth] = {};
    int depth = 0;
    // The thread that started this one (none for a thread the process did not start through
    // the wrapper, such as the main thread).
    const StartRecord *startedOn = nullptr;
    StartRecord *next = nullptr;
};

// The newest first.
std::atomic<StartRecord *> records{nullptr};
// The calling thread's own record.
thread_local StartRecord *ownRecord = nullptr;
// How many FixtureThreadStart scopes the calling thread is in.
thread_local int fixtureStarts = 0;

// What a thread start hands its thread.
struct PendingStart
{
    void *(*routine)(void *);
    void *argument;
    StartRecord *record;
};

// The libraries that start threads for their callers: the caller decides whose thread it is.
bool onlyStartsThreads(const char *path)
{
    static const char *const starters[] = {"libc.so",    "libpthread.so",     "libstdc++.so",
                                           "libgcc_s.so", "libasan.so",        "libubsan.so",
                                           "ld-linux",   "libQt5Core.so",     "libQt5Concurrent.so"};
    const char *slash = std::strrchr(path, '/');
    const char *name = slash ? slash + 1 : path;
    for (const char *starter : starters) {
        if (std::strncmp(name, starter, std::strlen(starter)) == 0)
            return true;
    }
    return false;
}

const void *programBase()
{
    Dl_info info;
    return dladdr(reinterpret_cast<const void *>(&onlyStartsThreads), &info) ? info.dli_fbase
                                                                             : nullptr;
}

struct Unwinding
{
    void **frames;
    int depth;
};

_Unwind_Reason_Code addFrame(_Unwind_Context *context, void *data)
{
    auto *unwinding = static_cast<Unwinding *>(data);
    if (unwinding->depth == StackDepth)
        return _URC_END_OF_STACK;
    unwinding->frames[unwinding->depth++] = reinterpret_cast<void *>(_Unwind_GetIP(context));
    return _URC_NO_REASON;
}

// Decides whose thread the record's is from the stack that starts it, whose innermost frame
// is the call of pthread_create, and keeps the frames from the deciding one outward.
void decideOrigin(StartRecord *record, void *const *frames, int depth)
{
    const void *program = programBase();
    for (int i = 0; i < depth; ++i) {
        Dl_info info;
        // A return address: the call is the instruction before it.
        const void *call = static_cast<const char *>(frames[i]) - 1;
        const bool known = dladdr(call, &info) && info.dli_fname;
        if (known && info.dli_fbase != program && onlyStartsThreads(info.dli_fname))
            continue;
        if (known && info.dli_fbase == program) {
            const bool onFixture = ownRecord && ownRecord->origin == ThreadStarts::Origin::Fixture;
            record->origin = fixtureStarts > 0 || onFixture ? ThreadStarts::Origin::Fixture
                                                            : ThreadStarts::Origin::Program;
        } else {
            record->origin = ThreadStarts::Origin::Library;
            const char *path = known ? info.dli_fname : "code of no library";
            const char *slash = std::strrchr(path, '/');
            std::strncpy(record->library, slash ? slash + 1 : path, sizeof record->library - 1);
        }
        record->depth = depth - i;
        std::memcpy(record->stack, frames + i, sizeof(void *) * size_t(record->depth));
        return;
    }
    // Started by a thread of a pool or the like, on behalf of whoever started that thread.
    if (ownRecord) {
        record->origin = ownRecord->origin;
        std::memcpy(record->library, ownRecord->library, sizeof record->library);
    }
}

void *startRecorded(void *data)
{
    const PendingStart pending = *static_cast<PendingStart *>(data);
    std::free(data);
    StartRecord *record = pending.record;
    record->handle.store(reinterpret_cast<Qt::HANDLE>(pthread_self()));
    record->id.store(gettid());
    ownRecord = record;
    // Marks the end also when the thread leaves by pthread_exit, which unwinds through here.
    struct EndMark
    {
        StartRecord *record;
        ~EndMark() { record->ended.store(true); }
    } endMark{record};
    return pending.routine(pending.argument);
}

void addRecord(StartRecord *record)
{
    StartRecord *head = records.load();
    do {
        record->next = head;
    } while (!records.compare_exchange_weak(head, record));
}

const StartRecord *newestRecordOf(pid_t id)
{
    for (const StartRecord *record = records.load(); record; record = record->next) {
        if (record->id.load() == id)
            return record;
    }
    return nullptr;
}

// Whether a thread was started that has not run yet: it is in the system's list of threads,
// but has not yet put its id in its record.
bool startsNotRunYet()
{
    for (const StartRecord *record = records.load(); record; record = record->next) {
        if (record->id.load() == 0 && !record->ended.load())
            return true;
    }
    return false;
}

QList<pid_t> threadIds()
{
    QList<pid_t> ids;
    const QStringList entries =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        ids << pid_t(entry.toInt());
    return ids;
}

QString systemNameOf(pid_t id)
{
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

} // namespace

// Every thread start of the test process passes here: the definition in the test program
// comes before the C library's (and the sanitizer's) for every library of the process.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                              void *(*routine)(void *), void *argument) noexcept
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!next)
        std::abort();

    void *frames[StackDepth];
    Unwinding unwinding{frames, 0};
    _Unwind_Backtrace(&addFrame, &unwinding);
    // The stack from the caller of this function outward.
    const void *caller = __builtin_return_address(0);
    int first = 0;
    while (first < unwinding.depth && frames[first] != caller)
        ++first;
    if (first == unwinding.depth)
        first = 0;

    auto *record = new (std::nothrow) StartRecord;
    if (!record)
        return EAGAIN;
    record->startedOn = ownRecord;
    decideOrigin(record, frames + first, unwinding.depth - first);
    // Listed before the thread runs, so that no running thread goes without its record.
    addRecord(record);
    auto *pending = static_cast<PendingStart *>(std::malloc(sizeof(PendingStart)));
    if (!pending) {
        record->ended.store(true);
        return EAGAIN;
    }
    *pending = PendingStart{routine, argument, record};
    const int result = next(thread, attributes, &startRecorded, pending);
    if (result != 0) {
        std::free(pending);
        record->ended.store(true);
    }
    return result;
}

void ThreadStarts::fixtureStartBegins()
{
    ++fixtureStarts;
}

void ThreadStarts::fixtureStartEnds()
{
    --fixtureStarts;
}

QList<ThreadStarts::Thread> ThreadStarts::running(bool *listed)
{
    QList<Thread> threads;
    // On a busy machine a thread just started may wait long for its first turn; until then its
    // start would not be found. A start that never runs is listed as not seen.
    QElapsedTimer waited;
    waited.start();
    while (startsNotRunYet() && waited.elapsed() < TestBudgets::ComingMs)
        QThread::msleep(1);
    const pid_t self = gettid();
    const QList<pid_t> ids = threadIds();
    *listed = ids.contains(self);
    for (pid_t id : ids) {
        if (id == self)
            continue;
        const StartRecord *record = newestRecordOf(id);
        if (record && record->ended.load())
            continue;
        Thread thread;
        thread.id = id;
        thread.name = systemNameOf(id);
        if (record) {
            thread.origin = record->origin;
            thread.library = QString::fromLocal8Bit(record->library);
            thread.handle = record->handle.load();
            // Where no frame decided, the stack that started the thread it was started on.
            const StartRecord *deciding = record;
            while (deciding->depth == 0 && deciding->startedOn)
                deciding = deciding->startedOn;
            for (int i = 0; i < deciding->depth; ++i)
                thread.stack << quintptr(deciding->stack[i]);
        }
        threads << thread;
    }
    return threads;
}

bool ThreadStarts::hasEnded(pid_t id)
{
    if (!QFile::exists(QStringLiteral("/proc/self/task/%1").arg(id)))
        return true;
    const StartRecord *record = newestRecordOf(id);
    return record && record->ended.load();
}

QStringList ThreadStarts::describe(const QList<quintptr> &stack)
{
    QStringList frames;
    for (quintptr address : stack) {
        // A return address: the call is the instruction before it.
        void *call = reinterpret_cast<void *>(address - 1);
#ifdef __SANITIZE_ADDRESS__
        char text[512];
        __sanitizer_symbolize_pc(call, "%f %L", text, sizeof text);
        frames << QString::fromLocal8Bit(text);
#else
        Dl_info info;
        if (dladdr(call, &info) && info.dli_fname) {
            frames << QStringLiteral("%1+0x%2")
                          .arg(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName())
                          .arg(quintptr(call) - quintptr(info.dli_fbase), 0, 16);
        } else {
            frames << QStringLiteral("0x%1").arg(quintptr(call), 0, 16);
        }
#endif
    }
    return frames;
}
