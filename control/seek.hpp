#pragma once
// Seeking (--start-scene N, --start-event K): a window run is computed headless, as fast as it
// goes and without showing anything, up to its start; from there on the window shows it in real
// time, with the music at the same position. Every event is computed either way, so the trace
// equals a whole run's. Headless runs compute the same; the start only bounds what is dumped
// and recorded.
#include <cstdint>

#include "machine/backend.hpp"

// Decides the start from the options, puts in use the backend the run is computed on (`shown`,
// or the headless one up to a later start), and registers seeking as the first consumer of the
// display events.
void StartSeeking(const Backend& shown);
// The first display event shown, dumped and recorded: 0 without a start, -1 while a start
// scene has not been reached yet.
std::int64_t StartEvent();
// True when display event `k` lies at or after the start.
bool FromStart(std::int64_t k);
