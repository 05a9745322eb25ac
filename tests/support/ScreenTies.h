#pragma once

// The platform's screens are memory that Qt keeps until the process ends, which the leak rules
// suppress (tests/lsan-qt.supp), and LeakSanitizer takes whatever a suppressed block points to
// for reachable. Before the leak check, the ties of other objects to the screens (connections
// to and from a screen, event filters on it, objects made its children; KeptObjectTies) are
// cut, so that an object of the program's that was tied to a screen and lost is still
// reported.
class ScreenTies
{
public:
    // Call once the tests have run, before the leak check; the application still exists.
    static void cut();
};
