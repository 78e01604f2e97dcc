// SPDX-License-Identifier: MIT
// Watching and capturing: the timing file, screenshots, seeking and capture, as their users see
// them from outside the program.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <regex>
#include <sstream>

#include "tests/picture_crcs.hpp"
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
  const auto full = RunDemoProcess(
      {"--headless", "--data", DEMO_DATA_DIR, "--input", kQuickRun, "--timing", "/dev/full"});
  EXPECT_EQ(full.exitCode, 5);
  EXPECT_NE(full.err.find("cannot write the timing file \"/dev/full\""), std::string::npos)
      << full.err;
}

namespace {
bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Runs the demo in a window under a virtual X server, with `env` before the command and
// standard error captured into `err`.
int RunInWindow(const std::string& env, const std::string& args, const std::filesystem::path& err) {
  const std::string command = "env -u BLASTER -u GUS " + env + " " + XvfbRun() + "'" + DEMO_BINARY +
                              "' --data '" + DEMO_DATA_DIR + "' " + args + " >/dev/null 2>'" +
                              err.string() + "'";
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
    const auto lines = ReadLines(err);
    EXPECT_EQ(code, c.code) << c.env << ": " << (lines.empty() ? "" : lines.front());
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
  const auto r = RunDemoProcess(
      {"--headless", "--data", DEMO_DATA_DIR, "--input", "0:esc-down,0:esc-up,3:f12,7:f12",
       "--trace", trace.string(), "--dump-frames", frames.string(), "--dump-events", "3-7"},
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
  const auto denied = RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", "2:f12"},
                                     {}, InDir("/proc"));
  EXPECT_EQ(denied.exitCode, 5);
  EXPECT_NE(denied.err.find("cannot write the screenshot \"screenshot-0001.png\""),
            std::string::npos)
      << denied.err;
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
  ASSERT_EQ(
      RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--trace", whole.string()}).exitCode,
      0);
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
    std::vector<std::string> args{"--headless",
                                  "--data",
                                  DEMO_DATA_DIR,
                                  "--trace",
                                  trace.string(),
                                  "--dump-frames",
                                  frames.string(),
                                  "--dump-events",
                                  std::to_string(c.first - 3) + "-" + std::to_string(c.first + 2)};
    args.insert(args.end(), c.start.begin(), c.start.end());
    ASSERT_EQ(RunDemoProcess(args).exitCode, 0) << c.start[0];
    EXPECT_EQ(ReadLines(trace), wholeTrace) << c.start[0];
    const long files = std::distance(std::filesystem::directory_iterator(frames), {});
    EXPECT_EQ(files, 3) << c.start[0] << ": the three events of the range from the start";
    char first[32];
    std::snprintf(first, sizeof first, "%06ld.png", c.first);
    EXPECT_TRUE(std::filesystem::exists(frames / first)) << c.start[0];
    // Without the trace nothing looks at the events before the start, and what a later frame
    // draws over is left undrawn: the frames dumped are still the whole run's.
    std::filesystem::remove_all(frames);
    std::filesystem::create_directory(frames);
    args.erase(args.begin() + 3, args.begin() + 5);  // --trace FILE
    ASSERT_EQ(RunDemoProcess(args).exitCode, 0) << c.start[0];
    const auto events = EventLines(wholeTrace);
    for (long k = c.first; k < c.first + 3; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "%06ld.png", k);
      const std::string& line = events[static_cast<std::size_t>(k)];
      EXPECT_EQ(PictureCrcs(frames / name), line.substr(line.find(' ', line.find(' ') + 1) + 1))
          << c.start[0] << ", event " << k;
    }
  }
}

TEST(Seek, WindowFromALaterStartHasTheWholeTraceAndTheMusicInPlace) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  const auto whole = dir.path / "whole";
  ASSERT_EQ(
      RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--trace", whole.string()}).exitCode,
      0);
  const auto wholeTrace = ReadLines(whole);
  const long events = static_cast<long>(EventLines(wholeTrace).size());
  const long scene2 = SceneStartEvent(wholeTrace, 2);
  // Only the last half second or so runs in real time, with an event that tells the music clock
  // (one in 70) among it; the music plays on SDL's silent device.
  const long toldAt = (events - 15) / 70 * 70;
  const long start = toldAt - 20;
  const auto trace = dir.path / "trace", timing = dir.path / "timing";
  const int code = RunInWindow("SDL_AUDIODRIVER=dummy BLASTER='A220 I5 D1 H5 T6'",
                               "--start-event " + std::to_string(start) + " --trace '" +
                                   trace.string() + "' --timing '" + timing.string() + "'",
                               dir.path / "err");
  ASSERT_EQ(code, 0);
  EXPECT_EQ(ReadLines(trace), wholeTrace);
  // The music starts with the first frame shown at the run's position, not its beginning, and
  // goes on with the wall clock from there, as the refreshes do: against the frames actually
  // shown, which a loaded machine may show late.
  std::map<long, double> shownAt;
  int musicLines = 0;
  for (const auto& line : ReadLines(timing)) {
    const bool music = line.rfind("music ", 0) == 0;
    std::istringstream in(line.substr(music ? 6 : 0));
    long k = 0;
    double seconds = 0;
    in >> k >> seconds;
    if (!music) {
      shownAt[k] = seconds;
      continue;
    }
    ++musicLines;
    ASSERT_TRUE(shownAt.count(k) && shownAt.count(start)) << line;
    EXPECT_NEAR(seconds - start / 70.0, shownAt[k] - shownAt[start], 0.25) << line;
  }
  EXPECT_EQ(musicLines, 1);
  // From a scene: Esc released at its start keeps the real-time part short.
  const auto sceneTrace = dir.path / "scene";
  const std::string keys =
      std::to_string(scene2) + ":esc-down," + std::to_string(scene2) + ":esc-up";
  const auto quick = dir.path / "quick";
  RunDemoProcess(
      {"--headless", "--data", DEMO_DATA_DIR, "--input", keys, "--trace", quick.string()});
  ASSERT_EQ(
      RunInWindow("SDL_AUDIODRIVER=dummy",
                  "--start-scene 2 --input " + keys + " --trace '" + sceneTrace.string() + "'",
                  dir.path / "err"),
      0);
  EXPECT_EQ(ReadLines(sceneTrace), ReadLines(quick));
}

namespace {
// A run of some 70 events: the first phase runs 60 frames, then Esc cuts every later phase.
const char kShortRun[] = "60:esc-down,60:esc-up";
const std::string kCard = "BLASTER=A220 I5 D1 H5 T6";

// The two CRCs of a trace's event line.
std::string Crcs(const std::string& event) {
  return event.substr(event.find(' ', event.find(' ') + 1) + 1);
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::filesystem::path> Pictures(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".png") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}
}  // namespace

TEST(Record, PictureSequenceHoldsEveryEventOfTheRangeAndItsMusic) {
  TempDir dir;
  const auto trace = dir.path / "trace";
  ASSERT_EQ(RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", kShortRun, "--trace",
                            trace.string()})
                .exitCode,
            0);
  const auto events = EventLines(ReadLines(trace));
  const long n = static_cast<long>(events.size());
  struct Case {
    std::vector<std::string> range;
    long first, last;
  };
  const Case cases[] = {
      {{}, 0, n - 1},
      {{"--record-events", "10-30"}, 10, 30},
      {{"--record-events", "10-30", "--start-event", "20"}, 20, 30},
      {{"--start-scene", "2"}, SceneStartEvent(ReadLines(trace), 2), n - 1},
  };
  for (const auto& c : cases) {
    const auto out = dir.path / "capture";
    std::filesystem::remove_all(out);
    std::vector<std::string> args{"--data",  DEMO_DATA_DIR, "--input",
                                  kShortRun, "--record",    out.string() + "/"};
    args.insert(args.end(), c.range.begin(), c.range.end());
    const auto r = RunDemoProcess(args, {kCard});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto files = Pictures(out);
    ASSERT_EQ(static_cast<long>(files.size()), c.last - c.first + 1);
    // The first and the last picture show their events' screens under their palettes.
    for (long k : {c.first, c.last}) {
      const auto& file = files[static_cast<std::size_t>(k - c.first)];
      EXPECT_EQ(file.stem().string(),
                (std::ostringstream() << std::setw(6) << std::setfill('0') << k).str());
      EXPECT_EQ(PictureCrcs(file), Crcs(events[static_cast<std::size_t>(k)])) << file;
    }
    // 16-bit stereo at 20000 Hz, exactly the range's share of the run's music.
    const std::string wav = Slurp(out / "music.wav");
    const double seconds = (c.last - c.first + 1) / 70.0;
    EXPECT_NEAR((wav.size() - 44) / 4.0, seconds * 20000, 1.0);
  }
  // The same input gives the same capture, picture for picture and sample for sample.
  const auto again = dir.path / "again";
  ASSERT_EQ(RunDemoProcess({"--data", DEMO_DATA_DIR, "--input", kShortRun, "--record",
                            again.string() + "/", "--start-scene", "2"},
                           {kCard})
                .exitCode,
            0);
  const auto first = Pictures(dir.path / "capture"), second = Pictures(again);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(Slurp(first[i]), Slurp(second[i])) << first[i];
  EXPECT_EQ(Slurp(dir.path / "capture" / "music.wav"), Slurp(again / "music.wav"));
}

namespace {
bool HaveFfmpeg() {
  return std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") == 0;
}

// What ffprobe says of a file's streams: "CODEC_TYPE FRAMES DURATION" per stream.
std::vector<std::string> Streams(const std::filesystem::path& file) {
  const std::string command =
      "ffprobe -v error -count_frames -show_entries "
      "stream=codec_type,nb_read_frames,duration -of csv=p=0 '" +
      file.string() + "' > '" + file.string() + ".probe'";
  if (std::system(command.c_str()) != 0) return {};
  return ReadLines(file.string() + ".probe");
}
}  // namespace

TEST(Record, VideoHasOneFramePerEventAndTheMusicAlongside) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir dir;
  const auto trace = dir.path / "trace";
  ASSERT_EQ(RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", kShortRun, "--trace",
                            trace.string()})
                .exitCode,
            0);
  const long events = static_cast<long>(EventLines(ReadLines(trace)).size());
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    long frames;
  };
  const Case cases[] = {
      {"run.mp4", {}, events},
      {"run.mkv", {"--record-quality", "lossless", "--record-events", "5-40"}, 36},
      {"run.webm", {"--record-quality", "small", "--start-event", "30"}, events - 30},
  };
  for (const auto& c : cases) {
    const auto file = dir.path / c.name;
    std::vector<std::string> args{"--data",  DEMO_DATA_DIR, "--input",
                                  kShortRun, "--record",    file.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto r = RunDemoProcess(args, {kCard});
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.err, "") << "no progress bar off a terminal";
    const auto streams = Streams(file);
    ASSERT_EQ(streams.size(), 2u) << c.name;
    std::string videoType, audioType;
    long frames = 0;
    double videoSeconds = 0, audioSeconds = 0;
    for (const auto& line : streams) {
      std::istringstream in(line);
      std::string type, duration, count;
      std::getline(in, type, ',');
      std::getline(in, duration, ',');
      std::getline(in, count, ',');
      if (type == "video") {
        frames = std::stol(count);
        videoSeconds = duration == "N/A" ? frames / 70.0 : std::stod(duration);
      }
    }
    // The music as decoded: every sample counts, whatever the container says of durations.
    const std::string pcm = file.string() + ".pcm";
    const std::string decode = "ffmpeg -v error -y -i '" + file.string() +
                               "' -map 0:a -f s16le -ac 1 -ar 20000 '" + pcm + "'";
    ASSERT_EQ(std::system(decode.c_str()), 0) << c.name;
    audioSeconds = static_cast<double>(std::filesystem::file_size(pcm)) / 2 / 20000;
    EXPECT_EQ(frames, c.frames) << c.name;
    EXPECT_NEAR(videoSeconds, c.frames / 70.0, 1.0 / 70) << c.name;
    EXPECT_NEAR(audioSeconds, c.frames / 70.0, 1.0 / 70) << c.name;
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    EXPECT_EQ(e.path().string().find(".partial"), std::string::npos)
        << "renamed into place: " << e.path();
}

TEST(Record, FailuresEndWithTheirCodes) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int code;
    std::string err;
  };
  const std::string video = (dir.path / "run.mp4").string();
  // A user's video under the final name is replaced only by a whole one.
  dir.Write("run.mp4", {'o', 'l', 'd'});
  // An encoder that fails at once.
  std::filesystem::create_directory(dir.path / "bin");
  dir.Write("bin/ffmpeg", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n', 'e', 'x', 'i', 't',
                           ' ', '1', '\n'});
  std::filesystem::permissions(dir.path / "bin/ffmpeg", std::filesystem::perms::owner_all);
  const std::string failingEncoder = "PATH=" + (dir.path / "bin").string() + ":/usr/bin:/bin";
  const Case cases[] = {
      {{"--record", (dir.path / "run.avi").string()}, {}, 2, "--record needs a file ending in"},
      {{"--record", video, "--wav", video + ".wav"}, {}, 2, "cannot be combined"},
      {{"--record", video}, {"PATH=/nonexistent"}, 6, "needs the ffmpeg program"},
      {{"--record", (dir.path / "frames").string() + "/", "--record-events", "100000-100001"},
       {},
       5,
       "nothing was recorded"},
      // It fails at the first frame or at the end, whichever it reaches first.
      {{"--record", video}, {failingEncoder}, 6, "the capture \"" + video + "\"\n"},
      {{"--record", "/proc/run.mp4"}, {}, 2, "cannot write the capture \"/proc/run.mp4\""},
      {{"--record", "/proc/run/"}, {}, 2, "cannot make the capture directory \"/proc/run/\""},
      {{"--record", ""}, {}, 2, "--record needs a non-empty value"},
      {{"--record-events", "1-2"}, {}, 2, "--record-events needs --record"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--data", DEMO_DATA_DIR, "--input", kQuickRun};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunDemoProcess(args, c.env);
    EXPECT_EQ(r.exitCode, c.code) << c.args[1];
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args[1] << ": " << r.err;
  }
  EXPECT_EQ(dir.Read("run.mp4"), "old");
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    EXPECT_EQ(e.path().string().find(".partial"), std::string::npos) << e.path();
}

TEST(Record, ProgressBarOnlyOnATerminal) {
  if (std::system("command -v script >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "script is not installed";
  TempDir dir;
  // `script` gives the demo a terminal and keeps what it wrote there.
  const auto typescript = dir.path / "typescript";
  const std::string command = "script -qec \"'" + std::string(DEMO_BINARY) + "' --data '" +
                              DEMO_DATA_DIR + "' --input " + kShortRun + " --record '" +
                              (dir.path / "frames").string() + "/'\" '" + typescript.string() +
                              "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string shown = Slurp(typescript);
  EXPECT_NE(shown.find("recording: scene 1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("100%"), std::string::npos) << "the bar ends full: " << shown;
  EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
}
