// SPDX-License-Identifier: MIT
// The whole demonstration as a user runs it: the program started headless on a data set, all
// seven scenes in order with the frames each one shows, Esc, failing data files, and the same
// trace from the same data and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "tests/process.hpp"
#include "tests/scene_fixture.hpp"

namespace {
// No sound card described: the module file is then never needed, and the frames are the same.
const std::vector<std::string> kSilent = {"BLASTER=", "GUS="};
// Esc goes down and up right after the very first display event.
const std::string kEscAtOnce = "0:esc-down,0:esc-up";

// A run of display events: `count` events of one kind.
struct Events {
  char kind;
  int count;
};
std::string Kinds(std::initializer_list<Events> runs) {
  std::string kinds;
  for (const Events& r : runs) kinds.append(static_cast<std::size_t>(r.count), r.kind);
  return kinds;
}

// The kinds of display events each scene shows when Esc is never released.
std::vector<std::string> UninterruptedKinds() {
  // Each morph pass pauses before it shows the frame of its middle step.
  const std::string pass = Kinds({{'U', 240}, {'R', 101}, {'U', 241}});
  return {
      Kinds({{'U', 700}, {'R', 3 * 256}}),          // band, strip, cross-fade, blur
      Kinds({{'U', 401}}),                          // the lit field
      Kinds({{'R', 1}, {'U', 6 * 201}}),            // set-up wait, six captions
      Kinds({{'R', 1565 + 256 + 21 + 200 + 101}}),  // captions, fade, closing caption
      Kinds({{'R', 1 + 256}}) + pass + pass + pass + pass + pass + Kinds({{'R', 16}}),
      Kinds({{'R', 8}, {'U', 656}}),  // fade from white, warp
      Kinds({{'R', 960}}),            // six slides
  };
}

// With Esc released at once every phase that watches it shows one frame; the others run in full.
std::vector<std::string> EscAtOnceKinds() {
  return {
      Kinds({{'U', 1}, {'R', 3}}),
      Kinds({{'U', 1}}),
      Kinds({{'R', 1}, {'U', 6}}),
      Kinds({{'R', 6 + 1 + 21 + 1}}),  // a frame a caption, one of the fade, the closing caption's
      Kinds({{'R', 1 + 256}, {'U', 5}, {'R', 16}}),
      Kinds({{'R', 8}, {'U', 1}}),
      Kinds({{'R', 960}}),
  };
}

const char* const kSceneNames[] = {"SceneFx",  "SceneMix",     "SceneGlass", "SceneTunnel",
                                   "SceneOma", "SceneOmaWarp", "SceneEnd"};

// Every file of every scene at its exact size, filled with patterns inside each file's value
// range (palettes 6-bit, captions 0 to 31). "rotate.raw" is read as 35840 bytes by scene 5 and
// as 64000 by scene 6; "oma128.RAW" serves both scenes, whatever the case of the name asked.
void WriteFixture(const TempDir& dir) {
  struct File {
    std::string name;
    std::size_t size;
    int limit;
  };
  std::vector<File> files = {
      {"grey.col", 768, 64},       {"trumfx.raw", 65535, 256},  {"Scr.raw", 64000, 256},
      {"mixdd.col", 768, 64},      {"glas128.col", 768, 64},    {"ryx1.raw", 2915, 256},
      {"ryx2.raw", 2915, 256},     {"glas128.raw", 65535, 256}, {"transgla.tab", 16384, 256},
      {"tun128.col", 768, 64},     {"tunryx.RAW", 8100, 256},   {"transtun.tab", 16384, 256},
      {"tun128.RAW", 65535, 256},  {"saying27.raw", 7680, 32},  {"oma128.col", 768, 64},
      {"rot_oma.RAW", 64000, 256}, {"rotate.raw", 64000, 256},  {"oma128.RAW", 65535, 256},
  };
  for (int k = 1; k <= 11; ++k)
    files.push_back(
        {"dd00" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".raw", 14934, 256});
  for (int k = 1; k <= 6; ++k) {
    const std::string n = std::to_string(k);
    files.push_back({"saying1" + n + ".raw", 7680, 32});
    files.push_back({"saying2" + n + ".raw", 7680, 32});
    files.push_back({"fade" + n + "_up.raw", 64000, 256});
    files.push_back({"fade" + n + "_dn.raw", 7680, 256});
    files.push_back({"end" + n + ".raw", 64000, 256});
  }
  unsigned seed = 1;
  for (const auto& f : files) dir.Write(f.name, Pattern(f.size, seed++, f.limit));
}

struct DemoRun {
  int exitCode;
  std::string out, err;
  std::vector<std::string> trace;
};

DemoRun RunDemo(const std::string& dataDir, const std::string& input = "") {
  TempDir io;
  const auto trace = io.path / "trace";
  std::vector<std::string> args = {"--headless", "--unpaced=free", "--data",
                                   dataDir,      "--trace",        trace.string()};
  if (!input.empty()) args.insert(args.end(), {"--input", input});
  const ProcessResult r = RunDemoProcess(args, kSilent);
  return {r.exitCode, r.out, r.err, ReadLines(trace)};
}

std::vector<std::string> SceneLines(const std::vector<std::string>& trace) {
  std::vector<std::string> scenes;
  for (const auto& line : trace)
    if (line.rfind("scene ", 0) == 0) scenes.push_back(line);
  return scenes;
}

std::vector<std::string> AllSceneLines() {
  std::vector<std::string> lines;
  for (int n = 1; n <= 7; ++n)
    lines.push_back("scene " + std::to_string(n) + " " + kSceneNames[n - 1]);
  return lines;
}

// The palette CRC of the last display event of scene n.
std::string LastPaletteOf(const std::vector<std::string>& trace, int n) {
  const std::string start = "scene " + std::to_string(n) + " ";
  std::string last;
  bool inside = false;
  for (const auto& line : trace) {
    const bool marker = line.rfind("scene ", 0) == 0 || line.rfind("exit ", 0) == 0;
    if (inside && marker) break;
    if (inside) last = line.substr(line.size() - 8);
    if (line.rfind(start, 0) == 0) inside = true;
  }
  return last;
}

std::string Hex(std::uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

// Scene 5's white fade and scene 7 never test Esc; scene 6 fades to black only when its warp
// runs to the end.
void ExpectWholeSequence(const DemoRun& run, const std::vector<std::string>& kinds,
                         bool warpRunsToTheEnd) {
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back(), "exit 0");
  EXPECT_EQ(SceneLines(run.trace), AllSceneLines());
  for (int n = 1; n <= 7; ++n) {
    const std::string got = SceneEventKinds(run.trace, n);
    EXPECT_EQ(got.size(), kinds[n - 1].size()) << "scene " << n;
    EXPECT_TRUE(got == kinds[n - 1]) << "scene " << n << " shows its frames in another order";
  }
  const std::vector<std::uint8_t> white(768, 63), black(768, 0);
  EXPECT_EQ(LastPaletteOf(run.trace, 5), Hex(Crc32(white.data(), white.size())))
      << "scene 5 ends on white";
  if (warpRunsToTheEnd) {
    EXPECT_EQ(LastPaletteOf(run.trace, 6), Hex(Crc32(black.data(), black.size())))
        << "scene 6 ends on black";
  }
  EXPECT_EQ(LastPaletteOf(run.trace, 7), Hex(Crc32(black.data(), black.size())))
      << "scene 7 ends on black";
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { WriteFixture(data); }
  TempDir data;
};
}  // namespace

TEST_F(EndToEnd, UninterruptedRunShowsEverySceneInFullAndTheSameTraceTwice) {
  const DemoRun first = RunDemo(data.path.string());
  ExpectWholeSequence(first, UninterruptedKinds(), true);
  // The last slide stays on the screen to the end.
  const std::string lastSlide = data.Read("end6.raw");
  ASSERT_GE(first.trace.size(), 2u);
  const std::string& lastEvent = first.trace[first.trace.size() - 2];
  EXPECT_EQ(lastEvent.substr(lastEvent.size() - 17, 8),
            Hex(Crc32(reinterpret_cast<const std::uint8_t*>(lastSlide.data()), lastSlide.size())));
  const DemoRun second = RunDemo(data.path.string());
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_TRUE(second.trace == first.trace) << "the same data gave a different trace";
}

TEST_F(EndToEnd, EscReleasedAtOnceStillEntersEveryPhaseAndTheSameTraceTwice) {
  const DemoRun first = RunDemo(data.path.string(), kEscAtOnce);
  ExpectWholeSequence(first, EscAtOnceKinds(), false);
  const DemoRun second = RunDemo(data.path.string(), kEscAtOnce);
  EXPECT_TRUE(second.trace == first.trace) << "the same data and keys gave a different trace";
}

TEST(EndToEndGenerated, UninterruptedRunOnTheGeneratedDataSet) {
  ExpectWholeSequence(RunDemo(DEMO_DATA_DIR), UninterruptedKinds(), true);
}

namespace {
struct Failure {
  int scene;
  std::string file;
  std::size_t keep;   // 0: the file is removed; otherwise it is cut to this many bytes
  int eventsInScene;  // shown by the failing scene before the failure, with Esc released at once
};

// One missing and one short file for each scene, run with Esc released at once so that the
// scenes before the failing one go by quickly. Scene 6 reads only files of scene 5, under other
// cases of their names: a missing one already stops scene 5, so scene 6 has a short one only.
const Failure kFailures[] = {
    {1, "Scr.raw", 0, 2},        {1, "trumfx.raw", 65534, 0},  // after the band and strip
    {2, "dd0007.raw", 0, 0},     {2, "mixdd.col", 767, 0},
    {3, "saying13.raw", 0, 3},   {3, "glas128.raw", 1000, 1},    // after two captions
    {4, "saying27.raw", 0, 7},   {4, "transtun.tab", 16383, 0},  // after captions and fade
    {5, "fade3_dn.raw", 0, 258}, {5, "rot_oma.RAW", 63999, 1},   // after the first pass
    {6, "rotate.raw", 40000, 0},  // enough for scene 5's 35840 bytes, short of scene 6's 64000
    {7, "end1.raw", 0, 0},       {7, "end3.raw", 63999, 256},  // after two slides
};

void PrintTo(const Failure& f, std::ostream* os) {
  *os << "scene " << f.scene << ", " << f.file << (f.keep ? " cut short" : " missing");
}

class EndToEndFailure : public EndToEnd, public ::testing::WithParamInterface<Failure> {};
}  // namespace

TEST_P(EndToEndFailure, EndsAtTheFailingFileWithNothingShownAfterIt) {
  const Failure& f = GetParam();
  const DemoRun reference = RunDemo(data.path.string(), kEscAtOnce);
  ASSERT_EQ(reference.exitCode, 0);

  const auto path = data.path / f.file;
  if (f.keep == 0) {
    std::filesystem::remove(path);
  } else {
    std::filesystem::resize_file(path, f.keep);
  }
  const DemoRun run = RunDemo(data.path.string(), kEscAtOnce);
  const int code = f.keep == 0 ? 1 : 100;
  EXPECT_EQ(run.exitCode, code) << run.out << run.err;
  if (f.keep == 0) {
    EXPECT_EQ(run.out, "UseMem Error: File not found: \"" + f.file + "\"\r\n\r\n");
  } else {
    EXPECT_NE(run.err.find("\"" + f.file + "\""), std::string::npos) << run.err;
  }

  // The run is the reference run up to the failure, then its exit line.
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back(), "exit " + std::to_string(code));
  const std::vector<std::string> shown(run.trace.begin(), run.trace.end() - 1);
  ASSERT_LE(shown.size(), reference.trace.size());
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), reference.trace.begin()));
  EXPECT_EQ(SceneEventKinds(run.trace, f.scene).size(), static_cast<std::size_t>(f.eventsInScene));
  const std::vector<std::string> all = AllSceneLines();
  EXPECT_EQ(SceneLines(run.trace), std::vector<std::string>(all.begin(), all.begin() + f.scene))
      << "the scenes up to the failing one, and none after it";
}

INSTANTIATE_TEST_SUITE_P(EveryScene, EndToEndFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                           std::string name = "Scene" + std::to_string(info.param.scene) +
                                              (info.param.keep ? "Short" : "Missing");
                           for (char c : info.param.file)
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });
