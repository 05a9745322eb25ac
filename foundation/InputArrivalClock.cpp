#include "InputArrivalClock.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QInputEvent>

namespace Kalvex {

namespace {

// Input never waits this long in the queue; a larger difference means that the window
// system's clock started again (it wraps after 49 days on some systems).
const qint64 ClockRestartMs = 10 * 60 * 1000;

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

    const qint64 difference = now() - stamp;
    if (!m_known || difference < m_offset || difference > m_offset + ClockRestartMs) {
        m_offset = difference;
        m_known = true;
    }
    return stamp + m_offset;
}

} // namespace Kalvex
