#pragma once

#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace Kalvex {

// One command at a time: while a guard lives, user input (mouse, keys, wheel, shortcuts,
// closing a window) reaches only the windows opened since the guard began (the command's own
// message boxes and dialogs) and the busy screen; a click made meanwhile is dropped, also one
// still waiting in the queue when the work ends. Painting, timers and network replies go on.
// The busy screen, the blocking waits and every command started by user input hold one.
// Guards nest; off the GUI thread they do nothing.
class CommandInputGuard
{
public:
    CommandInputGuard();
    ~CommandInputGuard();
    CommandInputGuard(const CommandInputGuard &) = delete;
    CommandInputGuard &operator=(const CommandInputGuard &) = delete;

    // For work whose start and end are two calls (the busy screen's show and removal).
    static void begin();
    static void end();

    static bool isActive();
    // Installs the filter that also drops the second click of a double click on a button and
    // held-down Return and shortcuts; the application base does this at start.
    static void install();
    // Lets input through to window (the busy screen) while commands run.
    static void letThrough(QWidget *window);
    // True for the input whose delivery may run a command: user input (a click, a key, a
    // shortcut, the wheel...) delivered to a widget.
    static bool startsCommand(QObject *receiver, const QEvent *event);
    // Runs deliver, the delivery of such input, as a command of its own; drops the input
    // instead when a running command keeps it from its window.
    static bool deliverAsCommand(QObject *receiver, QEvent *event,
                                 const std::function<bool()> &deliver);

private:
    bool m_begun;
};

} // namespace Kalvex
