// SPDX-License-Identifier: MIT
// The whole program, headless and in-process, on a data directory built from the fuzzer's bytes:
// each file of the generated data set is kept, left out, cut short, zeroed, set to one value
// throughout or patched, so palettes hold values above 63, textures are all zeros and files end
// early. The input runs the whole program or one scene alone. A run ends only through a
// documented exit: 0, 1 (a file not found), 3 (a sound failure, when a card is described) or 100
// (a file too short), and takes a bounded number of frames; a scene gives back its buffers.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "driver/scenes.hpp"
#include "driver/sequence.hpp"
#include "fuzz/fuzz_support.hpp"
#include "kernels/warp.hpp"
#include "machine/display.hpp"
#include "control/input_script.hpp"
#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"
#include "machine/machine_settings.hpp"
#include "base/lifecycle.hpp"
#include "control/options.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"

namespace fs = std::filesystem;

namespace {
// The generated data set, read once: name and contents.
const std::map<std::string, std::vector<std::uint8_t>>& DataSet() {
  static const auto set = [] {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& e : fs::directory_iterator(DEMO_DATA_DIR)) {
      if (!e.is_regular_file() || e.path().filename().string()[0] == '.') continue;
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()] =
          std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  }();
  return set;
}

const fs::path& Dir() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("run-fuzz-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::vector<std::uint8_t> Mutated(FuzzedDataProvider& in, std::vector<std::uint8_t> bytes,
                                  bool& present) {
  present = true;
  switch (in.ConsumeIntegralInRange(0, 9)) {
    case 4:
      present = false;
      break;
    case 5:  // ends early
      bytes.resize(in.ConsumeIntegralInRange<std::size_t>(0, bytes.size()));
      break;
    case 6:
      std::fill(bytes.begin(), bytes.end(), 0);
      break;
    case 7:  // one value throughout (palettes above 63, textures of one colour)
      std::fill(bytes.begin(), bytes.end(), in.ConsumeIntegral<std::uint8_t>());
      break;
    case 8: {  // patched with the input's bytes
      const auto at = in.ConsumeIntegralInRange<std::size_t>(0, bytes.size());
      const auto patch = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 1024));
      for (std::size_t i = 0; i < patch.size() && at + i < bytes.size(); ++i)
        bytes[at + i] = patch[i];
      break;
    }
    case 9:  // longer than read
      bytes.resize(bytes.size() + in.ConsumeIntegralInRange<std::size_t>(0, 4096), 0xFF);
      break;
    default:
      break;
  }
  return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetExitHandler(ThrowProgramEnded);
  StartInputScript();
  std::freopen("/dev/null", "w", stdout);
  unsetenv("BLASTER");
  unsetenv("GUS");
  DataSet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  for (const auto& e : fs::directory_iterator(Dir())) fs::remove_all(e.path());
  PlatformOptions& o = MutableOptions();
  o = PlatformOptions{};
  o.headless = true;
  o.unpacedFree = true;
  SetMachineSettings({.unpacedFree = true});
  SetDataDirectory(Dir().string());
  // Esc released early keeps every phase short: the run's length is bounded by the input.
  const auto escAfter = in.ConsumeIntegralInRange<std::int64_t>(0, 40);
  // Scripted keys count display events over the process's whole life.
  const std::int64_t eventsBefore = DisplayEventCount();
  o.input = {{eventsBefore + escAfter, kEscPress}, {eventsBefore + escAfter, kEscRelease}};
  const bool card = in.ConsumeIntegralInRange(0, 7) == 0;
  // 0: the whole program; 1 to 7: that scene alone, from whatever state the last run left.
  const int scene = in.ConsumeIntegralInRange(0, kSceneCount);
  if (card) setenv("GUS", "220,1,1,7,7", 1);
  for (const auto& [name, bytes] : DataSet()) {
    bool present = true;
    const auto file = Mutated(in, bytes, present);
    if (!present) continue;
    std::ofstream(Dir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  // The program-wide state a process starts with.
  ResetPoolForTest();
  KeyEvent(kOtherRelease);
  Shared.WarpPhaseA = Shared.WarpPhaseB = Shared.WarpPhaseC = 0;
  Shared.WarpCut = 140;
  try {
    if (scene == 0) RunDemo();
    SetVideoMode(kGraphicsMode);
    // The pool checks that the scene gives back every buffer it takes, in order.
    RunScene(scene, SceneSequence()[scene - 1]);
    EndProgram(ExitCode::kSuccess);
  } catch (const ProgramEnded& end) {
    CheckDocumentedExit(end, card ? std::initializer_list<int>{0, 1, 3, 100}
                                  : std::initializer_list<int>{0, 1, 100});
  }
  unsetenv("GUS");
  // Every phase tests Esc or has a fixed budget: a run with Esc released stays short.
  if (DisplayEventCount() - eventsBefore > 40 + 2000) std::abort();
  ResetPoolForTest();
  return 0;
}
