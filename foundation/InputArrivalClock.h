#pragma once

#include <QtGlobal>

class QEvent;

namespace Kalvex {

// Tells when a piece of input was made, on the program's own monotonic clock, from the time
// stamp the window system gave it. The window system's clock has an origin of its own, so
// the clock learns the difference from the input it sees: input delivered at once shows it
// exactly, input that queued up shows more, so the smallest difference seen is the best
// estimate and never puts input earlier than it was made. Pointer and keyboard input are
// learnt apart, as their stamps may come from different sources.
class InputArrivalClock
{
public:
    // Milliseconds on the program's clock.
    static qint64 now();

    // When the input was made, on now()'s clock, learning from its delivery now; -1 for
    // events without a time stamp (closing a window, drag and drop, shortcuts).
    qint64 madeAt(const QEvent *event);

private:
    enum Device { Pointer, Keyboard, DeviceCount };

    qint64 m_offset[DeviceCount] = {};
    bool m_known[DeviceCount] = {};
};

} // namespace Kalvex
