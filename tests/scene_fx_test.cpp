// SPDX-License-Identifier: MIT
// Scene 1: its kernels, its effect on the warp state, and Esc in the band phase.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernels/warp.hpp"
#include "machine/display.hpp"
#include "machine/keyboard.hpp"
#include "control/options.hpp"
#include "scenes/scene_fx.hpp"
#include "services/segment_pool.hpp"
#include "tests/process.hpp"
#include "tests/scene_fixture.hpp"

namespace {
// Never 0, so a black pixel in the band can only come from the edge rules.
std::uint8_t Texel(unsigned v, unsigned u) {
  return static_cast<std::uint8_t>(1 + (v * 7 + u * 3) % 255);
}

TestBlock Texture() {
  TestBlock t(0);
  for (unsigned v = 0; v < 256; ++v)
    for (unsigned u = 0; u < 256; ++u) t[v * 256 + u] = Texel(v, u);
  return t;
}

// Synthetic stand-ins for the scene's three files.
void WriteFixture(const TempDir& dir) {
  dir.Write("grey.col", Pattern(768, 1, 64));
  dir.Write("trumfx.raw", Pattern(65535, 2));
  dir.Write("Scr.raw", Pattern(64000, 3));
}
}  // namespace

TEST(SceneFxKernels, GreyRampSendsTheWholePalette) {
  for (int step : {0, 1, 63, 255}) {
    GreyRamp(static_cast<std::uint8_t>(step));
    for (int k = 0; k < 256; ++k) {
      const int grey = ((k * step) & 0xFFFF) >> 8;
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(DisplayPalette()[3 * k + c], grey & 63) << step << " entry " << k;
    }
  }
  GreyRamp(63);
  EXPECT_EQ(DisplayPalette()[3 * 255], 62);
}

TEST(SceneFxKernels, FlatFieldShowsTheMirroredPictureBetweenMargins) {
  const TestBlock field(0), texture = Texture();
  TestBlock screen(0xEE);
  DisplaceBand(field.View(), texture.View(), screen.View(20800), 224, 210);
  for (int row = 0; row < 200; ++row) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t got = screen[row * 320 + x];
      if (row < 66 || row > 124) {
        ASSERT_EQ(got, 0xEE) << "display row " << row << " is outside the band";
        continue;
      }
      const int r = row - 65;
      const unsigned v = (269 - r) & 255;  // 210 for band row 59 .. 12 for band row 1
      const bool shown = x >= 33 && x <= 278;
      ASSERT_EQ(got, shown ? Texel(v, (544 - x) & 255) : 0) << "band row " << r << " x " << x;
    }
  }
}

// Field row 30 made so that band row 30 sees exactly the texture columns `want`; the field rows
// around it are zero, so every pixel of that row reads picture row 239.
TEST(SceneFxKernels, EdgeSpansCountOnlyLowerHalfColumns) {
  auto check = [](const std::vector<unsigned>& want, const std::vector<bool>& shown) {
    TestBlock field(0);
    // u(X) = bu(X) + G[X - 1] - G[X + 1] along the row, G[-1] and G[320] in the rows around.
    std::vector<int> g(322, 0);  // g[k] is the field byte at column k - 1
    const auto bu = [](int x) { return (224 + 320 - x) & 255; };
    for (int x = 0; x < 320; x += 2) g[x + 2] = g[x] + bu(x) - static_cast<int>(want[x]);
    int odd = 0;
    for (int x = 1; x < 320; x += 2) odd += bu(x) - static_cast<int>(want[x]);
    g[1] = -odd;  // so that the byte after the row, G[320], comes out 0
    for (int x = 1; x < 320; x += 2) g[x + 2] = g[x] + bu(x) - static_cast<int>(want[x]);
    ASSERT_EQ(g[321] & 255, 0);
    for (int k = 1; k <= 320; ++k) field[30 * 320 + k - 1] = static_cast<std::uint8_t>(g[k]);
    const TestBlock texture = Texture();
    TestBlock screen(0xEE);
    DisplaceBand(field.View(), texture.View(), screen.View(20800), 224, 210);
    for (int x = 0; x < 320; ++x)
      EXPECT_EQ(screen[95 * 320 + x], shown[x] ? Texel(239, want[x]) : 0) << "x " << x;
  };

  // No column in the lower half: the leading span eats all 280 pixels and the main span is
  // empty; the trailing 40 all show.
  {
    std::vector<unsigned> want(320, 200);
    std::vector<bool> shown(320, false);
    for (int x = 0; x < 40; ++x) shown[x] = true;
    check(want, shown);
  }
  // Counting pixels need not be consecutive; the trailing span blanks the rest of the row at
  // its tenth lower-half column, whatever comes after.
  {
    std::vector<unsigned> want(320, 200);
    std::vector<bool> shown(320, true);
    for (int x = 319; x >= 300; --x) {
      want[x] = (x % 2 == 0) ? 5 : 200;  // lower half at 318, 316, .. 300: the tenth is 300
      shown[x] = false;
    }
    for (int x = 29; x >= 0; --x) {
      if (x % 2 == 1) want[x] = 5;  // 29, 27, .. 11: the tenth is 11
      shown[x] = x >= 12 && x % 2 == 0;
    }
    want[100] = 3;  // the main span shows lower-half columns too
    check(want, shown);
  }
}

TEST(SceneFxKernels, DimStripDarkensIntoItsColumnsOnly) {
  const TestBlock texture = Texture();
  for (int level : {255, 0, 100}) {
    TestBlock screen(0xEE);
    DimStrip(texture.View(), screen.View(118 * 320), 132, 23, static_cast<std::uint8_t>(level));
    for (int row = 117; row <= 141; ++row) {
      for (int x = 0; x < 320; ++x) {
        const bool inside = row >= 118 && row <= 140 && x >= 32 && x <= 287;
        const int t = Texel(132 + row - 118, x - 32);
        const int expect = inside ? (t > level ? t - level : 0) : 0xEE;
        ASSERT_EQ(screen[row * 320 + x], expect) << level << " row " << row << " x " << x;
      }
    }
  }
}

TEST(SceneFxKernels, SubtractCrossFadeEndsAndMiddle) {
  TestBlock old(0), fresh(0), out(0xEE);
  const auto a = Pattern(64000, 7), b = Pattern(64000, 8);
  for (int i = 0; i < 64000; ++i) old[i] = a[i], fresh[i] = b[i];
  old[0] = 200, fresh[0] = 100;
  old[1] = 255, fresh[1] = 255;
  SubtractCrossFade(old.View(), fresh.View(), out.View(), 64000, 0);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(out[i], old[i]) << i;
  EXPECT_EQ(out[64000], 0xEE);
  SubtractCrossFade(old.View(), fresh.View(), out.View(), 64000, 255);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(out[i], fresh[i]) << i;
  SubtractCrossFade(old.View(), fresh.View(), out.View(), 2, 128);
  EXPECT_EQ(out[0], 72);   // 200 - 128, and 100 is below 127
  EXPECT_EQ(out[1], 255);  // 127 + 128: the sum reaches 255 but never passes it
}

TEST(SceneFxKernels, BlurDimWindowsAndUntouchedEnds) {
  TestBlock source(0);
  const auto s = Pattern(65536, 9, 200);  // below the 0xEE sentinel
  for (int i = 0; i < 65536; ++i) source[i] = s[i];
  auto mean = [&](int from, int w) {
    int sum = 0;
    for (int k = 0; k < w; ++k) sum += source[from + k];
    return sum / w;
  };
  {
    TestBlock out(0xEE);
    BlurDim(source.View(), out.View(), 1, 20);
    for (int p = 0; p <= 63998; ++p) {
      const int t = source[p + 1] - 20;
      ASSERT_EQ(out[p], t > 0 ? t : 0) << p;
    }
    for (int p = 63999; p < 65536; ++p) ASSERT_EQ(out[p], 0xEE) << p;
  }
  {
    TestBlock out(0xEE);
    BlurDim(source.View(), out.View(), 255, 0);
    for (int p : {0, 126, 63872, 63999}) EXPECT_EQ(out[p], 0xEE) << p;
    for (int p : {127, 128, 5000, 63870, 63871}) EXPECT_EQ(out[p], mean(p - 126, 255)) << p;
    BlurDim(source.View(), out.View(), 255, 255);
    for (int p = 127; p <= 63871; ++p) ASSERT_EQ(out[p], 0) << p;
  }
  {
    TestBlock out(0xEE);
    BlurDim(source.View(), out.View(), 129, 3);
    for (int p : {64, 300, 63934}) EXPECT_EQ(out[p], std::max(0, mean(p - 63, 129) - 3)) << p;
    EXPECT_EQ(out[63], 0xEE);
    EXPECT_EQ(out[63935], 0xEE);
  }
}

TEST(SceneFxKernels, FrameCurves) {
  EXPECT_EQ(BandAmplitude(0), 127);
  EXPECT_EQ(BandAmplitude(699), 5);
  EXPECT_EQ(BlurHalfWidth(0), 0);
  EXPECT_EQ(BlurHalfWidth(128), 64) << "an exact zero sine rounds 63.5 to even";
  EXPECT_EQ(BlurHalfWidth(255), 127);
}

using SceneFxRun = SceneTest;

TEST_F(SceneFxRun, FullRunLeavesTheWarpStateForTheNextScene) {
  WriteFixture(dir);
  SetWarpPhases(0, 0, 0);

  SceneFx();

  EXPECT_EQ(Shared.WarpPhaseA, 1718);
  EXPECT_EQ(Shared.WarpPhaseB, 63549);
  EXPECT_EQ(Shared.WarpPhaseC, 2100);
  EXPECT_EQ(Shared.WarpCut, 140);
  EXPECT_EQ(PoolCount(), 0);
  for (int k = 0; k < 256; ++k) ASSERT_EQ(DisplayPalette()[3 * k], (63 * k) >> 8) << k;
  for (int p = 127; p <= 63871; ++p) ASSERT_EQ(ScreenMemory()[p], 0) << p;
}

TEST(SceneFx, EscInTheBandPhaseStillRunsEveryLaterPhase) {
  TempDir dir;
  WriteFixture(dir);
  const auto trace = dir.path / "trace.txt";
  RunDemoProcess({"--headless", "--data", dir.path.string(), "--trace", trace.string(), "--input",
                  "5:esc-down,6:esc-up"});
  const auto lines = ReadLines(trace);
  const std::string kinds = SceneEventKinds(lines, 1);
  // Esc is released after event 6: the band phase ends with that frame, and the strip, the
  // cross-fade and the blur-out each draw their one frame.
  EXPECT_EQ(kinds, "UUUUUUURRR");
}
