// SPDX-License-Identifier: MIT
#include "machine/palette.hpp"

// The working palette the fades compute from; filled by ReadPalette and by the scenes.
Palette PaletteBuffer{};

void ReadPalette() { PaletteBuffer = DisplayPalette(); }

void WritePalette() { SendPalette(PaletteBuffer.data()); }

void FadePalette(std::uint16_t level) {
  const unsigned l = level & 255u;
  Palette out;
  // Even level 255 darkens slightly: 63 becomes 62.
  for (int i = 0; i < 768; ++i) out[i] = static_cast<std::uint8_t>((PaletteBuffer[i] * l) >> 8);
  SendPalette(out.data());
}

void WhitenPalette(std::uint16_t level) {
  const unsigned l = level & 255u;
  const unsigned w = 63u * l;
  Palette out;
  for (int i = 0; i < 768; ++i) {
    // Level 0 gives 63, white; level 255 gives back an entry c up to 63, as (255c + 63) >> 8 is c.
    const std::uint16_t sum = static_cast<std::uint16_t>(PaletteBuffer[i] * l + 16128u - w);
    out[i] = static_cast<std::uint8_t>(sum >> 8);
  }
  SendPalette(out.data());
}
