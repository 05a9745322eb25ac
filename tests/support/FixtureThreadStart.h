#pragma once

// While it lives, the threads that the calling thread starts are a fixture's of the tests (a
// fake server's, a proxy's, the user's input player), which runs as long as its fixture and
// is no thread of the program (ThreadStarts). Only the test support opens one, around the
// start of a thread of its own.
class FixtureThreadStart
{
public:
    FixtureThreadStart();
    ~FixtureThreadStart();

    FixtureThreadStart(const FixtureThreadStart &) = delete;
    FixtureThreadStart &operator=(const FixtureThreadStart &) = delete;
};
