// The scaled picture the window and the video capture show.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine/frame_scale.hpp"

namespace {
struct Scaled {
  int width, height;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A screen whose every row and column differ from their neighbours, under a palette of distinct
// colours.
struct Picture {
  Block screen{};
  RgbTable table;
  Picture() {
    std::uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>((i * 37 + i / 3) & 63);
    UpdateRgbTable(table, palette);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        screen[y * kScreenWidth + x] = static_cast<std::uint8_t>((x * 7 + y * 13 + (x ^ y)) & 255);
  }
  std::uint32_t Colour(int x, int y) const { return table.colour[screen[y * kScreenWidth + x]]; }
  Scaled Scale(int width, int height) const {
    Scaled s{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    ScaleFrame(screen.data(), table, s.pixels.data(), width, height, width * 4);
    return s;
  }
};

bool RowIsScreenRow(const Picture& p, const Scaled& s, int y, int row) {
  const int repeat = s.width / kScreenWidth;
  for (int x = 0; x < s.width; ++x)
    if (s.At(x, y) != p.Colour(x / repeat, row)) return false;
  return true;
}
}  // namespace

TEST(FrameScale, WholeMultiplesRepeatEveryPixelExactly) {
  const Picture p;
  for (auto [w, h] : {std::pair{320, 200}, {640, 400}, {960, 600}, {1280, 800}, {640, 600}}) {
    const Scaled s = p.Scale(w, h);
    const int ry = h / kScreenHeight;
    for (int y = 0; y < h; ++y)
      ASSERT_TRUE(RowIsScreenRow(p, s, y, y / ry)) << w << "x" << h << " row " << y;
  }
}

TEST(FrameScale, FourToThreeKeepsRowsEvenWithOneBlendedLineBetween) {
  const Picture p;
  for (auto [w, h] : {std::pair{320, 240}, {640, 480}, {1280, 960}, {1920, 1440}}) {
    const Scaled s = p.Scale(w, h);
    std::vector<int> pure(kScreenHeight, 0);
    int row = 0;      // the screen row the picture has reached
    bool blended = false;  // the line above was a blend
    for (int y = 0; y < h; ++y) {
      if (row + 1 < kScreenHeight && RowIsScreenRow(p, s, y, row + 1)) ++row;
      if (RowIsScreenRow(p, s, y, row)) {
        ++pure[row];
        blended = false;
        continue;
      }
      // A line between this row and the next, every channel in between; from twice the screen's
      // height on, every row has a line of its own between two blended ones.
      if (h >= 2 * kScreenHeight) {
        ASSERT_FALSE(blended) << w << "x" << h << " line " << y;
      }
      ASSERT_LT(row + 1, kScreenHeight);
      blended = true;
      for (int x = 0; x < w; ++x) {
        const std::uint32_t a = p.Colour(x * kScreenWidth / w, row);
        const std::uint32_t b = p.Colour(x * kScreenWidth / w, row + 1);
        for (int shift = 0; shift < 24; shift += 8) {
          const auto c = (s.At(x, y) >> shift) & 255, lo = std::min((a >> shift) & 255, (b >> shift) & 255),
                     hi = std::max((a >> shift) & 255, (b >> shift) & 255);
          ASSERT_TRUE(c >= lo && c <= hi) << w << "x" << h << " line " << y << " x " << x;
        }
      }
      ++row;
    }
    EXPECT_EQ(row, kScreenHeight - 1) << "every screen row is shown";
    // Each screen row covers 1.2 x the scale output rows: its pure rows differ by at most one.
    const int least = *std::min_element(pure.begin(), pure.end());
    const int most = *std::max_element(pure.begin(), pure.end());
    EXPECT_GE(least, h / kScreenHeight - 1) << w << "x" << h;
    EXPECT_LE(most - least, 1) << w << "x" << h;
  }
}

TEST(FrameScale, PaletteTableFollowsThePalette) {
  RgbTable t;
  std::uint8_t palette[768] = {};
  palette[3] = 63;  // entry 1: full red
  UpdateRgbTable(t, palette);
  EXPECT_EQ(t.colour[0], 0xFF000000u);
  EXPECT_EQ(t.colour[1], 0xFFFF0000u);
  palette[5] = 32;  // entry 1's blue changes: the table is rebuilt
  UpdateRgbTable(t, palette);
  EXPECT_EQ(t.colour[1], 0xFFFF0082u);
}

TEST(FrameScale, PictureAreaIsTheLargestWholeScaleCentredOnBlack) {
  struct Case {
    int outWidth, outHeight;
    bool square;
    PictureArea area;
  };
  const Case cases[] = {
      {1920, 1080, false, {320, 60, 1280, 960}},  // full screen on a 1080p desktop: 4x, borders
      {1920, 1080, true, {160, 40, 1600, 1000}},  // square pixels: 5x
      {640, 480, false, {0, 0, 640, 480}},        // a window at its own scale: all of it
      {1000, 700, false, {180, 110, 640, 480}},   // resized: the largest whole scale, centred
      {300, 200, false, {17, 0, 266, 200}},       // smaller than one picture: shrunk to fit
  };
  for (const auto& c : cases) {
    const PictureArea a = PictureAreaFor(c.outWidth, c.outHeight, c.square);
    EXPECT_EQ(a.x, c.area.x) << c.outWidth << "x" << c.outHeight;
    EXPECT_EQ(a.y, c.area.y) << c.outWidth << "x" << c.outHeight;
    EXPECT_EQ(a.width, c.area.width) << c.outWidth << "x" << c.outHeight;
    EXPECT_EQ(a.height, c.area.height) << c.outWidth << "x" << c.outHeight;
  }
}
