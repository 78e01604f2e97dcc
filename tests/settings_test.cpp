// SPDX-License-Identifier: MIT
// The installed program's settings file: what it may hold, each kind of bad entry, where it is
// looked for, that the command line wins, and that only runs in the window read it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/options.hpp"
#include "control/settings.hpp"
#include "tests/process.hpp"

namespace fs = std::filesystem;

namespace {
// Tail shared by the unknown-key messages, kept in one place because the cases below compare whole
// error strings.
const char* const kKeysHint = " (the keys are scale, aspect, fullscreen and volume)";

// Creates the parent directories first, since opening a stream does not. Any earlier content is
// replaced, and the temporary stream closes at the end of its statement, so the text is on disk
// before a caller reads it.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The options a command line gives after the installed program's settings step.
PlatformOptions OptionsAfterSettings(std::vector<std::string> args) {
  // The pointers refer to the strings in `args`, which is taken by value and so outlives both
  // calls that read argv. The count is taken before the closing null pointer is added, as for a
  // real main().
  std::vector<char*> argv{const_cast<char*>("lumen-drift")};
  for (auto& a : args) argv.push_back(a.data());
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  // Starts from built-in defaults, so one call's settings cannot show up in the next. The settings
  // step has to run before ParseOptions, so that an option on the command line replaces the file's
  // value.
  SetOptionDefaults(PlatformOptions{});
  UseSettingsForWindowRuns(argc, argv.data());
  ParseOptions(argc, argv.data());
  // Copies the outcome before the defaults are put back; reading Options() after the reset would
  // not be sure to give this command line's values.
  PlatformOptions result = Options();
  SetOptionDefaults(PlatformOptions{});
  return result;
}
}  // namespace

TEST(Settings, EveryKeyWithCommentsBlankLinesAndSpacing) {
  // One text covers the accepted layouts together: CRLF and LF line ends, tabs and spaces around
  // keys and values, an indented comment, and a last line without a newline.
  WindowSettings s;
  std::string error;
  ASSERT_TRUE(
      ParseSettings("# the window\n\n  scale = 3\r\naspect=square\n\tfullscreen =  yes \n"
                    "   # half as loud\nvolume = 50",
                    s, error))
      << error;
  EXPECT_EQ(s.scale, 3);
  EXPECT_EQ(s.squarePixels, true);
  EXPECT_EQ(s.fullscreen, true);
  EXPECT_EQ(s.volume, 50);
  // The same object is parsed into again, now with the other spelling of each choice and with the
  // limits of the numbers: volume 0 and scale 16.
  ASSERT_TRUE(
      ParseSettings("aspect = 4:3\nfullscreen = false\nvolume = 0\nscale = 16\n", s, error));
  EXPECT_EQ(s.squarePixels, false);
  EXPECT_EQ(s.fullscreen, false);
  EXPECT_EQ(s.volume, 0);
  EXPECT_EQ(s.scale, 16);
  // `s` still holds four values from the parse before. A text that sets nothing must leave them
  // all unset, so parsing replaces the old contents instead of merging into them.
  ASSERT_TRUE(ParseSettings("\n# nothing set\n", s, error));
  EXPECT_FALSE(s.scale || s.squarePixels || s.fullscreen || s.volume);
  // A UTF-8 byte order mark before the first line, as some editors write it.
  ASSERT_TRUE(ParseSettings("\xEF\xBB\xBFscale = 2\n", s, error)) << error;
  EXPECT_EQ(s.scale, 2);
}

TEST(Settings, EachKindOfBadEntryNamesItsLine) {
  const struct {
    std::string text, error;
  } cases[] = {
      {"scale 3\n", "1: \"scale 3\" is not a key = value entry"},
      {"# fine\n\n= 3\n", "3: an entry without a key"},
      {"scale =\n", "1: \"scale\" has no value"},
      {"scael = 3\n", std::string("1: unknown key \"scael\"") + kKeysHint},
      {"Scale = 3\n", std::string("1: unknown key \"Scale\"") + kKeysHint},
      {"scale = 0\n", "1: scale \"0\" is not a whole number from 1 to 16"},
      {"scale = 17\n", "1: scale \"17\" is not a whole number from 1 to 16"},
      {"scale = 2.5\n", "1: scale \"2.5\" is not a whole number from 1 to 16"},
      {"scale = -1\n", "1: scale \"-1\" is not a whole number from 1 to 16"},
      {"scale = 3 # large\n", "1: scale \"3 # large\" is not a whole number from 1 to 16"},
      {"aspect = 16:9\n", "1: aspect \"16:9\" is neither 4:3 nor square"},
      {"fullscreen = maybe\n", "1: fullscreen \"maybe\" is neither yes nor no"},
      {"volume = 101\n", "1: volume \"101\" is not a whole number from 0 to 100"},
      {"volume = 00000050\n", "1: volume \"00000050\" is not a whole number from 0 to 100"},
      {"scale = 2\naspect = square\nscale = 3\n", "3: \"scale\" is given twice"},
      {std::string("scale = 2\nvol\0ume = 3\n", 22), "2: not a line of text"},
      // The user's own text is shown tamed: no terminal controls, no endless line, and every
      // byte that is not plain text escaped (the byte order mark only at the file's start).
      {"aspect = \x1b[2J\n", "1: aspect \"\\x1b[2J\" is neither 4:3 nor square"},
      {"aspect = \"w\\\xc3\xa9\"\n",
       "1: aspect \"\\\"w\\\\\\xc3\\xa9\\\"\" is neither 4:3 nor square"},
      {"\xEF\xBB\xBFscael = 3\n", std::string("1: unknown key \"scael\"") + kKeysHint},
      {"scale = 2\n\xEF\xBB\xBF"
       "aspect = 4:3\n",
       std::string("2: unknown key \"\\xef\\xbb\\xbfaspect\"") + kKeysHint},
      {"aspect = " + std::string(50, 'w') + "\n",
       "1: aspect \"" + std::string(40, 'w') + "...\" is neither 4:3 nor square"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so neither a value nor a message from an earlier entry can satisfy the
    // checks.
    WindowSettings s;
    std::string error;
    EXPECT_FALSE(ParseSettings(c.text, s, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(Settings, TheFileIsLookedForInTheUsersConfigDirectory) {
  // An absolute XDG_CONFIG_HOME wins. When it is unset, empty or relative, the path falls back to
  // .config under HOME, and with HOME unset or empty as well the result is an empty path.
  const struct {
    const char *config, *home, *path;  // nullptr: unset
  } cases[] = {
      {"/cfg", "/home/u", "/cfg/lumen-drift/lumen-drift.conf"},
      {"", "/home/u", "/home/u/.config/lumen-drift/lumen-drift.conf"},
      {nullptr, "/home/u", "/home/u/.config/lumen-drift/lumen-drift.conf"},
      {"relative/cfg", "/home/u", "/home/u/.config/lumen-drift/lumen-drift.conf"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    // An unset variable and an empty one are separate cases, so a null pointer removes the
    // variable instead of setting it to "". The changes last beyond this test, so a later test
    // that depends on the directory has to set it itself.
    c.config ? setenv("XDG_CONFIG_HOME", c.config, 1) : unsetenv("XDG_CONFIG_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(SettingsPath(), c.path) << (c.config ? c.config : "(unset)");
  }
}

TEST(Settings, ReadingTheFile) {
  TempDir dir;
  const std::string conf = (dir.path / "lumen-drift.conf").string();
  WindowSettings s;
  std::string error;
  EXPECT_TRUE(ReadSettingsFile(conf, s, error)) << "a missing file is no settings: " << error;
  EXPECT_FALSE(s.scale);

  WriteText(conf, "# mine\nscale = 2\nfullscreen = sometimes\n");
  EXPECT_FALSE(ReadSettingsFile(conf, s, error));
  EXPECT_EQ(error, conf + ":3: fullscreen \"sometimes\" is neither yes nor no");

  // The content is a single long comment, which is valid as settings text, so only the size of
  // 70000 bytes can cause the refusal.
  WriteText(conf, std::string(70000, '#'));
  EXPECT_FALSE(ReadSettingsFile(conf, s, error));
  EXPECT_EQ(error, conf + ": larger than a settings file (65536 bytes at most)");

  // The file has to go first, because a directory cannot be created under a name that is still in
  // use.
  fs::remove(conf);
  fs::create_directory(conf);
  EXPECT_FALSE(ReadSettingsFile(conf, s, error));
  EXPECT_EQ(error, conf + ": not a regular file");
}

TEST(Settings, TheCommandLineWinsAndOnlyWindowRunsReadThem) {
  TempDir dir;
  setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
  WriteText(dir.path / "lumen-drift" / "lumen-drift.conf",
            "scale = 3\naspect = square\nfullscreen = yes\nvolume = 40\n");

  // No arguments means a run in the window, so all four values come from the file.
  const PlatformOptions plain = OptionsAfterSettings({});
  EXPECT_EQ(plain.scale, 3);
  EXPECT_TRUE(plain.squarePixels);
  EXPECT_TRUE(plain.fullscreen);
  EXPECT_EQ(plain.volume, 40);

  // Three options are given and replace the file's values, covering both the separate and the =
  // form. Volume is not given, so the file's 40 stays: the command line wins key by key, not as a
  // whole.
  const PlatformOptions given =
      OptionsAfterSettings({"--scale", "2", "--aspect=4:3", "--windowed"});
  EXPECT_EQ(given.scale, 2);
  EXPECT_FALSE(given.squarePixels);
  EXPECT_FALSE(given.fullscreen);
  EXPECT_EQ(given.volume, 40);

  // None of these runs opens the window, so the file is passed over although it is still in place,
  // and the built-in values remain: scale 0 and volume 100.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--headless"}, {"--record", (dir.path / "capture/").string()}, {"--sound-config"}}) {
    const PlatformOptions none = OptionsAfterSettings(args);
    EXPECT_EQ(none.scale, 0) << args[0];
    EXPECT_FALSE(none.squarePixels || none.fullscreen) << args[0];
    EXPECT_EQ(none.volume, 100) << args[0];
  }
}

// The installed program itself: a bad entry ends a window run with one line naming the file and
// line before any window opens; headless runs and captures never look at the file.
TEST(Settings, InstalledProgramStopsOnABadEntryOnlyInTheWindow) {
  TempDir dir;
  const fs::path conf = dir.path / "lumen-drift" / "lumen-drift.conf";
  WriteText(conf, "scale = 2\naspect = wide\n");
  const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir.path.string(), "BLASTER=", "GUS="};
  ProcessControl control;
  control.program = LUMEN_DRIFT_BINARY;
  control.workingDir = dir.path.string();

  // Without --headless or --record this counts as a window run. The complaint goes to standard
  // error alone, with exit code 2, and standard output stays empty.
  const ProcessResult window = RunDemoProcess({"--data", DEMO_DATA_DIR}, env, control);
  EXPECT_EQ(window.exitCode, 2);
  EXPECT_EQ(window.err,
            "lumen-drift: " + conf.string() + ":2: aspect \"wide\" is neither 4:3 nor square\n");
  EXPECT_EQ(window.out, "");

  // Esc released after the first display event: every phase ends at its first frame.
  const std::string quick = "0:esc-down,0:esc-up";
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--headless", "--input", quick},
                                             {"--record", (dir.path / "capture/").string(),
                                              "--input", quick, "--record-events", "0-2"}}) {
    std::vector<std::string> all = {"--data", DEMO_DATA_DIR};
    all.insert(all.end(), args.begin(), args.end());
    // The same environment still leads to the file with the bad entry, so exit code 0 shows that
    // these runs did not stop on it.
    const ProcessResult r = RunDemoProcess(all, env, control);
    EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
  }
}
