// SPDX-License-Identifier: MIT
#pragma once
// The operations between the working palette (Shared.PaletteBuffer) and the displayed one.
#include <cstdint>

#include "kernels/shared_state.hpp"

void ReadPalette();
void WritePalette();
// Only the low 8 bits of the level count: 256 acts as 0 and -1 as 255.
void FadePalette(std::uint16_t level);
void WhitenPalette(std::uint16_t level);
