// SPDX-License-Identifier: MIT
#include "kernels/stretch_blit.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/scene_fixture.hpp"

namespace {
constexpr int kW = 108, kH = 75, kPitch = 320;
constexpr std::uint8_t kKey = 255;

// A picture whose every byte names its place (row in the high bits, column in the low), with a
// lattice of transparent bytes.
TestBlock Picture() {
  TestBlock p(0);
  for (int r = 0; r < kH; ++r)
    for (int c = 0; c < kW; ++c)
      p[r * kW + c] = (r + 2 * c) % 7 == 0 ? kKey : static_cast<std::uint8_t>((r * 31 + c) % 255);
  return p;
}

// What a draw leaves: dest[offset + m x pitch + n] = source (rows[m], columns[n]) unless key.
TestBlock Expected(const TestBlock& picture, std::uint16_t offset, const std::vector<int>& rows,
                   const std::vector<int>& columns, std::uint8_t fill) {
  TestBlock e(fill);
  for (std::size_t m = 0; m < rows.size(); ++m)
    for (std::size_t n = 0; n < columns.size(); ++n) {
      const std::uint8_t b = picture[rows[m] * kW + columns[n]];
      if (b != kKey) e[static_cast<std::uint16_t>(offset + m * kPitch + n)] = b;
    }
  return e;
}

std::vector<int> Every(int step, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; i += step) v.push_back(i);
  return v;
}
}  // namespace

TEST(StretchBlit, SamplesTheSourceAtItsSteps) {
  const TestBlock picture = Picture();
  struct Case {
    const char* what;
    std::uint16_t offset, step;
    std::vector<int> rows, columns;
  };
  const Case cases[] = {
      {"1:1", 8750, 256, Every(1, kH), Every(1, kW)},
      {"1:1 wrapping round the block", 65000, 256, Every(1, kH), Every(1, kW)},
      // Every second column and row: 54 pixels of 38 rows.
      {"half size", 20000, 512, Every(2, kH), Every(2, kW)},
      // The first frame of scene 4: 5 x 4 pixels.
      {"far away", 31517, 6096, {0, 24, 48, 71}, {0, 24, 48, 71, 95}},
  };
  for (const auto& c : cases) {
    TestBlock dest(7);
    StretchBlit(picture.View(), dest.View(), c.offset, kW, kW * kH, kPitch, c.step, c.step, kKey);
    const TestBlock expect = Expected(picture, c.offset, c.rows, c.columns, 7);
    for (int i = 0; i < 65536; ++i) ASSERT_EQ(dest[i], expect[i]) << c.what << ", byte " << i;
  }
}

TEST(StretchBlit, OutOfRangeStepsStillEnd) {
  // Steps that never reach the row's end or the picture's, or whose accumulators would wrap
  // round to the start, end the drawing instead of running on for ever.
  const TestBlock ones(1);
  struct Case {
    std::uint16_t xStep, yStep, width;
    int drawn;  // destination bytes written
  };
  const Case cases[] = {
      {0, 256, kW, 0},
      {256, 0, kW, 0},
      {65535, 256, 255, 32},  // one pixel a row; rows of 255 bytes below 8160
      {256, 65535, kW, kW},   // the first row only
  };
  for (const auto& c : cases) {
    TestBlock dest(0);
    StretchBlit(ones.View(), dest.View(), 0, c.width, 8160, kPitch, c.xStep, c.yStep, kKey);
    int drawn = 0;
    for (int i = 0; i < 65536; ++i) drawn += dest[i];
    EXPECT_EQ(drawn, c.drawn) << c.xStep << " " << c.yStep;
  }
}

TEST(ProjectSprite, BoxAndSteps) {
  struct Case {
    std::int16_t x, y, z;
    int offset;  // relative to the screen centre
    std::uint16_t step;
  };
  const Case cases[] = {
      {40, 46, 3048, -2 * 320 - 3, 6096},     // box 4 x 3 at the far end
      {58, 2, 128, -73 * 320 - 50, 256},      // full size, 108 x 75
      {0, 0, 256, -37 * 320 - 54, 512},       // half size
      {-100, 30, 128, -45 * 320 - 208, 256},  // left of the centre
      {10, 10, 1, -8320 * 320 - 12544, 2},    // z = 1: a 13824 x 9600 box
  };
  for (const auto& c : cases) {
    const SpriteProjection p = ProjectSprite(c.x, c.y, c.z, kW, kH);
    EXPECT_EQ(p.offset, static_cast<std::uint16_t>(c.offset)) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(p.xStep, c.step) << c.z;
    EXPECT_EQ(p.yStep, c.step) << c.z;
  }
}

TEST(ProjectSprite, EdgeDepths) {
  // z = 0 is taken as 1.
  for (std::int16_t x : {0, 40, -77, 255}) {
    const SpriteProjection zero = ProjectSprite(x, 13, 0, kW, kH);
    const SpriteProjection one = ProjectSprite(x, 13, 1, kW, kH);
    EXPECT_EQ(zero.offset, one.offset) << x;
    EXPECT_EQ(zero.xStep, 2);
    EXPECT_EQ(zero.yStep, 2);
  }
  // z = -32768 makes a step of 0: no box rather than a division by zero. x = -256 over z = -1
  // wraps in 16 bits rather than trapping.
  const SpriteProjection flat = ProjectSprite(64, 0, -32768, kW, kH);
  EXPECT_EQ(flat.xStep, 0);
  EXPECT_EQ(flat.offset, 0);
  const SpriteProjection wrap = ProjectSprite(-256, 0, -1, kW, kH);
  EXPECT_EQ(wrap.xStep, 65534);
  EXPECT_EQ(wrap.offset, 32768);
}
