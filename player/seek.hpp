// SPDX-License-Identifier: MIT
#pragma once
// Seeking: a window run is computed headless, as fast as it goes and without showing anything,
// up to the event it is to show from; from there on the window shows it in real time, with the
// music at the same position. That is how a run starts at --start-scene N or --start-event K,
// and how the player's seeks land. Every event is computed either way, so the trace equals a
// whole run's; only the pictures that nothing looks at before the target are left undrawn where
// a later frame draws over them (FrameUnseen). Headless runs compute the same; the start only
// bounds what is dumped and recorded.
#include <cstdint>

#include "machine/backend.hpp"

// Decides the run's start (scene `scene`, 1..7, or display event `event`; 0 and -1: none; the
// display's RunStart), puts in use the backend the run is computed on (`shown`, or the headless
// one up to a later start), and registers seeking as the first consumer of the display events.
// While a window run is computed up to where it is to be shown, the display is ComputingAhead.
void StartSeeking(const Backend& shown, int scene, std::int64_t event);

// The backend that shows the run from its start (the window, the page; headless without one).
const Backend& ShownBackend();

// At the run's end: a --start-event past the run's last display event ends the program as the
// fault it is (exit code 2 and one line), so that every output ends with that code (the trace's
// exit line) and none reports a fault of its own for it (a capture with nothing in its range).
void EndIfStartNotReached();

// The player's seek from display event `from`, the one shown: computes headless until display
// event `target` (or, for kNextSceneUnknown, until the next scene starts), then shows from there.
// The trace's "seek FROM TO" line is written when it arrives, naming the event it arrived at.
void BeginSeek(std::int64_t from, std::int64_t target);
// True while a player's seek computes toward its target.
bool SeekUnderWay();
// Thrown by the player to have the driver put back the state kept at scene `scene`'s start and
// run the scenes on from there (toward the seek's target).
struct SeekToScene {
  int scene;
};
