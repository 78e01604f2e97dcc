// SPDX-License-Identifier: MIT
// The correction that keeps the device's music to the picture, against devices whose clocks run
// off the display's.
#include "machine/device_music.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(DeviceMusic, AClockOffByAFewTenthsOfAPercentStaysWithinThirtyMillisecondsGently) {
  constexpr double kRate = 20000;
  // A sound card off by 0.2 % either way, SDL's dummy device some 0.19 % fast, and one on time;
  // at the run's speed and in slow motion.
  for (const double drift : {0.002, -0.002, 0.0019, 0.0}) {
    for (const double speed : {1.0, 0.125}) {
      SCOPED_TRACE("drift " + std::to_string(drift) + " speed " + std::to_string(speed));
      Alignment a;
      double heard = 0, correction = 1, worst = 0, steepest = 0;
      // Two and a half minutes of display events; the device plays what its clock says.
      for (int k = 1; k <= 150 * 70; ++k) {
        heard += kRate / 70 * speed * (1 + drift) * correction;
        const double picture = k * kRate / 70 * speed;
        const double next = AlignmentStep(a, heard, picture, kRate * speed);
        steepest = std::max(steepest, std::abs(next - correction));
        correction = next;
        if (k > 5 * 70) worst = std::max(worst, std::abs(heard - picture) / (kRate * speed));
      }
      EXPECT_LT(worst, 0.030) << "seconds apart at the worst";
      EXPECT_LE(std::abs(correction - 1), 0.005 + 1e-12) << "within half a percent";
      EXPECT_LT(steepest, 0.0005) << "no jump from one event to the next";
    }
  }
}
