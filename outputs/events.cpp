#include "outputs/events.hpp"

#include <cerrno>
#include <cstdio>
#include <string>

#include "machine/audio_output.hpp"
#include "machine/display.hpp"
#include "outputs/frame_dump.hpp"
#include "machine/keyboard.hpp"
#include "control/lifecycle.hpp"
#include "control/options.hpp"
#include "outputs/output_file.hpp"
#include "outputs/record.hpp"
#include "outputs/screenshot.hpp"
#include "control/seek.hpp"
#include "outputs/trace_crc.hpp"

namespace {
// Display events recorded so far in the run; written only by RecordDisplayEvent.
std::int64_t eventCount = 0;
// The trace file while it is open; opened by OpenTrace, completed by CloseTrace or at the
// program's end.
OutputFile trace;
// Trace lines not yet handed to the file: written once a few KiB have gathered, and at the close.
std::string pending;
constexpr std::size_t kTraceFlushBytes = 4096;

void CloseTraceOnExit() { CloseTrace(EndingCode()); }

// A trace that cannot be written ends the run (or, on the way out, turns a success into a
// failure); what was written is kept under the temporary name.
void TraceFailed() {
  const bool interrupted = trace.error == EINTR && QuitRequested();
  AbandonOutput(trace, true);
  pending.clear();
  OutputFailed(OutputFailureText(trace, "the trace"), interrupted);
}

void FlushTrace() {
  if (!OutputOpen(trace) || pending.empty()) return;
  const bool ok = WriteOutput(trace, pending.data(), pending.size());
  pending.clear();
  if (!ok) TraceFailed();
}

void AddTraceText(const std::string& text) {
  if (!OutputOpen(trace)) return;
  pending += text;
  if (pending.size() >= kTraceFlushBytes) FlushTrace();
}

std::uint32_t Crc(const std::uint8_t* data, unsigned length) { return TraceCrc32(data, length); }
}  // namespace

std::int64_t RecordDisplayEvent(char kind) {
  const std::int64_t k = eventCount++;
  SeekDisplayEvent(k);
  const std::uint8_t* screen = ScreenMemory().data();
  const std::uint8_t* palette = DisplayPalette().data();
  if (OutputOpen(trace)) {
    char line[64];
    std::snprintf(line, sizeof line, "%lld %c %08x %08x\n", static_cast<long long>(k), kind,
                  Crc(screen, kScreenBytes), Crc(palette, 768));
    AddTraceText(line);
  }
  const PlatformOptions& o = Options();
  if (!o.dumpDir.empty() && k >= o.dumpFrom && (o.dumpTo < 0 || k <= o.dumpTo) && FromStart(k)) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06lld.png", static_cast<long long>(k));
    // The first frame that cannot be written ends the run.
    WritePngOrEnd(o.dumpDir + name, screen, palette, "frame");
  }
  KeepAudioOutputUp();
  RecordEvent(k, screen, palette);
  // Scripts are a handful of keys: a scan per event keeps this independent of script changes.
  for (const ScriptedKey& key : o.input) {
    if (key.afterEvent != k) continue;
    KeyEvent(key.code);
    if (key.code == kF12Press) SaveScreenshot(screen, palette);
  }
  return k;
}

std::int64_t DisplayEventCount() { return eventCount; }

bool OpenTrace(const char* path) {
  static bool hookAdded = false;
  if (!hookAdded) {
    AddShutdownHook(CloseTraceOnExit);
    hookAdded = true;
  }
  pending.clear();
  if (OpenOutput(trace, path)) return true;
  errno = trace.error;
  return false;
}

void TraceLine(const char* line) { AddTraceText(std::string(line) + "\n"); }

void TraceScene(int number, const char* name) {
  TraceLine(("scene " + std::to_string(number) + " " + name).c_str());
  SeekSceneStart(number);
  NoteRecordScene(number);
}

void CloseTrace(int exitCode) {
  if (!OutputOpen(trace)) return;
  pending += "exit " + std::to_string(exitCode) + "\n";
  FlushTrace();
  if (OutputOpen(trace) && !CommitOutput(trace)) TraceFailed();
}
