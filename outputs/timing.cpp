#include "outputs/timing.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "machine/audio_output.hpp"
#include "control/lifecycle.hpp"
#include "outputs/output_file.hpp"
#include "machine/pacing.hpp"

namespace {
using Clock = std::chrono::steady_clock;
// The timing file while it is open; opened by OpenTiming, completed and renamed into place on
// the program's way out.
OutputFile timing;
// Lines not yet handed to the file: written once a few KiB have gathered, and at the close, so
// that the file costs the refresh clock no system call per event.
std::string pending;
constexpr std::size_t kTimingFlushBytes = 4096;
// Start-up, time 0 of the file; set by OpenTiming.
Clock::time_point startUp;

// A timing file that cannot be written ends the run (or, on the way out, turns a success into a
// failure); what was written is kept under the temporary name.
void TimingFailed() {
  const bool interrupted = timing.error == EINTR && QuitRequested();
  AbandonOutput(timing, true);
  pending.clear();
  OutputFailed(OutputFailureText(timing, "the timing file"), interrupted);
}

void FlushTiming() {
  if (!OutputOpen(timing) || pending.empty()) return;
  const bool ok = WriteOutput(timing, pending.data(), pending.size());
  pending.clear();
  if (!ok) TimingFailed();
}

void CloseTimingOnExit() {
  if (!OutputOpen(timing)) return;
  FlushTiming();
  if (OutputOpen(timing) && !CommitOutput(timing)) TimingFailed();
}
}  // namespace

bool OpenTiming(const char* path) {
  startUp = Clock::now();
  pending.clear();
  if (!OpenOutput(timing, path)) {
    errno = timing.error;
    return false;
  }
  static bool hookAdded = false;
  if (!hookAdded) {
    AddShutdownHook(CloseTimingOnExit);
    hookAdded = true;
  }
  return true;
}

void TimeDisplayEvent(std::int64_t k) {
  if (!OutputOpen(timing)) return;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - startUp).count();
  char line[96];
  std::snprintf(line, sizeof line, "%lld %lld.%06lld\n", static_cast<long long>(k),
                static_cast<long long>(us / 1000000), static_cast<long long>(us % 1000000));
  pending += line;
  const std::uint64_t taken = AudioFramesDelivered();
  const int rate = AudioOutputFormat().rate;
  if (ChosenAudioSink() == AudioSink::kDevice && taken > 0 && rate > 0 && k % kRefreshRate == 0) {
    std::snprintf(line, sizeof line, "music %lld %.6f\n", static_cast<long long>(k),
                  static_cast<double>(taken) / rate);
    pending += line;
  }
  if (pending.size() >= kTimingFlushBytes) FlushTiming();
}
