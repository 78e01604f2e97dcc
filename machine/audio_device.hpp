// SPDX-License-Identifier: MIT
#pragma once
// The audio device the music plays on: SDL's in the native program, the page's audio worklet in
// the browser, one of them chosen at build time. The music output (audio_output) owns what is
// played; a device only takes blocks from it at its own pace.
#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/pcm_format.hpp"

// Fills `out` with `frames` frames of the open format; SDL's device calls it on its own thread.
using AudioPull = void (*)(std::uint8_t* out, std::size_t frames);

// Opens the device at `wanted`'s rate and sample size, and its channel count too unless
// `deviceChoosesChannels`; `got` is the format it takes. Paused until RunAudioDevice(true).
// False with `error` (for the sound system's error line) when there is none to open.
bool OpenAudioDevice(const PcmFormat& wanted, bool deviceChoosesChannels, AudioPull pull,
                     PcmFormat& got, std::string& error);
// Plays (true) or pauses (false). After a pause returns, no call of the pull is running.
void RunAudioDevice(bool on);
// Called at every display event: a device without a thread of its own (the page's) renders
// ahead of its clock here.
void FeedAudioDevice();
// Drops what the device holds but has not played yet (after a seek).
void FlushAudioDevice();
// About how many of the frames the device has been handed it has not played yet, now: what lies
// between the last frame pulled and what is heard.
double AudioDeviceQueuedFrames();
void CloseAudioDevice();
