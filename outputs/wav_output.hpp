// SPDX-License-Identifier: MIT
#pragma once
// The WAV file of a headless run (--wav FILE): the music of the run's display events on the 70 Hz
// clock, taken from the audio output once the sound opens it.
#include <string>

// Registers the file at `path` as the audio output's taker (before the sound is set up).
void StartWavOutput(const std::string& path);
