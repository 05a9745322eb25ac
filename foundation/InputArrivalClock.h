#pragma once

#include <QEvent>
#include <QtGlobal>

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
//
// Qt hands one piece of input on several times (to its window, as a copy to the widget and
// the widget's parents, a key press to the shortcut check first, the second press of a double
// click as a double click too), each time with the window system's stamp: input of the same
// kind with a stamp the clock learnt from a moment ago is that same piece, and teaches nothing
// more. A key's press and release, or a release and the next auto-repeated press, may share a
// stamp and are pieces of their own.
class InputArrivalClock
{
public:
    // Milliseconds on the program's clock.
    static qint64 now();

    // When the input was made, on now()'s clock, learning from its delivery now; -1 for
    // events without a time stamp (closing a window, drag and drop, input-method text,
    // shortcuts).
    qint64 madeAt(const QEvent *event);
    // The same for input of the given type stamped stamp by the window system that arrives
    // at arrival (on now()'s clock).
    qint64 madeAt(qint64 stamp, qint64 arrival, QEvent::Type type);

private:
    struct Piece
    {
        qint64 stamp;
        QEvent::Type kind;
    };

    void follow(qint64 difference, qint64 arrival);
    // Whether the clock learnt from this piece a moment ago; notes it when not.
    bool heardBefore(const Piece &piece);

    // The last pieces of input learnt from, oldest overwritten first.
    static constexpr int PiecesRemembered = 8;
    Piece m_recent[PiecesRemembered] = {};
    int m_recentCount = 0;
    int m_nextPiece = 0;

    qint64 m_offset = 0;
    bool m_known = false;
    // Since when (arrival) every piece of input has shown a larger difference than m_offset,
    // -1 while none does; the smallest of those differences, and how many pieces showed one.
    qint64 m_largerSince = -1;
    qint64 m_smallestLarger = 0;
    int m_largerCount = 0;
};

} // namespace Kalvex
