// SPDX-License-Identifier: MIT
#include "outputs/same_run.hpp"

#include "machine/keyboard.hpp"

namespace {
// What SetSameRun was told at start-up.
SameRun run;
}  // namespace

void SetSameRun(const SameRun& r) { run = r; }

std::vector<std::string> SameRunArguments() {
  std::vector<std::string> args{"/proc/self/exe", "--headless", "--data", run.dataDir};
  if (run.unpacedFree) args.push_back("--unpaced=free");
  std::string script;
  for (const ScriptedKey& key : run.keys) {
    // F12 is the same key event there, without the screenshot.
    const char* name = key.code == kEscPress     ? "esc-down"
                       : key.code == kEscRelease ? "esc-up"
                                                 : "other";
    if (!script.empty()) script += ',';
    script += std::to_string(key.afterEvent);
    script += ':';
    script += name;
  }
  if (!script.empty()) args.insert(args.end(), {"--input", script});
  return args;
}
