/*
 * Brackets thread starts between paired ThreadStarts calls, from construction to destruction.
 */
#include "FixtureThreadStart.h"

#include "ThreadStarts.h"

FixtureThreadStart::FixtureThreadStart()
{
    ThreadStarts::fixtureStartBegins();
}

FixtureThreadStart::~FixtureThreadStart()
{
    ThreadStarts::fixtureStartEnds();
}
