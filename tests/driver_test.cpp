// The program as its users and tools see it: options, exit codes, messages and the trace.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/process.hpp"

TEST(Program, UsageErrorsAndHelp) {
  for (const char* bad : {"--bogus", "--unpaced=sometimes", "--data", "--dump-events"}) {
    const auto r = RunDemoProcess({bad});
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_NE(r.err.find("usage: demo"), std::string::npos) << bad;
  }
  const auto r = RunDemoProcess({"--headless", "--input", "3:esc"});
  EXPECT_EQ(r.exitCode, 2);
  const auto help = RunDemoProcess({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST(Program, WithoutADisplayPointsToHeadless) {
  TempDir dir;
  const auto r = RunDemoProcess({"--data", dir.path.string()},
                                {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}
