// SPDX-License-Identifier: MIT
// Scenes 5 and 6: the morph and warp kernels, the palette cycling they share, and the scenes'
// phase schedules, Esc handling and the state scene 5 hands on to scene 6.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kernels/palette_cycle.hpp"
#include "kernels/warp.hpp"
#include "machine/display.hpp"
#include "machine/keyboard.hpp"
#include "machine/pacing.hpp"
#include "kernels/palette.hpp"
#include "scenes/scene_oma.hpp"
#include "scenes/scene_oma_warp.hpp"
#include "services/segment_pool.hpp"
#include "tests/scene_fixture.hpp"

namespace {
constexpr int kW = 320;

struct Coord {
  int column, row;
};

// One map entry k, wherever it lives: upper buffer for 0..31999, lower buffer after that.
void SetEntry(const TestBlock& upper, const TestBlock& lower, int k, int column, int row) {
  const TestBlock& into = k < kMorphUpperEntries ? upper : lower;
  const int at = 2 * (k < kMorphUpperEntries ? k : k - kMorphUpperEntries);
  into[at] = static_cast<std::uint8_t>(column);
  into[at + 1] = static_cast<std::uint8_t>(row);
}

// Runs MorphBlit and reports which texel entry k took, read back from a texture whose every
// texel names its own column and row (row in one texture, column in another).
Coord MorphedTexel(int k, Coord base, Coord target, int t) {
  TestBlock bu(0), bl(0), tu(0), tl(0);
  SetEntry(bu, bl, k, base.column, base.row);
  SetEntry(tu, tl, k, target.column, target.row);
  Coord got{};
  for (int pass = 0; pass < 2; ++pass) {
    TestBlock texture(0), dest(0);
    // Values 1..255 stand for 0..254 of the coordinate; 255 stands for 255 (and never 0).
    for (int r = 0; r < 256; ++r)
      for (int c = 0; c < 256; ++c)
        texture[r * 256 + c] = static_cast<std::uint8_t>(std::max(1, pass ? r : c));
    MorphBlit(texture.View(), bu.View(), bl.View(), tu.View(), tl.View(), dest.View(),
              static_cast<std::uint8_t>(t), 4, 2);
    (pass ? got.row : got.column) = dest[k];
  }
  return got;
}
}  // namespace

TEST(MorphBlit, BlendsBaseAndTargetEntriesThenShifts) {
  struct Case {
    int k;
    Coord base, target;
    int t;
    Coord expect;
  };
  // A texel value stands for its coordinate, except that coordinate 0 reads as 1.
  const Case cases[] = {
      {0, {10, 20}, {200, 100}, 0, {13, 21}},        // 9 + 4, 19 + 2
      {31999, {200, 100}, {10, 20}, 255, {13, 21}},  // the target alone, last upper entry
      {32000, {0, 0}, {255, 255}, 128, {131, 129}},  // first lower entry
      {35839, {255, 255}, {7, 7}, 0, {2, 1}},        // 258 and 256 wrap to 2 and 0
      {17, {0, 0}, {0, 0}, 0, {4, 2}},               // 0 has no fraction to lose
  };
  for (const auto& c : cases) {
    const Coord got = MorphedTexel(c.k, c.base, c.target, c.t);
    EXPECT_EQ(got.column, c.expect.column) << "entry " << c.k << ", t = " << c.t;
    EXPECT_EQ(got.row, c.expect.row) << "entry " << c.k << ", t = " << c.t;
  }
}

TEST(MorphBlit, TexelZeroKeepsTheBackgroundAndNothingPastTheAreaIsWritten) {
  TestBlock bu(0), bl(0), tu(0), tl(0);
  const auto base = Pattern(2 * kMorphBytes, 5), target = Pattern(2 * kMorphBytes, 6);
  for (int k = 0; k < kMorphBytes; ++k) {
    SetEntry(bu, bl, k, base[2 * k], base[2 * k + 1]);
    SetEntry(tu, tl, k, target[2 * k], target[2 * k + 1]);
  }
  TestBlock texture(0);
  const auto texels = Pattern(65536, 7, 4);  // a quarter of them transparent
  std::copy(texels.begin(), texels.end(), texture.data());
  TestBlock dest(0xEE);
  const int t = 77;
  MorphBlit(texture.View(), bu.View(), bl.View(), tu.View(), tl.View(), dest.View(), t, 4, 2);
  int kept = 0;
  for (int k = 0; k < 65536; ++k) {
    if (k >= kMorphBytes) {
      ASSERT_EQ(dest[k], 0xEE) << "byte " << k << " lies past the morph area";
      continue;
    }
    const int column = ((base[2 * k] * (255 - t) + target[2 * k] * t) / 256 + 4) & 255;
    const int row = ((base[2 * k + 1] * (255 - t) + target[2 * k + 1] * t) / 256 + 2) & 255;
    const int texel = texture[row * 256 + column];
    ASSERT_EQ(dest[k], texel ? texel : 0xEE) << "entry " << k;
    kept += texel == 0;
  }
  EXPECT_GT(kept, 5000);
}

TEST(MorphBlit, WeightRisesToFullAtTheTurnAndFallsBack) {
  // 480 and 720 sit on a zero of the sine: 127.5 exactly, rounded to the even 128.
  const std::pair<int, int> cases[] = {{360, 0},   {361, 0},   {480, 128}, {599, 255},
                                       {600, 255}, {720, 128}, {839, 0},   {840, 0}};
  for (const auto& [i, t] : cases) EXPECT_EQ(MorphWeight(static_cast<std::uint16_t>(i)), t) << i;
}

TEST(PaletteCycle, TableRepeatsTheDisplayColoursAndRotatesThemIntoTheWorkingPalette) {
  const auto shown = Pattern(768, 11, 64);
  SendPalette(shown.data());
  BuildCycleTable();
  for (int i = 0; i < 192; ++i) ASSERT_EQ(Shared.CycleTable[i], shown[384 + i % 96]) << i;

  const auto working = Pattern(768, 12, 64);
  for (std::uint16_t v : {0, 1, 31, 32, 65, 65535}) {
    std::copy(working.begin(), working.end(), Shared.PaletteBuffer.begin());
    CyclePalette(v);
    for (int e = 0; e < 256; ++e) {
      const bool cycling = e >= 128 && e < 160;
      for (int c = 0; c < 3; ++c) {
        const int expect =
            cycling ? shown[3 * (128 + (e - 128 + (v & 31)) % 32) + c] : working[3 * e + c];
        ASSERT_EQ(Shared.PaletteBuffer[3 * e + c], expect) << "v = " << v << ", entry " << e;
      }
    }
  }
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), DisplayPalette().begin()))
      << "the display changes only with a palette write";
}

TEST(PaletteCycle, OffsetsSwingAboutSixtyFour) {
  struct Case {
    int step, divisor, v;
  };
  const Case cases[] = {{0, 48, 64},    {1, 48, 65}, {2, 48, 67}, {3, 48, 68},  {100, 48, 120},
                        {3166, 48, 65}, {1, 24, 67}, {3, 24, 72}, {100, 24, 9}, {3167, 24, 65}};
  for (const auto& c : cases)
    EXPECT_EQ(CycleOffset(static_cast<std::uint16_t>(c.step), c.divisor), c.v)
        << "step " << c.step << " / " << c.divisor;
}

namespace {
// The texture as scene 6 holds it: the file turned end for end, the unloaded last texel 0.
TestBlock Reversed(const std::vector<std::uint8_t>& file) {
  TestBlock t(0);
  for (int q = 0; q < 65535; ++q) t[q] = file[65534 - q];
  return t;
}
}  // namespace

TEST(WarpBlit, FlatFieldShowsTheFileUprightInsideTheWindowOnly) {
  const auto file = Pattern(65535, 21, 8);  // one texel in eight transparent
  const TestBlock texture = Reversed(file);
  TestBlock field(40), background(0), dest(0xEE);
  const auto back = Pattern(65536, 22);
  std::copy(back.begin(), back.end(), background.data());
  WarpBlit(field.View(), texture.View(), background.View(), dest.View(), 0, 36);
  for (int p = 0; p < 65536; ++p) {
    const int y = p / kW, x = p % kW;
    if (y < 1 || y > 198 || x < 32 || x > 287) {
      ASSERT_EQ(dest[p], 0xEE) << "row " << y << " column " << x << " lies outside the window";
      continue;
    }
    int offset = 256 * (y + 21) + x - 34;
    if (x == 33) offset = 256 * (y + 20) + 255;
    if (x == 32) offset = 256 * (y + 21) + 254;
    const int texel = file[offset];
    ASSERT_EQ(dest[p], texel ? texel : back[p]) << "row " << y << " column " << x;
  }
}

TEST(WarpBlit, NeighbourDifferencesPushTheLookUp) {
  // Pixel (100, 50): uBase = 188, vBase = 184; the left/right difference 10 - 30 takes u to 168,
  // the upper/lower difference 127 - 0 takes v to 311 mod 256 = 55.
  const int p = 50 * kW + 100;
  TestBlock field(0), background(0), dest(0);
  field[p - 1] = 10;
  field[p + 1] = 30;
  field[p - kW] = 127;
  TestBlock texture(1);
  texture[55 * 256 + 168] = 99;
  WarpBlit(field.View(), texture.View(), background.View(), dest.View(), 0, 36);
  EXPECT_EQ(dest[p], 99);
  EXPECT_EQ(dest[p - 2], 1) << "the raised bytes push only the pixels between them";
}

namespace {
// A small, fully synthetic data set for both scenes. Maps: the base map is a Pattern; each
// target map another, so every pass draws something different.
class SceneOmaRun : public SceneTest {
 protected:
  std::vector<std::uint8_t> palette, picture, background, texture;

  void SetUp() override {
    SceneTest::SetUp();
    palette = Pattern(768, 31, 64);
    picture = Pattern(64000, 32);
    background = Pattern(64000, 33);
    texture = Pattern(65535, 34, 6);
    Write("oma128.col", palette);
    Write("rot_oma.RAW", picture);
    Write("rotate.raw", background);
    Write("oma128.RAW", texture);  // scene 6 asks for "oma128.raw"
    for (int n = 1; n <= 6; ++n) {
      Write("fade" + std::to_string(n) + "_up.raw", Pattern(64000, 40 + n));
      Write("fade" + std::to_string(n) + "_dn.raw", Pattern(7680, 50 + n));
    }
    SetWarpPhases(1234, 4321, 777);
  }

  // The morph frame of weight t between the base map and target map n over the background.
  std::vector<std::uint8_t> MorphFrame(int n, std::uint8_t t) const {
    TestBlock bu(0), bl(0), tu(0), tl(0), tex(0), dest(0);
    const auto copy = [](const std::vector<std::uint8_t>& from, const TestBlock& to) {
      std::copy(from.begin(), from.end(), to.data());
    };
    copy(Pattern(64000, 41), bu);
    copy(Pattern(7680, 51), bl);
    copy(Pattern(64000, 40 + n), tu);
    copy(Pattern(7680, 50 + n), tl);
    copy(texture, tex);
    std::copy(background.begin(), background.begin() + kMorphBytes, dest.data());
    MorphBlit(tex.View(), bu.View(), bl.View(), tu.View(), tl.View(), dest.View(), t, 4, 2);
    return std::vector<std::uint8_t>(dest.data(), dest.data() + kMorphBytes);
  }

  static std::string Repeat(char kind, int n) {
    return std::string(static_cast<std::size_t>(n), kind);
  }
  // Scene 5's events: set-up wait, fade-in, then per pass its morph frames around the pause.
  static std::string PassEvents(int framesBeforeTurn, bool paused, int framesAfterTurn) {
    return Repeat('U', framesBeforeTurn) + Repeat('R', paused ? 101 : 0) +
           Repeat('U', framesAfterTurn);
  }
};
}  // namespace

TEST_F(SceneOmaRun, UninterruptedSceneFiveHandsItsStateOnAndSceneSixEndsBlack) {
  const auto trace5 = TraceOf(SceneOma);
  std::string expect = Repeat('R', 1 + 256);
  for (int n = 2; n <= 6; ++n) expect += PassEvents(240, true, 241);
  expect += Repeat('R', 16);
  EXPECT_EQ(SceneEventKinds(trace5, 0), expect);
  EXPECT_EQ(Shared.WarpPhaseA, 840);
  EXPECT_EQ(Shared.WarpPhaseB, 4321) << "scene 5 leaves the second phase alone";
  EXPECT_EQ(Shared.WarpPhaseC, 100);
  EXPECT_EQ(Shared.CycleStep, 3166);
  EXPECT_TRUE(PaletteIsWhite());
  EXPECT_EQ(PoolCount(), 0);

  // The last morph frame (i = 840, t = 0) above the rest of the full-screen picture; the working
  // palette is the file's, its cycling entries turned by the last step's offset.
  const auto top = MorphFrame(6, 0);
  const Block& screen = ScreenMemory();
  for (int p = 0; p < kScreenBytes; ++p)
    ASSERT_EQ(screen[p], p < kMorphBytes ? top[p] : picture[p]) << "row " << p / kW;
  const int v = CycleOffset(3166, 48) & 31;
  for (int i = 0; i < 768; ++i) {
    const int e = i / 3;
    const int from = e >= 128 && e < 160 ? 3 * (128 + (e - 128 + v) % 32) + i % 3 : i;
    ASSERT_EQ(Shared.PaletteBuffer[i], palette[from]) << "entry " << e;
  }

  const auto trace6 = TraceOf(SceneOmaWarp);
  EXPECT_EQ(SceneEventKinds(trace6, 0), Repeat('R', 8) + Repeat('U', 656));
  EXPECT_TRUE(PaletteIsBlack());
  EXPECT_EQ(Shared.FrameCount, 656);
  EXPECT_EQ(Shared.CycleStep, 3166 + 656);
  EXPECT_EQ(Shared.WarpCut, 1);
  EXPECT_TRUE(std::all_of(Shared.SineScaled.begin(), Shared.SineScaled.end(),
                          [](int s) { return s == 0; }));
  EXPECT_EQ(PoolCount(), 0);
  for (int p = 0; p < kScreenBytes; ++p) {
    const int y = p / kW, x = p % kW;
    if (y == 0 || y == 199) {
      ASSERT_EQ(screen[p], 0) << "row " << y;
    } else if (x < 32 || x > 287) {
      ASSERT_EQ(screen[p], background[p]) << "row " << y << " column " << x;
    }
  }
}

TEST_F(SceneOmaRun, EscCutsThePassButNeitherThePauseNorTheWhiteFade) {
  struct Case {
    const char* what;
    int releaseAfter;  // scene events shown before Esc goes up
    std::string events;
    int lastIndex, cycleStep;
  };
  const int start = 1 + 256;
  const int pass = 240 + 101 + 241;
  const Case cases[] = {
      // In pass 3, 50 frames in: its 50th frame is the last, passes 4 to 6 show one frame each.
      {"pass 3", start + pass + 50,
       Repeat('R', start) + PassEvents(240, true, 241) + PassEvents(50, false, 0) + Repeat('U', 3) +
           Repeat('R', 16),
       360, 256 + 582 + 50 + 3},
      // In the pause of pass 2: the pause runs on and the frame of i = 600 still follows it.
      {"pause", start + 240 + 30,
       Repeat('R', start) + PassEvents(240, true, 1) + Repeat('U', 4) + Repeat('R', 16), 360,
       256 + 240 + 101 + 1 + 4},
      // During the fade-in: nothing is cut until the first morph frame has been shown.
      {"fade-in", 100, Repeat('R', start) + Repeat('U', 5) + Repeat('R', 16), 360, 256 + 5},
  };
  for (const auto& c : cases) {
    ResetPoolForTest();
    KeyEvent(kOtherRelease);
    ReleaseEscAfterFrame(c.releaseAfter);
    const auto trace = TraceOf(SceneOma);
    EXPECT_EQ(SceneEventKinds(trace, 0), c.events) << c.what;
    EXPECT_EQ(Shared.WarpPhaseA, c.lastIndex) << c.what;
    EXPECT_EQ(Shared.CycleStep, c.cycleStep) << c.what;
    EXPECT_TRUE(PaletteIsWhite()) << c.what;
    EXPECT_EQ(PoolCount(), 0) << c.what;
  }
}

TEST_F(SceneOmaRun, SceneSixFadesFromWhiteWithoutTestingEscAndWarpsFromTheInheritedPhases) {
  // Scene 5's hand-over, set directly: its palette with the cycle table, step and phases.
  SendPalette(palette.data());
  BuildCycleTable();
  ReadPalette();
  Shared.CycleStep = 3166;
  SetWarpPhases(840, 100, 100);
  KeyEvent(kEscRelease);  // released before the scene starts: only the warp phase is cut

  const auto trace = TraceOf(SceneOmaWarp);
  ASSERT_EQ(SceneEventKinds(trace, 0), Repeat('R', 8) + "U");
  EXPECT_EQ(Shared.FrameCount, 1);
  EXPECT_EQ(Shared.WarpPhaseC, 103);
  EXPECT_EQ(Shared.CycleStep, 3167);
  EXPECT_EQ(PoolCount(), 0);

  // The warp frame drawn from the phases scene 5 left, over the background with black edges.
  TestBlock field(0), tex = Reversed(texture), expect(0);
  std::copy(background.begin(), background.end(), expect.data());
  std::fill(expect.data(), expect.data() + kW, 0);
  std::fill(expect.data() + 199 * kW, expect.data() + 200 * kW, 0);
  BuildSineTables();
  Shared.WarpCut = 1;
  WarpField(field.View(), 840, 100, 100);
  WarpBlit(field.View(), tex.View(), expect.View(), expect.View(), 0, 36);
  const Block& screen = ScreenMemory();
  for (int p = 0; p < kScreenBytes; ++p)
    ASSERT_EQ(screen[p], expect[p]) << "row " << p / kW << " column " << p % kW;

  // Shown at full strength, its cycling entries turned by the new step.
  std::vector<std::uint8_t> shown = palette;
  const int v = CycleOffset(3167, 24) & 31;
  for (int i = 3 * 128; i < 3 * 160; ++i) shown[i] = palette[3 * 128 + (i - 3 * 128 + 3 * v) % 96];
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), DisplayPalette().begin()));

  // The fade from white: levels 0, 32, ..., 224 over the palette as scene 5 left it.
  std::copy(palette.begin(), palette.end(), Shared.PaletteBuffer.begin());
  const std::vector<std::string> paced(trace.begin() + 1, trace.begin() + 9);
  for (int k = 0; k < 8; ++k) {
    WhitenPalette(static_cast<std::uint16_t>(32 * k));
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", Crc32(DisplayPalette().data(), 768));
    EXPECT_EQ(paced[k].substr(paced[k].size() - 8), crc) << "fade frame " << k;
  }
}

TEST_F(SceneOmaRun, SceneSixFadesOutWhileTheWarpFlattens) {
  struct Case {
    int frame, level, amplitude;
  };
  // 256 stands for the palette written at full strength.
  const Case cases[] = {{400, 256, 127}, {401, 255, 127}, {528, 128, 64}};
  for (const auto& c : cases) {
    ResetPoolForTest();
    SendPalette(palette.data());
    BuildCycleTable();
    ReadPalette();
    Shared.CycleStep = 0;
    KeyEvent(kOtherRelease);
    ReleaseEscAfterFrame(8 + c.frame);
    SceneOmaWarp();
    ASSERT_EQ(Shared.FrameCount, c.frame);
    const Palette shown = DisplayPalette();
    if (c.level == 256)
      WritePalette();
    else
      FadePalette(static_cast<std::uint16_t>(c.level));
    EXPECT_EQ(shown, DisplayPalette()) << "frame " << c.frame;
    const SineTable512 scaled = Shared.SineScaled;
    SetSineAmplitude(static_cast<std::uint8_t>(c.amplitude));
    EXPECT_EQ(scaled, Shared.SineScaled) << "frame " << c.frame;
  }
}

TEST_F(SceneOmaRun, PaletteScheduleCyclesFromStepOne) {
  // Esc already up: the fade-in and the white fade run in full, each pass shows one frame.
  KeyEvent(kEscRelease);
  const auto trace = TraceOf(SceneOma);
  ASSERT_EQ(SceneEventKinds(trace, 0), Repeat('R', 257) + Repeat('U', 5) + Repeat('R', 16));
  // The palette an event shows: the file's, turned to the offset of `step`, then `show` applied.
  const auto expectShown = [&](int event, int step, const auto& show) {
    std::copy(palette.begin(), palette.end(), Shared.PaletteBuffer.begin());
    CyclePalette(CycleOffset(static_cast<std::uint16_t>(step), 48));
    show();
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", Crc32(DisplayPalette().data(), 768));
    const std::string& line = trace[static_cast<std::size_t>(event)];  // line 0 names the scene
    EXPECT_EQ(line.substr(line.size() - 8), crc) << "scene event " << event << ", step " << step;
  };
  // Fade-in frame i waits with level i - 1 on the display, cycled by step i (its own is i + 1).
  for (int i = 1; i < 256; ++i)
    expectShown(2 + i, i, [&] { FadePalette(static_cast<std::uint16_t>(i - 1)); });
  for (int n = 0; n < 5; ++n) expectShown(258 + n, 257 + n, [] { WritePalette(); });
  // The white fade no longer cycles: step 261 throughout, levels 240 down to 16 on show.
  for (int k = 1; k < 16; ++k)
    expectShown(262 + k, 261,
                [&] { WhitenPalette(static_cast<std::uint16_t>(240 - 16 * (k - 1))); });
}
