// SPDX-License-Identifier: MIT
#include "player/seek.hpp"

#include <algorithm>
#include <string>

#include "base/lifecycle.hpp"
#include "player/player.hpp"
#include "machine/active_backend.hpp"
#include "machine/audio_output.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "machine/headless_backend.hpp"
#include "base/program_name.hpp"
#include "outputs/trace.hpp"

namespace {
// The run's start, as StartSeeking was told it: a scene (1..7, 0: none) or an event (-1: none).
// Until the start scene begins the run's start (RunStart, the display's) is -1, unknown.
int startScene = 0;
std::int64_t startEvent = -1;
// While the run is computed up to a later event (ComputingAhead, the display's): from the
// beginning of a window run with a start until the start is reached, and from a player's seek
// until its target (Arrive).
// The event the run is computed up to: the start, a seek's target, kNextSceneUnknown, or -1
// while a start scene is not reached yet.
std::int64_t target = -1;
// The backend that shows the run from its start; set by StartSeeking.
const Backend* shownBackend = &HeadlessBackend();
// The event arrived at, until it has reached the display; -1 otherwise.
std::int64_t arrival = -1;
// True once the shown backend has been asked to begin opening.
bool prepareAsked = false;
// The event shown when the player's seek under way began, for its trace line; -1 while none is
// under way (the run's start is no seek).
std::int64_t seekFrom = -1;

// From display event `k` on in real time: the window takes over and opens on the screen as it
// is (or goes on, its clock from now), and the music is made ready at the run's position; it
// starts when the event reaches the display.
void Arrive(std::int64_t k) {
  // Where a seek lands is known only now when it went to the next scene's start, or past the
  // run's end while the run's length was not known: the line names the event arrived at.
  if (seekFrom >= 0)
    TraceLine(("seek " + std::to_string(seekFrom) + " " + std::to_string(k)).c_str());
  seekFrom = -1;
  SetComputingAhead(false);
  target = -1;
  UseBackend(*shownBackend);
  ShowDisplayNow();
  ReadyHeldAudio(k);
  arrival = k;
}

// The run reaches display event `e`, before anything is shown or written of it.
void SeekDisplayEvent(const DisplayEvent& e) {
  if (!ComputingAhead()) return;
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
  if (ComputingAhead() && target == kNextSceneUnknown) target = DisplayEventCount();
  if (RunStart() >= 0 || startScene != number) return;
  SetRunStart(DisplayEventCount());
  if (ComputingAhead()) target = RunStart();
}

// While the run is computed up to its target, the events before it are never shown; a target
// still to be found is a scene's start, which the end of the scene before it leads to. A
// headless run shows nothing of the events before its start either, nor any when its outputs
// watch what they take.
bool SeekWatches(std::int64_t k) {
  if (ComputingAhead()) return target >= 0 && k >= target;
  return shownBackend != &HeadlessBackend() || (FromRunStart(k) && HeadlessPicturesWatched());
}

// Seeking's place among the consumers of the display events: the first, so that the window is
// open before anything is shown or written of the start event.
const EventConsumer seekConsumer{SeekDisplayEvent, SeekEventShown, SeekSceneStart, SeekWatches};
}  // namespace

void StartSeeking(const Backend& shown, int scene, std::int64_t event) {
  startScene = scene;
  startEvent = event;
  const bool startKnown = event >= 0 || scene == 0;
  SetRunStart(startKnown ? std::max<std::int64_t>(event, 0) : -1);
  target = RunStart();
  shownBackend = &shown;
  SetComputingAhead(&shown != &HeadlessBackend() && RunStart() != 0);
  UseBackend(ComputingAhead() ? HeadlessBackend() : shown);
  if (ComputingAhead()) HoldDeviceMusic();
  AddEventConsumer(seekConsumer);
}

const Backend& ShownBackend() { return *shownBackend; }

void EndIfStartNotReached() {
  if (startEvent < 0 || DisplayEventCount() > startEvent) return;
  EndProgram(ExitCode::kUsage, MessageStream::kErr,
             MessageLead() + "--start-event " + std::to_string(startEvent) +
                 " is past the run's last display event (" +
                 std::to_string(DisplayEventCount() - 1) + ")\n");
}

bool SeekUnderWay() { return ComputingAhead() && seekFrom >= 0; }

void BeginSeek(std::int64_t from, std::int64_t to) {
  seekFrom = from;
  SetComputingAhead(true);
  target = to;
  PrepareAudioForSeek(to);
  UseBackend(HeadlessBackend());
}
