// SPDX-License-Identifier: MIT
// The browser's refresh clock, driven by simulated displays: the page runs its frame's work,
// then waits; the display offers an animation frame at each of its own refreshes.
#include <gtest/gtest.h>

#include <cmath>

#include "machine/web_clock.hpp"

namespace {
struct Display {
  double hz;      // the monitor's refresh rate
  double workMs;  // the run's work per frame
};

// Display events the run reaches in `seconds` of page time; `stallAt`/`stallMs`: no animation
// frame at all for that long (a hidden tab), and `mostInOneFrame` the largest number of
// refreshes one animation frame released.
struct Paced {
  int events = 0;
  int mostInOneFrame = 0;
};

Paced Simulate(Display d, double seconds, double stallAt = -1, double stallMs = 0) {
  WebClock clock;
  StartWebClock(clock, 0, 0);
  const double period = 1000.0 / d.hz;
  double now = 0;
  long frame = 0;  // the display's refresh number
  std::uint64_t last = 0;
  Paced run;
  int inFrame = 0;
  while (now < seconds * 1000) {
    now += d.workMs;
    const std::uint64_t target = WebWaitTarget(clock, now, last);
    while (!RefreshDue(clock, target)) {
      // The next animation frame after the work ends.
      long next = frame + 1;
      while (next * period < now) ++next;
      while (stallAt >= 0 && next * period >= stallAt && next * period < stallAt + stallMs) ++next;
      frame = next;
      now = frame * period;
      inFrame = 0;
      AnimationFrame(clock, now);
    }
    ResumeAt(clock, target, now);
    last = target;
    ++run.events;
    run.mostInOneFrame = std::max(run.mostInOneFrame, ++inFrame);
  }
  return run;
}
}  // namespace

TEST(WebClock, SeventyEventsASecondOnEveryDisplay) {
  // Work that fits a refresh period gives 70 events a second whatever the monitor's rate; work
  // that overruns it waits for the following refresh each time (two periods: 35 a second).
  const struct {
    Display display;
    double perSecond;
  } cases[] = {{{60, 1}, 70},    {{59.94, 4}, 70}, {{75, 1}, 70},  {{144, 1}, 70},
               {{240, 0.5}, 70}, {{30, 1}, 70},    {{60, 20}, 35}, {{144, 20}, 35}};
  for (const auto& c : cases) {
    const Paced run = Simulate(c.display, 10);
    EXPECT_NEAR(run.events / 10.0, c.perSecond, c.perSecond * 0.01)
        << c.display.hz << " Hz, " << c.display.workMs << " ms of work";
  }
}

TEST(WebClock, ASixtyHertzFrameReleasesEveryRefreshDueAtIt) {
  // 70 refreshes in 60 frames: some animation frames release two, none more.
  EXPECT_EQ(Simulate({60, 1}, 5).mostInOneFrame, 2);
  EXPECT_EQ(Simulate({144, 1}, 5).mostInOneFrame, 1);
}

TEST(WebClock, AStalledPageDoesNotCatchUp) {
  // A second without animation frames loses that second's refreshes instead of replaying them
  // in one burst when the page comes back.
  const Paced stalled = Simulate({60, 1}, 5, 2000, 1000);
  EXPECT_LE(stalled.mostInOneFrame, 5);  // the refreshes of kLongestFrameGapMs at most
  EXPECT_NEAR(stalled.events, 4 * 70, 5);
}

TEST(WebClock, StartsAtALaterRefresh) {
  WebClock clock;
  StartWebClock(clock, 5000, 700);
  EXPECT_EQ(CurrentWebRefresh(clock, 5000), 700u);
  EXPECT_EQ(WebWaitTarget(clock, 5000.5, 700), 701u);
  EXPECT_DOUBLE_EQ(RefreshTimeMs(clock, 701), 5000 + 1000.0 / 70);
}
