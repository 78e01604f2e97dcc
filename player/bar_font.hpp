// SPDX-License-Identifier: MIT
#pragma once
// The bar's lettering: a 5 x 7 pixel face for digits, letters and a few signs.
#include <cstdint>

inline constexpr int kGlyphColumns = 5;

// The pieces of the bar's buttons' pictures, drawn as glyphs of their own: triangles pointing
// left and right, a stem, outlined triangles, the pause bars, a note, the corners of full
// screen, and three lines.
inline constexpr char kIconLeft = '\x01', kIconRight = '\x02', kIconEdge = '\x03',
                      kIconStepLeft = '\x04', kIconStepRight = '\x05', kIconPause = '\x06',
                      kIconNote = '\x07', kIconFullScreen = '\x08', kIconMenu = '\x0e';
inline constexpr int kGlyphRows = 7;

// Row `row` (0 top) of the glyph for `c`, bit 4 the leftmost column; 0 for a blank and for
// characters the face does not have.
std::uint8_t GlyphRow(char c, int row);
