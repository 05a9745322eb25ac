/*
 * Repeats the callback until a pass ends without a new request; several requests during one pass
 * cost one repeat.
 */
#include "QueuedRefresh.h"

#include <utility>

QueuedRefresh::QueuedRefresh(std::function<void()> refresh) : m_refresh(std::move(refresh)) {}

void QueuedRefresh::request()
{
    if (m_running) {
        m_pending = true;
        return;
    }
    m_running = true;
    do {
        m_pending = false;
        m_refresh();
    } while (m_pending);
    m_running = false;
}
