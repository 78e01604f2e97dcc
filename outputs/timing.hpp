// SPDX-License-Identifier: MIT
#pragma once
// The timing file (--timing FILE): when each display event reached the display, on the wall
// clock, so the pacing can be measured from outside. One line `K SECONDS` per event (seconds
// since start-up, microseconds), and while the music plays on the audio device, once a second
// `music K SECONDS`: the music's own clock (the samples the device has taken) at event K.
#include <cstdint>

// Opens the file, starts the clock and registers the file as a consumer of the display events;
// false when it cannot be created.
bool OpenTiming(const char* path);
