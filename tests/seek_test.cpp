// Seeking, run in-process on the generated data set: a window run with --start-event K is
// computed headless up to K and shown from exactly K on; the frame dumps of any run start at K.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "control/options.hpp"
#include "control/seek.hpp"
#include "driver/scenes.hpp"
#include "driver/sequence.hpp"
#include "machine/display_events.hpp"
#include "machine/headless_backend.hpp"
#include "machine/keyboard.hpp"
#include "outputs/frame_dump.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"
#include "tests/process.hpp"

namespace {
// A window that records the display event each frame it is given belongs to.
struct RecordingWindow {
  static inline std::vector<std::int64_t> shown;
  static inline std::uint64_t now = 0;
  static bool Open() { return true; }
  static void Close() {}
  static void Present(const std::uint8_t*, const std::uint8_t*) { shown.push_back(DisplayEventCount() - 1); }
  static std::uint64_t WaitRefresh(std::uint64_t last) { return now = NextRefresh(now, last); }
  static std::uint64_t Current() { return now; }
  static void Pump() {}
  static const char* Error() { return ""; }
  static void Nothing() {}
  static void ShowBar(const BarView*) {}
  static bool NextInput(InputEvent&) { return false; }
  static inline const Backend backend{Open,  Close,   Present, WaitRefresh, Current,   Pump,
                                      Error, Nothing, Nothing, ShowBar,     NextInput, Nothing};
};

// Scene 2, all of it unpaced frames, runs on its own from the data set.
constexpr int kScene = 2;

class SeekStart : public ::testing::Test {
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
    StartSeeking(HeadlessBackend());  // back to a run without a start
    SetDataDirectory(".");
    ResetPoolForTest();
  }
  // Runs the scene as a window run starting `k` events into it, dumping that event and the next.
  void RunFrom(std::int64_t k) {
    PlatformOptions& o = MutableOptions();
    o.startEvent = DisplayEventCount() + k;
    o.dumpDir = dumps.path.string();
    o.dumpFrom = o.startEvent - 1;
    o.dumpTo = o.startEvent + 1;
    RecordingWindow::shown.clear();
    StartSeeking(RecordingWindow::backend);
    StartFrameDumps();
    RunScene(kScene, SceneSequence()[kScene - 1]);
  }
  bool Dumped(std::int64_t k) const {
    char name[32];
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(k));
    return std::filesystem::exists(dumps.path / name);
  }
  TempDir dumps;

 private:
  PlatformOptions saved_;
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
  } cases[] = {{"at the scene's start", 0}, {"inside an unpaced phase", events / 2},
               {"at the last event", events - 1}};
  for (const auto& c : cases) {
    RunFrom(c.k);
    const std::int64_t start = Options().startEvent;
    ASSERT_FALSE(RecordingWindow::shown.empty()) << c.where;
    EXPECT_EQ(RecordingWindow::shown.front(), start) << c.where;
    EXPECT_EQ(RecordingWindow::shown.back(), DisplayEventCount() - 1) << c.where;
    EXPECT_FALSE(Dumped(start - 1)) << c.where;
    EXPECT_TRUE(Dumped(start)) << c.where;
  }
}
