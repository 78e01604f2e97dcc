/*
 * Parses the options first because they name the trace file; once the handlers are in, a
 * termination signal merely requests a quit.
 */
#include "platform/startup.hpp"

#include <csignal>

#include "platform/events.hpp"
#include "platform/lifecycle.hpp"
#include "platform/options.hpp"

namespace {
extern "C" void OnTerminationSignal(int) { RequestQuit(); }
}  // namespace

void StartPlatform(int argc, char** argv) {
  ParseOptions(argc, argv);
  const PlatformOptions& o = Options();
  // An empty path means no trace was asked for.
  if (!o.tracePath.empty() && !OpenTrace(o.tracePath.c_str()))
    EndProgram(2, MessageStream::kErr, "demo: cannot write the trace file " + o.tracePath + "\n");
  std::signal(SIGINT, OnTerminationSignal);
  std::signal(SIGTERM, OnTerminationSignal);
}
