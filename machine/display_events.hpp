#pragma once
// Display events: every retrace wait ('R') and the end of every unpaced frame ('U') is one
// event, counted over the whole run. The parts that follow the run (the outputs, seeking, the
// input script) register as consumers once, when they start, and are handed each event in the
// order they registered; nothing here knows which they are.
#include <cstdint>

struct DisplayEvent {
  std::int64_t index;             // 0-based over the whole run
  char kind;                      // 'R' or 'U'
  const std::uint8_t* screen;     // the visible screen as the event finds it
  const std::uint8_t* palette;    // the display palette, 6-bit components
  // The first time the run as it stands computes this event: what writes the run's outputs
  // (trace, frames, screenshots) writes it. False on a seek's way back to its target over events
  // already written, and in the player's look-ahead copy, whose outputs are the run's.
  bool firstTime;
};

// What one consumer takes; any of the three may be null.
struct EventConsumer {
  // An event is recorded, before it is shown.
  void (*recorded)(const DisplayEvent& event);
  // The event `index` has reached the display (after its wait, if it waits).
  void (*shown)(std::int64_t index);
  // Scene `number` starts, before its first event.
  void (*sceneStart)(int number, const char* name);
};

// Registers `consumer` (a program-lifetime object); registering the same one again changes
// nothing.
void AddEventConsumer(const EventConsumer& consumer);

// Records the next event and hands it to every consumer. Returns its index.
std::int64_t RecordDisplayEvent(char kind);
// The event recorded last has been shown.
void DisplayEventShown();
// Marks the start of scene `number`.
void MarkSceneStart(int number, const char* name);
// Events recorded so far.
std::int64_t DisplayEventCount();
// True when the next event is computed for the first time (a scene starting there is new).
bool NextEventIsFirstTime();
// A seek put back the state at a scene's start: the run goes on from event `count`.
void SetDisplayEventCount(std::int64_t count);
// A key that reached the demo after event `k` may make what follows differ from what the
// outputs already hold after it: those events count as first computed again.
void RewriteAfter(std::int64_t k);
