#pragma once
// The entry-by-entry form of scene 5's morph, kept beside the fast form as its reference.
#include <cstdint>

#include "platform/block.hpp"

void MorphBlitPlain(SegView texture, SegView baseUpper, SegView baseLower, SegView targetUpper,
                    SegView targetLower, SegView dest, std::uint8_t t, std::uint8_t du,
                    std::uint8_t dv);
