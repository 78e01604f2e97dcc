// SPDX-License-Identifier: MIT
#pragma once
// The capture's progress bar, on standard error when it is a terminal: the scene, the share of
// the capture range done, the time taken and the time left. A counting run of the same input
// (a second demo process with no outputs) tells it the run's length.
#include <cstdint>

// The capture has started; `recorded` counts the events captured so far.
void StartProgress();
// Display event `k` has been captured, the `recorded`th; `last`: the run has ended there.
void ShowProgress(std::int64_t k, std::int64_t recorded, bool last);
// A capture made in segments, encoded side by side: `encoded` events of the `total` in the range
// are encoded, and the first one not yet encoded, in the run's order, is `next`; `last`: the
// capture has ended there.
void ShowEncodingProgress(std::int64_t encoded, std::int64_t total, std::int64_t next, bool last);
// True when the bar is shown (standard error is a terminal).
bool ProgressShown();
// Scene `number` starts with display event `event`.
void NoteProgressScene(int number, std::int64_t event);
// Ends the counting run, if it still runs.
void StopProgressCounter();
