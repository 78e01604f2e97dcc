// SPDX-License-Identifier: MIT
#pragma once
// The bar's lettering: a 5 x 7 pixel face for digits, letters and a few signs.
#include <cstdint>

inline constexpr int kGlyphColumns = 5;
inline constexpr int kGlyphRows = 7;

// Row `row` (0 top) of the glyph for `c`, bit 4 the leftmost column; 0 for a blank and for
// characters the face does not have.
std::uint8_t GlyphRow(char c, int row);
