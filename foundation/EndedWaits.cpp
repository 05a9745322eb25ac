#include "EndedWaits.h"

namespace Kalvex {

namespace {

// Input made at the very start of a wait is taken as made before it: time stamps are whole
// milliseconds and some systems tick in steps of 16 ms, and a key typed ahead just before the
// work began is the user's.
const qint64 WaitStartMarginMs = 20;
// Two clocks that count whole milliseconds may differ by one: input made the moment a wait
// ended, as the program takes events again, must not count as made during it.
const qint64 WaitEndMarginMs = 2;
// The input queued during a wait comes in as soon as the program takes events again; input
// made this soon after a wait ended was made before the user can have seen that it had.
const qint64 QueuedInputArrivesMs = 250;
// Input queued this long ago has come in long since.
const qint64 QueuedInputLifetimeMs = 60 * 1000;
const int MostWaitsKept = 1000;

} // namespace

void EndedWaits::add(qint64 started, qint64 ended, const QList<QPointer<QWindow>> &windows)
{
    if (windows.isEmpty() || ended - started <= WaitStartMarginMs)
        return;
    m_waits.append({started, ended, windows, false});
    if (m_waits.size() > MostWaitsKept)
        m_waits.removeFirst();
}

bool EndedWaits::keptFrom(const Wait &wait, QWindow *window)
{
    for (const QPointer<QWindow> &kept : wait.windows) {
        if (kept == window)
            return true;
    }
    return false;
}

bool EndedWaits::covers(QWindow *window, qint64 madeAt) const
{
    for (const Wait &wait : m_waits) {
        if (madeAt >= wait.started + WaitStartMarginMs && madeAt < wait.ended - WaitEndMarginMs
            && keptFrom(wait, window))
            return true;
    }
    return false;
}

void EndedWaits::inputCameIn(qint64 madeAt)
{
    for (Wait &wait : m_waits) {
        // Made after the wait, as covers() tells it.
        if (madeAt >= wait.ended - WaitEndMarginMs)
            wait.queueEmptied = true;
    }
}

bool EndedWaits::endedJustBefore(QWindow *window, qint64 now) const
{
    for (const Wait &wait : m_waits) {
        if (!wait.queueEmptied && now - wait.ended < QueuedInputArrivesMs
            && keptFrom(wait, window))
            return true;
    }
    return false;
}

void EndedWaits::forgetOld(qint64 now)
{
    while (!m_waits.isEmpty() && m_waits.first().ended < now - QueuedInputLifetimeMs)
        m_waits.removeFirst();
}

} // namespace Kalvex
