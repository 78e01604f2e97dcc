// SPDX-License-Identifier: MIT
#pragma once
// The platform's command line. The demo itself takes no arguments; these only choose how it is
// shown, recorded and driven.
#include <cstdint>
#include <string>
#include <vector>

#include "base/keys.hpp"
#include "outputs/capture.hpp"

struct PlatformOptions {
  std::string dataDir = ".";
  bool headless = false;
  std::string tracePath;
  std::vector<ScriptedKey> input;
  std::string dumpDir;
  std::int64_t dumpFrom = 0;
  std::int64_t dumpTo = -1;  // -1: to the end
  bool unpacedFree = false;
  bool soundConfig = false;
  bool checkData = false;    // --check-data: check the data directory instead of running
  std::string checkDataDir;  // the directory it names; empty: the run's data directory
  std::string wavPath;
  int scale = 0;              // window scale N (N x 320 wide); 0: the largest that fits the desktop
  bool squarePixels = false;  // --aspect=square instead of 4:3
  bool fullscreen = false;    // --fullscreen; --windowed turns it off again
  std::string timingPath;     // --timing FILE
  bool soundAuto = false;  // --sound=auto: the run command's default card, silent without a device
  int startScene = 0;      // 1..7, 0: not given
  std::int64_t startEvent = -1;  // -1: not given
  std::string recordPath;        // --record FILE or DIR/
  std::string recordQuality = "high";
  std::int64_t recordFrom = 0;
  std::int64_t recordTo = -1;  // -1: to the end
  // The player's starting volume in percent: 100, or the settings file's `volume` in the
  // installed program's window runs. The player's volume control starts from it.
  int volume = 100;
  bool keysToDemo = false;  // --keys=demo: every key reaches the demo's keyboard port
  int speedShift = 0;       // --speed X: X = 2 to the power of this, -3 (1/8) to 1 (2)
};

inline constexpr int kMaxScale = 16;

const PlatformOptions& Options();
PlatformOptions& MutableOptions();

// What ParseOptions starts from before the command line (the built-in defaults until set).
void SetOptionDefaults(const PlatformOptions& base);

// Parses argv. An unknown or malformed option ends the program with exit code 2 and one line
// (then "see --help"); --help prints the usage and --version the name and version, and exit 0.
void ParseOptions(int argc, char** argv);
// Parses an input script ("K:esc-down,K:esc-up,K:other"); false if malformed.
bool ParseInputScript(const std::string& text, std::vector<ScriptedKey>& out);
// The usage that --help prints: the program's name, the options and the keys, from the tables
// that also make the manual page.
std::string UsageText();
