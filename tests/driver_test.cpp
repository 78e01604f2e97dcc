// SPDX-License-Identifier: MIT
// The program as its users and tools see it: options, exit codes, messages and the trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/process.hpp"

// Starts the real program as a child process for each check and judges it only from outside: exit
// code, captured output and error text, and the trace file read back after the run. The codes
// expected here are 2 for bad usage, 4 for no display, 1 for a missing data file or directory, 100
// for a file that is too short and 0 for success. Tests that need files make their own temporary
// directory, so they share no state. A trace or frame path is handed over as an option first and
// inspected once the process has ended.
TEST(Program, UsageErrorsAndHelp) {
  // The one line that matters, and where the rest is.
  const std::pair<const char*, const char*> bad[] = {
      {"--bogus", "demo: unknown option: --bogus\n"},
      {"--unpaced=sometimes", "demo: unknown option: --unpaced=sometimes\n"},
      {"--data", "demo: --data needs a value\n"},
      {"--keys=all", "demo: unknown option: --keys=all\n"}};
  for (const auto& [arg, line] : bad) {
    const auto r = RunDemoProcess({arg});
    EXPECT_EQ(r.exitCode, 2) << arg;
    // The whole error text is compared, so one extra warning line would fail the test.
    EXPECT_EQ(r.err, std::string(line) + "see --help\n");
  }
  const auto version = RunDemoProcess({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("LUMEN DRIFT [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
  // An input entry must say which way the key goes: "0:esc-down" is accepted in the trace test,
  // while a bare "3:esc" is a usage error.
  const auto r = RunDemoProcess({"--headless", "--input", "3:esc"});
  EXPECT_EQ(r.exitCode, 2);
  const auto help = RunDemoProcess({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  EXPECT_NE(help.out.find("\nkeys in the window:\n  Space, Pause "), std::string::npos) << help.out;
  // Here `at` is the start of a line and `end` its newline, so `end - at` is the length without
  // the newline: a line of exactly 80 characters passes.
  for (std::size_t at = 0, end; (end = help.out.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_LE(end - at, 80u) << help.out.substr(at, end - at);
  for (const char* key : {"Space, Pause", "Left, Right", "Page Up, Page Down", "Home", "Tab", "Q ",
                          "F11", "F12", "Esc", "--keys=demo"})
    EXPECT_NE(help.out.find(key), std::string::npos) << key;
}

TEST(Program, WithoutADisplayPointsToHeadless) {
  TempDir dir;
  // The three variables are emptied so that the desktop running the tests cannot lend its display.
  // The data directory is empty too, yet code 4 is expected rather than 1: the lack of a display
  // must be reported ahead of the missing palette.
  const auto r = RunDemoProcess({"--data", dir.path.string()},
                                {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(Program, FailurePathsEndWithTheirCodesAndStillTrace) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> greyCol;  // empty: the file is missing
    int code;
    const char* out;  // exact standard output
    const char* err;  // part of standard error
  };
  // The second case has 100 twice for unrelated reasons: the file holds 100 bytes, and 100 is the
  // exit code for a short file of whatever size.
  const Case cases[] = {
      {"missing palette", {}, 1, "UseMem Error: File not found: \"grey.col\"\r\n\r\n", ""},
      {"short palette", std::vector<std::uint8_t>(100), 100, "",
       "\"grey.col\" is too short: 768 bytes requested, it holds 100"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (!c.greyCol.empty()) dir.Write("grey.col", c.greyCol);
    const auto trace = dir.path / "trace";
    const auto r =
        RunDemoProcess({"--headless", "--data", dir.path.string(), "--trace", trace.string()});
    EXPECT_EQ(r.exitCode, c.code) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    // An empty `err` is found at position 0, so the missing-palette case asks nothing of standard
    // error.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
    const auto lines = ReadLines(trace);
    // Exactly two lines mean that the scene was entered but no display event was shown before the
    // failure.
    ASSERT_EQ(lines.size(), 2u) << c.what;
    EXPECT_EQ(lines[0], "scene 1 SceneFx");
    EXPECT_EQ(lines[1], "exit " + std::to_string(c.code));
  }
}

TEST(Program, TraceRecordsScenesEventsAndExit) {
  TempDir dir;
  const auto trace = dir.path / "trace";
  const auto frames = dir.path / "frames";
  std::filesystem::create_directory(frames);
  // Esc released after the first event: every phase runs a single frame.
  const auto r = RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--trace", trace.string(),
                                 "--input", "0:esc-down,0:esc-up", "--dump-frames", frames.string(),
                                 "--dump-events", "1-2"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const auto lines = ReadLines(trace);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "scene 1 SceneFx");
  EXPECT_EQ(lines.back(), "exit 0");
  // An event line holds its number, its kind (R or U), then the CRC of the screen and that of the
  // palette.
  const std::regex event("^([0-9]+) ([RU]) [0-9a-f]{8} [0-9a-f]{8}$");
  // Scenes not yet in the program are skipped; the others keep their place in the sequence.
  const char* names[] = {"SceneFx",  "SceneMix",     "SceneGlass", "SceneTunnel",
                         "SceneOma", "SceneOmaWarp", "SceneEnd"};
  // Event numbers start at 0 and run on across scene lines, so this is not reset when a scene
  // begins.
  long expected = 0;
  int scene = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::smatch m;
    if (lines[i].rfind("scene ", 0) == 0) {
      // The search only moves forward. After scene 1, "scene 3 SceneGlass" takes `next` from 1 to
      // 2 and sets `scene` to 3; a repeated or earlier scene finds no match, and `next` reaches 7.
      int next = scene;
      while (next < 7 && lines[i] != "scene " + std::to_string(next + 1) + " " + names[next])
        ++next;
      EXPECT_LT(next, 7) << lines[i] << " out of order after scene " << scene;
      scene = next + 1;
      continue;
    }
    ASSERT_TRUE(std::regex_match(lines[i], m, event)) << lines[i];
    EXPECT_EQ(std::stol(m[1]), expected++);
  }
  EXPECT_EQ(lines[1].substr(lines[1].size() - 8), "f5a0f415") << "all-black palette first";
  for (const char* name : {"000001.png", "000002.png"}) {
    std::ifstream png(frames / name, std::ios::binary);
    // Zeroed so that a missing or empty file compares unequal to "PNG" instead of reading
    // indeterminate bytes.
    char sig[8] = {};
    png.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG") << name;
  }
  // The range 1-2 includes both ends and files are named by event number, so events 0 and 3 must
  // leave none.
  EXPECT_FALSE(std::filesystem::exists(frames / "000000.png"));
  EXPECT_FALSE(std::filesystem::exists(frames / "000003.png"));
}

TEST(Program, DataNotFoundNamesWhereItLookedAndTheGeneratedSet) {
  TempDir dir;
  dir.Write("file", {1});
  // From the build directory the generated set is "data".
  const std::filesystem::path generated = DEMO_DATA_DIR;
  ProcessControl inBuild;
  // Relative paths start here, which is why the hint can say just "data".
  inBuild.workingDir = generated.parent_path().string();
  const std::string hint = "; the generated data set is in data: run with --data data\n";
  const std::string notFound = "UseMem Error: File not found: \"grey.col\"\r\n\r\n";
  // After a data file that ends the run, the way to see all that is wrong with the set at once.
  const std::string checkData = "demo: run with --check-data to see every file at once\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string out, err;
  };
  const std::string d = dir.path.string();
  // Only the first two cases get as far as looking for a file, so only they expect the not-found
  // text and the --check-data advice.
  const Case cases[] = {
      {"empty directory",
       {"--data", d},
       {},
       notFound,
       "demo: looked for it in \"" + d + "\"" + hint + checkData},
      {"the current directory",
       {},
       {},
       notFound,
       "demo: looked for it in the current directory (" + inBuild.workingDir + ")" + hint +
           checkData},
      // Reported as what it is, before the sound system is set up for the card.
      {"missing directory",
       {"--data", d + "/none"},
       {"BLASTER=A220 I5 D1 H5 T6"},
       "",
       "demo: the data directory \"" + d + "/none\" does not exist" + hint},
      {"a file",
       {"--data", d + "/file"},
       {},
       "",
       "demo: the data directory \"" + d + "/file\" is not a directory" + hint},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunDemoProcess(args, c.env, inBuild);
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}
