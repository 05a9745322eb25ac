#pragma once

#include <QPointer>

class QEvent;
class QObject;

namespace Kalvex {

// Commands that send, write or delete are marked on their button or action (in code with
// mark, in a form with the dynamic property "commandRunsOnce" set to true): a double click
// on the button, or a key held down on it, runs the command once, however quick it is.
// Unmarked buttons behave as in any Qt program: a double click is two clicks.
class RunsOnceCommand
{
public:
    static const char *const Property;

    static void mark(QObject *buttonOrAction);
    // A marked button or action, or a tool button that shows a marked action.
    static bool isMarked(const QObject *object);

    // True for input that would run a marked command again: the second click of a double
    // click on its button and a further press that follows within the double-click time, a held key's
    // repeats on it (its shortcut included), and a held Return on a dialog whose default
    // button is marked. heldKey tells whether the key behind a shortcut is a repeat.
    bool repeats(const QObject *receiver, const QEvent *event, bool heldKey);

private:
    QPointer<const QObject> m_lastDoubleClicked;
    ulong m_lastDoubleClickStamp = 0;
};

} // namespace Kalvex
