#pragma once
// The byte-by-byte forms of scene 3's ripple and refraction, kept beside the fast forms as
// their reference.
#include <cstdint>

#include "platform/block.hpp"

void RippleHeightsPlain(SegView field, SegView heights, std::uint8_t phase);
void RefractPlain(SegView heights, SegView texture, SegView dest, std::uint8_t uBase,
                  std::uint8_t vBase);
