// SPDX-License-Identifier: MIT
#include "machine/refresh_clock.hpp"

#include "machine/pacing.hpp"

namespace {
constexpr std::uint64_t kNsPerSecond = 1000000000;

// The clock's period as a fraction, nanoseconds per refresh: 1e9 / 70 at speed 1, times 2 for
// each step slower, halved for each faster.
struct Period {
  std::uint64_t ns, per;
};
Period PeriodOf(int speedShift) {
  if (speedShift <= 0) return {kNsPerSecond << -speedShift, kRefreshRate};
  return {kNsPerSecond, static_cast<std::uint64_t>(kRefreshRate) << speedShift};
}

// n periods in nanoseconds, rounded up; exact in 64 bits for runs of up to a year at 1/8 speed.
std::int64_t Offset(std::uint64_t n, int speedShift) {
  const Period p = PeriodOf(speedShift);
  return static_cast<std::int64_t>((n * p.ns + p.per - 1) / p.per);
}
}  // namespace

std::int64_t RefreshStart(const RefreshClock& clock, std::uint64_t n) {
  return clock.origin + Offset(n, clock.speedShift);
}

std::uint64_t RefreshAt(const RefreshClock& clock, std::int64_t now) {
  const std::int64_t since = now - clock.origin;
  if (since <= 0) return 0;
  const Period p = PeriodOf(clock.speedShift);
  return static_cast<std::uint64_t>(since) * p.per / p.ns;
}

void RestartClock(RefreshClock& clock, std::int64_t now, std::uint64_t n) {
  clock.origin = now - Offset(n, clock.speedShift);
}
