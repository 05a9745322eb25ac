#pragma once

#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace Kalvex {

// One command at a time: while a guard lives the program waits (a server, the busy screen),
// and user input (mouse, keys, wheel, input-method text, shortcuts, closing a window, drag and
// drop) reaches only the windows opened since the guard began (the command's own message boxes
// and dialogs) and the busy screen; input made meanwhile is dropped, also when it is still
// queued as the wait ends. Painting, timers and network replies go on. Input outside waits is the user's: plain
// work in a handler drops nothing. Guards nest; off the GUI thread they do nothing.
class CommandInputGuard
{
public:
    CommandInputGuard();
    ~CommandInputGuard();
    CommandInputGuard(const CommandInputGuard &) = delete;
    CommandInputGuard &operator=(const CommandInputGuard &) = delete;

    // For a wait whose start and end are two calls (the busy screen's show and removal):
    // begin returns the id that end takes (0 off the GUI thread).
    static int begin();
    static void end(int id);
    // The handler under way waits on the database until it returns: called where the
    // database layers make sure their connection is open, before every statement.
    static void waitOnDatabase();
    // The program's notice of a command that waits on the database (its busy screen): told
    // true before each statement that the handler of the user's input makes, false when a
    // wait on the database is over (the handler returned). Null for none.
    static void setDatabaseWaitNotice(std::function<void(bool waiting)> notice);

    // True while a command runs or the program waits.
    static bool isActive();
    // Installs the filter; the application base does this at start.
    static void install();
    // Lets input through to window (the busy screen) while commands run.
    static void letThrough(QWidget *window);
    // The application object hands every delivery to this: input that starts a command (a
    // click, a key, a shortcut... delivered to a widget) runs it as one, unless it is dropped.
    static bool deliver(QObject *receiver, QEvent *event, const std::function<bool()> &deliverIt);

private:
    int m_id;
};

} // namespace Kalvex
