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
class InputArrivalClock
{
public:
    // Milliseconds on the program's clock.
    static qint64 now();

    // When the input was made, on now()'s clock, learning from its delivery now; -1 for
    // events without a time stamp (closing a window, drag and drop, shortcuts).
    qint64 madeAt(const QEvent *event);

private:
    qint64 m_offset = 0;
    bool m_known = false;
};

} // namespace Kalvex
