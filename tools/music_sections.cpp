// SPDX-License-Identifier: MIT
// music-sections FILE [RATE]: plays a module through the demo's player library, as the demo
// does (at RATE, 20000 by default), and prints where each section starts (a row that sets the
// tempo) with the instruments its patterns use, all of them and channel by channel, then where
// the last sound dies away and where the song ends, in seconds and 70 Hz display events.
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {
constexpr std::size_t kStep = 10;  // frames per read: half a millisecond at 20000 Hz

void Report(const char* what, std::size_t frame, int rate) {
  const double seconds = static_cast<double>(frame) / rate;
  std::printf("%-22s %8.3f s  event %6.0f\n", what, seconds, std::floor(seconds * 70));
}

std::string SampleName(openmpt_module* mod, int number) {
  const char* name = openmpt_module_get_sample_name(mod, number - 1);
  std::string text = name != nullptr ? name : "";
  if (text.empty()) {
    char numbered[16];
    std::snprintf(numbered, sizeof numbered, "#%d", number);
    text = numbered;
  }
  openmpt_free_string(name);
  return text;
}

bool SetsTempo(openmpt_module* mod, int pattern) {
  for (int r = 0; r < openmpt_module_get_pattern_num_rows(mod, pattern); ++r)
    for (int ch = 0; ch < openmpt_module_get_num_channels(mod); ++ch) {
      const char* effect = openmpt_module_format_pattern_row_channel_command(
          mod, pattern, r, ch, OPENMPT_MODULE_COMMAND_EFFECT);
      const bool tempo = effect != nullptr && std::strcmp(effect, "T") == 0;
      openmpt_free_string(effect);
      if (tempo) return true;
    }
  return false;
}

// The instruments that the patterns of orders [first, end) strike, all of them and channel by
// channel.
void PrintInstruments(openmpt_module* mod, int first, int end) {
  const int channels = openmpt_module_get_num_channels(mod);
  std::vector<std::set<int>> used(static_cast<std::size_t>(channels));
  std::set<int> all;
  for (int o = first; o < end; ++o) {
    const int pattern = openmpt_module_get_order_pattern(mod, o);
    for (int r = 0; r < openmpt_module_get_pattern_num_rows(mod, pattern); ++r)
      for (int ch = 0; ch < channels; ++ch) {
        const int i = openmpt_module_get_pattern_row_channel_command(
            mod, pattern, r, ch, OPENMPT_MODULE_COMMAND_INSTRUMENT);
        if (i <= 0) continue;
        used[static_cast<std::size_t>(ch)].insert(i);
        all.insert(i);
      }
  }
  std::string line;
  for (const int i : all) {
    if (!line.empty()) line += ", ";
    line += SampleName(mod, i);
  }
  std::printf("  instruments: %s\n  by channel:", line.c_str());
  for (int ch = 0; ch < channels; ++ch) {
    if (used[static_cast<std::size_t>(ch)].empty()) continue;
    std::string names;
    for (const int i : used[static_cast<std::size_t>(ch)]) {
      if (!names.empty()) names += "+";
      names += SampleName(mod, i);
    }
    std::printf(" %d %s;", ch + 1, names.c_str());
  }
  std::printf("\n");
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
  // Each section's orders: from one that sets the tempo to the next one that does.
  std::vector<int> starts;
  for (int o = 0; o < lastOrder; ++o)
    if (SetsTempo(mod, openmpt_module_get_order_pattern(mod, o))) starts.push_back(o);
  starts.push_back(lastOrder);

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
          if (static_cast<std::size_t>(sections) < starts.size())
            PrintInstruments(mod, starts[static_cast<std::size_t>(sections) - 1],
                             starts[static_cast<std::size_t>(sections)]);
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
