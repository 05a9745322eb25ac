#pragma once

#include <cstring>

// Overwrites the stack below the caller, so that no stale copy of a lost address is left there
// for the leak check to find.
__attribute__((noinline)) inline void clearStaleStack()
{
    volatile char area[64 * 1024];
    std::memset(const_cast<char *>(area), 0, sizeof area);
}
