#pragma once
// The pixel-by-pixel form of the stretched blit, kept beside the fast form as its reference.
#include <cstdint>

#include "platform/block.hpp"

void StretchBlitPlain(SegView source, SegView dest, std::uint16_t destOffset,
                      std::uint16_t width, std::uint16_t size, std::uint16_t pitch,
                      std::uint16_t xStep, std::uint16_t yStep, std::uint8_t key);
