#include "UnseenWindowClicks.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace Kalvex {

namespace {

// Windows shown longer ago than this are no news to any burst of clicks still under way.
const qint64 ShownWindowsKeptMs = 60 * 1000;

} // namespace

void UnseenWindowClicks::shown(QWindow *window, qint64 shownAt)
{
    if (!window || window->parent() || window->type() == Qt::Popup
        || window->type() == Qt::ToolTip)
        return;
    for (int i = m_shown.size() - 1; i >= 0; --i) {
        const Shown &entry = m_shown.at(i);
        if (!entry.window || entry.window == window || entry.at < shownAt - ShownWindowsKeptMs)
            m_shown.removeAt(i);
    }
    m_shown.append({window, shownAt});
}

bool UnseenWindowClicks::appearedSince(const QWindow *window, qint64 moment) const
{
    for (const Shown &entry : m_shown) {
        if (entry.window == window)
            return entry.at > moment;
    }
    return false;
}

bool UnseenWindowClicks::drops(QWindow *window, const QEvent *event, qint64 madeAt)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (madeAt < 0)
            return false;
        // Timed as the window system times a double click, on its own clock; the double click
        // that it reports with a press is part of the burst.
        const ulong stamp = static_cast<const QMouseEvent *>(event)->timestamp();
        const ulong burstMs = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        if (m_burstStarted < 0 || stamp < m_lastPress || stamp - m_lastPress >= burstMs)
            m_burstStarted = madeAt;
        m_lastPress = stamp;
        m_keptOut = appearedSince(window, m_burstStarted) ? window : nullptr;
        return !m_keptOut.isNull();
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        if (!m_keptOut || m_keptOut != window)
            return false;
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (event->type() == QEvent::MouseMove)
            return mouse->buttons() != Qt::NoButton;
        if (mouse->buttons() == Qt::NoButton)
            m_keptOut = nullptr;
        return true;
    }
    default:
        return false;
    }
}

} // namespace Kalvex
