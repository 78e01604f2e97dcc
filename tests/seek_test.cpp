// SPDX-License-Identifier: MIT
// Seeking, run in-process on the generated data set: a window run with --start-event K is
// computed headless up to K and shown from exactly K on, with the whole run's frames however much
// of the run-up was left undrawn; the frame dumps of any run start at K.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "control/options.hpp"
#include "control/input_script.hpp"
#include "player/seek.hpp"
#include "player/run_state.hpp"
#include "player/scene_states.hpp"
#include "driver/scenes.hpp"
#include "driver/sequence.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "machine/headless_backend.hpp"
#include "machine/keyboard.hpp"
#include "outputs/frame_dump.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"
#include "tests/fake_display.hpp"
#include "tests/process.hpp"
#include "tests/scene_fixture.hpp"

namespace {
// Scene 2, all of it unpaced frames, runs on its own from the data set.
constexpr int kScene = 2;

// In-process runs on the generated data set, with the options put back afterwards.
class SeekTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Options();
    MutableOptions().input.clear();
    SetDataDirectory(DEMO_DATA_DIR);
    ResetPoolForTest();
    KeyEvent(kOtherRelease);
  }
  void TearDown() override {
    MutableOptions() = saved_;
    StartSeeking(HeadlessBackend(), 0, -1);  // back to a run without a start
    SetDataDirectory(".");
    ResetPoolForTest();
  }

 private:
  PlatformOptions saved_;
};

class SeekStart : public SeekTest {
 protected:
  // Runs the scene as a window run starting `k` events into it, dumping that event and the next.
  void RunFrom(std::int64_t k) {
    PlatformOptions& o = MutableOptions();
    o.startEvent = DisplayEventCount() + k;
    o.dumpDir = dumps.path.string();
    o.dumpFrom = o.startEvent - 1;
    o.dumpTo = o.startEvent + 1;
    FakeDisplay::shown.clear();
    StartSeeking(FakeDisplay::backend, o.startScene, o.startEvent);
    StartFrameDumps(o.dumpDir, o.dumpFrom, o.dumpTo);
    RunScene(kScene, SceneSequence()[kScene - 1]);
  }
  bool Dumped(std::int64_t k) const {
    char name[32];
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(k));
    return std::filesystem::exists(dumps.path / name);
  }
  TempDir dumps;
};
}  // namespace

TEST_F(SeekStart, TheFirstEventShownAndDumpedIsTheStart) {
  const std::int64_t before = DisplayEventCount();
  RunScene(kScene, SceneSequence()[kScene - 1]);
  const std::int64_t events = DisplayEventCount() - before;
  ASSERT_GT(events, 100);
  const struct {
    const char* where;
    std::int64_t k;
  } cases[] = {{"at the scene's start", 0},
               {"inside an unpaced phase", events / 2},
               {"at the last event", events - 1}};
  for (const auto& c : cases) {
    RunFrom(c.k);
    const std::int64_t start = Options().startEvent;
    ASSERT_FALSE(FakeDisplay::shown.empty()) << c.where;
    EXPECT_EQ(FakeDisplay::shown.front(), start) << c.where;
    EXPECT_EQ(FakeDisplay::shown.back(), DisplayEventCount() - 1) << c.where;
    EXPECT_FALSE(Dumped(start - 1)) << c.where;
    EXPECT_TRUE(Dumped(start)) << c.where;
  }
}

namespace {
// An event's picture as the trace has it: the screen's and the palette's CRC-32.
struct Picture {
  std::uint32_t screen, palette;
  bool operator==(const Picture&) const = default;
};

struct EnoughSeen {};

// Notes every event's picture and kind, but watches only the events from `from` on, and ends the
// run (EnoughSeen) after event `until`. While `keyScenes` is set, Esc is released `keyAfter`
// events into scenes 4, 5 and 6 (`keys`): in scenes 4 and 6 another key follows one event later,
// so one phase is cut; in scene 5 none does, so every later phase of it runs a single frame,
// until another key comes after scene 6's first event.
struct PictureRecorder {
  static inline std::vector<Picture> pictures;
  static inline std::vector<char> kinds;
  static inline std::int64_t from = 0, until = -1;
  static inline std::vector<std::int64_t> sceneStarts, keys;
  static inline bool keyScenes = false;
  static constexpr std::int64_t keyAfter[] = {500, 900, 300};
  static void Recorded(const DisplayEvent& e) {
    pictures.push_back({Crc32(e.screen, kScreenBytes), Crc32(e.palette, 768)});
    kinds.push_back(e.kind);
    if (e.index == until) throw EnoughSeen{};
  }
  static void SceneStarts(int number, const char*) {
    sceneStarts.push_back(DisplayEventCount());
    if (!keyScenes || number < 4 || number > 6) return;
    const std::int64_t k = DisplayEventCount() + keyAfter[number - 4];
    keys.push_back(k);
    auto& script = MutableOptions().input;
    script.insert(script.end(), {{k, kEscPress}, {k, kEscRelease}});
    if (number != 5) script.push_back({k + 1, kOtherPress});
    if (number == 6) script.push_back({DisplayEventCount(), kOtherPress});
  }
  static bool Watches(std::int64_t k) { return k >= from; }
  static inline const EventConsumer consumer{Recorded, nullptr, SceneStarts, Watches};
};

// The seven scenes run in-process on the generated data set: once headless with every event
// watched, keeping each scene's start, then as window runs from later starts, each from the
// kept start of its scene.
class SeekRunUp : public SeekTest {
 protected:
  static constexpr int kFirst = 1, kLast = 7;
  // Runs the scenes from `scene` on: keeping each start, or from the start kept before.
  static bool RunFrom(int scene, bool keep) {
    if (!keep && !RestoreSceneStart(scene)) return false;
    PictureRecorder::pictures.clear();
    PictureRecorder::kinds.clear();
    PictureRecorder::sceneStarts.clear();
    try {
      for (int n = scene; n <= kLast; ++n) {
        if (keep) KeepSceneStart(n);
        RunScene(n, SceneSequence()[n - 1]);
      }
    } catch (const EnoughSeen&) {
    }
    return true;
  }
};
}  // namespace

TEST_F(SeekRunUp, AStartShowsTheFramesOfAWholeRunWhateverWasLeftUndrawnBeforeIt) {
  AddEventConsumer(PictureRecorder::consumer);
  StartInputScript();
  StartSeeking(HeadlessBackend(), 0, -1);
  const std::int64_t base = DisplayEventCount();
  PictureRecorder::from = base;
  PictureRecorder::until = -1;
  PictureRecorder::keys.clear();
  PictureRecorder::keyScenes = true;
  ASSERT_TRUE(RunFrom(kFirst, true));
  PictureRecorder::keyScenes = false;
  const std::vector<Picture> whole = PictureRecorder::pictures;
  const std::vector<char> kinds = PictureRecorder::kinds;
  const std::vector<std::int64_t> starts = PictureRecorder::sceneStarts,
                                  keys = PictureRecorder::keys;
  ASSERT_EQ(starts.size(), 7u);
  ASSERT_EQ(keys.size(), 3u);
  const std::int64_t end = base + static_cast<std::int64_t>(whole.size());
  const auto kindOf = [&](std::int64_t k) { return kinds[static_cast<std::size_t>(k - base)]; };
  // The morph's first pause: the first retrace wait after an unpaced frame in scene 5.
  std::int64_t pause = starts[4] + 1;
  while (pause < starts[5] && !(kindOf(pause) == 'R' && kindOf(pause - 1) == 'U')) ++pause;
  ASSERT_LT(pause, starts[5]);

  // Scene 1: its band, strip, cross-fade and blur-out.
  const std::int64_t cases[] = {
      starts[0] + 100, starts[0] + 701, starts[0] + 960, starts[0] + 1300,
      starts[1] - 1,   starts[1] + 200, starts[2] - 1,                     // scene 2
      starts[2] + 150, starts[2] + 202, starts[3] - 1,                     // glass
      starts[3] + 120, keys[0] + 1,     keys[0] + 2,     starts[4] - 400,  // tunnel, its fade-out
      pause - 1,       pause,           pause + 60,      pause + 101,      // the morph's turn
      keys[1] + 1,     keys[1] + 2,     keys[1] + 5,     starts[5] + 300,  // morph, warp
      keys[2] + 1,     end - 1};                                           // the slide show
  int undrawn = 0;
  for (const std::int64_t start : cases) {
    SCOPED_TRACE("start at event " + std::to_string(start));
    int scene = kFirst;
    while (scene < kLast && starts[static_cast<std::size_t>(scene + 1 - kFirst)] <= start) ++scene;
    const std::int64_t first = starts[static_cast<std::size_t>(scene - kFirst)];
    // A seek starts from the kept start the player picks for its target: the last one at or
    // before it, kept with the event it was kept at, so that nothing before it is computed again.
    std::int64_t keptAt = -1;
    ASSERT_EQ(KeptSceneIn(-1, start), scene);
    ASSERT_TRUE(KeptSceneState(scene, &keptAt));
    EXPECT_EQ(keptAt, first);
    StartSeeking(FakeDisplay::backend, 0, start);
    PictureRecorder::from = start;
    PictureRecorder::until = std::min(start + 3, end - 1);
    ASSERT_TRUE(RunFrom(scene, false));
    ASSERT_EQ(static_cast<std::int64_t>(PictureRecorder::pictures.size()),
              PictureRecorder::until + 1 - first);
    for (std::int64_t k = first; k <= PictureRecorder::until; ++k) {
      const Picture& p = PictureRecorder::pictures[static_cast<std::size_t>(k - first)];
      const Picture& q = whole[static_cast<std::size_t>(k - base)];
      if (k >= start) {
        EXPECT_EQ(p, q) << "event " << k;
      } else {
        undrawn += !(p == q);
      }
    }
  }
  // The run-ups did leave frames undrawn: the starts show the same pictures not by chance.
  EXPECT_GT(undrawn, 1000);
}
