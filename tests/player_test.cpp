// SPDX-License-Identifier: MIT
// The window as a player: keys and clicks sent to it under a virtual X server, and what it then
// shows (its screenshots), writes (trace, timing) and how it ends, against a whole headless run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "player/player.hpp"
#include "player/bar.hpp"
#include "machine/display.hpp"
#include "machine/frame_scale.hpp"
#include "tests/picture_crcs.hpp"
#include "tests/process.hpp"

namespace fs = std::filesystem;

namespace {
bool HaveTools() {
  return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") ==
         0;
}

// A whole headless run: its event lines' CRCs by event index, and its scene starts.
struct Reference {
  std::vector<std::string> crcs;
  RunLayout layout;
  std::vector<std::string> lines;
};

Reference WholeRun(const std::vector<std::string>& extra = {}) {
  TempDir dir;
  std::vector<std::string> args{"--headless", "--data", DEMO_DATA_DIR, "--trace",
                                (dir.path / "t").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  // A sanitizer build on a busy machine takes its time over a whole run.
  ProcessControl patient;
  patient.timeLimitMs = 600000;
  RunDemoProcess(args, {}, patient);
  Reference r;
  r.lines = ReadLines(dir.path / "t");
  const std::regex event("^([0-9]+) [RU] ([0-9a-f]{8} [0-9a-f]{8})$");
  int scene = 0;
  for (const auto& line : r.lines) {
    std::smatch m;
    if (line.rfind("scene ", 0) == 0) {
      scene = std::stoi(line.substr(6));
      r.layout.sceneStart[scene - 1] = static_cast<std::int64_t>(r.crcs.size());
    } else if (std::regex_match(line, m, event)) {
      r.crcs.push_back(m[2]);
    }
  }
  r.layout.events = static_cast<std::int64_t>(r.crcs.size());
  return r;
}

const Reference& Whole() {
  static const Reference r = WholeRun();
  return r;
}

// The first event of the reference whose frame a picture shows, -1 if none.
long EventShown(const fs::path& picture, long from = 0) {
  const std::string crcs = PictureCrcs(picture);
  for (std::size_t k = static_cast<std::size_t>(from); k < Whole().crcs.size(); ++k)
    if (Whole().crcs[k] == crcs) return static_cast<long>(k);
  return -1;
}

// A session with the demo in a window under a virtual X server: `steps` are shell lines run once
// its window is up, with $w its window, `key NAME...` sending keys and `shot N` waiting for the
// Nth screenshot. Returns the demo's exit code (-1 when it did not end by itself in time).
struct Session {
  TempDir dir;
  std::string server = "-screen 0 1280x1024x24";
  bool windowManager = false;
  std::string env = "SDL_AUDIODRIVER=dummy";
  int endWithinSeconds = 30;  // after the last step; then the session ends it (-1)

  int Run(const std::string& args, const std::vector<std::string>& steps) {
    std::ostringstream script;
    script << "set -u\n"
           << "key() { xdotool key --delay 40 \"$@\"; }\n"
           << "shot() { f=$(printf screenshot-%04d.png \"$1\"); i=0; while [ ! -f $f ] && [ $i -lt "
              "600 ]; do "
              "sleep 0.05; i=$((i+1)); done; sleep 0.05; }\n";
    if (windowManager) script << "openbox >/dev/null 2>&1 &\nsleep 1\n";
    script << "'" << DEMO_BINARY << "' --data '" << DEMO_DATA_DIR << "' " << args
           << " >out 2>err &\npid=$!\n"
           // A search can fail while windows come and go (a window manager starting): again.
           << "w=; i=0; while [ -z \"$w\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); "
              "w=$(xdotool search --onlyvisible --name 'LUMEN DRIFT' 2>/dev/null | head -1); done\n"
           // Without a window manager the keyboard goes to the window under the pointer.
           << "xdotool mousemove --sync --window \"$w\" 20 20\nsleep 0.3\n";
    for (const auto& s : steps) script << s << "\n";
    script << "i=0; while kill -0 $pid 2>/dev/null && [ $i -lt " << endWithinSeconds * 10
           << " ]; do sleep 0.1; i=$((i+1)); done\n"
           << "if kill -0 $pid 2>/dev/null; then kill -TERM $pid; wait $pid; echo -1 >rc; else "
              "wait $pid; echo $? >rc; fi\n";
    std::ofstream(dir.path / "session.sh") << script.str();
    const std::string command = "cd '" + dir.path.string() + "' && env -u BLASTER -u GUS " + env +
                                " " + XvfbRun("-s '" + server + "'") +
                                "sh -x session.sh >session.log 2>&1";
    std::system(command.c_str());
    const auto rc = ReadLines(dir.path / "rc");
    return rc.empty() ? -2 : std::stoi(rc.front());
  }
  fs::path Shot(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "screenshot-%04d.png", n);
    return dir.path / name;
  }
  std::string Err() const { return dir.Read("err"); }
  std::string Log() const { return dir.Read("session.log"); }
};

// The trace as the run shows it at its end: for each event index the last line written for it
// (a line replaces what came before it from its index on), the seek lines left out.
std::vector<std::string> FinalTimeline(const std::vector<std::string>& trace) {
  std::map<long, std::string> byEvent;
  const std::regex event("^([0-9]+) [RU] ");
  for (const auto& line : trace) {
    std::smatch m;
    if (!std::regex_search(line, m, event)) continue;
    const long k = std::stol(m[1]);
    byEvent.erase(byEvent.lower_bound(k), byEvent.end());
    byEvent[k] = line;
  }
  std::vector<std::string> lines;
  for (const auto& [k, line] : byEvent) lines.push_back(line);
  return lines;
}

std::vector<std::string> ReferenceEvents(long count) {
  std::vector<std::string> lines;
  const std::regex event("^[0-9]+ [RU] ");
  for (const auto& line : Whole().lines)
    if (std::regex_search(line, event) && static_cast<long>(lines.size()) < count)
      lines.push_back(line);
  return lines;
}
}  // namespace

TEST(Player, PauseStepsAndSeeksShowTheWholeRunsFrames) {
  if (!HaveTools()) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  Session s;
  const int code = s.Run(
      "--scale 1 --trace trace",
      {"sleep 1",        "key space F12", "shot 1",        "sleep 0.5", "key F12",      "shot 2",
       "key period F12", "shot 3",        "key comma F12", "shot 4",    "key Next F12", "shot 5",
       "key Right F12",  "shot 6",        "key Prior F12", "shot 7",    "key Left F12", "shot 8",
       "key Home F12",   "shot 9",        "key space",     "sleep 0.5", "key q"});
  EXPECT_EQ(code, 0) << "Q quits like closing the window: " << s.Err();
  const long k = EventShown(s.Shot(1));
  ASSERT_GE(k, 1) << "the paused frame is one of the run's";
  EXPECT_EQ(PictureCrcs(s.Shot(2)), PictureCrcs(s.Shot(1))) << "a pause holds the frame";
  const long scene2 = Whole().layout.sceneStart[1];
  const struct {
    int shot;
    long event;
  } expected[] = {{3, k + 1},  {4, k},
                  {5, scene2}, {6, scene2 + kSeekStepEvents},
                  {7, scene2}, {8, scene2 - kSeekStepEvents},
                  {9, 0}};
  for (const auto& e : expected)
    EXPECT_EQ(PictureCrcs(s.Shot(e.shot)), Whole().crcs[static_cast<std::size_t>(e.event)])
        << "screenshot " << e.shot << " shows event " << e.event;
  // The trace: the run event by event as if no seek had happened, and one line per seek.
  const auto trace = ReadLines(s.dir.path / "trace");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), "exit 0");
  const auto timeline = FinalTimeline(trace);
  EXPECT_EQ(timeline, ReferenceEvents(static_cast<long>(timeline.size())));
  int seeks = 0;
  for (const auto& line : trace) seeks += line.rfind("seek ", 0) == 0;
  EXPECT_EQ(seeks, 6) << "step back, Page Down, Right, Page Up, Left, Home (a step on is no jump)";
}

TEST(Player, ASeekToASceneNotKnownYetIsTracedWhereItLands) {
  if (!HaveTools()) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  Session s;
  // Esc makes the run differ from what the look-ahead computed: the start of scene 2 is not
  // known when Page Down comes.
  ASSERT_EQ(s.Run("--scale 1 --trace trace", {"key Escape Next", "sleep 1", "key q"}), 0)
      << s.Err();
  const auto trace = ReadLines(s.dir.path / "trace");
  const auto seek = std::find_if(trace.begin(), trace.end(),
                                 [](const std::string& l) { return l.rfind("seek ", 0) == 0; });
  ASSERT_NE(seek, trace.end());
  ASSERT_GT(seek - trace.begin(), 0);
  EXPECT_EQ(seek[-1], "scene 2 SceneMix") << "it lands on the scene's first event";
  ASSERT_NE(seek + 1, trace.end());
  const std::string to = seek->substr(seek->rfind(' ') + 1);
  EXPECT_EQ(seek[1].rfind(to + " ", 0), 0u) << *seek << " names the event it lands on, " << seek[1];
}

TEST(Player, ThePlayerStaysOnTheLastEvent) {
  if (!HaveTools()) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  Session s;
  // Paused, Page Down to the run's last event (from scene 7), then a step on from there.
  const int code =
      s.Run("--scale 1 --trace trace",
            {"key space", "key Next Next Next Next Next Next Next", "sleep 1", "key period",
             "sleep 0.5", "key F12", "shot 1", "kill -0 $pid && touch alive", "key q"});
  EXPECT_EQ(code, 0) << s.Err();
  EXPECT_TRUE(fs::exists(s.dir.path / "alive")) << "a step at the last event ends nothing";
  // The trace holds the whole run, as if no seek had happened: its last event line is the run's.
  const auto trace = ReadLines(s.dir.path / "trace");
  const auto timeline = FinalTimeline(trace);
  ASSERT_FALSE(timeline.empty());
  const std::string& last = timeline.back();
  EXPECT_EQ(PictureCrcs(s.Shot(1)), last.substr(last.size() - 17)) << "the last frame, " << last;
  EXPECT_EQ(trace.back(), "exit 0");
  const long events = std::stol(last) + 1;
  for (const auto& line : trace) {
    if (line.rfind("seek ", 0) != 0) continue;
    EXPECT_LT(std::stol(line.substr(line.rfind(' ') + 1)), events) << line;
  }
}

TEST(Player, PauseHoldsTheRefreshClockAndTheMusicTogether) {
  if (!HaveTools()) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  Session s;
  s.env += " BLASTER='A220 I5 D1 H5 T6'";
  ASSERT_EQ(s.Run("--scale 1 --timing timing",
                  {"sleep 1.5", "key space", "sleep 3", "key space", "sleep 2.5", "key q"}),
            0)
      << s.Err();
  std::map<long, double> shownAt, musicAt;
  for (const auto& line : ReadLines(s.dir.path / "timing")) {
    const bool music = line.rfind("music ", 0) == 0;
    std::istringstream in(music ? line.substr(6) : line);
    long k = 0;
    double t = 0;
    in >> k >> t;
    (music ? musicAt : shownAt)[k] = t;
  }
  // The pause: the longest time between two events shown.
  double gap = 0, before = -1;
  long afterGap = -1;
  for (const auto& [k, t] : shownAt) {
    if (before >= 0 && t - before > gap) {
      gap = t - before;
      afterGap = k;
    }
    before = t;
  }
  EXPECT_GT(gap, 2.5) << "nothing is shown while paused";
  ASSERT_TRUE(shownAt.count(afterGap + 70)) << "the run went on after the pause";
  if (kAddressSanitizerBuild)
    GTEST_SKIP()
        << "a sanitizer build does not keep to the 70 Hz clock: the clocks are not compared";
  EXPECT_NEAR(shownAt[afterGap + 70] - shownAt[afterGap], 1.0, 0.4) << "and at 70 Hz";
  // The music's own clock against the display's, before and after the pause: held with it, it
  // is where it was (had it played on, it would be 3 s ahead). A loaded machine moves it about
  // by a fraction of that.
  const auto last = musicAt.lower_bound(afterGap);
  ASSERT_TRUE(last != musicAt.begin() && last != musicAt.end()) << "music lines before and after";
  const auto first = std::prev(last);
  const double aheadBefore = first->second - first->first / 70.0,
               aheadAfter = last->second - last->first / 70.0;
  EXPECT_NEAR(aheadAfter, aheadBefore, 1.0) << "music " << first->first << " and " << last->first;
}

TEST(Player, EverySpeedHoldsEachEventItsShareAndTheMusicGoesWithIt) {
  if (!HaveTools()) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  if (kAddressSanitizerBuild)
    GTEST_SKIP()
        << "a sanitizer build does not keep to the 70 Hz clock: the clocks are not compared";
  for (const auto& [speed, factor] : std::vector<std::pair<std::string, double>>{
           {"1/8", 0.125}, {"1/4", 0.25}, {"1/2", 0.5}, {"1", 1.0}, {"2", 2.0}}) {
    SCOPED_TRACE("--speed " + speed);
    Session s;
    s.env += " BLASTER='A220 I5 D1 H5 T6'";
    ASSERT_EQ(s.Run("--scale 1 --timing timing --speed " + speed, {"sleep 3.5", "key q"}), 0)
        << s.Err();
    std::vector<std::pair<long, double>> shown;
    double worst = 0;
    int musicLines = 0;
    for (const auto& line : ReadLines(s.dir.path / "timing")) {
      const bool music = line.rfind("music ", 0) == 0;
      std::istringstream in(music ? line.substr(6) : line);
      long k = 0;
      double t = 0;
      in >> k >> t;
      if (!music) {
        shown.emplace_back(k, t);
        continue;
      }
      // The music's place in seconds of the run at its own tempo, against the picture's.
      ++musicLines;
      if (shown.size() > 3) worst = std::max(worst, std::abs(t - k / 70.0));
    }
    ASSERT_GT(shown.size(), 20u);
    // The events' period over the second half of the run: 1 / (70 x speed).
    const auto& [k0, t0] = shown[shown.size() / 2];
    const auto& [k1, t1] = shown.back();
    // (A busy machine may show the events a little late; the music follows them as shown.)
    EXPECT_NEAR((t1 - t0) / static_cast<double>(k1 - k0), 1 / (70 * factor), 0.1 / (70 * factor));
    EXPECT_GE(musicLines, 2);
    EXPECT_LT(worst, 0.05) << "the music within 50 ms of the picture";
  }
}

TEST(Player, TheBarIsDrawnOverThePictureOnlyAndItsTimelineSeeks) {
  if (!HaveTools()) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  Session s;
  fs::create_directory(s.dir.path / "frames");
  // The window at --scale 2 is 640 x 480, the picture all of it.
  const int x = 320, y = BarGeometryFor(640, 480).lineTop + 1;
  const std::int64_t clicked = TimelineEventAt(x, y, 640, 480, Whole().layout);
  ASSERT_GT(clicked, 0);
  const int code =
      s.Run("--scale 2 --trace trace --dump-frames frames --dump-events 0-40",
            {"key space Tab", "sleep 1", "key F12", "shot 1",
             // Until the run's length is known (the look-ahead has reached the end),
             // the timeline takes no click: the picture stays as it was.
             "n=2; while :; do xdotool mousemove --sync --window \"$w\" " + std::to_string(x) +
                 " " + std::to_string(y) +
                 " click 1; key F12; shot $n; "
                 "cmp -s screenshot-0001.png $(printf screenshot-%04d.png $n) || break; "
                 "[ $n -ge 90 ] && break; n=$((n+1)); sleep 1; done; echo $n >clicked",
             "key q"});
  EXPECT_EQ(code, 0) << s.Err();
  EXPECT_GE(EventShown(s.Shot(1)), 0) << "the screenshot holds the screen, not the bar";
  const auto shot = ReadLines(s.dir.path / "clicked");
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(PictureCrcs(s.Shot(std::stoi(shot.front()))),
            Whole().crcs[static_cast<std::size_t>(clicked)])
      << "the click seeks";
  for (const auto& e : fs::directory_iterator(s.dir.path / "frames")) {
    const long k = std::stol(e.path().stem().string());
    EXPECT_EQ(PictureCrcs(e.path()), Whole().crcs[static_cast<std::size_t>(k)]) << e.path();
  }
}

namespace {
// A window's pixels as xwd writes them (a 32-bit true-colour screen): 0xRRGGBB each, row by row;
// empty when the file is not such a picture.
std::vector<std::uint32_t> ReadXwd(const fs::path& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const auto field =
      [&](std::size_t i) {  // the header's 32-bit fields, most significant byte first
        const unsigned char* p = file.data() + 4 * i;
        return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
      };
  if (file.size() < 100) return {};
  const std::uint32_t headerSize = field(0), lsbFirst = field(7) == 0, bitsPerPixel = field(11),
                      bytesPerLine = field(12), colours = field(19);
  width = static_cast<int>(field(4));
  height = static_cast<int>(field(5));
  const std::size_t start = headerSize + 12u * colours;
  if (bitsPerPixel != 32 || file.size() < start + static_cast<std::size_t>(bytesPerLine) * height)
    return {};
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p =
          file.data() + start + static_cast<std::size_t>(y) * bytesPerLine + 4u * x;
      const std::uint32_t v =
          lsbFirst ? p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24
                   : static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
      pixels.push_back(v & 0xFFFFFFu);
    }
  return pixels;
}
}  // namespace

TEST(Player, TheWindowShowsTheFrameOnScreenScaled) {
  if (!HaveTools()) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  if (std::system("command -v xwd >/dev/null 2>&1") != 0) GTEST_SKIP() << "xwd is not installed";
  Session s;
  // The window at the default size of a 1920 x 1080 desktop, with its blended lines. The run's
  // first seconds change a part of the picture from frame to frame, so what the window shows
  // after them was drawn a part at a time; paused, it must be the shown frame scaled as a whole.
  s.server = "-screen 0 1600x1200x24";
  // A key that comes with the pause may be taken before the paused window shows the screen
  // anew; the second F12 comes after the first was saved, so after that.
  const int code = s.Run("--scale 4", {"sleep 2", "key space F12", "shot 1", "key F12", "shot 2",
                                       "xwd -silent -id \"$w\" >window.xwd", "key q"});
  EXPECT_EQ(code, 0) << s.Err();
  std::vector<std::uint8_t> indices, palette;
  ASSERT_TRUE(ReadPicture(s.Shot(2), indices, palette));
  ASSERT_EQ(indices.size(), std::size_t{kScreenBytes});
  Block screen{};
  std::copy(indices.begin(), indices.end(), screen.begin());
  RgbTable table;
  UpdateRgbTable(table, palette.data());
  std::vector<std::uint32_t> expected(1280 * 960);
  ScaleFramePlain(screen.data(), table, expected.data(), 1280, 960, 1280 * 4);
  for (auto& v : expected) v &= 0xFFFFFFu;
  int width = 0, height = 0;
  const auto shown = ReadXwd(s.dir.path / "window.xwd", width, height);
  ASSERT_EQ(width, 1280);
  ASSERT_EQ(height, 960);
  ASSERT_EQ(shown.size(), expected.size());
  std::size_t differ = 0, first = 0;
  for (std::size_t i = shown.size(); i-- > 0;)
    if (shown[i] != expected[i]) ++differ, first = i;
  EXPECT_EQ(differ, 0u) << "first at row " << first / 1280 << ", column " << first % 1280;
}

TEST(Player, PlayerKeysNeverReachTheDemoUnlessEveryKeyIsGivenToIt) {
  if (!HaveTools()) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  // An Esc release cuts every later phase short until another key reaches the demo: scene 5
  // starts some 50 display events after it. The player's keys leave the release in place.
  const auto reaches = [](const Session& s, const std::string& line) {
    const auto trace = ReadLines(s.dir.path / "trace");
    return std::find(trace.begin(), trace.end(), line) != trace.end();
  };
  Session player;
  EXPECT_EQ(player.Run("--scale 1 --trace trace",
                       {"sleep 0.5", "key Escape Tab Tab Up Down", "sleep 3", "key q"}),
            0)
      << player.Err();
  EXPECT_TRUE(reaches(player, "scene 5 SceneOma"));
  // Given every key, the demo takes Tab as any key: the first scene runs in full again (for
  // seconds), and Q is the demo's too, so the session ends the run.
  Session demo;
  demo.endWithinSeconds = 1;
  EXPECT_EQ(demo.Run("--scale 1 --keys=demo --trace trace",
                     {"sleep 0.5", "key Escape Tab", "sleep 3", "key q"}),
            -1)
      << demo.Err();
  EXPECT_FALSE(reaches(demo, "scene 2 SceneMix"));
}

namespace {
struct Geometry {
  std::string position, size;
};
}  // namespace

TEST(Player, FullScreenAndBackRestoreTheWindowWithAndWithoutAWindowManager) {
  if (!HaveTools()) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  for (const bool wm : {false, true}) {
    if (wm && std::system("command -v openbox >/dev/null 2>&1") != 0) continue;
    Session s;
    s.server = "-screen 0 1920x1080x24";
    s.windowManager = wm;
    const std::string geometry = "xdotool getwindowgeometry \"$w\" | tail -n +2 >>geometry";
    const int code = s.Run("--scale 2", {"sleep 0.5", geometry, "key F11", "sleep 1", geometry,
                                         "key F11", "sleep 1", geometry, "key F11", "sleep 1",
                                         geometry, "key F11", "sleep 1", geometry, "key q"});
    EXPECT_EQ(code, 0) << s.Err();
    const auto lines = ReadLines(s.dir.path / "geometry");
    ASSERT_EQ(lines.size(), 10u) << (wm ? "openbox" : "no window manager") << "\n" << s.Log();
    for (int i = 0; i < 5; ++i) {
      const auto& expected = i % 2 == 0 ? lines[0] + lines[1] : lines[2] + lines[3];
      EXPECT_EQ(lines[2 * i] + lines[2 * i + 1], expected)
          << (wm ? "openbox" : "no window manager") << " " << i;
    }
    EXPECT_NE(lines[3].find("1920x1080"), std::string::npos) << lines[3];
    EXPECT_NE(lines[1].find("640x480"), std::string::npos) << lines[1];
  }
}

TEST(Player, StartPastTheLastEventEndsWithAClearLine) {
  const std::string line = "demo: --start-event 20000 is past the run's last display event (" +
                           std::to_string(Whole().layout.events - 1) + ")\n";
  const auto headless =
      RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--start-event", "20000"});
  EXPECT_EQ(headless.exitCode, 2);
  EXPECT_EQ(headless.err, line);
  if (!HaveTools()) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  TempDir dir;
  const std::string command = "env -u BLASTER -u GUS SDL_AUDIODRIVER=dummy " + XvfbRun() + "'" +
                              DEMO_BINARY + "' --data '" + DEMO_DATA_DIR +
                              "' --start-event 20000 --trace '" + (dir.path / "t").string() +
                              "' >/dev/null 2>'" + (dir.path / "err").string() + "'";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
  EXPECT_EQ(dir.Read("err"), line);
  const auto trace = ReadLines(dir.path / "t");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), "exit 2") << "the trace ends with the code the program ends with";
}
