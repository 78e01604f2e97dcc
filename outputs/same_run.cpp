// SPDX-License-Identifier: MIT
#include "outputs/same_run.hpp"

#include "control/options.hpp"
#include "machine/keyboard.hpp"

std::vector<std::string> SameRunArguments() {
  const PlatformOptions& o = Options();
  std::vector<std::string> args{"/proc/self/exe", "--headless", "--data", o.dataDir};
  if (o.unpacedFree) args.push_back("--unpaced=free");
  std::string script;
  for (const ScriptedKey& key : o.input) {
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
