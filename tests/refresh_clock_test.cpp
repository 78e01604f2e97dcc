// SPDX-License-Identifier: MIT
// The window's refresh clock, driven by times of the test's own.
#include "machine/refresh_clock.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
constexpr std::int64_t kSecond = 1000000000;
}  // namespace

TEST(RefreshClock, SeventyRefreshesTakeExactlyOneSecondAndEachStartsWhereItIsRunning) {
  // An origin far into a monotonic clock, as the system's is.
  const RefreshClock clock{123456789012345};
  const std::uint64_t cases[] = {0, 1, 69, 70, 71, 7000, 70ull * 3600 * 24};  // up to a day
  for (const std::uint64_t n : cases) {
    SCOPED_TRACE(n);
    EXPECT_EQ(RefreshStart(clock, n + 70) - RefreshStart(clock, n), kSecond);
    EXPECT_EQ(RefreshAt(clock, RefreshStart(clock, n)), n);
    if (n > 0) {
      EXPECT_EQ(RefreshAt(clock, RefreshStart(clock, n) - 1), n - 1);
    }
  }
  // One refresh is 1/70 s: 14285714.28... ns, so their starts are 14285714 or 14285715 ns apart.
  for (std::uint64_t n = 0; n < 70; ++n) {
    const std::int64_t period = RefreshStart(clock, n + 1) - RefreshStart(clock, n);
    EXPECT_TRUE(period == 14285714 || period == 14285715) << n << ": " << period;
  }
  EXPECT_EQ(RefreshAt(clock, clock.origin - kSecond), 0u) << "before the origin";
}

TEST(RefreshClock, GoesOnFromTheRefreshTheRunIsAt) {
  RefreshClock clock{0};
  const std::int64_t now = 5 * kSecond + 123;  // after a pause, say
  RestartClock(clock, now, 700);
  EXPECT_EQ(RefreshStart(clock, 700), now);
  EXPECT_EQ(RefreshAt(clock, now), 700u);
  EXPECT_EQ(RefreshStart(clock, 701) - now, 14285715) << "the next refresh comes one period on";
}

TEST(RefreshClock, EachSpeedHoldsEveryRefreshItsShareOfASecond) {
  // 70 x speed refreshes take exactly one second, at every speed from 1/8 to 2.
  const struct {
    int shift;
    std::uint64_t perSecond;
  } cases[] = {{-3, 70}, {-2, 70}, {-1, 35}, {0, 70}, {1, 140}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shift);
    RefreshClock clock{987654321, c.shift};
    // At 1/8 speed 70 refreshes take 8 s, at 1/4 4 s, at 1/2 35 refreshes take 1 s.
    const std::int64_t span = c.shift < -1 ? (kSecond << -c.shift) : kSecond;
    for (const std::uint64_t n : {0ull, 1ull, 12345ull}) {
      EXPECT_EQ(RefreshStart(clock, n + c.perSecond) - RefreshStart(clock, n), span);
      EXPECT_EQ(RefreshAt(clock, RefreshStart(clock, n)), n);
      if (n > 0) {
        EXPECT_EQ(RefreshAt(clock, RefreshStart(clock, n) - 1), n - 1);
      }
    }
    RestartClock(clock, 5 * kSecond, 700);
    EXPECT_EQ(RefreshStart(clock, 700), 5 * kSecond);
  }
}
