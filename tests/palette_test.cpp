// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "machine/display.hpp"
#include "kernels/palette.hpp"

namespace {
// Every component value 0..63 appears, spread over the 768 bytes.
void FillRamp() {
  // 64 shares no factor with 3, so red, green and blue each run through all 64 values: entry 0
  // holds 0, 1, 2 and entry 21 holds 63, 0, 1.
  for (int i = 0; i < 768; ++i) Shared.PaletteBuffer[i] = static_cast<std::uint8_t>(i % 64);
}
}  // namespace

TEST(Palette, FadeLevels) {
  struct Case {
    int level;
    int (*expect)(int p);
  };
  // The results are p * level / 256 rounded down, so 255 still costs one step: 63 * 255 / 256
  // gives 62. The -1 becomes 0xFFFF in the cast, whose low byte is 255.
  const Case cases[] = {
      {0, [](int) { return 0; }},
      {128, [](int p) { return p >> 1; }},
      {192, [](int p) { return (3 * p) >> 2; }},
      {255, [](int p) { return p == 0 ? 0 : p - 1; }},
      {256, [](int) { return 0; }},  // only the low byte counts
      {-1, [](int p) { return p == 0 ? 0 : p - 1; }},
  };
  for (const auto& c : cases) {
    FillRamp();
    const Palette before = Shared.PaletteBuffer;
    FadePalette(static_cast<std::uint16_t>(c.level));
    for (int i = 0; i < 768; ++i)
      ASSERT_EQ(DisplayPalette()[i], c.expect(Shared.PaletteBuffer[i]))
          << "level " << c.level << " byte " << i;
    // The loop above takes its expected values from this buffer after the fade, so a fade that
    // altered it would skew them too.
    EXPECT_EQ(Shared.PaletteBuffer, before) << "fading must not change the working palette";
  }
}

TEST(Palette, WhitenLevels) {
  FillRamp();
  WhitenPalette(0);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(DisplayPalette()[i], 63);
  // Rounding the distance to white up makes 255 reproduce the palette exactly, unlike a fade at
  // 255.
  WhitenPalette(255);
  EXPECT_EQ(DisplayPalette(), Shared.PaletteBuffer);
  WhitenPalette(128);  // halfway: 63 - ceil((63 - p) * 128 / 256)
  for (int i = 0; i < 768; ++i) {
    const int p = Shared.PaletteBuffer[i];
    ASSERT_EQ(DisplayPalette()[i], 63 - (((63 - p) * 128 + 255) / 256));
  }
}

TEST(Palette, ReadWriteAndSixBitDac) {
  Palette loud;
  loud.fill(0xFF);
  SendPalette(loud.data());
  for (auto v : DisplayPalette()) ASSERT_EQ(v, 63) << "the DAC keeps the low 6 bits";
  ReadPalette();
  EXPECT_EQ(Shared.PaletteBuffer, DisplayPalette());
  // The display still holds 63 everywhere, so the ramp matches only if WritePalette really copies
  // it.
  FillRamp();
  WritePalette();
  EXPECT_EQ(DisplayPalette(), Shared.PaletteBuffer);
}

TEST(Palette, DefaultModePalette) {
  const Palette& p = DefaultModePalette();
  auto entry = [&](int i) { return std::array<int, 3>{p[i * 3], p[i * 3 + 1], p[i * 3 + 2]}; };
  EXPECT_EQ(entry(1), (std::array<int, 3>{0, 0, 42}));
  EXPECT_EQ(entry(6), (std::array<int, 3>{42, 21, 0}));
  EXPECT_EQ(entry(15), (std::array<int, 3>{63, 63, 63}));
  EXPECT_EQ(entry(31), (std::array<int, 3>{63, 63, 63}));
  EXPECT_EQ(entry(32), (std::array<int, 3>{0, 0, 63}));
  EXPECT_EQ(entry(40), (std::array<int, 3>{63, 0, 0}));
  EXPECT_EQ(entry(48), (std::array<int, 3>{0, 63, 0}));
  // Entries from 32 run in blocks of 24 hues; 104 is 32 + 3 * 24, the blue of entry 32 at a lower
  // intensity.
  EXPECT_EQ(entry(104), (std::array<int, 3>{0, 0, 28}));
  EXPECT_EQ(entry(55), (std::array<int, 3>{0, 16, 63}));
  EXPECT_EQ(entry(247), (std::array<int, 3>{11, 12, 16}));
  EXPECT_EQ(entry(248), (std::array<int, 3>{0, 0, 0}));
}
