// SPDX-License-Identifier: MIT
#pragma once
// Copies a row-major block into a frame, skipping bytes equal to the key colour.
#include <cstdint>

#include "machine/block.hpp"

void KeyedBlit(SegView source, SegView destination, std::uint16_t offset, std::uint16_t width,
               std::uint16_t size, std::uint16_t stride, std::uint8_t key);

// The byte-by-byte form of the keyed blit, kept beside the fast form as its reference.

void KeyedBlitPlain(SegView source, SegView destination, std::uint16_t offset, std::uint16_t width,
                    std::uint16_t size, std::uint16_t stride, std::uint8_t key);
