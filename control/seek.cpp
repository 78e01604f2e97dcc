// SPDX-License-Identifier: MIT
#include "control/seek.hpp"

#include <string>

#include "control/lifecycle.hpp"
#include "control/options.hpp"
#include "control/player.hpp"
#include "machine/active_backend.hpp"
#include "machine/audio_output.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "machine/headless_backend.hpp"

namespace {
// The start event once known; set by StartSeeking from the options, or when the start scene
// begins (SeekSceneStart). A run without a start shows everything.
std::int64_t start = 0;
bool startKnown = true;
// True from the beginning of a window run with a start until the start is reached, and from a
// player's seek until its target (Arrive).
bool fastForward = false;
// The event the run is computed up to: the start, a seek's target, kNextSceneUnknown, or -1
// while a start scene is not reached yet.
std::int64_t target = -1;
// The backend that shows the run from its start; set by StartSeeking.
const Backend* shownBackend = &HeadlessBackend();
// The event arrived at, until it has reached the display; -1 otherwise.
std::int64_t arrival = -1;
// True once the shown backend has been asked to begin opening.
bool prepareAsked = false;

// From display event `k` on in real time: the window takes over and opens on the screen as it
// is (or goes on, its clock from now), and the music is made ready at the run's position; it
// starts when the event reaches the display.
void Arrive(std::int64_t k) {
  fastForward = false;
  target = -1;
  UseBackend(*shownBackend);
  ShowDisplayNow();
  ReadyHeldAudio(k);
  arrival = k;
}

// The run reaches display event `e`, before anything is shown or written of it.
void SeekDisplayEvent(const DisplayEvent& e) {
  if (!fastForward) return;
  // By the run's first event the sound is set up: the window can begin to open beside the
  // computing.
  if (!prepareAsked && shownBackend->prepare) {
    prepareAsked = true;
    shownBackend->prepare();
  }
  if (target >= 0 && e.index >= target) Arrive(e.index);
}

// The music starts with the first frame shown, however late the frame comes.
void SeekEventShown(std::int64_t k) {
  if (k != arrival) return;
  arrival = -1;
  ReleaseHeldAudio(k);
}

void SeekSceneStart(int number, const char*) {
  if (fastForward && target == kNextSceneUnknown) target = DisplayEventCount();
  if (startKnown || Options().startScene != number) return;
  start = DisplayEventCount();
  startKnown = true;
  if (fastForward) target = start;
}

// A start the run never reached is no success: it ends with a line that says so.
void CheckStartReached() {
  const PlatformOptions& o = Options();
  if (o.startEvent < 0 || DisplayEventCount() > o.startEvent) return;
  ReportCloseFailure(ExitCode::kUsage, MessageStream::kErr,
                     "demo: --start-event " + std::to_string(o.startEvent) +
                         " is past the run's last display event (" +
                         std::to_string(DisplayEventCount() - 1) + ")\n");
}

// While the run is computed up to its target, the events before it are never shown; a target
// still to be found is a scene's start, which the end of the scene before it leads to. A
// headless run shows nothing of the events before its start either.
bool SeekWatches(std::int64_t k) {
  if (fastForward) return target >= 0 && k >= target;
  return shownBackend != &HeadlessBackend() || FromStart(k);
}

// Seeking's place among the consumers of the display events: the first, so that the window is
// open before anything is shown or written of the start event.
const EventConsumer seekConsumer{SeekDisplayEvent, SeekEventShown, SeekSceneStart, SeekWatches};
}  // namespace

void StartSeeking(const Backend& shown) {
  const PlatformOptions& o = Options();
  start = o.startEvent >= 0 ? o.startEvent : 0;
  startKnown = o.startEvent >= 0 || o.startScene == 0;
  target = startKnown ? start : -1;
  shownBackend = &shown;
  fastForward = &shown != &HeadlessBackend() && !(startKnown && start == 0);
  UseBackend(fastForward ? HeadlessBackend() : shown);
  if (fastForward) HoldDeviceMusic();
  if (o.startEvent >= 0) AddShutdownHook(CheckStartReached);
  AddEventConsumer(seekConsumer);
}

bool Seeking() { return fastForward; }

std::int64_t StartEvent() { return startKnown ? start : -1; }

bool FromStart(std::int64_t k) { return startKnown && k >= start; }

void BeginSeek(std::int64_t to) {
  fastForward = true;
  target = to;
  PrepareAudioForSeek(to);
  UseBackend(HeadlessBackend());
}
