// SPDX-License-Identifier: MIT
#include "kernels/palette_cycle.hpp"

#include <cmath>
#include <cstring>

#include "kernels/real_math.hpp"
#include "machine/display.hpp"
#include "machine/palette.hpp"

// Written by BuildCycleTable (scene 5); read by CyclePalette in scenes 5 and 6.
std::array<std::uint8_t, 3 * 2 * kCycleColours> CycleTable{};
// Set to 0 by scene 5; moved on by scenes 5 and 6 before each CyclePalette.
std::uint16_t CycleStep = 0;

void BuildCycleTable() {
  const Palette& shown = DisplayPalette();
  constexpr int bytes = 3 * kCycleColours;
  std::memcpy(CycleTable.data(), shown.data() + 3 * kCycleFirst, bytes);
  std::memcpy(CycleTable.data() + bytes, CycleTable.data(), bytes);
}

void CyclePalette(std::uint16_t v) {
  const unsigned first = v & (kCycleColours - 1);
  std::memcpy(PaletteBuffer.data() + 3 * kCycleFirst, CycleTable.data() + 3 * first,
              3 * kCycleColours);
}

std::uint16_t CycleOffset(std::uint16_t step, int divisor) {
  const long double s = std::sin(static_cast<long double>(step) / divisor);
  return static_cast<std::uint16_t>(RoundHalfEven(64.0L + 64.0L * s));
}
