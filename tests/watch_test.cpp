// Watching and capturing: the timing file, screenshots, seeking and capture, as their users see
// them from outside the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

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
