// SPDX-License-Identifier: MIT
#include "scenes/scene_mix.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "kernels/warp.hpp"
#include "machine/display.hpp"
#include "outputs/trace.hpp"
#include "machine/keyboard.hpp"
#include "control/options.hpp"
#include "machine/pacing.hpp"
#include "kernels/palette.hpp"
#include "scenes/scene_fx.hpp"
#include "services/segment_pool.hpp"
#include "tests/process.hpp"
#include "tests/scene_fixture.hpp"

namespace {
constexpr int kW = 320;

int LightLevel(int distance) { return distance <= 255 ? 255 - distance : 0; }

}  // namespace

TEST(BumpTwoLights, FlatFieldGivesTwoDiamondsAndLeavesTheBorder) {
  TestBlock field(77);
  TestBlock dest(0xEE);
  // Light 2 near a corner, so its level reaches 0 well inside the shaded area.
  const int x1 = 160, y1 = 100, x2 = 20, y2 = 190;
  BumpTwoLights(field.View(), dest.View(), x1, y1, x2, y2);
  for (int p = 0; p < 65536; ++p) {
    const int r = p / kW, c = p % kW;
    const bool shaded = r >= 1 && r <= 198 && c >= 1 && c <= 318;
    int expect = 0xEE;
    if (shaded) {
      const int l1 = LightLevel(std::abs(c - x1) + std::abs(r - y1));
      const int l2 = LightLevel(std::abs(c - x2) + std::abs(r - y2));
      expect = 16 * (l1 >> 5) + (l2 >> 4);
    }
    ASSERT_EQ(dest[p], expect) << "row " << r << " column " << c;
  }
}

TEST(BumpTwoLights, RaisedByteReachesExactlyItsFourReaders) {
  // Lights at the pixel one row down and one column right of the raised byte: that pixel reads
  // it as its upper neighbour (offset -321), so it sees the full slope.
  const int q = 50 * kW + 100;
  const int lx = 101, ly = 51;
  TestBlock flat(0), raised(0);
  raised[q] = 200;
  TestBlock plain(0), bumped(0);
  BumpTwoLights(flat.View(), plain.View(), lx, ly, lx, ly);
  BumpTwoLights(raised.View(), bumped.View(), lx, ly, lx, ly);

  std::set<int> changed;
  for (int p = 0; p < 65536; ++p)
    if (plain[p] != bumped[p]) changed.insert(p);
  EXPECT_EQ(changed, (std::set<int>{q - kW, q - 1, q + 1, q + kW + 1}))
      << "the byte is read as right, left, lower and upper-left neighbour, never as plain upper";
  EXPECT_EQ(plain[q + kW + 1], 127) << "both lights full on a flat field";
  // gy = 0 - 200: distance 200, level 55 -> light 1 step 1, light 2 step 3.
  EXPECT_EQ(bumped[q + kW + 1], 16 * 1 + 3);
}

TEST(BumpTwoLights, ViewsThatWrapRoundTheirBlockGiveTheSameShading) {
  // The same field seen from offset 0 of one block and from 40000 bytes into another, where its
  // rows run over the block's end and continue at its start.
  const std::uint16_t base = 40000;
  TestBlock field(0), shifted(0);
  std::uint32_t x = 12345;
  for (int p = 0; p < kScreenBytes; ++p) {
    x = x * 1103515245u + 12345u;
    field[p] = static_cast<std::uint8_t>(x >> 24);
    shifted[static_cast<std::uint16_t>(base + p)] = field[p];
  }
  TestBlock plain(0), wrapped(0);
  BumpTwoLights(field.View(), plain.View(), 100, 60, 230, 150);
  BumpTwoLights(shifted.View(base), wrapped.View(base), 100, 60, 230, 150);
  for (int p = 0; p < 65536; ++p)
    ASSERT_EQ(wrapped[static_cast<std::uint16_t>(base + p)], plain[p]) << p;
}

TEST(SceneMixHelpers, SpritePictureLoop) {
  const int expect[24] = {0, 0, 0, 1, 2, 2, 3, 4,  5,  5,  6, 7,
                          7, 7, 8, 8, 9, 9, 9, 10, 10, 10, 0, 0};
  for (int f = 0; f < 24; ++f) EXPECT_EQ(MixSpritePicture(f), expect[f]) << "F = " << f;
  // The loop of 16 steps takes 64 frames for three passes.
  for (int f = 0; f < 400; ++f) ASSERT_EQ(MixSpritePicture(f), MixSpritePicture(f + 64));
}

TEST(SceneMixHelpers, LightAndSpritePositions) {
  struct Case {
    int f, x1, y1, x2, y2, spriteColumn;
  };
  // Worked out independently in high precision; none of them lies near a half.
  const Case cases[] = {
      {0, 160, 100, 160, 100, 91},  {31, 244, 127, 190, 141, 157}, {100, 152, 171, 252, 158, 135},
      {157, 66, 179, 260, 100, 16}, {250, 258, 131, 218, 33, 117}, {400, 193, 24, 92, 158, 11},
  };
  for (const auto& c : cases) {
    const MixLights l = MixLightsForFrame(c.f);
    EXPECT_EQ(l.x1, c.x1) << "F = " << c.f;
    EXPECT_EQ(l.y1, c.y1) << "F = " << c.f;
    EXPECT_EQ(l.x2, c.x2) << "F = " << c.f;
    EXPECT_EQ(l.y2, c.y2) << "F = " << c.f;
    EXPECT_EQ(MixSpriteOffset(c.f), 35 * kW + c.spriteColumn) << "F = " << c.f;
  }
}

namespace {
// The scene's data: a palette with every component value and eleven sprite pictures, each with
// its own colours and a lattice of transparent bytes.
class SceneMixRun : public SceneTest {
 protected:
  static constexpr int kSpriteW = kMixSpriteWidth, kSpriteH = kMixSpriteHeight;
  std::vector<std::uint8_t> palette;
  std::vector<std::vector<std::uint8_t>> sprites;

  void SetUp() override {
    SceneTest::SetUp();
    palette.resize(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>((i * 37 + 11) % 64);
    Write("mixdd.col", palette);
    for (int k = 0; k < kMixSpriteCount; ++k) {
      std::vector<std::uint8_t> s(kSpriteW * kSpriteH);
      for (int i = 0; i < static_cast<int>(s.size()); ++i) {
        const int r = i / kSpriteW, c = i % kSpriteW;
        s[i] = (r + c) % 5 == 0 ? 255 : static_cast<std::uint8_t>(128 + 10 * k + c % 8);
      }
      Write("dd00" + std::string(k < 9 ? "0" : "") + std::to_string(k + 1) + ".raw", s);
      sprites.push_back(std::move(s));
    }
  }

  static void SetPhases(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    SetWarpPhases(a, b, c);
  }
};
}  // namespace

TEST_F(SceneMixRun, FirstFrameIsTheShadedFieldUnderSpritePictureZero) {
  SetPhases(1718, 63549, 2100);
  ReleaseEscAfterFrame(1);
  SceneMix();
  EXPECT_EQ(Shared.FrameCount, 1);
  EXPECT_EQ(Shared.WarpPhaseC, 2103);

  TestBlock field(0), expect(0);
  BuildSineTables();
  WarpFieldFull(field.View(), 1718, 63549, 2100);
  BumpTwoLights(field.View(), expect.View(), 160, 100, 160, 100);
  for (int r = 0; r < kSpriteH; ++r)
    for (int c = 0; c < kSpriteW; ++c) {
      const std::uint8_t b = sprites[0][r * kSpriteW + c];
      if (b != 255) expect[(35 + r) * kW + 91 + c] = b;
    }
  const Block& screen = ScreenMemory();
  for (int p = 0; p < kScreenBytes; ++p)
    ASSERT_EQ(screen[p], expect[p]) << "row " << p / kW << " column " << p % kW;

  EXPECT_TRUE(PaletteIsBlack());
  EXPECT_EQ(PoolCount(), 0);
}

TEST_F(SceneMixRun, EscMidSceneStillEndsBlackWithEveryBufferFreed) {
  SetPhases(1718, 63549, 2100);
  ReleaseEscAfterFrame(100);  // the palette is at full strength from frame 64 on
  SceneMix();
  EXPECT_EQ(Shared.FrameCount, 100);
  EXPECT_EQ(Shared.WarpPhaseC, 2100 + 300);
  EXPECT_TRUE(PaletteIsBlack());
  EXPECT_EQ(PoolCount(), 0);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(Shared.PaletteBuffer[i], palette[i]) << i;
}

TEST_F(SceneMixRun, HoldsThirteenBuffersAtOnce) {
  // The pool has 20 slots: with 7 taken the scene just fits and gives back exactly its own;
  // with 8 taken its last buffer cannot be had.
  for (int i = 0; i < 7; ++i) GetSeg(16);
  ReleaseEscAfterFrame(1);
  SceneMix();
  EXPECT_EQ(PoolCount(), 7);
  EXPECT_EXIT(
      {
        GetSeg(16);
        SceneMix();
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(SceneMixRun, AfterSceneOneShows401FramesUnderTheFadeScheduleAndMovesTheWarpOn) {
  // Scene 1 from the phases the program starts with; its pictures only need the right sizes.
  dir.Write("grey.col", std::vector<std::uint8_t>(768, 20));
  dir.Write("trumfx.raw", std::vector<std::uint8_t>(65535, 90));
  dir.Write("Scr.raw", std::vector<std::uint8_t>(64000, 160));
  SetPhases(0, 0, 0);
  SceneFx();
  ASSERT_EQ(PoolCount(), 0);

  const std::string trace = (dir.path / "trace.txt").string();
  ASSERT_TRUE(OpenTrace(trace.c_str()));
  SceneMix();
  CloseTrace(0);

  EXPECT_EQ(Shared.WarpPhaseA, 3934);
  EXPECT_EQ(Shared.WarpPhaseB, 61500);
  EXPECT_EQ(Shared.WarpPhaseC, 3303);
  EXPECT_EQ(Shared.FrameCount, 401);
  EXPECT_EQ(PoolCount(), 0);
  EXPECT_TRUE(PaletteIsBlack());

  // Each frame is shown after the palette step of the new F: fade in, full strength from 64,
  // fade out from 338.
  const std::vector<std::string> lines = ReadLines(trace);
  ASSERT_EQ(lines.size(), 402u);
  EXPECT_EQ(lines.back(), "exit 0");
  unsigned lastScreen = 0;
  for (int k = 0; k <= 400; ++k) {
    const int f = k + 1;
    const int level = f < 64 ? 4 * f : f < 338 ? 256 : 255 - 4 * (f - 338);
    Palette shown;
    for (int i = 0; i < 768; ++i)
      shown[i] = static_cast<std::uint8_t>(level == 256 ? palette[i] : (palette[i] * level) >> 8);
    long long index = 0;
    char kind = 0;
    unsigned screenCrc = 0, paletteCrc = 0;
    ASSERT_EQ(
        std::sscanf(lines[k].c_str(), "%lld %c %x %x", &index, &kind, &screenCrc, &paletteCrc), 4)
        << lines[k];
    EXPECT_EQ(kind, 'U') << "frame " << k;
    lastScreen = screenCrc;
    ASSERT_EQ(paletteCrc, Crc32(shown.data(), 768)) << "frame " << k << ", level " << level;
  }
  EXPECT_EQ(lastScreen, Crc32(ScreenMemory().data(), kScreenBytes)) << "the last frame stays shown";
}
