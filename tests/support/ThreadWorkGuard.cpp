/*
 * The destructor holds up the leaving scope by polling ended(), which asks whichever of thread or
 * future the constructor stored, and aborts through qFatal past the bound.
 */
#include "ThreadWorkGuard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QtGlobal>

#include <cstdio>

ThreadWorkGuard::ThreadWorkGuard(QThread *thread) : m_thread(thread) {}

ThreadWorkGuard::ThreadWorkGuard(const QFuture<void> &future) : m_future(future), m_isFuture(true) {}

bool ThreadWorkGuard::ended() const
{
    if (m_isFuture)
        return m_future.isFinished();
    // The pointer clears itself when the QThread is deleted, so a deleted thread counts as ended,
    // like a null one.
    return !m_thread || m_thread->isFinished();
}

ThreadWorkGuard::~ThreadWorkGuard()
{
    if (ended())
        return;
    std::fprintf(stderr, "ThreadWorkGuard: the test function returned while work it started on "
                         "another thread still runs; waiting for that work to end\n");
    QElapsedTimer waited;
    waited.start();
    while (!ended()) {
        if (waited.elapsed() > EndBoundMs)
            qFatal("ThreadWorkGuard: work on another thread did not end within %d ms after its "
                   "test function returned; its data is gone, so the program cannot go on",
                   EndBoundMs);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is queued; the pause keeps this loop from
        // spinning.
        QThread::msleep(2);
    }
    if (m_thread)
        m_thread->wait();
}
