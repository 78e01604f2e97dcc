// SPDX-License-Identifier: MIT
#pragma once
// The program's exit codes, one for each row of the README's table of exit codes.

enum class ExitCode : int {
  kSuccess = 0,        // the demo ran to its end, the window was closed, or it was interrupted
  kUseMemError = 1,    // a data file could not be opened, or no buffer could be had
  kUsage = 2,          // an unknown or malformed option, or an output the run cannot start
  kSoundFailure = 3,   // the sound system failed
  kNoWindow = 4,       // no window could be opened
  kOutputFailure = 5,  // an output could not be written, or a capture range held no event
  kNoEncoder = 6,      // a video capture could not be encoded
  kShortRead = 100,    // a data file is shorter than the demo reads from it
};

constexpr int ExitStatus(ExitCode code) { return static_cast<int>(code); }
