// SPDX-License-Identifier: MIT
#include "machine/display_events.hpp"

#include <algorithm>
#include <vector>

#include "machine/display.hpp"

namespace {
// Display events recorded so far in the run; written only by RecordDisplayEvent.
std::int64_t eventCount = 0;
// The last display event the run's outputs hold (-1: none): a seek back computes its way to the
// target again without writing what was written, so each event is written once, as if no seek
// had happened.
std::int64_t written = -1;
// Set once in a look-ahead copy of the process, by BecomeLookAheadCopy.
bool lookAheadCopy = false;
// Set and cleared by the player's seeking while the run is computed up to a later event.
bool computingAhead = false;
// The run's first shown event; set by the player's seeking at start-up and when a start scene
// is reached (-1 until then).
std::int64_t runStart = 0;
// Cleared once by a capture, whose outputs watch every picture they take: the run's own display
// then watches none, and a headless run leaves undrawn what nothing takes.
bool headlessPicturesWatched = true;

bool FirstTime(std::int64_t k) { return k > written && !lookAheadCopy; }
// The registered consumers, in the order they registered.
std::vector<const EventConsumer*>& Consumers() {
  static std::vector<const EventConsumer*> consumers;
  return consumers;
}
}  // namespace

void AddEventConsumer(const EventConsumer& consumer) {
  auto& consumers = Consumers();
  if (std::find(consumers.begin(), consumers.end(), &consumer) == consumers.end())
    consumers.push_back(&consumer);
}

std::int64_t RecordDisplayEvent(char kind) {
  const std::int64_t k = eventCount++;
  const bool first = FirstTime(k);
  if (first) written = k;
  const DisplayEvent event{k, kind, ScreenMemory().data(), DisplayPalette().data(), first};
  // By index: a consumer may register another while it takes an event.
  const auto& consumers = Consumers();
  for (std::size_t i = 0; i < consumers.size(); ++i)
    if (consumers[i]->recorded) consumers[i]->recorded(event);
  return event.index;
}

void DisplayEventShown() {
  const auto& consumers = Consumers();
  for (std::size_t i = 0; i < consumers.size(); ++i)
    if (consumers[i]->shown) consumers[i]->shown(eventCount - 1);
}

void MarkSceneStart(int number, const char* name) {
  const auto& consumers = Consumers();
  for (std::size_t i = 0; i < consumers.size(); ++i)
    if (consumers[i]->sceneStart) consumers[i]->sceneStart(number, name);
}

void MarkPhaseStart(int phase) {
  const auto& consumers = Consumers();
  for (std::size_t i = 0; i < consumers.size(); ++i)
    if (consumers[i]->phaseStart) consumers[i]->phaseStart(phase);
}

std::int64_t DisplayEventCount() { return eventCount; }

bool NextEventIsFirstTime() { return FirstTime(eventCount); }

bool EventIsFirstTime(std::int64_t k) { return FirstTime(k); }

bool NextEventsUnwatched(int count) {
  const auto& consumers = Consumers();
  if (consumers.empty()) return false;
  for (const EventConsumer* c : consumers) {
    if (!c->watches) return false;
    for (std::int64_t k = eventCount; k < eventCount + count; ++k)
      if (c->watches(k)) return false;
  }
  return true;
}

void SetDisplayEventCount(std::int64_t count) { eventCount = count; }

void RewriteAfter(std::int64_t k) {
  if (k < written) written = k;
}

void BecomeLookAheadCopy() { lookAheadCopy = true; }

bool InLookAheadCopy() { return lookAheadCopy; }

void LeaveHeadlessPicturesToOutputs() { headlessPicturesWatched = false; }

bool HeadlessPicturesWatched() { return headlessPicturesWatched; }

void SetComputingAhead(bool on) { computingAhead = on; }

bool ComputingAhead() { return computingAhead; }

void SetRunStart(std::int64_t k) { runStart = k; }

std::int64_t RunStart() { return runStart; }

bool FromRunStart(std::int64_t k) { return runStart >= 0 && k >= runStart; }
