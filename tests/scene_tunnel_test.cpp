// SPDX-License-Identifier: MIT
#include "scenes/scene_tunnel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kernels/caption.hpp"
#include "kernels/sway.hpp"
#include "kernels/tunnel.hpp"
#include "kernels/warp.hpp"
#include "machine/display.hpp"
#include "machine/keyboard.hpp"
#include "machine/pacing.hpp"
#include "kernels/palette.hpp"
#include "services/segment_pool.hpp"
#include "tests/scene_fixture.hpp"

TEST(SceneTunnelHelpers, FlyingPictureOnTheFirstAndTheFirstNearFrame) {
  BuildSwaySine();  // scene 3 builds it in the program
  struct Case {
    std::int32_t f;
    std::uint16_t approach;
    std::int16_t x, y;
    std::uint16_t offset, step;
  };
  const Case cases[] = {
      {0, 0, 40, 46, 31517, 6096},   // row 98, column 157: drawn 5 x 4
      {365, 365, 58, 2, 8750, 256},  // row 27, column 110: drawn 108 x 75
  };
  for (const auto& c : cases) {
    const PictureSway s = SwayOfFrame(c.f);
    EXPECT_EQ(s.x, c.x) << c.f;
    EXPECT_EQ(s.y, c.y) << c.f;
    const SpriteProjection p = FlyingPicture(c.f, c.approach);
    EXPECT_EQ(p.offset, c.offset) << c.f;
    EXPECT_EQ(p.xStep, c.step) << c.f;
    EXPECT_EQ(p.yStep, c.step) << c.f;
  }
  // The sway keeps within 0..78 across and 0..46 down, and reaches both ends.
  int xmin = 999, xmax = -1, ymin = 999, ymax = -1;
  for (std::int32_t f = 0; f < 2048; ++f) {
    const PictureSway s = SwayOfFrame(f);
    xmin = std::min<int>(xmin, s.x), xmax = std::max<int>(xmax, s.x);
    ymin = std::min<int>(ymin, s.y), ymax = std::max<int>(ymax, s.y);
  }
  EXPECT_EQ(xmin, 0);
  EXPECT_EQ(xmax, 78);
  EXPECT_EQ(ymin, 0);
  EXPECT_EQ(ymax, 46);
  EXPECT_EQ(TunnelCaptionName(0), "saying21.raw");
  EXPECT_EQ(TunnelCaptionName(5), "saying26.raw");
}

namespace {
constexpr int kEventsUninterrupted = 1821 + 21 + 200 + 101;

struct Event {
  char kind;
  unsigned screen, palette;
};

// The display events of a scene-0 trace.
std::vector<Event> Events(const std::vector<std::string>& lines) {
  std::vector<Event> out;
  for (const auto& line : lines) {
    long long index = 0;
    Event e{};
    if (std::sscanf(line.c_str(), "%lld %c %x %x", &index, &e.kind, &e.screen, &e.palette) == 4)
      out.push_back(e);
  }
  return out;
}

// The scene's files: a palette with every component value, a picture with a lattice of
// transparent bytes, a texture of noise, a table that moves every colour by its row (so
// captions show), and seven different captions within the caption contract.
class SceneTunnelRun : public SceneTest {
 protected:
  std::vector<std::uint8_t> palette, sprite, texture, table;
  std::vector<std::vector<std::uint8_t>> captions;  // saying21 .. saying27
  TestBlock top, bottom;  // the map, built as the scene builds it over fresh buffers

  void SetUp() override {
    SceneTest::SetUp();
    BuildSwaySine();
    palette.resize(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>((i * 37 + 11) % 64);
    sprite = Pattern(8100, 5, 255);
    for (int i = 0; i < 8100; i += 7) sprite[i] = 255;
    texture = Pattern(65535, 9);
    table.resize(16384);
    for (int i = 0; i < 16384; ++i) table[i] = static_cast<std::uint8_t>((i & 255) + 5 * (i >> 8));
    for (int s = 0; s < 7; ++s) {
      std::vector<std::uint8_t> c = Pattern(7680, 100 + s, 32);
      for (int i = 0; i < 320; ++i) c[i] = 0;  // row 0 blank
      captions.push_back(c);
    }
    Write("tun128.col", palette);
    Write("tunryx.RAW", sprite);
    Write("tun128.RAW", texture);
    Write("transtun.tab", table);
    for (int s = 0; s < 6; ++s) Write(TunnelCaptionName(static_cast<std::uint8_t>(s)), captions[s]);
    Write("saying27.raw", captions[6]);
    BuildTunnelTables({top.View(), bottom.View()});
  }

  static TestBlock Filled(const std::vector<std::uint8_t>& bytes) {
    TestBlock b(0);
    std::copy(bytes.begin(), bytes.end(), b.data());
    return b;
  }

  // Frame n of the tunnel phases (1-based): the tunnel at the offsets of n - 1 frames, the
  // picture after `approach` steps, and caption `caption` (0..5, or -1) at its frame f.
  std::uint32_t TunnelFrameCrc(int n, std::uint16_t approach, int caption, std::uint16_t f) {
    TestBlock tex = Filled(texture);
    tex[65535] = tex[65534];
    TestBlock compose(0), pic = Filled(sprite);
    DrawTunnel(compose.View(), {top.View(), bottom.View()}, tex.View(),
               static_cast<std::uint8_t>((n - 1) / 2), static_cast<std::uint8_t>(n - 1));
    const SpriteProjection p = FlyingPicture(n - 1, approach);
    StretchBlit(pic.View(), compose.View(), p.offset, 108, 8100, 320, p.xStep, p.yStep, 255);
    if (caption >= 0) DrawCaptionOver(compose, caption, f);
    return Crc32(compose.data(), kScreenBytes);
  }

  void DrawCaptionOver(const TestBlock& compose, int caption, std::uint16_t f) {
    TestBlock text = Filled(captions[caption]), zoom(0), trans = Filled(table);
    DrawCaption({text.View(), zoom.View(), trans.View(), compose.View()}, f);
  }

  // The closing caption's frame f over black.
  std::uint32_t ClosingFrameCrc(std::uint16_t f) {
    TestBlock compose(0);
    DrawCaptionOver(compose, 6, f);
    return Crc32(compose.data(), kScreenBytes);
  }

  static Palette Level(const Palette& base, int level) {
    Palette out;
    for (int i = 0; i < 768; ++i)
      out[i] = static_cast<std::uint8_t>((base[i] * (level & 255)) >> 8);
    return out;
  }
  Palette Full() const {
    Palette p;
    std::copy(palette.begin(), palette.end(), p.begin());
    return p;
  }
  static std::uint32_t Crc(const Palette& p) { return Crc32(p.data(), 768); }
};
}  // namespace

TEST_F(SceneTunnelRun, UninterruptedSceneShowsEveryPhaseAndLeavesItsCounters) {
  const std::vector<std::string> lines = TraceOf(SceneTunnel);
  EXPECT_EQ(Shared.FrameCount, 1821);
  EXPECT_EQ(Shared.WarpPhaseA, 910);
  EXPECT_EQ(Shared.WarpPhaseB, 100);
  EXPECT_EQ(PoolCount(), 0);
  EXPECT_EQ(SceneEventKinds(lines, 0), std::string(kEventsUninterrupted, 'R'))
      << "every frame and every pause waits for the retrace";
  const std::vector<Event> ev = Events(lines);
  ASSERT_EQ(ev.size(), static_cast<std::size_t>(kEventsUninterrupted));

  // Event k shows frame k (the wait comes before the next copy). The first frames show the far
  // picture under the fade-in; frame 366 the near picture and the first caption's frame 1.
  const Palette full = Full();
  EXPECT_EQ(ev[0].screen, Crc32(std::vector<std::uint8_t>(kScreenBytes, 0).data(), kScreenBytes));
  EXPECT_EQ(ev[0].palette, Crc(full)) << "full level until the first fade step";
  EXPECT_EQ(ev[1].screen, TunnelFrameCrc(1, 0, -1, 0));
  EXPECT_EQ(ev[1].palette, Crc(Level(full, 4)));
  EXPECT_EQ(ev[63].palette, Crc(Level(full, 252)));
  EXPECT_EQ(ev[64].palette, Crc(full));
  EXPECT_EQ(ev[365].screen, TunnelFrameCrc(365, 364, -1, 0)) << "no caption before frame 366";
  EXPECT_EQ(ev[366].screen, TunnelFrameCrc(366, 365, 0, 1));
  EXPECT_EQ(ev[1000].screen, TunnelFrameCrc(1000, 365, 3, 35)) << "the fourth caption";
  EXPECT_EQ(ev[1565].screen, TunnelFrameCrc(1565, 365, 5, 200)) << "the last frame draws none";

  // Phase B: the tunnel with the picture, fading 254 .. 1, 0, 0.
  EXPECT_EQ(ev[1566].screen, TunnelFrameCrc(1566, 365, -1, 0));
  for (int j = 1; j <= 256; ++j)
    ASSERT_EQ(ev[1565 + j].palette, Crc(Level(full, j < 256 ? 255 - j : 0))) << "fade frame " << j;

  // Phase C: 21 black waits, level 255, the caption on black, held for 101 retraces at frame
  // 49 (sharp, bias 0), then on to its end.
  const std::uint32_t black = ClosingFrameCrc(200);
  for (int k = 1822; k <= 1842; ++k) {
    ASSERT_EQ(ev[k - 1].screen, black) << k;
    ASSERT_EQ(ev[k - 1].palette, Crc(Level(full, 0))) << k;
  }
  EXPECT_EQ(ev[1842].screen, black) << "frame 0 of the closing caption draws none";
  EXPECT_EQ(ev[1842].palette, Crc(Level(full, 255)));
  EXPECT_EQ(ev[1843].screen, ClosingFrameCrc(1));
  for (int k = 1842 + 49; k <= 1842 + 150; ++k)
    ASSERT_EQ(ev[k].screen, ClosingFrameCrc(49)) << "held at event " << k;
  EXPECT_EQ(ev[1842 + 151].screen, ClosingFrameCrc(50));
  EXPECT_EQ(ev.back().screen, ClosingFrameCrc(199));
  EXPECT_EQ(Crc32(ScreenMemory().data(), kScreenBytes), ClosingFrameCrc(199));
  EXPECT_EQ(Crc32(DisplayPalette().data(), 768), Crc(Level(full, 255)));
  EXPECT_EQ(Crc32(Shared.PaletteBuffer.data(), 768), Crc(full));
}

TEST_F(SceneTunnelRun, EscInTheCaptionsCutsEveryLaterPhaseToOneFrame) {
  struct Case {
    int releasedAfter;  // Esc goes up while frame n + 1 is composed
    bool dimmed;        // released before the palette reached its full level
  };
  for (const Case c : {Case{10, true}, Case{400, false}}) {
    SCOPED_TRACE("Esc after frame " + std::to_string(c.releasedAfter));
    ReleaseEscAfterFrame(c.releasedAfter + 1);  // right after the event that shows frame n
    const std::vector<std::string> lines = TraceOf(SceneTunnel);
    const int n = c.releasedAfter;
    // The current caption ends; five more of one frame, one fade frame, 21 waits, one black frame.
    EXPECT_EQ(SceneEventKinds(lines, 0), std::string(n + 1 + 5 + 1 + 21 + 1, 'R'));
    EXPECT_EQ(Shared.FrameCount, n + 1 + 5 + 1);
    EXPECT_EQ(Shared.WarpPhaseA, (n + 7) / 2);
    EXPECT_EQ(Shared.WarpPhaseB, 20);
    EXPECT_EQ(PoolCount(), 0);
    const std::vector<Event> ev = Events(lines);
    ASSERT_EQ(ev.size(), static_cast<std::size_t>(n + 29));

    // Each later caption still loads its own file and shows its first frame (once the picture
    // is near; before that no caption is drawn).
    for (int s = 1; s <= 5; ++s) {
      const int frame = n + 1 + s;
      const bool near = frame > 365;
      EXPECT_EQ(ev[frame].screen,
                TunnelFrameCrc(frame, near ? 365 : frame - 1, near ? s : -1, near ? 1 : 0))
          << "caption " << s + 1;
    }
    // The fade starts from the palette as shown: dimmed if the fade-in had not finished.
    const Palette base = c.dimmed ? Level(Full(), 4 * (n + 6)) : Full();
    EXPECT_EQ(Crc32(Shared.PaletteBuffer.data(), 768), Crc(base));
    EXPECT_EQ(ev[n + 7].palette, Crc(Level(base, 254))) << "one fade frame at level 254";
    EXPECT_EQ(ev.back().screen, ClosingFrameCrc(200)) << "one black frame";
    EXPECT_EQ(ev.back().palette, Crc(Level(base, 255)));
    KeyEvent(kOtherRelease);  // the next case starts with no release pending
  }
}

TEST_F(SceneTunnelRun, EscDuringTheHoldDoesNotShortenIt) {
  ReleaseEscAfterFrame(1842 + 60);
  const std::vector<std::string> lines = TraceOf(SceneTunnel);
  // The hold runs its 101 retraces and the scene ends with the wait of the frame that follows.
  EXPECT_EQ(SceneEventKinds(lines, 0), std::string(1842 + 151, 'R'));
  EXPECT_EQ(Shared.WarpPhaseB, 100);
  EXPECT_EQ(Shared.FrameCount, 1821);
  EXPECT_EQ(Crc32(ScreenMemory().data(), kScreenBytes), ClosingFrameCrc(49));
}
