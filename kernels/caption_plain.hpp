#pragma once
// The byte-by-byte forms of the caption kernels, kept beside the fast forms as their reference.
#include <cstdint>

#include "platform/block.hpp"

void ZoomRowsPlain(SegView source, SegView dest, std::uint16_t sourceOffset,
                   std::uint16_t destOffset, std::uint16_t xOffset, std::uint16_t fraction,
                   std::uint16_t step, std::uint16_t rows);
void BlurBlendPlain(SegView source, SegView dest, SegView table, std::uint8_t width,
                    std::uint16_t count, std::uint8_t seed, std::uint8_t bias);
