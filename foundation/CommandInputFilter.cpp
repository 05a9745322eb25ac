#include "CommandInputFilter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace Kalvex {

namespace {

const char *const LetThroughProperty = "kalvexLetThroughDuringCommands";
// Only work at least this long is followed by a pass over the queued input: a person hardly
// clicks twice within it, and a pass after every key stroke of typing would only cost time.
const qint64 QueuedInputAfterMs = 20;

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
        return true;
    default:
        return false;
    }
}

namespace {

QWindow *topLevelWindow(QWindow *window)
{
    while (window && window->parent())
        window = window->parent();
    return window;
}

QPointer<CommandInputFilter> runningFilter;

} // namespace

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

void CommandInputFilter::beginCommand()
{
    if (m_blockedWindows.isEmpty())
        m_outermostStarted.start();
    QList<QPointer<QWindow>> open;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->isVisible())
            open.append(window);
    }
    m_blockedWindows.append(open);
}

void CommandInputFilter::endCommand()
{
    if (m_blockedWindows.isEmpty())
        return;
    if (m_blockedWindows.size() == 1 && !m_droppingQueuedInput
        && m_outermostStarted.elapsed() >= QueuedInputAfterMs)
        dropQueuedInput();
    m_blockedWindows.removeLast();
}

void CommandInputFilter::dropQueuedInput()
{
    // Input that arrived while the work let no events through is still queued; delivered
    // now, with the windows still closed to it, it is dropped instead of starting the
    // command again the moment the work ends.
    m_droppingQueuedInput = true;
    QGuiApplication::sync();
    m_droppingQueuedInput = false;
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
    if (event->type() == QEvent::ShortcutOverride)
        m_lastKeyWasRepeat = static_cast<QKeyEvent *>(event)->isAutoRepeat();
    if (event == m_commandEvent)
        return false;
    return drops(watched, event);
}

bool CommandInputFilter::drops(QObject *receiver, QEvent *event)
{
    if (!isUserInput(event))
        return false;
    if (!repeatsACommand(receiver, event) && !(isCommandRunning() && isBlocked(receiver, event)))
        return false;
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

bool CommandInputFilter::deliverAsCommand(QObject *receiver, QEvent *event,
                                          const std::function<bool()> &deliver)
{
    if (drops(receiver, event))
        return true;
    beginCommand();
    QEvent *const outerCommandEvent = m_commandEvent;
    m_commandEvent = event;
    const bool handled = deliver();
    m_commandEvent = outerCommandEvent;
    endCommand();
    return handled;
}

bool CommandInputFilter::repeatsACommand(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // A button's second click of a double click would run its command again.
        return qobject_cast<QAbstractButton *>(receiver) != nullptr;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        m_lastKeyWasRepeat = key->isAutoRepeat();
        // A held-down Return clicks the default button again with every repeat.
        return key->isAutoRepeat()
               && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    }
    case QEvent::Shortcut:
        return m_lastKeyWasRepeat;
    default:
        return false;
    }
}

bool CommandInputFilter::isBlocked(QObject *receiver, QEvent *event) const
{
    QWindow *window = nullptr;
    if (event->type() == QEvent::Shortcut) {
        // A shortcut acts for the window that has the keyboard.
        window = QGuiApplication::focusWindow();
        if (!window)
            return true;
    } else if (receiver->isWindowType()) {
        window = static_cast<QWindow *>(receiver);
    } else if (receiver->isWidgetType()) {
        QWidget *topLevel = static_cast<QWidget *>(receiver)->window();
        if (topLevel->property(LetThroughProperty).toBool())
            return false;
        window = topLevel->windowHandle();
    }
    return window && isBlockedWindow(topLevelWindow(window));
}

bool CommandInputFilter::isBlockedWindow(QWindow *window) const
{
    if (window->property(LetThroughProperty).toBool())
        return false;
    for (const auto &windows : m_blockedWindows) {
        for (const QPointer<QWindow> &blocked : windows) {
            if (blocked == window)
                return true;
        }
    }
    return false;
}

} // namespace Kalvex
