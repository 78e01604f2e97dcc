/*
 * Starts the platform and brings the program to an orderly end. Signals and RequestQuit only set a
 * flag; CheckQuitRequest, called from ordinary code, turns it into ProgramExit, which runs the
 * shutdown hooks, last added first, before the process exits.
 */
#include "platform/lifecycle.hpp"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/events.hpp"
#include "platform/options.hpp"

namespace {
std::vector<void (*)()>& Hooks() {
  // Built on first use, so a hook can be added even during static initialisation.
  static std::vector<void (*)()> hooks;
  return hooks;
}
bool hooksRun = false;
std::atomic<bool> quitRequested{false};
bool exiting = false;
}  // namespace

void AddShutdownHook(void (*hook)()) {
  Hooks().push_back(hook);
  hooksRun = false;
}

void RunShutdownHooks() {
  if (hooksRun) return;
  // Set before the loop, so a hook that ends up here again does not start the hooks over.
  hooksRun = true;
  auto& hooks = Hooks();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
}

void RequestQuit() { quitRequested = true; }

void CheckQuitRequest() {
  if (quitRequested && !exiting) ProgramExit(0);
}

void ProgramExit(int code) {
  // Keeps a quit check made during shutdown from entering ProgramExit a second time.
  exiting = true;
  RunShutdownHooks();
  if (InGraphicsMode()) SetVideoMode(kTextMode);
  CloseTrace(code);
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

void TraceScene(int number, const char* name) {
  TraceLine(("scene " + std::to_string(number) + " " + name).c_str());
}

namespace {
extern "C" void OnTerminationSignal(int) { quitRequested = true; }
}  // namespace

void InstallSignalHandlers() {
  std::signal(SIGINT, OnTerminationSignal);
  std::signal(SIGTERM, OnTerminationSignal);
}

void StartPlatform(int argc, char** argv) {
  ParseOptions(argc, argv);
  const PlatformOptions& o = Options();
  if (!o.tracePath.empty() && !OpenTrace(o.tracePath.c_str())) {
    std::fprintf(stderr, "demo: cannot write the trace file %s\n", o.tracePath.c_str());
    std::exit(2);
  }
  InstallSignalHandlers();
}
