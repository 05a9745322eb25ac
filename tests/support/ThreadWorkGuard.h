#pragma once

#include <QFuture>
#include <QPointer>

class QThread;

// Keeps a test function's data until the work that the function started on another thread
// with references to it has ended. A test waits for such work with a time-out, and when the
// time runs out its check fails the row and returns: this guard, declared after the data the
// work uses, then waits for the work to end before that data goes (delivering events meanwhile,
// which the work may be waiting for), so a late worker never uses what the function destroyed
// and never brings the program down in a later function. Work that does not end at all stops
// the program after a bound, with a message, not at CTest's time-out.
class ThreadWorkGuard
{
public:
    explicit ThreadWorkGuard(QThread *thread);
    explicit ThreadWorkGuard(const QFuture<void> &future);
    ~ThreadWorkGuard();

    ThreadWorkGuard(const ThreadWorkGuard &) = delete;
    ThreadWorkGuard &operator=(const ThreadWorkGuard &) = delete;

    // How long the guard waits on its way out before it gives up on the process.
    static constexpr int EndBoundMs = 120000;

private:
    bool ended() const;

    QPointer<QThread> m_thread;
    QFuture<void> m_future;
    bool m_isFuture = false;
};
