#pragma once

#include <QList>

class QWindow;

// Sees that no window of the test program outlives its test program. Qt lists every window
// it made (a QWindow made with new, shown or not, and each widget's own) until the application
// ends, so a window that the program loses stays reachable through that list and no leak
// checker reports it. A window that belongs to a widget still alive, or lies inside one, is
// that widget's: a widget of the program's is reported by ProgramWidgets, and Qt's own (the
// tool tip) keep theirs. The test support makes no window of its own, so nothing else is
// exempt.
class ProgramWindows
{
public:
    // The windows alive now that no live widget holds, once what was deleted later is gone.
    static QList<QWindow *> lost();
    // After cleanupTestCase, while the application lives: false, having said which (and, in a
    // build with AddressSanitizer, where each was made), when windows of the program are lost.
    static bool checkAtEnd();
};
