// SPDX-License-Identifier: MIT
#include "machine/web_clock.hpp"

#include <algorithm>
#include <cmath>

#include "machine/backend.hpp"
#include "machine/pacing.hpp"

namespace {
// A refresh's length in milliseconds at the clock's speed.
double PeriodMs(const WebClock& clock) {
  return std::ldexp(1000.0 / kRefreshRate, -clock.speedShift);
}
}  // namespace

void StartWebClock(WebClock& clock, double now, std::uint64_t refresh) {
  clock.start = now - static_cast<double>(refresh) * PeriodMs(clock);
  clock.frameTime = clock.frameFloor = clock.resumedAt = clock.resumedReal = now;
}

void AnimationFrame(WebClock& clock, double t) {
  clock.frameFloor = std::max(clock.frameTime, t - kLongestFrameGapMs);
  clock.frameTime = std::max(clock.frameTime, t);
}

double RefreshTimeMs(const WebClock& clock, std::uint64_t n) {
  return clock.start + static_cast<double>(n) * PeriodMs(clock);
}

namespace {
// The run's own time: where the last wait left it plus the work done since, but never before
// the earliest refresh the current animation frame still releases on time.
double RunTime(const WebClock& clock, double now) {
  return std::max(clock.resumedAt + (now - clock.resumedReal), clock.frameFloor);
}

std::uint64_t RefreshAt(const WebClock& clock, double t) {
  // A hair of slack, so that a refresh's own start time, computed back from its number, counts
  // as that refresh despite the rounding of the multiplication.
  const double n = std::floor((t - clock.start) / PeriodMs(clock) + 1e-6);
  return n <= 0 ? 0 : static_cast<std::uint64_t>(n);
}
}  // namespace

std::uint64_t CurrentWebRefresh(const WebClock& clock, double now) {
  return RefreshAt(clock, RunTime(clock, now));
}

std::uint64_t WebWaitTarget(const WebClock& clock, double now, std::uint64_t last) {
  return NextRefresh(CurrentWebRefresh(clock, now), last);
}

bool RefreshDue(const WebClock& clock, std::uint64_t n) {
  return RefreshTimeMs(clock, n) <= clock.frameTime;
}

void ResumeAt(WebClock& clock, std::uint64_t n, double now) {
  clock.resumedAt = std::max(RefreshTimeMs(clock, n), clock.frameFloor);
  clock.resumedReal = now;
}
