#pragma once

class QObject;

// Cuts the ties through which an object that lives to the end of the leak check (memory that
// the leak rules suppress, such as a screen, or the application while it still lives) holds
// other objects: LeakSanitizer takes whatever such an object points to for reachable, so an
// object of the program's that is tied to it and lost would not be reported. The ties are the
// connections from its signals, connections where it is the receiver or the context, event
// filters installed on it, its children and its dynamic properties (which may hold an object).
class KeptObjectTies
{
public:
    // Call once the tests have run, before the leak check.
    static void cut(QObject *kept);
};
