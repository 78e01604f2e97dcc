// SPDX-License-Identifier: MIT
#include "services/module_player.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "services/module_library.hpp"

namespace {
constexpr std::size_t kSignatureOffset = 44;
// The player's library mixes slightly differently depending on how its reads are cut, so every
// read asks it for exactly this many frames, whatever the caller wants: the window, a WAV file and
// a capture then hear the same samples at the same place.
constexpr std::size_t kChunkFrames = 512;
}  // namespace

struct Module {
  openmpt_module* mod = nullptr;
  const ModuleFunctions* lib = nullptr;
  // The file's contents: a rewind loads them again, since only a module just loaded is sure to
  // play exactly as it did the first time.
  std::vector<std::uint8_t> bytes;
  // The last block read from the library (16-bit, one or two channels as it was read) and how
  // many of its frames were handed out already.
  std::int16_t block[kChunkFrames * 2] = {};
  std::size_t taken = kChunkFrames;
};

namespace {

bool HasS3mSignature(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= kSignatureOffset + 4 &&
         std::memcmp(bytes.data() + kSignatureOffset, "SCRM", 4) == 0;
}

std::uint8_t To8Bit(std::int16_t s) { return static_cast<std::uint8_t>((s >> 8) + 128); }

// The player's module from the file's contents, set to loop and to play the same on every run.
openmpt_module* CreateModule(const ModuleFunctions* lib, const std::vector<std::uint8_t>& bytes) {
  openmpt_module* mod = lib->openmpt_module_create_from_memory2(
      bytes.data(), bytes.size(), lib->openmpt_log_func_silent, nullptr,
      lib->openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
  if (!mod) return nullptr;
  lib->openmpt_module_set_repeat_count(mod, -1);
  // No dither noise: the same module gives the same samples on every run.
  lib->openmpt_module_ctl_set_integer(mod, "dither", 0);
  return mod;
}
}  // namespace

Module* LoadModule(const std::vector<std::uint8_t>& bytes, std::string& error) {
  error.clear();
  if (!HasS3mSignature(bytes)) return nullptr;
  const ModuleFunctions* lib = ModuleLibrary(error);
  if (!lib) return nullptr;
  openmpt_module* mod = CreateModule(lib, bytes);
  if (!mod) return nullptr;
  return new Module{mod, lib, bytes};
}

void RewindModule(Module* module) {
  if (!module) return;
  // The same bytes loaded the first time, so this cannot fail but for memory: then the music
  // plays on from where it is.
  openmpt_module* fresh = CreateModule(module->lib, module->bytes);
  if (!fresh) return;
  module->lib->openmpt_module_destroy(module->mod);
  module->mod = fresh;
  module->taken = kChunkFrames;
#if defined(__GLIBC__)
  // The old module's memory goes back to the system now: freed on the render thread, it would
  // stay in that thread's arena, and each rewind would leave more of it there.
  malloc_trim(0);
#endif
}

Module* CopyModule(const Module* module) {
  if (!module) return nullptr;
  openmpt_module* mod = CreateModule(module->lib, module->bytes);
  return mod ? new Module{mod, module->lib, module->bytes} : nullptr;
}

void SetModuleTempo(Module* module, double tempo) {
  module->lib->openmpt_module_ctl_set_floatingpoint(module->mod, "play.tempo_factor", tempo);
}

void PlaceModule(Module* module, const PcmFormat& format, double seconds, double tempo) {
  // The player seeks to the row that is playing at that time: the rest of the way is rendered
  // and dropped, at the music's own tempo, so that the stream begins at the frame asked for.
  SetModuleTempo(module, 1.0);
  const double at = module->lib->openmpt_module_set_position_seconds(module->mod, seconds);
  module->taken = kChunkFrames;
  const double rest = seconds > at ? (seconds - at) * format.rate : 0;
  std::vector<std::uint8_t> dropped(kChunkFrames * FrameBytes(format));
  for (auto left = static_cast<std::size_t>(std::llround(rest)); left > 0;) {
    const std::size_t n = std::min(left, kChunkFrames);
    RenderModule(module, format, dropped.data(), n);
    left -= n;
  }
  SetModuleTempo(module, tempo);
}

void FreeModule(Module* module) {
  if (!module) return;
  module->lib->openmpt_module_destroy(module->mod);
  delete module;
}

void RenderModule(Module* module, const PcmFormat& format, std::uint8_t* out, std::size_t frames) {
  const bool mono = format.channels == 1;
  const std::size_t rendered = mono ? 1 : 2;
  const std::size_t frameBytes = FrameBytes(format);
  while (frames > 0) {
    if (module->taken == kChunkFrames) {
      std::int16_t* mix = module->block;
      const std::size_t got =
          mono ? module->lib->openmpt_module_read_mono(module->mod, format.rate, kChunkFrames, mix)
               : module->lib->openmpt_module_read_interleaved_stereo(module->mod, format.rate,
                                                                     kChunkFrames, mix);
      // Past the module's end (only when it cannot loop) the rest is silence.
      std::fill(mix + got * rendered, mix + kChunkFrames * rendered, std::int16_t{0});
      module->taken = 0;
    }
    const std::size_t n = std::min(frames, kChunkFrames - module->taken);
    const std::int16_t* mix = module->block + module->taken * rendered;
    for (std::size_t f = 0; f < n; ++f) {
      std::uint8_t* frame = out + f * frameBytes;
      for (int c = 0; c < format.channels; ++c) {
        const std::int16_t s =
            static_cast<std::size_t>(c) < rendered ? mix[f * rendered + c] : std::int16_t{0};
        if (format.bits == 8) {
          frame[c] = To8Bit(s);
        } else {
          std::memcpy(frame + 2 * std::ptrdiff_t{c}, &s, 2);
        }
      }
    }
    module->taken += n;
    out += n * frameBytes;
    frames -= n;
  }
}
