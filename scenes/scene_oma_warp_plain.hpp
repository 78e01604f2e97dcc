#pragma once
// The pixel-by-pixel form of scene 6's warped blit, kept beside the fast form as its reference.
#include <cstdint>

#include "platform/block.hpp"

void WarpBlitPlain(SegView field, SegView texture, SegView background, SegView dest,
                   std::uint8_t uStart, std::uint8_t vStart);
