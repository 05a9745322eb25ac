/*
 * Tells whether an input event would run a marked command again. The mark is a dynamic property on
 * the button or action, which repeats looks up through isMarked for the event's receiver. For
 * mouse presses it also remembers the last repeated press, its receiver and time, so one object
 * has to see the presses in order. It only answers and leaves the event unchanged.
 */
#include "RunsOnceCommand.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QToolButton>

namespace Kalvex {

const char *const RunsOnceCommand::Property = "commandRunsOnce";

void RunsOnceCommand::mark(QObject *buttonOrAction)
{
    if (buttonOrAction)
        buttonOrAction->setProperty(Property, true);
}

bool RunsOnceCommand::isMarked(const QObject *object)
{
    if (!object)
        return false;
    if (object->property(Property).toBool())
        return true;
    const auto *toolButton = qobject_cast<const QToolButton *>(object);
    // A tool button without the mark itself still counts when its default action carries it.
    return toolButton && toolButton->defaultAction()
           && toolButton->defaultAction()->property(Property).toBool();
}

namespace {

// The button that Return clicks in dialog, as QDialog chooses it.
const QPushButton *returnButtonOf(const QDialog *dialog)
{
    const auto buttons = dialog->findChildren<QPushButton *>();
    for (const QPushButton *button : buttons) {
        if (button->isDefault() && button->isVisible())
            return button;
    }
    return nullptr;
}

} // namespace

bool RunsOnceCommand::repeats(const QObject *receiver, const QEvent *event, bool heldKey)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!isMarked(receiver))
            return false;
        const ulong stamp = static_cast<const QMouseEvent *>(event)->timestamp();
        // The window system reports the second press of a double click as such; the press
        // after it (a triple click) is reported as a new click, but belongs to the same burst.
        const bool again = event->type() == QEvent::MouseButtonDblClick
                           || (m_lastDoubleClicked == receiver
                               && stamp - m_lastDoubleClickStamp
                                      < ulong(QGuiApplication::styleHints()
                                                  ->mouseDoubleClickInterval()));
        // Each repeat restarts the interval: with 400 ms, a double click at 1000 makes a press at
        // 1300 a repeat, and that one makes a press at 1600 a repeat too.
        if (again) {
            m_lastDoubleClicked = receiver;
            m_lastDoubleClickStamp = stamp;
        }
        return again;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // The first press of a key passes; only the repeats from holding it can be reported.
        if (!key->isAutoRepeat())
            return false;
        if (isMarked(receiver))
            return true;
        const auto *dialog = qobject_cast<const QDialog *>(receiver);
        return dialog && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
               && isMarked(returnButtonOf(dialog));
    }
    case QEvent::Shortcut:
        // A shortcut event does not say whether its key is held, so the caller supplies that.
        return heldKey && isMarked(receiver);
    default:
        return false;
    }
}

} // namespace Kalvex
