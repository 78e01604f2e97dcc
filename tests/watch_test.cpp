// Watching and capturing: the timing file, screenshots, seeking and capture, as their users see
// them from outside the program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/process.hpp"

namespace {
// Esc released at once: every phase runs one frame, so a whole run is short.
const char kQuickRun[] = "0:esc-down,0:esc-up";

std::vector<std::string> EventLines(const std::vector<std::string>& trace) {
  std::vector<std::string> events;
  const std::regex event("^[0-9]+ [RU] ");
  for (const auto& line : trace)
    if (std::regex_search(line, event)) events.push_back(line);
  return events;
}
}  // namespace

TEST(Timing, OneLinePerDisplayEventAndCheckedWrites) {
  TempDir dir;
  const auto trace = dir.path / "trace", timing = dir.path / "timing";
  const auto r = RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", kQuickRun,
                                 "--trace", trace.string(), "--timing", timing.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto events = EventLines(ReadLines(trace));
  const auto lines = ReadLines(timing);
  ASSERT_EQ(lines.size(), events.size());
  const std::regex format("^([0-9]+) [0-9]+\\.[0-9]{6}$");
  double before = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[k], m, format)) << lines[k];
    EXPECT_EQ(m[1], std::to_string(k));
    const double t = std::stod(lines[k].substr(lines[k].find(' ') + 1));
    EXPECT_GE(t, before) << "the wall clock never goes back";
    before = t;
  }
  // A full disk is a failed write, never a success.
  const auto full = RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", kQuickRun,
                                    "--timing", "/dev/full"});
  EXPECT_EQ(full.exitCode, 5);
  EXPECT_NE(full.err.find("cannot write the timing file \"/dev/full\""), std::string::npos) << full.err;
}

namespace {
bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Runs the demo in a window under a virtual X server, with `env` before the command and
// standard error captured into `err`.
int RunInWindow(const std::string& env, const std::string& args, const std::filesystem::path& err) {
  const std::string command = "env -u BLASTER -u GUS ASAN_OPTIONS=detect_leaks=0 " + env +
                              " xvfb-run -a '" + DEMO_BINARY + "' --data '" + DEMO_DATA_DIR +
                              "' " + args + " >/dev/null 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(SoundAuto, NoAudioDeviceMeansSilenceOnlyForTheDefaultCard) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  const auto err = dir.path / "err";
  struct Case {
    const char* env;
    int code;
    const char* err;  // part of standard error, or of the one line a failure prints
  };
  // An audio driver that does not exist stands for a machine without an audio device.
  const Case cases[] = {
      {"SDL_AUDIODRIVER=none-here", 0, "playing without sound"},
      {"SDL_AUDIODRIVER=none-here BLASTER='A220 I5 D1 H5 T6'", 3, ""},
      {"SDL_AUDIODRIVER=none-here GUS=220,1,1,7,7", 3, ""},
  };
  for (const auto& c : cases) {
    const int code = RunInWindow(c.env, std::string("--sound=auto --input ") + kQuickRun, err);
    EXPECT_EQ(code, c.code) << c.env;
    const auto lines = ReadLines(err);
    if (c.code == 0) {
      ASSERT_EQ(lines.size(), 1u) << c.env << ": one warning line";
      EXPECT_NE(lines[0].find(c.err), std::string::npos) << lines[0];
    }
  }
}

namespace {
ProcessControl InDir(const std::filesystem::path& dir) {
  ProcessControl control;
  control.workingDir = dir.string();
  return control;
}
}  // namespace

TEST(Screenshot, ScriptedF12SavesTheEventsFrameUnderTheNextFreeNumber) {
  TempDir dir;
  const auto frames = dir.path / "frames";
  std::filesystem::create_directory(frames);
  dir.Write("screenshot-0001.png", {1, 2, 3});  // taken: the numbering goes on after it
  // F12 after events 3 and 7: a key event like any other, so it ends the Esc release at 3.
  const auto trace = dir.path / "trace";
  const auto r = RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input",
                                 "0:esc-down,0:esc-up,3:f12,7:f12", "--trace", trace.string(),
                                 "--dump-frames", frames.string(), "--dump-events", "3-7"},
                                {}, InDir(dir.path));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "screenshot-0002.png\nscreenshot-0003.png\n");
  EXPECT_EQ(dir.Read("screenshot-0002.png"), dir.Read("frames/000003.png"));
  EXPECT_EQ(dir.Read("screenshot-0003.png"), dir.Read("frames/000007.png"));
  const auto other = dir.path / "other";
  RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", "0:esc-down,0:esc-up,3:other",
                  "--trace", other.string()});
  EXPECT_EQ(ReadLines(trace), ReadLines(other)) << "F12 counts as a key event for the Esc rule";
  // A directory no file can be made in (not even by root): a clear line, never a success.
  const auto denied =
      RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", "2:f12"}, {}, InDir("/proc"));
  EXPECT_EQ(denied.exitCode, 5);
  EXPECT_NE(denied.err.find("cannot write the screenshot \"screenshot-0001.png\""), std::string::npos) << denied.err;
}

namespace {
// The index of the first display event of scene `number` in a trace, -1 when it never starts.
long SceneStartEvent(const std::vector<std::string>& trace, int number) {
  const std::string mark = "scene " + std::to_string(number) + " ";
  for (std::size_t i = 0; i + 1 < trace.size(); ++i)
    if (trace[i].rfind(mark, 0) == 0) return std::stol(trace[i + 1]);
  return -1;
}
}  // namespace

TEST(Seek, HeadlessStartOnlyBoundsTheDumps) {
  TempDir dir;
  const auto whole = dir.path / "whole";
  ASSERT_EQ(RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--trace", whole.string()}).exitCode, 0);
  const auto wholeTrace = ReadLines(whole);
  const long scene2 = SceneStartEvent(wholeTrace, 2);
  ASSERT_GT(scene2, 0);
  struct Case {
    std::vector<std::string> start;
    long first;  // the first event dumped
  };
  const Case cases[] = {{{"--start-scene", "2"}, scene2}, {{"--start-event", "25"}, 25}};
  for (const auto& c : cases) {
    const auto trace = dir.path / "trace";
    const auto frames = dir.path / "frames";
    std::filesystem::remove_all(frames);
    std::filesystem::create_directory(frames);
    std::vector<std::string> args{"--headless", "--data", DEMO_DATA_DIR, "--trace", trace.string(),
                                  "--dump-frames", frames.string(), "--dump-events",
                                  std::to_string(c.first - 3) + "-" + std::to_string(c.first + 2)};
    args.insert(args.end(), c.start.begin(), c.start.end());
    ASSERT_EQ(RunDemoProcess(args).exitCode, 0) << c.start[0];
    EXPECT_EQ(ReadLines(trace), wholeTrace) << c.start[0];
    const long files = std::distance(std::filesystem::directory_iterator(frames), {});
    EXPECT_EQ(files, 3) << c.start[0] << ": the three events of the range from the start";
    char first[32];
    std::snprintf(first, sizeof first, "%06ld.png", c.first);
    EXPECT_TRUE(std::filesystem::exists(frames / first)) << c.start[0];
  }
}

TEST(Seek, WindowFromALaterStartHasTheWholeTraceAndTheMusicInPlace) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  const auto whole = dir.path / "whole";
  ASSERT_EQ(RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--trace", whole.string()}).exitCode, 0);
  const auto wholeTrace = ReadLines(whole);
  const long events = static_cast<long>(EventLines(wholeTrace).size());
  const long scene2 = SceneStartEvent(wholeTrace, 2);
  // Only the last half second runs in real time; the music plays on SDL's silent device.
  const long start = events - 35;
  const auto trace = dir.path / "trace", timing = dir.path / "timing";
  const int code = RunInWindow("SDL_AUDIODRIVER=dummy BLASTER='A220 I5 D1 H5 T6'",
                               "--start-event " + std::to_string(start) + " --trace '" + trace.string() +
                                   "' --timing '" + timing.string() + "'",
                               dir.path / "err");
  ASSERT_EQ(code, 0);
  EXPECT_EQ(ReadLines(trace), wholeTrace);
  // The music clock where the window starts: the run's position, not its beginning.
  for (const auto& line : ReadLines(timing)) {
    if (line.rfind("music ", 0) != 0) continue;
    std::istringstream in(line.substr(6));
    long k = 0;
    double seconds = 0;
    in >> k >> seconds;
    EXPECT_GE(k, start);
    EXPECT_NEAR(seconds, k / 70.0, 0.25) << line;
  }
  // From a scene: Esc released at its start keeps the real-time part short.
  const auto sceneTrace = dir.path / "scene";
  const std::string keys = std::to_string(scene2) + ":esc-down," + std::to_string(scene2) + ":esc-up";
  const auto quick = dir.path / "quick";
  RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", keys, "--trace", quick.string()});
  ASSERT_EQ(RunInWindow("SDL_AUDIODRIVER=dummy", "--start-scene 2 --input " + keys + " --trace '" +
                                                     sceneTrace.string() + "'",
                        dir.path / "err"),
            0);
  EXPECT_EQ(ReadLines(sceneTrace), ReadLines(quick));
}
