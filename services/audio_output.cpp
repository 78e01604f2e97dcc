/*
 * Plays sound through one SDL device, whose callback thread pulls frames from the caller's render
 * function. Opening leaves the device paused, and starting lets the callbacks run. The device id
 * doubles as the open flag: at zero, start, stop and close do nothing.
 */
#include "services/audio_output.hpp"

#include <SDL.h>

#include <atomic>

namespace {
SDL_AudioDeviceID device = 0;
PcmFormat format;
AudioRender renderer = nullptr;
std::atomic<std::uint64_t> delivered{0};

void Fill(void*, Uint8* stream, int length) {
  // SDL gives the length in bytes: 4096 bytes of 16-bit stereo make 1024 frames.
  const std::size_t frames = static_cast<std::size_t>(length) / FrameBytes(format);
  renderer(stream, frames);
  delivered += frames;
}
}  // namespace

bool OpenAudioOutput(const PcmFormat& wanted, bool deviceChoosesChannels, AudioRender render,
                     std::string& error) {
  // While a device is open, its renderer and format stay and the new arguments are ignored.
  if (device) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = wanted.rate;
  want.format = wanted.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(wanted.channels);
  want.samples = 1024;
  want.callback = Fill;
  SDL_AudioSpec got{};
  renderer = render;
  delivered = 0;
  const int allowed = deviceChoosesChannels ? SDL_AUDIO_ALLOW_CHANNELS_CHANGE : 0;
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, allowed);
  if (device == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // Must be set before the device is unpaused, since Fill divides by the frame size taken from it.
  format.rate = got.freq;
  format.bits = SDL_AUDIO_BITSIZE(got.format);
  format.channels = got.channels;
  return true;
}

const PcmFormat& AudioOutputFormat() { return format; }

void StartAudioOutput() {
  if (device) SDL_PauseAudioDevice(device, 0);
}

void StopAudioOutput() {
  if (!device) return;
  // Pausing takes the device lock, so a render call in progress has ended when it returns.
  SDL_PauseAudioDevice(device, 1);
}

void CloseAudioOutput() {
  if (!device) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::uint64_t AudioFramesDelivered() { return delivered; }
