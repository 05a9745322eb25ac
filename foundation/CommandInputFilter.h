#pragma once

#include "EndedWaits.h"
#include "InputArrivalClock.h"
#include "RunsOnceCommand.h"
#include "UnseenWindowClicks.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

class QEvent;

namespace Kalvex {

// The application-wide event filter behind CommandInputGuard. Input outside work is the
// user's and is delivered as in any Qt program, together with the copies that Qt hands on to
// the widget under the pointer and to parents. While a command runs (the delivery of user
// input) or the program waits (the busy screen, a server, the database), user input aimed at
// the windows that were open when it began is dropped; input that queued up during a wait
// which let no events through is dropped when it comes in, told by its time stamp. At any
// time it drops the input that would run a command marked to run once again, and the clicks
// of a burst that began before their window appeared.
class CommandInputFilter : public QObject
{
    Q_OBJECT
public:
    // The filter of the running application, installed on first use; null off the GUI
    // thread or without an application.
    static CommandInputFilter *instance();
    // The same, but null while none is installed yet.
    static CommandInputFilter *installed();

    // A wait whose start and end the caller tells; returns its id for endWait.
    int beginWait();
    void endWait(int id);
    // The event being delivered waits on the database from now until its delivery returns
    // (the handler that calls the database is done), or, outside any delivery, until events
    // are delivered again. Only while the application reports its deliveries.
    void waitOnDatabase();
    bool isWorking() const { return !m_blocks.isEmpty(); }
    // See CommandInputGuard::setDatabaseWaitNotice.
    static void setDatabaseWaitNotice(std::function<void(bool)> notice);

    // The application object reports each delivery through this (from notify): input that
    // starts a command runs it as one, unless it is dropped.
    bool deliver(QObject *receiver, QEvent *event, const std::function<bool()> &deliverIt);

    // Lets input through to window (the busy screen) while commands run.
    static void letThrough(QWidget *window);
    // Mouse buttons, wheel, keys, input-method text, shortcuts, context menus, closing a
    // window, touch, pen, drag and drop.
    static bool isUserInput(const QEvent *event);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class BlockKind { Command, Wait, DatabaseWait };
    // A command or wait under way and the windows it keeps input from.
    struct Block
    {
        int id;
        BlockKind kind;
        qint64 started;
        int depth; // deliveries under way when a database wait began
        QList<QPointer<QWindow>> windows;
    };

    explicit CommandInputFilter(QObject *parent);
    int begin(BlockKind kind);
    void end(int id);
    void endDatabaseWaitsLeftBehind(bool deliveryStarts);
    bool drops(QObject *receiver, QEvent *event);
    // Input for window made during work, or queued during a wait that ended.
    bool keptFromWork(QWindow *window, const QEvent *event, qint64 madeAt);
    QWindow *targetWindow(QObject *receiver, const QEvent *event) const;
    bool isBlockedWindow(QWindow *window) const;
    static bool startsCommand(QObject *receiver, const QEvent *event);

    QList<Block> m_blocks;
    int m_nextId = 1;
    int m_depth = 0;
    bool m_deliveriesReported = false;
    QEvent *m_deliveredEvent = nullptr; // the event of the innermost delivery
    QEvent *m_commandEvent = nullptr; // the input being delivered as a command
    QObject *m_commandReceiver = nullptr; // and its first receiver
    InputArrivalClock m_clock;
    EndedWaits m_endedWaits;
    RunsOnceCommand m_runsOnce;
    UnseenWindowClicks m_unseenWindowClicks;
    // The key behind the shortcuts that the shortcut map sends next.
    qint64 m_lastKeyMadeAt = -1;
    bool m_lastKeyWasRepeat = false;
};

} // namespace Kalvex
