// SPDX-License-Identifier: MIT
#pragma once
// The sound system behind SoundSetup and the music operations.
#include <string>

#include "machine/pcm_format.hpp"
#include "services/sound_settings.hpp"

// Returns the sound system to its state before any set-up: nothing open, nothing loaded.
void ResetSoundSystem();
// Starts the output the settings describe: the audio device, or in headless runs the WAV file
// (or nothing without one). A failure ends the program (SoundFailure), except that with
// `silentWithoutDevice` an audio device that cannot be opened gives one warning line and a
// silent run.
void InitSoundSystem(const SoundSettings& settings, bool silentWithoutDevice = false);

// The format an output mode and rate give; mode 4 leaves the channel count to the device and
// is rendered as stereo where there is none.
PcmFormat FormatForMode(std::uint16_t mode, std::uint16_t rate);

// Shuts the sound system down, closes the display, prints "Sound error: " + description and
// ends the program with exit code 3.
[[noreturn]] void SoundFailure(const std::string& description);
