#pragma once
// The byte-by-byte forms of scene 1's kernels, kept beside the fast forms as their reference:
// the same arguments and the same bytes written, one pixel after the other.
#include <cstdint>

#include "platform/block.hpp"

void DisplaceBandPlain(SegView field, SegView picture, SegView band, std::uint8_t startU,
                       std::uint8_t startV);
void DimStripPlain(SegView picture, SegView strip, std::uint16_t firstRow, std::uint16_t rows,
                   std::uint8_t level);
void SubtractCrossFadePlain(SegView old, SegView fresh, SegView destination, std::uint16_t count,
                            std::uint8_t f);
void BlurDimPlain(SegView source, SegView destination, std::uint8_t w, std::uint8_t level);
