// SPDX-License-Identifier: MIT
#pragma once
// The command line of this program run again on the same input, headless and with no outputs:
// the same data, the same pacing of the unpaced phases and the same keys after the same events,
// so that it computes exactly the display events of this run (the progress bar's counting run,
// the segments of a video capture).
#include <string>
#include <vector>

#include "base/keys.hpp"

// What makes a run this run; told once at start-up.
struct SameRun {
  std::string dataDir = ".";
  bool unpacedFree = false;
  std::vector<ScriptedKey> keys;  // the input script's
};
void SetSameRun(const SameRun& run);

// The program's path and the options that make its run this run; the caller adds the outputs.
std::vector<std::string> SameRunArguments();
