// SPDX-License-Identifier: MIT
#include "kernels/sway.hpp"

#include <gtest/gtest.h>

#include <algorithm>

TEST(SwaySine, SamplesAndRange) {
  Shared.SwaySine.fill(7);
  BuildSwaySine();
  const int first[8] = {128, 131, 134, 137, 140, 143, 146, 149};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Shared.SwaySine[i], first[i]) << i;
  EXPECT_EQ(Shared.SwaySine[64], 255);
  EXPECT_EQ(Shared.SwaySine[128], 128) << "sin is exactly 0: the tie 127.5 goes to even";
  EXPECT_EQ(Shared.SwaySine[192], 0);
  EXPECT_EQ(*std::min_element(Shared.SwaySine.begin(), Shared.SwaySine.end()), 0);
  // The second half mirrors the first about 127.5, except where the ties go to even.
  for (int i = 1; i < 128; ++i) ASSERT_EQ(Shared.SwaySine[i] + Shared.SwaySine[i + 128], 255) << i;
}
