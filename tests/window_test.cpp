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

// The X and GL libraries behind the window keep a few start-up allocations to the end of the
// process: a sanitizer build's leak check passes over them by the suppressions file. SDL loads
// the X and GL libraries at run time and unloads them again before the check, which leaves their
// allocations without a library to name; loaded from the start they stay named.
std::string PreloadedLibraries() {
  std::string list;
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64"})
    for (const char* lib : {"libX11.so.6", "libX11-xcb.so.1", "libXext.so.6", "libXcursor.so.1",
                            "libXi.so.6", "libXrandr.so.2", "libXss.so.1", "libXfixes.so.3",
                            "libxkbcommon.so.0", "libGL.so.1", "libGLX_mesa.so.0",
                            "dri/swrast_dri.so"}) {
      const auto path = std::filesystem::path(dir) / lib;
      if (!std::filesystem::exists(path)) continue;
      if (!list.empty()) list += ':';
      list += path.string();
    }
  return list;
}

const std::string kWindowEnv =
    "SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" +
    (std::filesystem::path(__FILE__).parent_path() / "lsan.supp").string() + " LD_PRELOAD='" +
    PreloadedLibraries() + "' ";
}  // namespace

TEST(Window, RunsTheSameFramesAsHeadless) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  // Esc released at once: every phase runs one frame, so the windowed run takes a moment.
  const std::string input = "0:esc-down,0:esc-up";
  const auto headless = RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", input,
                                        "--trace", (dir.path / "headless").string()});
  // A scale whose 4:3 height is not a whole multiple of the screen's: the blended path.
  const int code = Shell(kWindowEnv + "xvfb-run -a " + Quote(DEMO_BINARY) + " --scale 3 --data " +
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
  const int code = Shell(kWindowEnv + "BLASTER='A220 I5 D1 H5 T6' xvfb-run -a sh -c '" +
                         std::string(DEMO_BINARY) +
                         " --data " + DEMO_DATA_DIR + " --trace " + trace +
                         " >/dev/null 2>&1 & pid=$!; sleep 2; kill -TERM $pid; wait $pid'");
  EXPECT_EQ(code, 0);
  const auto lines = ReadLines(trace);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "exit 0");
  EXPECT_GT(lines.size(), 10u) << "the run was under way when the signal came";
}
