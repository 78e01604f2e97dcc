#include "platform/events.hpp"

#include <cstdio>
#include <string>

#include "platform/display.hpp"
#include "platform/frame_dump.hpp"
#include "platform/keyboard.hpp"
#include "platform/lifecycle.hpp"
#include "platform/options.hpp"
#include "platform/trace_crc.hpp"

namespace {
// Display events recorded so far in the run; written only by RecordDisplayEvent.
std::int64_t eventCount = 0;
// The open trace file, or null; opened by OpenTrace, closed by CloseTrace or at the program's end.
std::FILE* trace = nullptr;

void CloseTraceOnExit() { CloseTrace(EndingCode()); }

std::uint32_t Crc(const std::uint8_t* data, unsigned length) { return TraceCrc32(data, length); }
}  // namespace

std::int64_t RecordDisplayEvent(char kind) {
  const std::int64_t k = eventCount++;
  const std::uint8_t* screen = ScreenMemory().data();
  const std::uint8_t* palette = DisplayPalette().data();
  if (trace) {
    std::fprintf(trace, "%lld %c %08x %08x\n", static_cast<long long>(k), kind,
                 Crc(screen, kScreenBytes), Crc(palette, 768));
  }
  const PlatformOptions& o = Options();
  if (!o.dumpDir.empty() && k >= o.dumpFrom && (o.dumpTo < 0 || k <= o.dumpTo)) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06lld.png", static_cast<long long>(k));
    if (!WriteIndexedPng(o.dumpDir + name, screen, palette))
      std::fprintf(stderr, "demo: cannot write frame %s%s\n", o.dumpDir.c_str(), name);
  }
  // Scripts are a handful of keys: a scan per event keeps this independent of script changes.
  for (const ScriptedKey& key : o.input)
    if (key.afterEvent == k) KeyEvent(key.code);
  return k;
}

std::int64_t DisplayEventCount() { return eventCount; }

bool OpenTrace(const char* path) {
  static bool hookAdded = false;
  if (!hookAdded) {
    AddShutdownHook(CloseTraceOnExit);
    hookAdded = true;
  }
  trace = std::fopen(path, "w");
  return trace != nullptr;
}

void TraceLine(const char* line) {
  if (trace) std::fprintf(trace, "%s\n", line);
}

void TraceScene(int number, const char* name) {
  TraceLine(("scene " + std::to_string(number) + " " + name).c_str());
}

void CloseTrace(int exitCode) {
  if (!trace) return;
  std::fprintf(trace, "exit %d\n", exitCode);
  std::fclose(trace);
  trace = nullptr;
}
