// SPDX-License-Identifier: MIT
// music-sections FILE [RATE]: plays a module through the demo's player library, as the demo
// does (at RATE, 20000 by default), and prints where each section starts (a row that sets the
// tempo), where the last sound dies away, and where the song ends, in seconds and 70 Hz
// display events.
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
constexpr std::size_t kStep = 10;  // frames per read: half a millisecond at 20000 Hz

void Report(const char* what, std::size_t frame, int rate) {
  const double seconds = static_cast<double>(frame) / rate;
  std::printf("%-22s %8.3f s  event %6.0f\n", what, seconds, std::floor(seconds * 70));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: music-sections FILE [RATE]\n");
    return 2;
  }
  const int rate = argc == 3 ? std::atoi(argv[2]) : 20000;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  openmpt_module* mod = openmpt_module_create_from_memory2(
      bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
      nullptr, nullptr, nullptr, nullptr);
  if (mod == nullptr || rate < 8000) {
    std::fprintf(stderr, "music-sections: cannot play %s\n", argv[1]);
    return 1;
  }
  openmpt_module_set_repeat_count(mod, 0);
  openmpt_module_ctl_set_integer(mod, "dither", 0);
  const int lastOrder = openmpt_module_get_num_orders(mod) - 1;

  std::vector<std::int16_t> mix(2 * kStep);
  std::size_t frame = 0, lastSound = 0;
  int order = -1, row = -1, sections = 0;
  for (;;) {
    // The row that plays from this frame on.
    const int o = openmpt_module_get_current_order(mod), r = openmpt_module_get_current_row(mod);
    if (o != order || r != row) {
      order = o;
      row = r;
      const int pattern = openmpt_module_get_order_pattern(mod, o);
      for (int ch = 0; ch < openmpt_module_get_num_channels(mod); ++ch) {
        const char* effect = openmpt_module_format_pattern_row_channel_command(
            mod, pattern, r, ch, OPENMPT_MODULE_COMMAND_EFFECT);
        const bool tempo = effect != nullptr && std::strcmp(effect, "T") == 0;
        openmpt_free_string(effect);
        if (tempo) {
          char what[40];
          std::snprintf(what, sizeof what, "section %d (tempo %d)", ++sections,
                        openmpt_module_get_pattern_row_channel_command(
                            mod, pattern, r, ch, OPENMPT_MODULE_COMMAND_PARAMETER));
          Report(what, frame, rate);
        }
      }
      if (o == lastOrder && lastOrder > 0) break;
    }
    const std::size_t got = openmpt_module_read_interleaved_stereo(mod, rate, kStep, mix.data());
    for (std::size_t i = 0; i < 2 * got; ++i) {
      if (std::abs(mix[i]) >= 33) lastSound = frame + i / 2;  // -60 dBFS
    }
    frame += got;
    if (got < kStep) break;
  }
  Report("last sound above -60 dB", lastSound, rate);
  Report("song end", frame, rate);
  openmpt_module_destroy(mod);
  return 0;
}
