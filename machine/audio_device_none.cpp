// SPDX-License-Identifier: MIT
// A build without an audio device (headless only): there is never one to open.
#include "machine/audio_device.hpp"

bool OpenAudioDevice(const PcmFormat&, bool, AudioPull, PcmFormat&, std::string& error) {
  error = "cannot open the audio device: this build has none";
  return false;
}

void RunAudioDevice(bool) {}

void FeedAudioDevice() {}

void FlushAudioDevice() {}

double AudioDeviceQueuedFrames() { return 0; }

void CloseAudioDevice() {}
