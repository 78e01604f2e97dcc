#pragma once
// The platform's command line. The demo itself takes no arguments; these only choose how it is
// shown, recorded and driven.
#include <cstdint>
#include <string>
#include <vector>

struct ScriptedKey {
  std::int64_t afterEvent;  // the key takes effect right after this display event is recorded
  std::uint8_t code;
};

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
  std::string wavPath;
};

const PlatformOptions& Options();
PlatformOptions& MutableOptions();

// Parses argv. Prints the usage and exits 2 on an unknown option; --help prints it and exits 0.
void ParseOptions(int argc, char** argv);
// Parses an input script ("K:esc-down,K:esc-up,K:other"); false if malformed.
bool ParseInputScript(const std::string& text, std::vector<ScriptedKey>& out);
const char* UsageText();
