#include "control/seek.hpp"

#include "machine/audio_output.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "control/options.hpp"

namespace {
// The start event once known (-1 before); set from the options (Decide) or when the start
// scene begins (SeekSceneStart).
std::int64_t start = -1;
bool startKnown = false;
// True from the beginning of a window run with a start until the start is reached (Arrive).
bool fastForward = false;
// The options have been read (at the first question asked of the seeking).
bool decided = false;

void Decide() {
  if (decided) return;
  decided = true;
  const PlatformOptions& o = Options();
  if (o.startEvent >= 0) {
    start = o.startEvent;
    startKnown = true;
  } else if (o.startScene == 0) {
    start = 0;
    startKnown = true;
  }
  fastForward = !o.headless && !(startKnown && start == 0);
}

// From here on in real time: the window opens on the screen as it is, the music goes on from
// the run's position.
void Arrive() {
  fastForward = false;
  ShowDisplayNow();
  ReleaseHeldAudio();
}
}  // namespace

bool Seeking() {
  Decide();
  return fastForward;
}

std::int64_t StartEvent() {
  Decide();
  return startKnown ? start : -1;
}

bool FromStart(std::int64_t k) {
  Decide();
  return startKnown && k >= start;
}

namespace {
// The run reaches display event `k`, before anything is shown or written of it.
void SeekDisplayEvent(const DisplayEvent& e) {
  Decide();
  if (fastForward && startKnown && e.index >= start) Arrive();
}

void SeekSceneStart(int number, const char*) {
  Decide();
  if (startKnown || Options().startScene != number) return;
  start = DisplayEventCount();
  startKnown = true;
  if (fastForward) Arrive();
}

// Seeking's place among the consumers of the display events: the first, so that the window is
// open before anything is shown or written of the start event.
const EventConsumer seekConsumer{SeekDisplayEvent, nullptr, SeekSceneStart};
}  // namespace

void StartSeeking() { AddEventConsumer(seekConsumer); }
