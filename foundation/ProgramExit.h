#pragma once

#include <functional>

namespace Kalvex {

// Ends the program with an exit code, once the messages still on their way in the background
// have gone (BackgroundSend, for a bounded time). Tests install a handler so that they can see
// the request instead of losing the test process; code after exitNow() therefore has to
// cope with the call returning.
class ProgramExit
{
public:
    using Handler = std::function<void(int exitCode)>;

    static void exitNow(int exitCode);
    // Like exitNow, but without running static destructors: for when a worker thread may still
    // be running and could otherwise touch global objects while they are torn down.
    static void exitWithWorkersRunning(int exitCode);
    // Replaces the real exit; an empty handler restores it. Returns the previous handler.
    static Handler setHandler(Handler handler);
};

} // namespace Kalvex
