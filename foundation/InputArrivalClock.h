#pragma once

#include <QtGlobal>

class QEvent;

namespace Kalvex {

// Tells when a piece of input was made, on the program's own monotonic clock, from the time
// stamp the window system gave it. The window system stamps all input on one clock with an
// origin of its own, so the clock learns the difference from the input it sees: input
// delivered at once shows it exactly, input that queued up shows more, so the smallest
// difference seen is the best estimate and never puts input earlier than it was made. The
// pointer's moves teach it too: they come all the time and are seldom held up, so the
// difference is known before the first key or click has to be told apart.
//
// The window system's clock may run slower than the program's (a remote display) or start
// again: then every piece of input shows a larger difference than the one learnt. Input held
// up by busy work shows that too, but only for a moment, as the queue empties; a larger
// difference that every piece of input shows for seconds is the clocks' own, and is followed.
class InputArrivalClock
{
public:
    // Milliseconds on the program's clock.
    static qint64 now();

    // When the input was made, on now()'s clock, learning from its delivery now; -1 for
    // events without a time stamp (closing a window, drag and drop, input-method text,
    // shortcuts).
    qint64 madeAt(const QEvent *event);
    // The same for input stamped stamp by the window system that arrives at arrival (on
    // now()'s clock).
    qint64 madeAt(qint64 stamp, qint64 arrival);

private:
    void follow(qint64 difference, qint64 arrival);

    qint64 m_offset = 0;
    bool m_known = false;
    // Since when (arrival) every piece of input has shown a larger difference than m_offset,
    // -1 while none does; the smallest of those differences, and how many pieces showed one.
    qint64 m_largerSince = -1;
    qint64 m_smallestLarger = 0;
    int m_largerCount = 0;
};

} // namespace Kalvex
