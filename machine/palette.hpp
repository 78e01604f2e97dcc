// SPDX-License-Identifier: MIT
#pragma once
// The working palette and the operations that compute the displayed palette from it.
#include <cstdint>

#include "machine/display.hpp"

extern Palette PaletteBuffer;

void ReadPalette();
void WritePalette();
// Only the low 8 bits of the level count: 256 acts as 0 and -1 as 255.
void FadePalette(std::uint16_t level);
void WhitenPalette(std::uint16_t level);
