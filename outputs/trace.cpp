// SPDX-License-Identifier: MIT
#include "outputs/trace.hpp"

#include <cstdio>
#include <string>

#include "base/lifecycle.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "outputs/buffered_output.hpp"
#include "outputs/trace_crc.hpp"

namespace {
// The trace file while it is open; opened by OpenTrace, completed by CloseTrace or at the
// program's end.
BufferedOutput trace{"the trace", {}, {}};

void CloseTraceOnExit() { CloseTrace(EndingCode()); }

void TraceEvent(const DisplayEvent& e) {
  if (!BufferedOpen(trace) || !e.firstTime) return;
  char line[64];
  const int n =
      std::snprintf(line, sizeof line, "%lld %c %08x %08x\n", static_cast<long long>(e.index),
                    e.kind, TraceCrc32(e.screen, kScreenBytes), TraceCrc32(e.palette, 768));
  AddText(trace, line, static_cast<std::size_t>(n));
}

void TraceSceneStart(int number, const char* name) {
  // Written with the scene's first event: when that is written.
  if (NextEventIsFirstTime()) TraceLine(("scene " + std::to_string(number) + " " + name).c_str());
}

bool TraceWatches(std::int64_t k) { return BufferedOpen(trace) && EventIsFirstTime(k); }

// The trace's place among the consumers of the display events.
const EventConsumer traceConsumer{TraceEvent, nullptr, TraceSceneStart, TraceWatches};
}  // namespace

bool OpenTrace(const char* path) {
  AddShutdownHook(CloseTraceOnExit);
  AddEventConsumer(traceConsumer);
  return OpenBuffered(trace, path);
}

void TraceLine(const char* line) {
  if (!InLookAheadCopy()) AddText(trace, std::string(line) + "\n");
}

void CloseTrace(int exitCode) {
  if (!BufferedOpen(trace)) return;
  AddText(trace, "exit " + std::to_string(exitCode) + "\n");
  CommitBuffered(trace);
}
