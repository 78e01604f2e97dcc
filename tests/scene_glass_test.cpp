// SPDX-License-Identifier: MIT
#include "scenes/scene_glass.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kernels/caption.hpp"
#include "kernels/keyed_blit.hpp"
#include "kernels/sway.hpp"
#include "machine/display.hpp"
#include "machine/pacing.hpp"
#include "kernels/palette.hpp"
#include "services/segment_pool.hpp"
#include "tests/scene_fixture.hpp"

namespace {
constexpr int kW = 320;
constexpr int kPictureBytes = kGlassPictureWidth * kGlassPictureHeight;
}  // namespace

TEST(BuildGlassTables, RadiusFieldAndRippleProfile) {
  TestBlock field(0xEE);
  RippleSine().fill(0);
  Shared.SwaySine.fill(0);
  BuildGlassTables(field.View());
  const int row100[8] = {0, 6, 13, 20, 27, 33, 40, 47};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(field[100 * kW + 160 + i], row100[i]) << "column " << 160 + i;
  struct Sample {
    int x, y, value;
  };
  const Sample samples[] = {{0, 0, 249}, {319, 199, 240}, {160, 0, 163}, {0, 100, 56}};
  for (const Sample& s : samples) EXPECT_EQ(field[s.y * kW + s.x], s.value) << s.x << "," << s.y;
  for (int k = kScreenBytes; k < 65536; ++k) ASSERT_EQ(field[k], 0xEE) << "beyond the field: " << k;

  const int first[8] = {128, 129, 129, 130, 131, 131, 132, 133};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(RippleSine()[i], first[i]) << i;
  EXPECT_EQ(RippleSine()[64], 155);
  EXPECT_EQ(RippleSine()[192], 101);
  EXPECT_EQ(*std::min_element(RippleSine().begin(), RippleSine().end()), 101);
  EXPECT_EQ(*std::max_element(RippleSine().begin(), RippleSine().end()), 155);
  EXPECT_EQ(Shared.SwaySine[64], 255) << "the sway table is built with the rest";
}

TEST(RippleHeights, LooksUpTheProfileTurnedByThePhase) {
  TestBlock field(0), heights(0xEE);
  BuildGlassTables(TestBlock(0).View());
  RippleHeights(field.View(), heights.View(), 0);
  for (int k = 0; k < kScreenBytes; ++k) ASSERT_EQ(heights[k], 128) << k;
  EXPECT_EQ(heights[kScreenBytes], 0xEE) << "only 64000 bytes are heights";

  // Phase 248 (t = 1): a field value of 8 lands on the profile's start, 9 one step on.
  std::vector<std::uint8_t> values = Pattern(kScreenBytes, 2);
  values[0] = 8;
  values[1] = 9;
  for (int k = 0; k < kScreenBytes; ++k) field[k] = values[k];
  RippleHeights(field.View(), heights.View(), 248);
  EXPECT_EQ(heights[0], 128);
  EXPECT_EQ(heights[1], 129);
  for (int k = 0; k < kScreenBytes; ++k)
    ASSERT_EQ(heights[k], RippleSine()[static_cast<std::uint8_t>(values[k] + 248)]) << k;
}

namespace {
// Texel (row v, column u) holds u, or v, so a frame shows where each pixel read.
TestBlock TexelColumns() {
  TestBlock t;
  for (int k = 0; k < 65536; ++k) t[k] = static_cast<std::uint8_t>(k & 255);
  return t;
}
TestBlock TexelRows() {
  TestBlock t;
  for (int k = 0; k < 65536; ++k) t[k] = static_cast<std::uint8_t>(k >> 8);
  return t;
}
}  // namespace

TEST(Refract, FlatFieldShowsTheTextureTurnedByHalfATurn) {
  const TestBlock heights(128), columns = TexelColumns(), rows = TexelRows();
  TestBlock u(0xEE), v(0xEE);
  Refract(heights.View(), columns.View(), u.View(), 42, 0);
  Refract(heights.View(), rows.View(), v.View(), 42, 0);
  EXPECT_EQ(u[1 * kW + 0], 106);
  EXPECT_EQ(v[1 * kW + 0], 197);
  EXPECT_EQ(u[198 * kW + 319], 43);
  EXPECT_EQ(v[198 * kW + 319], 0);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool drawn = y >= 1 && y <= 198;
      ASSERT_EQ(u[y * kW + x], drawn ? (42 + 320 - x) & 255 : 0xEE) << x << "," << y;
      ASSERT_EQ(v[y * kW + x], drawn ? (198 - y) & 255 : 0xEE) << x << "," << y;
    }
}

TEST(Refract, SlopesDisplaceTheFourNeighboursAcrossRowEnds) {
  // A raised byte at the end of row 50: the pixel before it and the first pixel of the next row
  // see it across the row end as right and left neighbour; the pixels above and below it see it
  // as the lower and upper neighbour.
  TestBlock heights(128);
  const int raised = 50 * kW + 319;
  heights[raised] = 138;
  const TestBlock columns = TexelColumns(), rows = TexelRows();
  TestBlock u(0), v(0);
  Refract(heights.View(), columns.View(), u.View(), 0, 0);
  Refract(heights.View(), rows.View(), v.View(), 0, 0);
  auto flatU = [](int x) { return (320 - x) & 255; };
  auto flatV = [](int y) { return (198 - y) & 255; };
  EXPECT_EQ(u[raised - 1], (flatU(318) - 10) & 255) << "right neighbour raised: u falls";
  EXPECT_EQ(u[raised + 1], (flatU(0) + 10) & 255) << "left neighbour raised: u grows";
  EXPECT_EQ(v[raised - kW], (flatV(49) - 10) & 255) << "lower neighbour raised: v falls";
  EXPECT_EQ(v[raised + kW], (flatV(51) + 10) & 255) << "upper neighbour raised: v grows";
  int displaced = 0;
  for (int k = kW; k < 199 * kW; ++k) displaced += u[k] != flatU(k % kW) || v[k] != flatV(k / kW);
  EXPECT_EQ(displaced, 4);
}

TEST(GlassStep, DriftPhaseAndSwayPositions) {
  BuildGlassTables(TestBlock(0).View());
  struct Case {
    std::uint16_t t;
    int phase, u, v, rowA, columnA, rowB, columnB;
  };
  const Case cases[] = {
      {0, 0, 42, 0, 79, 138, 66, 122},
      {1, 248, 42, 0, 79, 138, 66, 122},
      {4, 224, 43, 1, 79, 139, 66, 121},
      {1024, 0, 42, 0, 79, 138, 66, 122},  // the drift has come round once
  };
  for (const Case& c : cases) {
    const GlassStep s = GlassStepAt(c.t);
    EXPECT_EQ(s.phase, c.phase) << "t = " << c.t;
    EXPECT_EQ(s.uBase, c.u) << "t = " << c.t;
    EXPECT_EQ(s.vBase, c.v) << "t = " << c.t;
    EXPECT_EQ(s.pictureA, c.rowA * kW + c.columnA) << "t = " << c.t;
    EXPECT_EQ(s.pictureB, c.rowB * kW + c.columnB) << "t = " << c.t;
  }
  // The pictures move in opposite directions, 6 to 9 rows and columns from their origins, and
  // come back every 32 frames.
  for (std::uint16_t t = 0; t < 64; ++t) {
    const GlassStep s = GlassStepAt(t), later = GlassStepAt(static_cast<std::uint16_t>(t + 32));
    const int dy = (s.pictureA - 22530) / kW, dx = (s.pictureA - 22530) % kW;
    ASSERT_TRUE(dy >= 6 && dy <= 9 && dx >= 6 && dx <= 9) << t;
    ASSERT_EQ(s.pictureB, 24130 - dy * kW - dx) << t;
    ASSERT_EQ(later.pictureA, s.pictureA) << t;
  }
}

namespace {
// The scene's data: a palette with every component value, two keyed pictures, a texture whose
// last stored byte is 7, a table that turns each caption level into its own colour band, and
// six captions that differ from one another.
class SceneGlassRun : public SceneTest {
 protected:
  std::vector<std::uint8_t> palette, pictureA, pictureB, texture, table;
  std::vector<std::vector<std::uint8_t>> captions;

  void SetUp() override {
    SceneTest::SetUp();
    palette.resize(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>((i * 29 + 5) % 64);
    Write("glas128.col", palette);
    pictureA = Picture(1);
    pictureB = Picture(2);
    Write("ryx1.raw", pictureA);
    Write("ryx2.raw", pictureB);
    texture = Pattern(65535, 3);
    texture[65534] = 7;
    Write("glas128.raw", texture);
    table.resize(kTransTableBytes);
    for (int i = 0; i < kTransTableBytes; ++i)
      table[i] = static_cast<std::uint8_t>((i >> 8) * 4 + (i & 3));
    Write("transgla.tab", table);
    for (int s = 0; s < 6; ++s) {
      std::vector<std::uint8_t> c = Pattern(kCaptionBytes, 10 + s, 32);
      std::fill(c.begin(), c.begin() + kW, 0);
      Write("saying1" + std::to_string(s + 1) + ".raw", c);
      captions.push_back(std::move(c));
    }
  }

  static std::vector<std::uint8_t> Picture(int k) {
    std::vector<std::uint8_t> p(kPictureBytes);
    for (int i = 0; i < kPictureBytes; ++i)
      p[i] = (i / kGlassPictureWidth + i % kGlassPictureWidth + k) % 4 == 0
                 ? kGlassPictureKey
                 : static_cast<std::uint8_t>(60 * k + i % 50);
    return p;
  }

  // The frame at glass time t and caption frame f of caption s, drawn from the scene's data by
  // the kernels, on a frame that was all zeros.
  std::vector<std::uint8_t> ExpectedFrame(std::uint16_t t, std::uint16_t f, int s) const {
    TestBlock field, heights, tex, a, b, tab, cap, zoom, compose(0);
    std::copy(texture.begin(), texture.end(), tex.data());
    tex[65535] = 7;
    std::copy(pictureA.begin(), pictureA.end(), a.data());
    std::copy(pictureB.begin(), pictureB.end(), b.data());
    std::copy(table.begin(), table.end(), tab.data());
    std::copy(captions[s].begin(), captions[s].end(), cap.data());
    BuildGlassTables(field.View());
    const GlassStep step = GlassStepAt(t);
    RippleHeights(field.View(), heights.View(), step.phase);
    Refract(heights.View(), tex.View(), compose.View(), step.uBase, step.vBase);
    KeyedBlit(b.View(), compose.View(), step.pictureB, kGlassPictureWidth, kPictureBytes, kW, 255);
    KeyedBlit(a.View(), compose.View(), step.pictureA, kGlassPictureWidth, kPictureBytes, kW, 255);
    DrawCaption({cap.View(), zoom.View(), tab.View(), compose.View()}, f);
    return std::vector<std::uint8_t>(compose.data(), compose.data() + kScreenBytes);
  }

  std::uint32_t ShownPaletteCrc(int level) const {
    Palette shown;
    for (int i = 0; i < 768; ++i)
      shown[i] = static_cast<std::uint8_t>(level == 256 ? palette[i] : (palette[i] * level) >> 8);
    return Crc32(shown.data(), 768);
  }

  struct Event {
    char kind = 0;
    unsigned screen = 0, palette = 0;
  };
  static std::vector<Event> Events(const std::vector<std::string>& lines) {
    std::vector<Event> out;
    for (const std::string& line : lines) {
      long long index = 0;
      Event e;
      if (std::sscanf(line.c_str(), "%lld %c %x %x", &index, &e.kind, &e.screen, &e.palette) == 4)
        out.push_back(e);
    }
    return out;
  }
};
}  // namespace

TEST_F(SceneGlassRun, WholeSceneRunsSixCaptionsUnderTheFadeSchedule) {
  const std::vector<Event> events = Events(TraceOf(SceneGlass));
  ASSERT_EQ(events.size(), 1u + 1206u);
  EXPECT_EQ(events[0].kind, 'R') << "the set-up's one wait for the retrace";
  EXPECT_EQ(events[0].palette, ShownPaletteCrc(0));
  for (int k = 0; k < 1206; ++k) {
    const int s = k / 201, f = k % 201 + 1;  // f after the frame
    const int level = k < 64 ? 4 * k : s == 5 && f > 138 ? 255 - 4 * (f - 138) : 256;
    ASSERT_EQ(events[1 + k].kind, 'U') << "frame " << k;
    ASSERT_EQ(events[1 + k].palette, ShownPaletteCrc(level)) << "frame " << k;
  }
  EXPECT_EQ(Shared.FrameCount, 1206);
  EXPECT_TRUE(PaletteIsBlack());
  EXPECT_EQ(PoolCount(), 0);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(Shared.PaletteBuffer[i], palette[i]) << i;

  // The last frame: caption 6 at f = 200 draws no caption; rows 0 and 199 kept their zeros.
  const std::vector<std::uint8_t> last = ExpectedFrame(1205, 200, 5);
  const Block& screen = ScreenMemory();
  for (int p = 0; p < kScreenBytes; ++p)
    ASSERT_EQ(screen[p], last[p]) << "row " << p / kW << " column " << p % kW;
  for (int x = 0; x < kW; ++x) ASSERT_TRUE(screen[x] == 0 && screen[199 * kW + x] == 0) << x;
  // A frame inside a caption, with its zoomed caption: caption 3 at f = 100.
  const std::vector<std::uint8_t> middle = ExpectedFrame(502, 100, 2);
  EXPECT_EQ(events[1 + 502].screen, Crc32(middle.data(), kScreenBytes));
}

TEST_F(SceneGlassRun, EscDuringACaptionLeavesOneFramePerLaterCaptionAndNoFadeOut) {
  ReleaseEscAfterFrame(1 + 50);  // the retrace, then 50 frames of the first caption
  const std::vector<Event> events = Events(TraceOf(SceneGlass));
  ASSERT_EQ(events.size(), 1u + 55u);
  EXPECT_EQ(Shared.FrameCount, 55);
  for (int k = 0; k < 55; ++k)
    ASSERT_EQ(events[1 + k].palette, ShownPaletteCrc(4 * k)) << "the fade-in never completes";
  // Captions 2 to 6: each loaded and shown at f = 0, while the glass time runs on.
  for (int s = 1; s < 6; ++s) {
    const std::vector<std::uint8_t> frame = ExpectedFrame(static_cast<std::uint16_t>(49 + s), 0, s);
    EXPECT_EQ(events[1 + 49 + s].screen, Crc32(frame.data(), kScreenBytes)) << "caption " << s + 1;
  }
  EXPECT_TRUE(PaletteIsBlack());
  EXPECT_EQ(PoolCount(), 0);
}

TEST_F(SceneGlassRun, TheLastTexelRepeatsTheOneBeforeIt) {
  // The scene's fifth frame (t = 4) reads texel (255, 255): another value there would show.
  const GlassStep step = GlassStepAt(4);
  TestBlock field, heights, seven, other, a, b;
  BuildGlassTables(field.View());
  RippleHeights(field.View(), heights.View(), step.phase);
  std::copy(texture.begin(), texture.end(), seven.data());
  std::copy(texture.begin(), texture.end(), other.data());
  seven[65535] = 7;
  other[65535] = 99;
  Refract(heights.View(), seven.View(), a.View(), step.uBase, step.vBase);
  Refract(heights.View(), other.View(), b.View(), step.uBase, step.vBase);
  ASSERT_FALSE(std::equal(a.data(), a.data() + kScreenBytes, b.data()));

  ReleaseEscAfterFrame(2);  // the retrace and one frame: then one frame per later caption
  const std::vector<Event> events = Events(TraceOf(SceneGlass));
  ASSERT_EQ(events.size(), 1u + 6u);
  const std::vector<std::uint8_t> fifth = ExpectedFrame(4, 0, 4);
  EXPECT_EQ(events[1 + 4].screen, Crc32(fifth.data(), kScreenBytes));
}

TEST_F(SceneGlassRun, HoldsNineBuffersAtOnce) {
  for (int i = 0; i < kPoolSlots - 9; ++i) GetSeg(16);
  ReleaseEscAfterFrame(2);
  SceneGlass();
  EXPECT_EQ(PoolCount(), kPoolSlots - 9);
  EXPECT_EXIT(
      {
        GetSeg(16);
        SceneGlass();
      },
      ::testing::ExitedWithCode(1), "");
}
