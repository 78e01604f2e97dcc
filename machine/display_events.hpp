// SPDX-License-Identifier: MIT
#pragma once
// Display events: every retrace wait ('R') and the end of every unpaced frame ('U') is one
// event, counted over the whole run. The parts that follow the run (the outputs, seeking, the
// input script) register as consumers once, when they start, and are handed each event in the
// order they registered; nothing here knows which they are.
#include <cstdint>

struct DisplayEvent {
  std::int64_t index;           // 0-based over the whole run
  char kind;                    // 'R' or 'U'
  const std::uint8_t* screen;   // the visible screen as the event finds it
  const std::uint8_t* palette;  // the display palette, 6-bit components
  // The first time the run as it stands computes this event: what writes the run's outputs
  // (trace, frames, screenshots) writes it. False on a seek's way back to its target over events
  // already written, and in the player's look-ahead copy, whose outputs are the run's.
  bool firstTime;
};

// What one consumer takes; any of the first three may be null.
struct EventConsumer {
  // An event is recorded, before it is shown.
  void (*recorded)(const DisplayEvent& event);
  // The event `index` has reached the display (after its wait, if it waits).
  void (*shown)(std::int64_t index);
  // Scene `number` starts, before its first event.
  void (*sceneStart)(int number, const char* name);
  // True when the consumer may look at event `index`'s picture, or may give the demo a key right
  // after it. Null: it may, at every event.
  bool (*watches)(std::int64_t index);
  // Phase `phase` (0-based, in the order of the scene's list in base/scene_list.hpp) of the
  // running scene starts, before its first event.
  void (*phaseStart)(int phase) = nullptr;
};

// For a consumer that never looks at a picture and never gives a key.
inline bool WatchesNoEvent(std::int64_t) { return false; }

// Registers `consumer` (a program-lifetime object); registering the same one again changes
// nothing.
void AddEventConsumer(const EventConsumer& consumer);

// Records the next event and hands it to every consumer. Returns its index.
std::int64_t RecordDisplayEvent(char kind);
// The event recorded last has been shown.
void DisplayEventShown();
// Marks the start of scene `number`.
void MarkSceneStart(int number, const char* name);
// Marks the start of phase `phase` of the running scene (the scenes call it as each phase
// begins).
void MarkPhaseStart(int phase);
// Events recorded so far.
std::int64_t DisplayEventCount();
// True when the next event is computed for the first time (a scene starting there is new).
bool NextEventIsFirstTime();
// True when event `k`, recorded next or later, will be computed for the first time (unless a key
// comes first).
bool EventIsFirstTime(std::int64_t k);
// True when no consumer watches the next `count` events: none of them is shown, written or
// followed by a key. A run without consumers has all of them watched.
bool NextEventsUnwatched(int count);
// A seek put back the state at a scene's start: the run goes on from event `count`.
void SetDisplayEventCount(std::int64_t count);
// A key that reached the demo after event `k` may make what follows differ from what the
// outputs already hold after it: those events count as first computed again.
void RewriteAfter(std::int64_t k);

// How the run stands to its display, set by the player's seeking and look-ahead and read by the
// outputs.
// This process is a copy of the run that computes ahead for the player: it shows, writes and
// plays nothing, and no event it computes is a first time.
void BecomeLookAheadCopy();
bool InLookAheadCopy();
// A headless run watches every event from its start, so that a plain run draws its whole
// sequence; a run whose outputs say which pictures they take (a capture: its range, or none when
// its segments' own runs draw them) leaves the rest to them, and draws only what they watch.
void LeaveHeadlessPicturesToOutputs();
bool HeadlessPicturesWatched();
// The run is computed up to a later display event without being shown (a late start, a seek).
void SetComputingAhead(bool on);
bool ComputingAhead();
// The first display event the run shows, dumps and records: 0 without a start, -1 while a start
// scene is not reached yet.
void SetRunStart(std::int64_t k);
std::int64_t RunStart();
// True when display event `k` lies at or after the run's start.
bool FromRunStart(std::int64_t k);
