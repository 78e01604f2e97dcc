#pragma once
// The capture's progress bar, on standard error when it is a terminal: the scene, the share of
// the capture range done, the time taken and the time left. A counting run of the same input
// (a second demo process with no outputs) tells it the run's length.
#include <cstdint>

// The capture has started; `recorded` counts the events captured so far.
void StartProgress();
// Display event `k` has been captured, the `recorded`th; `last`: the run has ended there.
void ShowProgress(std::int64_t k, std::int64_t recorded, bool last);
// Scene `number` starts.
void NoteProgressScene(int number);
// Ends the counting run, if it still runs.
void StopProgressCounter();
