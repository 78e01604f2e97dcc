// SPDX-License-Identifier: MIT
// The page's audio device: an audio worklet that plays what it is given. The page has no audio
// thread to pull blocks, so the music is rendered on the run's own thread, ahead of the
// worklet's clock by a fixed lead, whenever the run passes a display event or waits.
#include <emscripten.h>

#include <vector>

#include "machine/audio_device.hpp"

// clang-format off
EM_JS(int, PageAudioOpen, (int rate, int bits, int channels), {
  return Module.lumenPage.audioOpen(rate, bits, channels);
});
EM_JS(void, PageAudioPlay, (int on), { Module.lumenPage.audioPlay(on); });
EM_JS(void, PageAudioBlock, (const std::uint8_t* bytes, int size), {
  Module.lumenPage.audioBlock(bytes, size);
});
EM_JS(double, PageAudioTaken, (), { return Module.lumenPage.audioTaken(); });
EM_JS(void, PageAudioFlush, (), { Module.lumenPage.audioFlush(); });
EM_JS(void, PageAudioClose, (), { Module.lumenPage.audioClose(); });
// clang-format on

namespace {
// Where the blocks come from, and their format; set by OpenAudioDevice.
AudioPull pull = nullptr;
PcmFormat format;
// True while the device plays (between RunAudioDevice(true) and a pause or the close).
bool playing = false;
// Frames handed to the worklet since the device was opened.
std::uint64_t handed = 0;
// How far the music is rendered ahead of what the worklet has played: enough to ride out a
// frame or two of a busy page, short enough that pausing and seeking are heard at once.
constexpr std::uint64_t kLeadFrames = 5000;
constexpr std::size_t kBlockFrames = 1000;
std::vector<std::uint8_t> block;
}  // namespace

bool OpenAudioDevice(const PcmFormat& wanted, bool deviceChoosesChannels, AudioPull from,
                     PcmFormat& got, std::string& error) {
  got = wanted;
  if (deviceChoosesChannels) got.channels = 2;
  if (!PageAudioOpen(got.rate, got.bits, got.channels)) {
    error = "cannot open the audio device: the page has no audio output";
    return false;
  }
  pull = from;
  format = got;
  handed = 0;
  block.assign(kBlockFrames * FrameBytes(format), 0);
  return true;
}

void RunAudioDevice(bool on) {
  playing = on;
  if (on) FeedAudioDevice();
  PageAudioPlay(on ? 1 : 0);
}

void FeedAudioDevice() {
  if (!playing || !pull) return;
  const auto taken = static_cast<std::uint64_t>(PageAudioTaken());
  while (handed < taken + kLeadFrames) {
    pull(block.data(), kBlockFrames);
    handed += kBlockFrames;
    PageAudioBlock(block.data(), static_cast<int>(block.size()));
  }
}

void FlushAudioDevice() {
  PageAudioFlush();
  handed = static_cast<std::uint64_t>(PageAudioTaken());
}

double AudioDeviceQueuedFrames() {
  const auto played = static_cast<std::uint64_t>(PageAudioTaken());
  return handed > played ? static_cast<double>(handed - played) : 0;
}

void CloseAudioDevice() {
  playing = false;
  pull = nullptr;
  PageAudioClose();
}
