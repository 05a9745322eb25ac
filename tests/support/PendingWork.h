#pragma once

// The work that the main thread's event loop still has to do when the tests end is Qt's own
// bookkeeping, and it holds objects of the program's: a timer registered with the event
// dispatcher holds its object (a single-shot timer's holds the function it is to call, and
// what that function took), and an event posted to an object holds the event (a posted call
// holds its function likewise). Where the leak check runs while the application lives, that
// bookkeeping would keep such an object reachable however lost it is: cut() first deletes what
// was released to be deleted later, as an event loop would, and then drops the rest of that
// work undone, as the application's end does, leaving no address of it behind.
class PendingWork
{
public:
    // Call once the tests have run, before the leak check, while objects are still counted
    // (LiveQObjects): the single-shot timers counted on the main thread are ended, the timers
    // of the other objects counted there unregistered, and the events posted on it removed.
    static void cut();
};
