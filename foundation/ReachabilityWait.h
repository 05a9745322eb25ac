#pragma once

namespace Kalvex {

// How long isUrlReachable waits for the answer of the server it probes.
constexpr int ReachabilityWaitMs = 2000;

// Tests: the reachability probe waits waitMs instead (0 restores ReachabilityWaitMs); a test
// whose server answers sets a bound that a loaded machine does not meet.
void setReachabilityWaitForTesting(int waitMs);

} // namespace Kalvex
