// SPDX-License-Identifier: MIT
#include "machine/refresh_clock.hpp"

#include "machine/pacing.hpp"

namespace {
constexpr std::uint64_t kNsPerSecond = 1000000000;

// n / 70 s in nanoseconds, rounded up; exact in 64 bits for runs of up to 8 years.
std::int64_t Offset(std::uint64_t n) {
  return static_cast<std::int64_t>((n * kNsPerSecond + kRefreshRate - 1) / kRefreshRate);
}
}  // namespace

std::int64_t RefreshStart(const RefreshClock& clock, std::uint64_t n) {
  return clock.origin + Offset(n);
}

std::uint64_t RefreshAt(const RefreshClock& clock, std::int64_t now) {
  const std::int64_t since = now - clock.origin;
  return since <= 0 ? 0 : static_cast<std::uint64_t>(since) * kRefreshRate / kNsPerSecond;
}

void RestartClock(RefreshClock& clock, std::int64_t now, std::uint64_t n) {
  clock.origin = now - Offset(n);
}
