#include "InputArrivalClock.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QInputEvent>

namespace Kalvex {

namespace {

// Input never waits this long in the queue; a larger difference means that the window
// system's clock started again (it wraps after 49 days on some systems), and is taken at once.
const qint64 ClockRestartMs = 10 * 60 * 1000;
// A queue that built up while the program was busy empties in a moment once the program takes
// events again; a larger difference that all input shows for this long, and over this many
// pieces, is the clocks' own.
const qint64 FollowAfterMs = 2000;
const int FollowAfterInputs = 10;
// Both clocks count whole milliseconds: input delivered at once may show a difference one
// millisecond larger than the one learnt (a tick of one clock between the stamp and the
// delivery). That is the same pair of clocks, not a lag that has begun.
const qint64 TickMs = 1;

// The kind of input the event is a delivery of: the shortcut check goes before its key
// press, and a double click is the second press once more.
QEvent::Type pieceKind(QEvent::Type type)
{
    switch (type) {
    case QEvent::ShortcutOverride:
        return QEvent::KeyPress;
    case QEvent::MouseButtonDblClick:
        return QEvent::MouseButtonPress;
    default:
        return type;
    }
}

} // namespace

qint64 InputArrivalClock::now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

qint64 InputArrivalClock::madeAt(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        break;
    default:
        return -1;
    }
    const auto stamp = static_cast<qint64>(static_cast<const QInputEvent *>(event)->timestamp());
    if (stamp == 0)
        return -1;
    return madeAt(stamp, now(), event->type());
}

qint64 InputArrivalClock::madeAt(qint64 stamp, qint64 arrival, QEvent::Type type)
{
    if (!heardBefore({stamp, pieceKind(type)}))
        follow(arrival - stamp, arrival);
    return stamp + m_offset;
}

bool InputArrivalClock::heardBefore(const Piece &piece)
{
    for (int i = 0; i < m_recentCount; ++i) {
        if (m_recent[i].stamp == piece.stamp && m_recent[i].kind == piece.kind)
            return true;
    }
    m_recent[m_nextPiece] = piece;
    m_nextPiece = (m_nextPiece + 1) % PiecesRemembered;
    m_recentCount = qMin(m_recentCount + 1, PiecesRemembered);
    return false;
}

void InputArrivalClock::follow(qint64 difference, qint64 arrival)
{
    if (!m_known || difference <= m_offset || difference > m_offset + ClockRestartMs) {
        m_offset = difference;
        m_known = true;
        m_largerSince = -1;
        return;
    }
    if (difference <= m_offset + TickMs) {
        m_largerSince = -1;
        return;
    }
    if (m_largerSince < 0) {
        m_largerSince = arrival;
        m_smallestLarger = difference;
        m_largerCount = 1;
        return;
    }
    m_smallestLarger = qMin(m_smallestLarger, difference);
    ++m_largerCount;
    if (arrival - m_largerSince >= FollowAfterMs && m_largerCount >= FollowAfterInputs) {
        m_offset = m_smallestLarger;
        m_largerSince = -1;
    }
}

} // namespace Kalvex
