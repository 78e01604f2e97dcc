#pragma once
// The pixel-by-pixel forms of the warp-field generators, kept beside the fast forms as their
// reference.
#include <cstdint>

#include "platform/block.hpp"

void WarpFieldPlain(SegView field, std::uint16_t a, std::uint16_t b, std::uint16_t c);
void WarpFieldFullPlain(SegView field, std::uint16_t a, std::uint16_t b, std::uint16_t c);
