// SPDX-License-Identifier: MIT
#pragma once
// The window's refresh clock: 70 refreshes a second on the wall clock, whatever the monitor's
// rate. Refresh n starts n / 70 s after the clock's origin, in whole nanoseconds rounded up, so
// that the refresh running at a refresh's own start time is that refresh, and every 70 refreshes
// take exactly one second. Plain arithmetic on nanoseconds of a monotonic clock: the window
// passes the system's time, tests pass times of their own.
#include <cstdint>

struct RefreshClock {
  std::int64_t origin = 0;  // when refresh 0 starts
};

// When refresh `n` starts.
std::int64_t RefreshStart(const RefreshClock& clock, std::uint64_t n);
// The refresh running at time `now` (0 before the origin).
std::uint64_t RefreshAt(const RefreshClock& clock, std::int64_t now);
// Sets the origin so that refresh `n` starts at `now` (the clock goes on from the refresh the run
// is at, after a pause, a seek or a stretch computed without being shown).
void RestartClock(RefreshClock& clock, std::int64_t now, std::uint64_t n);
