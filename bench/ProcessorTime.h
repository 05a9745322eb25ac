#pragma once

// The processor time the benchmarks measure: steadier than the wall clock on a machine that
// is busy with other work.

#include <ctime>

namespace ProcessorTime {

// Milliseconds of processor time this process has used.
inline double cpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

} // namespace ProcessorTime
