// SPDX-License-Identifier: MIT
// The generated music module "zelk2.S3M": its file layout, and how the player library that
// the demo plays it with loads it, reads its score and renders it.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kChannels = 12;
constexpr int kSpeed = 6;
constexpr int kRate = 20000;           // the demo's mixing rate
constexpr double kRun = 10026 / 70.0;  // seconds: the whole run, at 70 display events a second

std::vector<std::uint8_t> ModuleBytes() {
  std::ifstream in(std::string(DEMO_DATA_DIR) + "/zelk2.S3M", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned Word(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t Dword(const std::vector<std::uint8_t>& b, std::size_t at) {
  return Word(b, at) | static_cast<std::uint32_t>(Word(b, at + 2)) << 16;
}

// A module loaded by the player, with everything it logged while loading.
struct Loaded {
  std::vector<std::string> log;
  openmpt_module* mod = nullptr;

  explicit Loaded(const std::vector<std::uint8_t>& bytes) {
    mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), &Collect, &log, nullptr,
                                             nullptr, nullptr, nullptr, nullptr);
  }
  ~Loaded() {
    if (mod != nullptr) openmpt_module_destroy(mod);
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  std::string Metadata(const char* key) const {
    const char* value = openmpt_module_get_metadata(mod, key);
    std::string text = value != nullptr ? value : "";
    openmpt_free_string(value);
    return text;
  }

  static void Collect(const char* message, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(message);
  }
};

TEST(MusicModule, FileLayoutHoldsTogether) {
  const auto b = ModuleBytes();
  ASSERT_GE(b.size(), 96u);
  EXPECT_EQ(std::string(b.begin() + 44, b.begin() + 48), "SCRM");
  EXPECT_EQ(b[29], 16);  // a Scream Tracker 3 module
  const unsigned orders = Word(b, 32), instruments = Word(b, 34), patterns = Word(b, 36);
  ASSERT_LE(96 + orders + 2 * (instruments + patterns), b.size());
  EXPECT_EQ(b[96 + orders - 1], 255) << "the order list ends with its end marker";

  // Every instrument header is in the file, and so is all of its sample data.
  for (unsigned i = 0; i < instruments; ++i) {
    const std::size_t h = Word(b, 96 + orders + 2 * i) * 16u;
    ASSERT_LE(h + 80, b.size()) << "instrument " << i;
    EXPECT_EQ(b[h], 1) << "instrument " << i << " is a sample";
    EXPECT_EQ(std::string(b.begin() + static_cast<std::ptrdiff_t>(h) + 76,
                          b.begin() + static_cast<std::ptrdiff_t>(h) + 80),
              "SCRS");
    const std::size_t data = ((static_cast<std::size_t>(b[h + 13]) << 16) | Word(b, h + 14)) * 16;
    const std::uint32_t length = Dword(b, h + 16);
    EXPECT_GT(length, 0u) << "instrument " << i;
    EXPECT_LE(data + length, b.size()) << "instrument " << i << "'s data is cut short";
    if (b[h + 31] & 1) {
      EXPECT_LT(Dword(b, h + 20), Dword(b, h + 24)) << "instrument " << i;
      EXPECT_LE(Dword(b, h + 24), length) << "instrument " << i << " loops past its end";
    }
  }

  // Every packed pattern lies in the file and unpacks to exactly 64 rows of known channels.
  for (unsigned p = 0; p < patterns; ++p) {
    const std::size_t at = Word(b, 96 + orders + 2 * instruments + 2 * p) * 16u;
    ASSERT_LE(at + 2, b.size()) << "pattern " << p;
    const std::size_t end = at + Word(b, at);
    ASSERT_LE(end, b.size()) << "pattern " << p;
    std::size_t i = at + 2;
    int rows = 0;
    while (i < end && rows < 64) {
      const std::uint8_t what = b[i++];
      if (what == 0) {
        ++rows;
        continue;
      }
      EXPECT_LT(what & 31, kChannels) << "pattern " << p << " row " << rows;
      i += (what & 0x20 ? 2 : 0) + (what & 0x40 ? 1 : 0) + (what & 0x80 ? 2 : 0);
    }
    EXPECT_EQ(rows, 64) << "pattern " << p;
    EXPECT_EQ(i, end) << "pattern " << p << " has bytes beyond its last row";
  }
}

TEST(MusicModule, PlayerLoadsItWithoutComplaint) {
  const Loaded m(ModuleBytes());
  ASSERT_NE(m.mod, nullptr);
  EXPECT_TRUE(m.log.empty()) << "first message: " << (m.log.empty() ? "" : m.log.front());
  EXPECT_EQ(m.Metadata("warnings"), "");
  EXPECT_EQ(m.Metadata("type"), "s3m");
  EXPECT_EQ(openmpt_module_get_num_channels(m.mod), kChannels);
  // The song ends inside the run, not long before its end, instead of being cut off.
  const double seconds = openmpt_module_get_duration_seconds(m.mod);
  EXPECT_GE(seconds, kRun - 5);
  EXPECT_LE(seconds, kRun);
}

// The score's sections, each from a pattern that sets the tempo, differ from their neighbours in
// the lead (the instrument the lead channel strikes most) and in the beat (the kick's most
// common bar, a bar without a kick included), so that every scene has a colour of its own.
TEST(MusicModule, NeighbouringSectionsDifferInTheirLeadAndTheirBeat) {
  const Loaded m(ModuleBytes());
  ASSERT_NE(m.mod, nullptr);
  constexpr int kKickChannel = 0, kLeadChannel = 9;
  struct Colour {
    int lead = 0;
    std::string beat;
  };
  std::vector<Colour> sections;
  std::map<int, int> leads;
  std::map<std::string, int> beats;
  const auto close = [&] {
    if (leads.empty() && beats.empty()) return;
    Colour c;
    int most = 0;
    for (const auto& [instrument, count] : leads)
      if (count > most) most = count, c.lead = instrument;
    most = 0;
    for (const auto& [bar, count] : beats)
      if (count > most) most = count, c.beat = bar;
    sections.push_back(c);
    leads.clear();
    beats.clear();
  };
  for (int o = 0; o + 1 < openmpt_module_get_num_orders(m.mod); ++o) {
    const int p = openmpt_module_get_order_pattern(m.mod, o);
    int rows = openmpt_module_get_pattern_num_rows(m.mod, p);
    for (int row = 0; row < rows; ++row)
      for (int ch = 0; ch < kChannels; ++ch) {
        const int effect = openmpt_module_get_pattern_row_channel_command(
            m.mod, p, row, ch, OPENMPT_MODULE_COMMAND_EFFECT);
        const char* name = openmpt_module_format_pattern_row_channel_command(
            m.mod, p, row, ch, OPENMPT_MODULE_COMMAND_EFFECT);
        const std::string letter = name != nullptr ? name : "";
        openmpt_free_string(name);
        if (effect != 0 && letter == "T" && row == 0) close();
        if (effect != 0 && letter == "C") rows = row + 1;  // the pattern breaks after this row
      }
    for (int bar = 0; bar * 16 < rows; ++bar) {
      std::string kick(16, '.');
      for (int r = 0; r < 16 && bar * 16 + r < rows; ++r) {
        const int row = bar * 16 + r;
        if (openmpt_module_get_pattern_row_channel_command(m.mod, p, row, kKickChannel,
                                                           OPENMPT_MODULE_COMMAND_NOTE) > 0)
          kick[static_cast<std::size_t>(r)] = 'x';
        const int lead = openmpt_module_get_pattern_row_channel_command(
            m.mod, p, row, kLeadChannel, OPENMPT_MODULE_COMMAND_INSTRUMENT);
        if (lead > 0) ++leads[lead];
      }
      ++beats[kick];
    }
  }
  close();
  ASSERT_EQ(sections.size(), 7u);
  for (std::size_t k = 0; k + 1 < sections.size(); ++k) {
    EXPECT_NE(sections[k].lead, 0) << "section " << k + 1 << " has a lead";
    EXPECT_NE(sections[k].lead, sections[k + 1].lead) << "sections " << k + 1 << " and " << k + 2;
    EXPECT_NE(sections[k].beat, sections[k + 1].beat) << "sections " << k + 1 << " and " << k + 2;
  }
}

// Every note of the score lies in A minor, with G# as its leading tone.
TEST(MusicModule, ScoreStaysInKey) {
  const Loaded m(ModuleBytes());
  ASSERT_NE(m.mod, nullptr);
  const std::set<int> key = {9, 11, 0, 2, 4, 5, 7, 8};  // A B C D E F G G#
  int notes = 0;
  for (int p = 0; p < openmpt_module_get_num_patterns(m.mod); ++p) {
    for (int row = 0; row < openmpt_module_get_pattern_num_rows(m.mod, p); ++row) {
      for (int ch = 0; ch < kChannels; ++ch) {
        const int note = openmpt_module_get_pattern_row_channel_command(
            m.mod, p, row, ch, OPENMPT_MODULE_COMMAND_NOTE);
        if (note < 1 || note > 120) continue;  // no note, or a cut
        ++notes;
        EXPECT_TRUE(key.count((note - 1) % 12))
            << "pattern " << p << " row " << row << " channel " << ch;
      }
    }
  }
  EXPECT_GT(notes, 2000);
}

// Rendered at the demo's mixing rate from start to end: every bar-long stretch carries sound
// up to the closing chord, nothing clips at the player's default gain, the tempo stays near
// one pace, and the chord has faded out when the song ends, which it then does for good.
TEST(MusicModule, RendersMusicThroughoutAndEndsInSilence) {
  const Loaded m(ModuleBytes());
  ASSERT_NE(m.mod, nullptr);
  openmpt_module_set_repeat_count(m.mod, 0);
  constexpr std::size_t kStretch = 2 * kRate;
  std::vector<float> stretch(2 * kStretch);
  std::vector<double> levels;  // dB, one per stretch
  double peak = 0;
  std::size_t last = 0;
  for (;;) {
    const std::size_t frames =
        openmpt_module_read_interleaved_float_stereo(m.mod, kRate, kStretch, stretch.data());
    ASSERT_EQ(openmpt_module_get_current_speed(m.mod), kSpeed) << "stretch " << levels.size();
    const int tempo = openmpt_module_get_current_tempo(m.mod);
    ASSERT_GE(tempo, 120) << "stretch " << levels.size();
    ASSERT_LE(tempo, 132) << "stretch " << levels.size();
    double energy = 0;
    for (std::size_t i = 0; i < 2 * frames; ++i) {
      energy += static_cast<double>(stretch[i]) * stretch[i];
      peak = std::max(peak, static_cast<double>(std::abs(stretch[i])));
    }
    if (frames < kStretch) {
      last = frames;
      // The song's last tenth of a second.
      double tail = 0;
      for (std::size_t i = frames > kRate / 10 ? 2 * (frames - kRate / 10) : 0; i < 2 * frames; ++i)
        tail = std::max(tail, static_cast<double>(std::abs(stretch[i])));
      EXPECT_LT(tail, 0.01) << "the song stops before its closing chord has faded";
      break;
    }
    levels.push_back(10 * std::log10(energy / static_cast<double>(stretch.size()) + 1e-30));
  }
  ASSERT_GE(levels.size(), 60u);
  // All but the last two stretches, where the closing chord fades out.
  const auto body = levels.end() - 2;
  EXPECT_GT(*std::min_element(levels.begin(), body), -32.0) << "a stretch is close to silent";
  EXPECT_LT(*std::max_element(levels.begin(), levels.end()), -8.0) << "a stretch is far too loud";
  EXPECT_LT(peak, 0.95) << "the mix comes close to clipping";
  EXPECT_LT(last, kStretch);

  // Asked to play on, the player gives nothing but silence.
  openmpt_module_set_repeat_count(m.mod, -1);
  openmpt_module_set_position_order_row(m.mod, openmpt_module_get_num_orders(m.mod) - 1, 0);
  const std::size_t frames =
      openmpt_module_read_interleaved_float_stereo(m.mod, kRate, kStretch, stretch.data());
  EXPECT_EQ(frames, kStretch);
  EXPECT_EQ(*std::max_element(stretch.begin(), stretch.end()), 0.0f);
}

}  // namespace
