#pragma once

// Sees that no web page outlives its test program. A page is registered with its profile
// (the default profile lives as long as the application) and with the web engine's own
// records, which keep it reachable for good: a page that the program loses is not reported by
// any leak checker, while the program keeps its renderer and all it loaded. A page that a view
// shows goes with its view; none is left once the program's widgets are gone.
class ProgramWebPages
{
public:
    // After cleanupTestCase: false, having said which, when web pages are still alive once
    // what was released to be deleted later is gone.
    static bool checkAtEnd();
};
