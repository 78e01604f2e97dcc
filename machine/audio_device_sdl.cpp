// SPDX-License-Identifier: MIT
// SDL's audio device: it pulls blocks on its own audio thread.
#include <dlfcn.h>

#include "machine/sdl_library.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "machine/audio_device.hpp"

namespace {
// The open device, 0 when none; opened and closed on the main thread.
SDL_AudioDeviceID device = 0;
// Where the device's blocks come from and the bytes of one frame; set while it is open.
AudioPull pull = nullptr;
std::size_t frameBytes = 1;
// The frames of the device's buffer, which it plays after each pull, and its rate; set when it
// opens. When the last pull ended (steady clock, ns; 0: none yet), set on the device's thread.
double bufferFrames = 0;
double rate = 0;
std::atomic<std::int64_t> filledAt{0};

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Fill(void*, Uint8* stream, int length) {
  pull(stream, static_cast<std::size_t>(length) / frameBytes);
  filledAt = NowNs();
}

// The audio library prints lines of its own on a machine without a sound card before SDL reports
// the failure, which the demo then says in one line. Kept loaded, so that SDL opens this one.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilenceAudioLibrary() {
  static void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!library) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  const auto setHandler =
      reinterpret_cast<int (*)(Handler)>(dlsym(library, "snd_lib_error_set_handler"));
  if (setHandler) setHandler(QuietAlsa);
}
}  // namespace

bool OpenAudioDevice(const PcmFormat& wanted, bool deviceChoosesChannels, AudioPull from,
                     PcmFormat& got, std::string& error) {
  SilenceAudioLibrary();
  if (!LoadSdl(error)) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("cannot open the audio device: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = wanted.rate;
  want.format = wanted.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(wanted.channels);
  want.samples = 1024;
  want.callback = Fill;
  SDL_AudioSpec obtained{};
  const int allowed = deviceChoosesChannels ? SDL_AUDIO_ALLOW_CHANNELS_CHANGE : 0;
  pull = from;
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained, allowed);
  if (device == 0) {
    error = std::string("cannot open the audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  got = wanted;
  got.rate = obtained.freq;
  got.bits = SDL_AUDIO_BITSIZE(obtained.format);
  got.channels = obtained.channels;
  frameBytes = FrameBytes(got);
  bufferFrames = obtained.samples;
  rate = obtained.freq;
  filledAt = 0;
  return true;
}

// Pausing takes the device lock, so a render call in progress has ended when it returns.
void RunAudioDevice(bool on) { SDL_PauseAudioDevice(device, on ? 0 : 1); }

void FeedAudioDevice() {}

void FlushAudioDevice() {}

// The buffer just filled plays out while the next is asked for: what is left of it, now.
double AudioDeviceQueuedFrames() {
  const std::int64_t at = filledAt.load();
  if (at == 0) return 0;
  return std::max(0.0, bufferFrames - static_cast<double>(NowNs() - at) * rate / 1e9);
}

void CloseAudioDevice() {
  SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
