#include "CommandInputFilter.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include <algorithm>

namespace Kalvex {

namespace {

const char *const LetThroughProperty = "kalvexLetThroughDuringCommands";

QWindow *outermostWindow(QWindow *window)
{
    while (window && window->parent())
        window = window->parent();
    return window;
}

QPointer<CommandInputFilter> runningFilter;

std::function<void(bool)> &databaseWaitNotice()
{
    static std::function<void(bool)> notice;
    return notice;
}

bool isMouseButtonOrMove(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

// Input that Qt gives to the open popup (a menu, a combo box's list) whichever of the
// program's windows the window system delivered it to.
bool goesToThePopup(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return isMouseButtonOrMove(event);
    }
}

} // namespace

bool CommandInputFilter::isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return event->spontaneous();
    case QEvent::Shortcut:
        // Shortcut events are sent by Qt's shortcut map, never by the window system itself,
        // but only a key press makes them.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Qt sends these for the drags that the window system reports, and only then.
    case QEvent::InputMethod:
        // Text that an input method (compose keys, Chinese, Japanese and Korean input)
        // commits for keys the user typed; its input context sends it, never the window
        // system itself.
        return true;
    default:
        return false;
    }
}

CommandInputFilter::CommandInputFilter(QObject *parent) : QObject(parent)
{
}

CommandInputFilter *CommandInputFilter::instance()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()
        || !qobject_cast<QGuiApplication *>(app))
        return nullptr;
    if (!runningFilter) {
        runningFilter = new CommandInputFilter(app);
        app->installEventFilter(runningFilter);
    }
    return runningFilter;
}

CommandInputFilter *CommandInputFilter::installed()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!runningFilter || !app || QThread::currentThread() != app->thread())
        return nullptr;
    return runningFilter;
}

int CommandInputFilter::begin(BlockKind kind)
{
    Block block{m_nextId++, kind, InputArrivalClock::now(), m_depth, {}};
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->isVisible())
            block.windows.append(window);
    }
    m_blocks.append(block);
    return block.id;
}

void CommandInputFilter::end(int id)
{
    for (int i = 0; i < m_blocks.size(); ++i) {
        if (m_blocks.at(i).id != id)
            continue;
        const Block block = m_blocks.takeAt(i);
        // Input made during a wait that let no events through is still queued; it is told
        // apart when it comes in. A command's own time is plain work: what was typed
        // meanwhile is the user's.
        if (block.kind != BlockKind::Command)
            m_endedWaits.add(block.started, InputArrivalClock::now(), block.windows);
        return;
    }
}

int CommandInputFilter::beginWait()
{
    return begin(BlockKind::Wait);
}

void CommandInputFilter::endWait(int id)
{
    end(id);
}

void CommandInputFilter::waitOnDatabase()
{
    if (!m_deliveriesReported)
        return;
    // A database wait that began in this same delivery lasts as long as a new one would. One
    // that began in a delivery around it does not cover the windows opened since (a dialog
    // that the waiting command runs): a wait of their own keeps input from them.
    const bool begun = std::any_of(m_blocks.cbegin(), m_blocks.cend(), [this](const Block &block) {
        return block.kind == BlockKind::DatabaseWait && block.depth == m_depth;
    });
    if (!begun)
        begin(BlockKind::DatabaseWait);
    // The handler of the user's own input makes the statement: the user is shown that the
    // command waits, before the statement can hold the program up. (A statement that a timer
    // or a reply makes meanwhile is no command of the user's.)
    if (m_deliveredEvent && m_deliveredEvent == m_commandEvent && databaseWaitNotice())
        databaseWaitNotice()(true);
}

void CommandInputFilter::setDatabaseWaitNotice(std::function<void(bool)> notice)
{
    databaseWaitNotice() = std::move(notice);
}

void CommandInputFilter::endDatabaseWaitsLeftBehind(bool deliveryStarts)
{
    QList<int> over;
    for (const Block &block : qAsConst(m_blocks)) {
        if (block.kind != BlockKind::DatabaseWait)
            continue;
        // Begun in a delivery: over when that delivery returned. Begun outside any: over
        // when events are delivered again.
        if (m_depth < block.depth || (deliveryStarts && block.depth == 0 && m_depth == 0))
            over << block.id;
    }
    for (int id : qAsConst(over))
        end(id);
    // Told once they are all over: the notice delivers events of its own (its screen goes).
    if (!over.isEmpty() && databaseWaitNotice())
        databaseWaitNotice()(false);
}

bool CommandInputFilter::startsCommand(QObject *receiver, const QEvent *event)
{
    // Input reaches a widget after its window; the widget's delivery is where commands run.
    return (receiver->isWidgetType() || event->type() == QEvent::Shortcut) && isUserInput(event);
}

bool CommandInputFilter::deliver(QObject *receiver, QEvent *event,
                                 const std::function<bool()> &deliverIt)
{
    m_deliveriesReported = true;
    endDatabaseWaitsLeftBehind(true);
    const bool command = startsCommand(receiver, event);
    if (command && drops(receiver, event))
        return true;

    int commandId = 0;
    QEvent *const outerDeliveredEvent = m_deliveredEvent;
    QEvent *const outerCommandEvent = m_commandEvent;
    QObject *const outerCommandReceiver = m_commandReceiver;
    if (command) {
        commandId = begin(BlockKind::Command);
        m_commandEvent = event;
        m_commandReceiver = receiver;
    }
    m_deliveredEvent = event;
    ++m_depth;
    const bool handled = deliverIt();
    --m_depth;
    m_deliveredEvent = outerDeliveredEvent;
    if (command) {
        m_commandEvent = outerCommandEvent;
        m_commandReceiver = outerCommandReceiver;
        end(commandId);
    }
    endDatabaseWaitsLeftBehind(false);
    return handled;
}

void CommandInputFilter::letThrough(QWidget *window)
{
    if (!window)
        return;
    window->setProperty(LetThroughProperty, true);
    if (QWindow *handle = window->windowHandle())
        handle->setProperty(LetThroughProperty, true);
}

bool CommandInputFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWindowType())
        m_unseenWindowClicks.shown(static_cast<QWindow *>(watched), InputArrivalClock::now());
    if (event->type() == QEvent::ShortcutOverride && event->spontaneous()) {
        m_lastKeyMadeAt = m_clock.madeAt(event);
        m_lastKeyWasRepeat = static_cast<QKeyEvent *>(event)->isAutoRepeat();
    }
    // Qt hands the event that it delivers on as a copy: the wheel to the widget under the
    // pointer, the mouse, a context menu or a pen to the parents of a widget that leaves it.
    // A copy is the event it copies.
    const QEvent *delivered =
        m_deliveredEvent && event != m_deliveredEvent ? m_deliveredEvent : event;
    if (delivered == m_commandEvent) {
        // The input that runs a command passes on from its receiver to the parents that
        // take what the receiver leaves (a field leaves Return to its dialog, which clicks
        // the default button): there only a repeat of a marked command is stopped.
        return watched != m_commandReceiver
               && m_runsOnce.repeats(watched, event, m_lastKeyWasRepeat);
    }
    return drops(watched, event);
}

QWindow *CommandInputFilter::targetWindow(QObject *receiver, const QEvent *event) const
{
    if (event->type() == QEvent::Shortcut)
        // A shortcut acts for the window that has the keyboard.
        return outermostWindow(QGuiApplication::focusWindow());
    if (receiver->isWindowType()) {
        if (goesToThePopup(event)) {
            if (QWidget *popup = QApplication::activePopupWidget())
                return popup->windowHandle();
        }
        return outermostWindow(static_cast<QWindow *>(receiver));
    }
    if (receiver->isWidgetType()) {
        QWidget *topLevel = static_cast<QWidget *>(receiver)->window();
        if (topLevel->property(LetThroughProperty).toBool())
            return nullptr;
        return outermostWindow(topLevel->windowHandle());
    }
    return nullptr;
}

bool CommandInputFilter::isBlockedWindow(QWindow *window) const
{
    if (window->property(LetThroughProperty).toBool())
        return false;
    for (const Block &block : m_blocks) {
        for (const QPointer<QWindow> &blocked : block.windows) {
            if (blocked == window)
                return true;
        }
    }
    return false;
}

bool CommandInputFilter::keptFromWork(QWindow *window, const QEvent *event, qint64 madeAt)
{
    if (event->type() == QEvent::Shortcut && !window)
        // No window has the keyboard: nothing tells which window the shortcut is for.
        return isWorking();
    if (!window)
        return false;
    if (isBlockedWindow(window))
        return true;
    const qint64 now = InputArrivalClock::now();
    m_endedWaits.forgetOld(now);
    if (madeAt >= 0)
        return m_endedWaits.covers(window, madeAt);
    return event->type() == QEvent::InputMethod && m_endedWaits.endedJustBefore(window, now);
}

bool CommandInputFilter::drops(QObject *receiver, QEvent *event)
{
    const bool userInput = isUserInput(event);
    // Every press, release and move that the window system delivers to a window, kept or not,
    // is told to the clicks on unseen windows: a press belongs to a burst of clicks.
    const bool pointer = receiver->isWindowType() && event->spontaneous()
                         && isMouseButtonOrMove(event);
    if (!userInput && !pointer)
        return false;
    QWindow *window = targetWindow(receiver, event);
    const qint64 madeAt =
        event->type() == QEvent::Shortcut ? m_lastKeyMadeAt : m_clock.madeAt(event);
    if (madeAt >= 0)
        m_endedWaits.inputCameIn(madeAt);
    bool dropped = pointer && window && m_unseenWindowClicks.drops(window, event, madeAt);
    if (!userInput)
        return dropped;

    if (!dropped)
        dropped = keptFromWork(window, event, madeAt);
    if (!dropped)
        dropped = m_runsOnce.repeats(receiver, event, m_lastKeyWasRepeat);

    if (dropped) {
        switch (event->type()) {
        case QEvent::Close:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Refused, not taken: the window stays, the drag is told that it cannot drop.
            event->ignore();
            break;
        default:
            break;
        }
    }
    return dropped;
}

} // namespace Kalvex
