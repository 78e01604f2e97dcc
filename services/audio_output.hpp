#pragma once
// The audio device: SDL's audio subsystem alone, fed from its own thread by a render function.
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/pcm_format.hpp"

// Fills `out` with `frames` frames in the device's format; runs on the audio thread.
using AudioRender = void (*)(std::uint8_t* out, std::size_t frames);

// Opens the device paused. The rate and the sample size are held to what was asked for; the
// channel count too unless `deviceChoosesChannels`. False with `error` when it cannot be opened.
bool OpenAudioOutput(const PcmFormat& wanted, bool deviceChoosesChannels, AudioRender render,
                     std::string& error);
// The format the open device takes.
const PcmFormat& AudioOutputFormat();
// Starts and stops the render calls; after StopAudioOutput returns no call is running.
void StartAudioOutput();
void StopAudioOutput();
// Closes the device and the audio subsystem (nothing when it is not open).
void CloseAudioOutput();
// Frames the device has been given since it was opened.
std::uint64_t AudioFramesDelivered();
