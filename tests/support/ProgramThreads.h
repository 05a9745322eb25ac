#pragma once

class QThread;

// Sees that no thread of the test program is still running when the program ends. A thread
// left running goes on using what it holds after the tests that made it have passed, and the
// application's end either waits for it for good or pulls its data from under it: no leak
// checker reports it (the thread still holds its objects), so this check names each such thread
// by its class and object name, and, in the sanitizer build, the stack that made it.
// Qt's own threads do not count: those it adopts (the main thread, threads Qt did not start),
// its pools' and its daemons' (bearer, D-Bus), those of its other libraries (the X connection's
// reader, a file model's gatherer) and an access manager's HTTP threads; nor do those of the
// tests' own fixtures (a fake server's), which end with their test object, after this check.
class ProgramThreads
{
public:
    // Marks a thread that a fixture of the tests runs for as long as the fixture lives.
    static void runsForAFixture(QThread *thread);
    // After cleanupTestCase: ends the threads of the global thread pool once their work is done
    // (as the application's end does), so that what they made is released with them; false,
    // having said which, when that work does not end or threads of the program still run.
    static bool checkAtEnd();
};
