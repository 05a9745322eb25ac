#pragma once

// Sees that no thread of the test program is still running when the program ends. A thread
// left running goes on using what it holds after the tests that made it have passed, and the
// application's end either waits for it for good or pulls its data from under it: no leak
// checker reports it (the thread still holds its objects), so this check names each such
// thread (a QThread by its class and object name, any other by the name the system gives it)
// and the stack that started it. Every thread of the process counts, whatever kind it is (a
// QThread, a thread of a pool the program made, std::thread), except those that Qt or another
// library started for itself and those of the tests' own fixtures, which end with their test
// object, after this check: which is which is told by the code that started each
// (ThreadStarts), never by a name or a class.
class ProgramThreads
{
public:
    // After cleanupTestCase: ends the threads of the global thread pool once their work is done
    // (as the application's end does), so that what they made is released with them; false,
    // having said which, when that work does not end or threads of the program still run.
    static bool checkAtEnd();
};
