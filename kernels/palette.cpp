// SPDX-License-Identifier: MIT
#include "kernels/palette.hpp"

void ReadPalette() { Shared.PaletteBuffer = DisplayPalette(); }

void WritePalette() { SendPalette(Shared.PaletteBuffer.data()); }

void FadePalette(std::uint16_t level) {
  const unsigned l = level & 255u;
  Palette out;
  // At level 255 a component of 63 becomes 62 (16065 >> 8); WritePalette sends the buffer
  // unscaled.
  for (int i = 0; i < 768; ++i)
    out[i] = static_cast<std::uint8_t>((Shared.PaletteBuffer[i] * l) >> 8);
  SendPalette(out.data());
}

void WhitenPalette(std::uint16_t level) {
  const unsigned l = level & 255u;
  const unsigned w = 63u * l;
  Palette out;
  for (int i = 0; i < 768; ++i) {
    // Equals 16128 - (63 - c) x l, so components up to 63 cannot take it below zero; level 0 gives
    // 63 throughout.
    const std::uint16_t sum = static_cast<std::uint16_t>(Shared.PaletteBuffer[i] * l + 16128u - w);
    out[i] = static_cast<std::uint8_t>(sum >> 8);
  }
  SendPalette(out.data());
}
