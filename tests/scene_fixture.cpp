// SPDX-License-Identifier: MIT
#include "services/data_files.hpp"
#include "tests/scene_fixture.hpp"

#include <zlib.h>

#include "kernels/warp.hpp"
#include "machine/display.hpp"
#include "control/input_script.hpp"
#include "machine/display_events.hpp"
#include "outputs/trace.hpp"
#include "machine/keyboard.hpp"
#include "services/segment_pool.hpp"

std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed, int limit) {
  std::vector<std::uint8_t> out(size);
  unsigned x = seed;
  for (auto& b : out) {
    // Unsigned wrap-around is part of the generator. The byte comes from bit 16 upwards because
    // the lowest bits repeat soonest. Seed 1 gives x = 1103527590, x >> 16 = 16838 and a first
    // byte of 198, or 6 with a limit of 64. The limit must not be 0, as it is the divisor.
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>((x >> 16) % static_cast<unsigned>(limit));
  }
  return out;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length) {
  return static_cast<std::uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), data, static_cast<unsigned>(length)));
}

std::string SceneEventKinds(const std::vector<std::string>& trace, int scene) {
  // The closing space keeps scene 1 from matching a line of scene 10.
  const std::string start = "scene " + std::to_string(scene) + " ";
  std::string kinds;
  bool inside = false;
  for (const auto& line : trace) {
    const bool marker = line.rfind("scene ", 0) == 0 || line.rfind("exit ", 0) == 0;
    // Tested before the start line is recognised below, so the scene's own line neither ends the
    // scan nor adds a letter.
    if (inside && marker) break;
    if (inside) {
      const auto space = line.find(' ');
      if (space != std::string::npos && space + 1 < line.size()) kinds += line[space + 1];
    }
    if (line.rfind(start, 0) == 0) inside = true;
  }
  return kinds;
}

void SceneTest::SetUp() {
  // Copied before the first change, since TearDown puts this copy back.
  saved_ = Options();
  PlatformOptions& o = MutableOptions();
  o.headless = true;
  SetDataDirectory(dir.path.string());
  o.tracePath.clear();
  o.dumpDir.clear();
  o.input.clear();
  o.wavPath.clear();
  StartInputScript();
  KeyEvent(kOtherRelease);  // no Esc release left pending by an earlier test
  ResetPoolForTest();
}

void SceneTest::TearDown() {
  KeyEvent(kOtherRelease);
  ResetPoolForTest();
  MutableOptions() = saved_;
  SetDataDirectory(".");
}

void SceneTest::KeyAfterEvent(int n, std::uint8_t code) {
  // Event numbers start at 0: after 10 events, n = 1 gives 10, which is the next one.
  MutableOptions().input.push_back(ScriptedKey{DisplayEventCount() + n - 1, code});
}

void SceneTest::ReleaseEscAfterFrame(int n) { KeyAfterEvent(n, kEscRelease); }

void SceneTest::SetWarpPhases(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  Shared.WarpPhaseA = a;
  Shared.WarpPhaseB = b;
  Shared.WarpPhaseC = c;
}

bool SceneTest::PaletteIsBlack() {
  for (std::uint8_t v : DisplayPalette())
    if (v != 0) return false;
  return true;
}

bool SceneTest::PaletteIsWhite() {
  for (std::uint8_t v : DisplayPalette())
    if (v != 63) return false;
  return true;
}

std::vector<std::string> SceneTest::TraceOf(void (*scene)()) const {
  const std::string path = (dir.path / "scene-trace.txt").string();
  // EXPECT rather than ASSERT, which needs a function returning void; the scene therefore runs
  // even if this fails.
  EXPECT_TRUE(OpenTrace(path.c_str()));
  TraceLine("scene 0 test");
  scene();
  // The trace is closed before the file is read back, so that its last lines are there.
  CloseTrace(0);
  return ReadLines(path);
}
