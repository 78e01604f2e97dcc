// SPDX-License-Identifier: MIT
// Scene 7: the slide show's frame and fade schedule, its deafness to Esc, and a picture that is
// missing part-way through.
#include "scenes/scene_end.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/display.hpp"
#include "outputs/trace.hpp"
#include "machine/keyboard.hpp"
#include "kernels/palette.hpp"
#include "services/segment_pool.hpp"
#include "tests/process.hpp"
#include "tests/scene_fixture.hpp"

namespace {
constexpr int kSlideFrames = 128;  // pictures 1 to 5
// Five slides take 640 frames, which leaves 320 for the sixth picture: 64 to fade in, 192 held and
// 64 to fade out.
constexpr int kSceneFrames = 960;

struct Event {
  char kind = 0;
  unsigned screen = 0, palette = 0;
};

// The display events of a scene trace, without their run-wide indices.
std::vector<Event> EventsOf(const std::vector<std::string>& lines) {
  std::vector<Event> events;
  for (const auto& line : lines) {
    long long index = 0;
    Event e;
    // Only a line that yields all four fields is an event; a marker such as "scene 0 test" fails
    // at the leading number and is skipped.
    if (std::sscanf(line.c_str(), "%lld %c %x %x", &index, &e.kind, &e.screen, &e.palette) == 4)
      events.push_back(e);
  }
  return events;
}

// Which picture (0 to 5) is on screen at event i, and the fade level it is shown at.
struct Shown {
  int picture, level;
};
Shown ScheduleAt(int i) {
  if (i < 5 * kSlideFrames) {
    const int j = i % kSlideFrames;
    // The level climbs from 0 at j = 0 to 252 at j = 63, is still 252 at j = 64 and returns to 0
    // at j = 127. Event 300 has j = 44, so it shows picture 2 at level 176.
    return {i / kSlideFrames, j < 64 ? 4 * j : 4 * (127 - j)};
  }
  const int j = i - 5 * kSlideFrames;
  return {5, j < 64 ? 4 * j : j < 256 ? 252 : 4 * (319 - j)};
}

class SceneEndRun : public SceneTest {
 protected:
  std::vector<std::uint8_t> palette;
  std::vector<std::vector<std::uint8_t>> pictures;

  void SetUp() override {
    SceneTest::SetUp();
    // Every component value 0 to 63 in every channel, so each level shows in the palette's CRC.
    palette.resize(768);
    // Within one channel the index moves by 3 and the value by 15; 15 is odd, so 64 successive
    // entries pass through all 64 values.
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>((i * 5) % 64);
    Write("grey.col", palette);
    for (std::uint16_t n = 1; n <= kEndPictures; ++n) {
      // A seed per picture gives each its own bytes, so a screen CRC tells which one is shown;
      // pictures[0] belongs to n = 1.
      pictures.push_back(Pattern(kScreenBytes, 70 + n));
      Write(EndPictureName(n), pictures.back());
    }
  }

  unsigned FadedPaletteCrc(int level) const {
    Palette faded;
    // The product is cut down, not rounded: 63 at level 252 is 15876 >> 8 = 62, and level 0 makes
    // every component 0.
    for (int i = 0; i < 768; ++i) faded[i] = static_cast<std::uint8_t>((palette[i] * level) >> 8);
    return Crc32(faded.data(), faded.size());
  }
};
}  // namespace

TEST(SceneEndNames, PictureNamesCarryOneDigit) {
  EXPECT_EQ(EndPictureName(1), "end1.raw");
  EXPECT_EQ(EndPictureName(6), "end6.raw");
}

TEST_F(SceneEndRun, ShowsSixPicturesIn960PacedFramesUnderTheFadeSchedule) {
  const std::vector<Event> events = EventsOf(TraceOf(SceneEnd));
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kSceneFrames));

  std::vector<unsigned> pictureCrc;
  for (const auto& p : pictures) pictureCrc.push_back(Crc32(p.data(), p.size()));
  int brightest = 0;
  for (int i = 0; i < kSceneFrames; ++i) {
    const Shown s = ScheduleAt(i);
    brightest = std::max(brightest, s.level);
    ASSERT_EQ(events[i].kind, 'R') << "event " << i;
    ASSERT_EQ(events[i].screen, pictureCrc[s.picture]) << "event " << i;
    ASSERT_EQ(events[i].palette, FadedPaletteCrc(s.level))
        << "event " << i << ", level " << s.level;
  }
  EXPECT_EQ(brightest, 252) << "63 is shown as 62 at the top of every fade, never at full strength";
  EXPECT_EQ(FadedPaletteCrc(0), events[kSlideFrames].palette)
      << "each picture's first frame is black: its fade-in starts at level 0 again";

  // The display must end black while the shared buffer, checked below, still holds the unfaded
  // palette as it was read.
  EXPECT_TRUE(PaletteIsBlack());
  EXPECT_EQ(Crc32(ScreenMemory().data(), kScreenBytes), pictureCrc[5]);
  EXPECT_EQ(PoolCount(), 0);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(Shared.PaletteBuffer[i], palette[i]) << i;
}

TEST_F(SceneEndRun, EscChangesNothing) {
  const std::vector<Event> plain = EventsOf(TraceOf(SceneEnd));
  // Released before the first frame, again in the middle of picture 3 and during the hold.
  KeyEvent(kEscRelease);
  // Positions count from the display events so far, so these keys have to be queued after the
  // plain run, just before the run they are meant for.
  ReleaseEscAfterFrame(300);
  KeyAfterEvent(700, kEscPress);
  ReleaseEscAfterFrame(701);
  const std::vector<Event> pressed = EventsOf(TraceOf(SceneEnd));
  ASSERT_EQ(pressed.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    ASSERT_EQ(pressed[i].screen, plain[i].screen) << i;
    ASSERT_EQ(pressed[i].palette, plain[i].palette) << i;
  }
}

TEST_F(SceneEndRun, AMissingFourthPictureIsMetAfterThreeHaveBeenShown) {
  std::filesystem::remove(dir.path / "end4.raw");
  const std::string trace = (dir.path / "trace.txt").string();
  // The scene ends its process here, so it runs in a child; the trace file tells the parent how
  // far it got.
  EXPECT_EXIT(
      {
        OpenTrace(trace.c_str());
        SceneEnd();
      },
      ::testing::ExitedWithCode(1), "");
  const std::vector<std::string> lines = ReadLines(trace);
  // Three slides of 128 frames make 384 events, which shows that the missing file stops the run
  // only when its turn comes.
  EXPECT_EQ(EventsOf(lines).size(), 3u * kSlideFrames);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "exit 1");
}
