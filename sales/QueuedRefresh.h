#pragma once

#include <functional>

// Runs a dialog's refresh so that it never runs inside itself: the database and the API
// server let events through while they wait, so a click can ask for a refresh during one.
// Such a request is remembered and served once the running refresh ends, so what is shown
// always follows the last choice.
class QueuedRefresh
{
public:
    explicit QueuedRefresh(std::function<void()> refresh);

    // Runs the refresh now, or once more after the one that is running.
    void request();
    bool isRunning() const { return m_running; }

private:
    std::function<void()> m_refresh;
    bool m_running = false;
    bool m_pending = false;
};
