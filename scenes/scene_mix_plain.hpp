#pragma once
// The pixel-by-pixel form of scene 2's shading, kept beside the fast form as its reference.
#include <cstdint>

#include "platform/block.hpp"

void BumpTwoLightsPlain(SegView field, SegView destination, std::int16_t x1, std::int16_t y1,
                        std::int16_t x2, std::int16_t y2);
