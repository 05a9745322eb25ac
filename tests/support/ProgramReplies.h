#pragma once

#include <QString>

// Sees that no network reply of the test program is alive when the program ends, whether its
// call ended or not, on whatever thread. The request runner's replies belong to an access
// manager that lives as long as the application, which frees them when it ends: a reply that
// the program never releases is not reported by any leak checker, while the program, left open
// all day, keeps one for each such call, and a call that never ends keeps its connection too.
// This check reports each, with its address and, in the sanitizer build, the stack that made
// it. A reply left on a worker thread that has ended is never answered or released: any such
// reply is reported the same way.
class ProgramReplies
{
public:
    // From now on replies are counted (call it once the application exists).
    static void startCounting();
    // Waits, handling events, until no reply of the program is alive on this thread: each call
    // under way has ended (answered, failed or timed out) and its reply was released. For a
    // test that stops the servers the program calls while a call the program started by
    // itself (a main window's clean-up) may still be under way. Empty when none is left;
    // otherwise says which replies are still alive after budgetMs.
    static QString callsLeftAfter(int budgetMs);
    // After cleanupTestCase: false, having said which, when replies are still alive once what
    // was released to be deleted later is gone.
    static bool checkAtEnd();
};
