#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <QWindow>

#include <functional>

class QEvent;

namespace Kalvex {

// The application-wide event filter behind CommandInputGuard: while commands run it drops
// user input aimed at the windows that were open when the innermost command began, and at
// any time it drops the input that would run a button's command twice (the second click of
// a double click, a held-down Return or shortcut).
class CommandInputFilter : public QObject
{
    Q_OBJECT
public:
    // The filter of the running application, installed on first use; null off the GUI
    // thread or without an application.
    static CommandInputFilter *instance();

    void beginCommand();
    void endCommand();
    bool isCommandRunning() const { return !m_blockedWindows.isEmpty(); }
    // Delivers input that starts a command inside a command of its own, unless a running
    // command drops it.
    bool deliverAsCommand(QObject *receiver, QEvent *event, const std::function<bool()> &deliver);

    // Lets input through to window (the busy screen) while commands run.
    static void letThrough(QWidget *window);
    // Mouse buttons, wheel, keys, shortcuts, context menus, closing a window, touch and pen.
    static bool isUserInput(const QEvent *event);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CommandInputFilter(QObject *parent);
    bool drops(QObject *receiver, QEvent *event);
    bool isBlocked(QObject *receiver, QEvent *event) const;
    bool isBlockedWindow(QWindow *window) const;
    bool repeatsACommand(QObject *receiver, QEvent *event);
    // Delivers, with the filter still on, the input that queued up during the work.
    void dropQueuedInput();

    // One list of windows for each running command, the innermost last.
    QVector<QList<QPointer<QWindow>>> m_blockedWindows;
    QElapsedTimer m_outermostStarted;
    QEvent *m_commandEvent = nullptr; // the input being delivered as a command
    bool m_lastKeyWasRepeat = false;
    bool m_droppingQueuedInput = false;
};

} // namespace Kalvex
