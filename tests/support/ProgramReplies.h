#pragma once

// Sees that no network reply of the test program whose call has ended is alive when the program
// ends (a call still under way is released at its answer or time-out). The request runner's
// replies belong to an access manager that lives as long as the application, which frees them
// when it ends: a reply that the program never releases is not reported by any leak checker,
// while the program, left open all day, keeps one for each such call. This check reports it,
// with its address and, in the sanitizer build, the stack that made it. A reply left on a worker
// thread that has ended is never answered or released: any such reply is reported the same way.
class ProgramReplies
{
public:
    // From now on replies are counted (call it once the application exists).
    static void startCounting();
    // After cleanupTestCase: false, having said which, when replies are still alive once what
    // was released to be deleted later is gone.
    static bool checkAtEnd();
};
