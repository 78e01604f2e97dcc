// SPDX-License-Identifier: MIT
#pragma once
// What the run held at each scene's start, kept for seeks: the run's own, as it passes a scene's
// start, and those a look-ahead copy of the process computes for the scenes still to come (the
// run is deterministic, so a copy forked at event K with no key after it reaches exactly the
// states the run itself will). A seek puts back the state of the last scene start before its
// target and computes from there: at most one scene's display events away.
//
// The look-ahead also tells the run's shape (each scene's first event and the number of events)
// before the run gets there, for the bar's timeline.
#include <cstddef>
#include <cstdint>

#include "player/player.hpp"

// Makes room for the states, `bytes` each (once, before the first scene).
void PrepareSceneStates(std::size_t bytes);
// The size of a state; 0 before PrepareSceneStates.
std::size_t SceneStateBytes();
// Keeps the state of scene `scene` (1..7), which starts at display event `event`.
void KeepSceneState(int scene, std::int64_t event, const void* state);
// The kept state of scene `scene` and its first event; null when none is kept.
const void* KeptSceneState(int scene, std::int64_t* event);
// The kept scene whose start lies latest in (after, upto]; 0 when there is none.
int KeptSceneIn(std::int64_t after, std::int64_t upto);

// Starts the look-ahead from the event shown now (ending one still running): from here on with
// no further key, to the end of the run. Returns in the run and, true, in the copy too (which
// then computes on, showing, writing and waiting for nothing, and ends with EndLookAhead);
// false when no copy could be made.
bool StartLookAhead();
// In the look-ahead copy: phase `phase` of scene `scene` starts at display event `event`, which
// the run takes into its layout as it polls. Nothing outside the copy.
void ReportPhaseStart(int scene, int phase, std::int64_t event);
// Ends the look-ahead copy at the run's end, which came after `events` display events.
[[noreturn]] void EndLookAhead(std::int64_t events);
// Takes what the look-ahead has found so far into `layout` (scene starts from event `from` on,
// and the length once it ends); cheap when nothing is new.
void PollLookAhead(RunLayout& layout, std::int64_t from);
// A key reached the demo after event `k`: what was computed of the time after it no longer
// holds. Ends the look-ahead and forgets the states kept for later scene starts.
void ForgetAfter(std::int64_t k);
// Ends the look-ahead, if one runs (at the program's end).
void StopLookAhead();
