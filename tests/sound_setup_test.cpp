// SPDX-License-Identifier: MIT
// Sound-card descriptions from BLASTER and GUS, and what --sound-config reports of them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/sound_setup.hpp"
#include "tests/process.hpp"

namespace {
struct Expected {
  std::uint16_t device, port, irq, dma, type, mode;
};

struct ConfigCase {
  const char* blaster;  // nullptr: not set
  const char* gus;
  int result;
  std::optional<Expected> settings;  // for result 0
};

const ConfigCase kCases[] = {
    {"A220 I5 D1 T3", nullptr, 0, Expected{3, 0x220, 5, 1, 3, 5}},
    {"A220 I5 D1 H5 P330 T6", nullptr, 0, Expected{3, 0x220, 5, 5, 5, 10}},
    {"a220 i7 d3 t6", nullptr, 0, Expected{3, 0x220, 7, 3, 5, 6}},
    {"A220 I5 D1 T5", nullptr, 0, Expected{3, 0x220, 5, 1, 4, 5}},
    {"A220 I10 D1 T4", nullptr, 0, Expected{3, 0x220, 16, 1, 4, 6}},
    {"A220 A10 I5 D1 T1", nullptr, 0, Expected{3, 0x230, 5, 1, 1, 5}},
    {"A220 I5 T4", nullptr, 5, {}},
    {"I5 D1 T4", nullptr, 2, {}},
    {"A I5 D1 T4", nullptr, 2, {}},
    {"A220 D1 T4", nullptr, 3, {}},
    {"A220 I5 D1", nullptr, 4, {}},
    {"A220,I5 D1 T1", nullptr, 3, {}},
    {"A220 I5 D1 T3", "220,1,1,7,7", 0, Expected{3, 0x220, 5, 1, 3, 5}},
    {nullptr, "220,1,1,7,7", 0, Expected{0, 0x220, 7, 1, 1, 10}},
    {nullptr, "240,1,1,11,11", 0, Expected{0, 0x240, 17, 1, 1, 10}},
    {nullptr, nullptr, 1, {}},
    // An error from BLASTER still keeps GUS out; an empty BLASTER counts as not set.
    {"I5 D1 T4", "220,1,1,7,7", 2, {}},
    {"", "220,1,1,7,7", 0, Expected{0, 0x220, 7, 1, 1, 10}},
    {"", "", 1, {}},
    // Letters past F are digits worth 16 and up; the A numbers wrap at 16 bits, to an error.
    {"A2G I5 D1 T1", nullptr, 0, Expected{3, 0x30, 5, 1, 1, 5}},
    {"AFFFF A1 I5 D1 T1", nullptr, 2, {}},
    {"A220 I5 D1 T", nullptr, 4, {}},
    // H is read only for type 6; an empty H is passed over and the D field is read after all.
    {"A220 I5 D1 H5 T4", nullptr, 0, Expected{3, 0x220, 5, 1, 4, 6}},
    {"A220 I5 D1 H T6", nullptr, 0, Expected{3, 0x220, 5, 1, 5, 6}},
    {"A220 I5 H7 H T6", nullptr, 0, Expected{3, 0x220, 5, 7, 5, 10}},
    {"A220 I5 D1 D3 T1", nullptr, 0, Expected{3, 0x220, 5, 3, 1, 5}},
    {"A220 I5 D T1", nullptr, 5, {}},
    {"A220 I5 DFF T1", nullptr, 5, {}},
    {"A220 I5 D1 T2", nullptr, 0, Expected{3, 0x220, 5, 1, 4, 6}},
    {"A220 I5 D1 T7", nullptr, 0, Expected{3, 0x220, 5, 1, 7, 4}},
    // GUS keeps only digits, A to F and commas; a missing field is 0.
    {nullptr, "2g20,1", 0, Expected{0, 0x220, 0, 1, 1, 10}},
    {nullptr, "2a0,5,x,b,9,9", 0, Expected{0, 0x2A0, 11, 5, 1, 10}},
};

TEST(SoundSetup, ConfigurationTable) {
  for (const ConfigCase& c : kCases) {
    const std::string label = std::string("BLASTER=") + (c.blaster ? c.blaster : "(unset)") +
                              " GUS=" + (c.gus ? c.gus : "(unset)");
    const SoundConfig got = ParseSoundConfig(c.blaster, c.gus, 20000);
    EXPECT_EQ(got.result, c.result) << label;
    if (!c.settings || got.result != 0) continue;
    const SoundSettings& s = got.settings;
    const Expected& e = *c.settings;
    EXPECT_EQ(s.device, e.device) << label;
    EXPECT_EQ(s.port, e.port) << label;
    EXPECT_EQ(s.irq, e.irq) << label;
    EXPECT_EQ(s.dma, e.dma) << label;
    EXPECT_EQ(s.type, e.type) << label;
    EXPECT_EQ(s.rate, 20000) << label;
    EXPECT_EQ(s.mode, e.mode) << label;
  }
}

TEST(SoundSetup, TextsAreCutAt255Characters) {
  std::string blaster = "A220 I5 T1";
  blaster.resize(255, ' ');
  EXPECT_EQ(ParseSoundConfig((blaster + "D1").c_str(), nullptr, 20000).result, 5);
  blaster.resize(253);
  EXPECT_EQ(ParseSoundConfig((blaster + "D1").c_str(), nullptr, 20000).result, 0);

  std::string gus = "220,1,1";
  gus.resize(255, 'X');  // removed, but only after the cut
  EXPECT_EQ(ParseSoundConfig(nullptr, (gus + ",7").c_str(), 20000).settings.irq, 0);
}

TEST(SoundSetup, SoundConfigOptionPrintsSettingsWithoutOpeningAnything) {
  // No display: opening a window would end the run with exit code 4.
  const std::vector<std::string> noDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  struct Run {
    std::vector<std::string> env;
    std::string out;
  };
  const Run runs[] = {
      {{"BLASTER=A220 I5 D1 H5 T6", "GUS="},
       "result 0\ndevice 3\nport 544\nirq 5\ndma 5\ntype 5\nrate 20000\nmode 10\n"},
      {{"BLASTER=", "GUS=220,1,1,7,7"},
       "result 0\ndevice 0\nport 544\nirq 7\ndma 1\ntype 1\nrate 20000\nmode 10\n"},
      {{"BLASTER=A220 I5 T4", "GUS=220,1,1,7,7"}, "result 5\n"},
      {{"BLASTER=", "GUS="}, "result 1\n"},
  };
  for (const Run& run : runs) {
    std::vector<std::string> env = noDisplay;
    env.insert(env.end(), run.env.begin(), run.env.end());
    const auto r = RunDemoProcess({"--sound-config"}, env);
    EXPECT_EQ(r.exitCode, 0) << run.env[0] << r.err;
    EXPECT_EQ(r.out, run.out) << run.env[0];
  }
}
}  // namespace
