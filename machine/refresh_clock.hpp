// SPDX-License-Identifier: MIT
#pragma once
// The window's refresh clock: 70 refreshes a second on the wall clock, whatever the monitor's
// rate, or that many times 2 to the power of its speed shift (the player's slow motion, from
// 1/8 to 2 times). Refresh n starts n / (70 x speed) s after the clock's origin, in whole
// nanoseconds rounded up, so that the refresh running at a refresh's own start time is that
// refresh, and at speed 1 every 70 refreshes take exactly one second. Plain arithmetic on
// nanoseconds of a monotonic clock: the window passes the system's time, tests pass times of
// their own.
#include <cstdint>

struct RefreshClock {
  std::int64_t origin = 0;  // when refresh 0 starts (at the clock's speed)
  int speedShift = 0;       // the speed is 2 to the power of this: -3 (1/8) to 1 (2)
};

// When refresh `n` starts.
std::int64_t RefreshStart(const RefreshClock& clock, std::uint64_t n);
// The refresh running at time `now` (0 before the origin).
std::uint64_t RefreshAt(const RefreshClock& clock, std::int64_t now);
// Sets the origin so that refresh `n` starts at `now` (the clock goes on from the refresh the run
// is at, after a pause, a seek, a change of speed or a stretch computed without being shown).
void RestartClock(RefreshClock& clock, std::int64_t now, std::uint64_t n);
