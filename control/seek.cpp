#include "control/seek.hpp"

#include "control/options.hpp"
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
// True from the beginning of a window run with a start until the start is reached (Arrive).
bool fastForward = false;
// The backend that shows the run from its start; set by StartSeeking.
const Backend* shownBackend = &HeadlessBackend();

// From here on in real time: the window takes over and opens on the screen as it is, the music
// goes on from the run's position.
void Arrive() {
  fastForward = false;
  UseBackend(*shownBackend);
  ShowDisplayNow();
  ReleaseHeldAudio();
}

// The run reaches display event `e`, before anything is shown or written of it.
void SeekDisplayEvent(const DisplayEvent& e) {
  if (fastForward && startKnown && e.index >= start) Arrive();
}

void SeekSceneStart(int number, const char*) {
  if (startKnown || Options().startScene != number) return;
  start = DisplayEventCount();
  startKnown = true;
  if (fastForward) Arrive();
}

// Seeking's place among the consumers of the display events: the first, so that the window is
// open before anything is shown or written of the start event.
const EventConsumer seekConsumer{SeekDisplayEvent, nullptr, SeekSceneStart};
}  // namespace

void StartSeeking(const Backend& shown) {
  const PlatformOptions& o = Options();
  start = o.startEvent >= 0 ? o.startEvent : 0;
  startKnown = o.startEvent >= 0 || o.startScene == 0;
  shownBackend = &shown;
  fastForward = &shown != &HeadlessBackend() && !(startKnown && start == 0);
  UseBackend(fastForward ? HeadlessBackend() : shown);
  if (fastForward) HoldDeviceMusic();
  AddEventConsumer(seekConsumer);
}

std::int64_t StartEvent() { return startKnown ? start : -1; }

bool FromStart(std::int64_t k) { return startKnown && k >= start; }
