// SPDX-License-Identifier: MIT
#pragma once
// Turns one indexed frame into 32-bit pixels (0xAARRGGBB) through the 6-bit palette, for the
// window's streaming texture. Header-only so that the window and the benchmarks share it.
#include <cstdint>
#include <cstring>

#include "machine/backend.hpp"
#include "machine/display.hpp"

// `pixels` holds kScreenHeight rows of kScreenWidth pixels, `pitch` bytes apart.
inline void FrameToRgb(const std::uint8_t* screen, const std::uint8_t* palette, void* pixels,
                       int pitch) {
  std::uint32_t colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = 0xFF000000u | (Widen6(palette[i * 3]) << 16) | (Widen6(palette[i * 3 + 1]) << 8) |
                 Widen6(palette[i * 3 + 2]);
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    const std::uint8_t* src = screen + y * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[src[x]];
  }
}
