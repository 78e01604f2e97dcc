// SPDX-License-Identifier: MIT
// The installed program, lumen-drift: the same demo, set up the way ./run-demo sets up the build
// tree's. It plays the data set installed beside it (PREFIX/games/lumen-drift reads
// PREFIX/share/games/lumen-drift, wherever PREFIX is) from any directory, and the music on the
// default card of --sound=auto. Both come before the user's own arguments, so --data DIR on the
// command line wins, and BLASTER or GUS (set empty for silence) are read as always. A run in the
// window also takes the user's settings file as its defaults.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/program_name.hpp"
#include "control/settings.hpp"
#include "driver/program.hpp"
#include "services/data_files.hpp"

namespace {
// Where the data set lies relative to the program, and where it lies when the program cannot
// tell where it is itself (no /proc): both given by the build from the install layout.
constexpr const char* kDataFromProgram = DEMO_DATA_FROM_BINDIR;
constexpr const char* kDataFallback = DEMO_INSTALLED_DATA_DIR;

std::string InstalledDataDir() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return kDataFallback;
  return (self.parent_path() / kDataFromProgram).lexically_normal().string();
}
}  // namespace

int main(int argc, char** argv) {
  SetProgramName("lumen-drift");
  std::string dataDir = InstalledDataDir();
  SetOwnDataSet(dataDir, true);
  std::string dataOption = "--data", soundOption = "--sound=auto";
  std::vector<char*> args{argv[0], dataOption.data(), dataDir.data(), soundOption.data()};
  args.insert(args.end(), argv + 1, argv + argc);
  const int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  UseSettingsForWindowRuns(count, args.data());
  RunProgram(count, args.data());
}
