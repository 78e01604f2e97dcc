// SPDX-License-Identifier: MIT
#include "kernels/palette_cycle.hpp"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "kernels/real_math.hpp"
#include "machine/display.hpp"
#include "kernels/palette.hpp"

void BuildCycleTable() {
  const Palette& shown = DisplayPalette();
  constexpr std::size_t bytes = 3 * std::size_t{kCycleColours};
  std::memcpy(Shared.CycleTable.data(), shown.data() + 3 * std::size_t{kCycleFirst}, bytes);
  // The repeat lets CyclePalette take any rotation as one straight copy: first = 31 reads entries
  // 31..62, still inside the table.
  std::memcpy(Shared.CycleTable.data() + bytes, Shared.CycleTable.data(), bytes);
}

void CyclePalette(std::uint16_t v) {
  // The mask is a modulo only while kCycleColours is a power of two.
  const std::size_t first = v & (kCycleColours - 1);
  std::memcpy(Shared.PaletteBuffer.data() + 3 * std::size_t{kCycleFirst},
              Shared.CycleTable.data() + 3 * first, 3 * std::size_t{kCycleColours});
}

std::uint16_t CycleOffset(std::uint16_t step, int divisor) {
  const long double s = std::sin(static_cast<long double>(step) / divisor);
  // The result spans 0..128; step 0 gives 64, which CyclePalette masks to rotation 0.
  return static_cast<std::uint16_t>(RoundHalfEven(64.0L + 64.0L * s));
}
