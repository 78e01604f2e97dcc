// SPDX-License-Identifier: MIT
#include "outputs/timing.hpp"

#include <chrono>
#include <cstdio>

#include "base/lifecycle.hpp"
#include "machine/audio_output.hpp"
#include "machine/display_events.hpp"
#include "machine/pacing.hpp"
#include "outputs/buffered_output.hpp"

namespace {
using Clock = std::chrono::steady_clock;
// The timing file while it is open; opened by OpenTiming, completed and renamed into place on
// the program's way out.
BufferedOutput timing{"the timing file", {}, {}};
// Start-up, time 0 of the file; set by OpenTiming.
Clock::time_point startUp;

void CloseTimingOnExit() { CommitBuffered(timing); }

void TimeShownEvent(std::int64_t k) {
  // Only what reaches the display: not the events a seek computes on its way, nor the look-ahead
  // copy's (the file is the run's).
  if (!BufferedOpen(timing) || InLookAheadCopy() || ComputingAhead()) return;
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - startUp).count();
  char line[96];
  int n = std::snprintf(line, sizeof line, "%lld %lld.%06lld\n", static_cast<long long>(k),
                        static_cast<long long>(us / 1000000), static_cast<long long>(us % 1000000));
  AddText(timing, line, static_cast<std::size_t>(n));
  // Once a second, where the music heard is: seconds of the run at the music's own tempo, to
  // compare with K / 70 at every speed and after every seek. The line comes with the first event
  // of each real second of events (every 70th at the run's own speed).
  if (ChosenAudioSink() == AudioSink::kDevice && AudioOutputFormat().rate > 0 &&
      (k == 0 || DisplaySecondOf(k) != DisplaySecondOf(k - 1))) {
    n = std::snprintf(line, sizeof line, "music %lld %.6f\n", static_cast<long long>(k),
                      AudioMusicSeconds());
    AddText(timing, line, static_cast<std::size_t>(n));
  }
}

// The timing file's place among the consumers of the display events.
const EventConsumer timingConsumer{nullptr, TimeShownEvent, nullptr, WatchesNoEvent};
}  // namespace

bool OpenTiming(const char* path) {
  startUp = Clock::now();
  if (!OpenBuffered(timing, path)) return false;
  AddShutdownHook(CloseTimingOnExit);
  AddEventConsumer(timingConsumer);
  return true;
}
