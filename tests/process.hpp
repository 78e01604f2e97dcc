// SPDX-License-Identifier: MIT
#pragma once
// Runs the demo program as a child process and collects what it printed and how it ended.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// True in a build under AddressSanitizer, whose programs neither keep to a 70 Hz clock nor to
// their own memory figures.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizerBuild = true;
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif

struct ProcessResult {
  int exitCode = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
  bool timedOut = false;   // killed after the control's time limit
  int msAfterSignal = -1;  // how long it ran on after the control's signal, when one was sent
  long peakRssKiB = 0;     // the child's largest resident set
};

// What the test does to the child besides starting it.
struct ProcessControl {
  int signalAfterMs = -1;        // send `signal` this long after the start (-1: never)
  std::string signalWhenExists;  // or as soon as this file exists
  int signal = 15;               // SIGTERM
  int timeLimitMs =
      300000;  // killed (SIGKILL) after this long: a net for a hang, never a speed check
  std::uint64_t fileSizeLimit = 0;  // RLIMIT_FSIZE of the child as `ulimit -f` sets it, 0: none
  int descriptorsLeft = -1;     // RLIMIT_NOFILE of the child: this many free above those it starts
                                // with (its loader takes one while the program starts); -1: none
  std::string workingDir;       // empty: the test's own
  bool asOrdinaryUser = false;  // when the test runs as root: the child runs as nobody
  std::string program;          // empty: build/demo
  bool stdoutWithoutReader = false;   // standard output is a pipe whose reader has gone
  std::vector<std::string> emptyEnv;  // variables set, but to the empty string
};

// Runs the demo with these arguments; `env` entries ("NAME=value") are added to a clean copy of
// the environment, and entries "NAME=" with nothing after remove NAME.
ProcessResult RunDemoProcess(const std::vector<std::string>& args,
                             const std::vector<std::string>& env = {},
                             const ProcessControl& control = {});

// A fresh, empty directory under the system's temporary directory, removed when destroyed.
struct TempDir {
  std::filesystem::path path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::string Read(const std::string& name) const;
};

// Copies these files from the generated data set into `dir`.
void CopyDataFiles(const TempDir& dir, const std::vector<std::string>& names);
// The names of the generated data set's files (its hidden completion mark left out).
std::vector<std::string> DataSetNames();
// A file's whole contents.
std::string FileText(const std::filesystem::path& path);

// The lines of a trace file.
std::vector<std::string> ReadLines(const std::filesystem::path& path);

// Environment assignments ("NAME=value ...", for a shell command line) under which a window run
// of a sanitizer build keeps its leak check: the start-up allocations of the X and GL libraries
// are suppressed by tests/lsan.supp.
std::string WindowLeakCheckEnv();

// "xvfb-run -a -n N env LEAKCHECK... ": the command that follows runs under a virtual X server
// with the leak-check settings above. The server number starts from one of this process's own
// (window tests run in parallel, and two xvfb-run -a from the same number race for a display),
// and the settings reach only that command, not xvfb-run's own helpers (the X server, xauth, rm).
std::string XvfbRun();
// The same with arguments for the X server ("-s '-screen 0 1920x1080x24'").
std::string XvfbRun(const std::string& serverArgs);
