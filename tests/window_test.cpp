// SPDX-License-Identifier: MIT
// The window backend under a virtual X server: it must behave exactly like the headless one,
// and end cleanly when told to.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "tests/process.hpp"

namespace {
bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

const std::string kWindowEnv = "SDL_AUDIODRIVER=dummy ";
}  // namespace

TEST(Window, RunsTheSameFramesAsHeadless) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  // Esc released at once: every phase runs one frame, so the windowed run takes a moment.
  const std::string input = "0:esc-down,0:esc-up";
  const auto headless = RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", input,
                                        "--trace", (dir.path / "headless").string()});
  // A scale whose 4:3 height is not a whole multiple of the screen's: the blended path.
  const int code = Shell(kWindowEnv + XvfbRun() + Quote(DEMO_BINARY) + " --scale 3 --data " +
                         Quote(DEMO_DATA_DIR) + " --input " + input + " --trace " +
                         Quote((dir.path / "window").string()) + " >/dev/null 2>&1");
  EXPECT_EQ(code, headless.exitCode);
  const auto a = ReadLines(dir.path / "headless"), b = ReadLines(dir.path / "window");
  ASSERT_GT(a.size(), 3u);
  EXPECT_EQ(a, b);
}

TEST(Window, TerminationSignalEndsCleanly) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  const std::string trace = (dir.path / "trace").string();
  // With a card described, the music plays on SDL's silent device and must stop with the signal.
  const int code = Shell(kWindowEnv + "BLASTER='A220 I5 D1 H5 T6' " + XvfbRun() + "sh -c '" +
                         std::string(DEMO_BINARY) + " --data " + DEMO_DATA_DIR + " --trace " +
                         trace + " >/dev/null 2>&1 & pid=$!; sleep 2; kill -TERM $pid; wait $pid'");
  EXPECT_EQ(code, 0);
  const auto lines = ReadLines(trace);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "exit 0");
  EXPECT_GT(lines.size(), 10u) << "the run was under way when the signal came";
}
