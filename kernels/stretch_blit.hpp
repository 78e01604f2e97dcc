// SPDX-License-Identifier: MIT
#pragma once
// Scaled, keyed drawing of a small picture and the perspective placement that feeds it: the
// picture that flies in along scene 4's tunnel.
#include <cstdint>

#include "machine/block.hpp"

// Where a picture of width x height stands at (x, y, z) in front of the viewer: the offset of
// its box's top-left corner relative to the screen centre, and the 8.8 fixed-point steps
// through the source (256 = one source pixel per screen pixel, at z = 128). The projected
// point (128 x / z, 128 y / z) is the box's bottom-right corner. z = 0 is taken as 1.
struct SpriteProjection {
  std::uint16_t offset = 0;
  std::uint16_t xStep = 0;
  std::uint16_t yStep = 0;
};
SpriteProjection ProjectSprite(std::int16_t x, std::int16_t y, std::int16_t z, std::int16_t width,
                               std::int16_t height);

// Draws the picture of `width` (1..255) bytes a row, stored from offset 0 of source, into dest
// from destOffset, rows `pitch` bytes apart, taking source column (128 + n xStep) >> 8 for
// destination column n (column 0 for n = 0) and source row (128 + m yStep) >> 8 for destination
// row m, while that row starts below `size`. Bytes equal to key are skipped; nothing is clipped
// and destination offsets wrap within the block.
void StretchBlit(SegView source, SegView dest, std::uint16_t destOffset, std::uint16_t width,
                 std::uint16_t size, std::uint16_t pitch, std::uint16_t xStep, std::uint16_t yStep,
                 std::uint8_t key);

// The pixel-by-pixel form of the stretched blit, kept beside the fast form as its reference.

void StretchBlitPlain(SegView source, SegView dest, std::uint16_t destOffset, std::uint16_t width,
                      std::uint16_t size, std::uint16_t pitch, std::uint16_t xStep,
                      std::uint16_t yStep, std::uint8_t key);
