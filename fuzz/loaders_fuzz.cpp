// SPDX-License-Identifier: MIT
// The loaders through a data directory holding the fuzzer's bytes under a name of any letter
// case: what LoadRaw and LoadPalette bring in is the file's first bytes, and a file too short
// ends the program through its documented exit.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fuzz/fuzz_support.hpp"
#include "machine/display.hpp"
#include "base/lifecycle.hpp"
#include "control/options.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"

namespace fs = std::filesystem;

namespace {
// The data directory of this process, made once.
const fs::path& Dir() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("loaders-fuzz-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// The name the file is written under: the one asked for with its letters' case flipped as the
// input says.
std::string Variant(const std::string& name, std::uint32_t flips) {
  std::string out = name;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (flips >> (i % 32) & 1)
      out[i] =
          static_cast<char>(std::isupper(out[i]) ? std::tolower(out[i]) : std::toupper(out[i]));
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetExitHandler(ThrowProgramEnded);
  MutableOptions().headless = true;
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  for (const auto& e : fs::directory_iterator(Dir())) fs::remove_all(e.path());
  const bool palette = in.ConsumeBool();
  const std::string name = palette ? "grey.col" : "oma128.RAW";
  const auto request = in.ConsumeIntegralInRange<std::uint16_t>(1, 65535);
  const std::string stored = Variant(name, in.ConsumeIntegral<std::uint32_t>());
  const std::vector<std::uint8_t> bytes = in.ConsumeRemainingBytes<std::uint8_t>();
  std::ofstream(Dir() / stored, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Set again for each input: a run lists its data directory once, and this one is new.
  SetDataDirectory(Dir().string());
  ResetPoolForTest();
  const std::uint16_t handle = GetSeg(request);
  const std::size_t wanted = palette ? 768 : request;
  try {
    if (palette) {
      LoadPalette(name);
      for (std::size_t i = 0; i < 768; ++i)
        if (DisplayPalette()[i] != (bytes[i] & 63)) std::abort();
    } else {
      LoadRaw(handle, request, name);
      for (std::size_t i = 0; i < request; ++i)
        if (Seg(handle)[static_cast<std::uint16_t>(i)] != bytes[i]) std::abort();
    }
    if (bytes.size() < wanted) std::abort();  // a short file must not load
  } catch (const ProgramEnded& end) {
    CheckDocumentedExit(end, {100});
    if (bytes.size() >= wanted) std::abort();  // a long enough file must load
  }
  ResetPoolForTest();
  return 0;
}
