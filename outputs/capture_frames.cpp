// SPDX-License-Identifier: MIT
#include "outputs/capture_frames.hpp"

#include <cstddef>
#include <cstring>

#include "machine/backend.hpp"

// Packs the screen's palette indices first, then 256 four-byte colours, so `frame` must hold
// kPixels + 1024 bytes and `palette6` 768.
void PackCaptureFrame(const std::uint8_t* screen, const std::uint8_t* palette6,
                      std::uint8_t* frame) {
  constexpr std::size_t kPixels = std::size_t{kScreenWidth} * kScreenHeight;
  std::memcpy(frame, screen, kPixels);
  std::uint8_t* entries = frame + kPixels;
  for (std::size_t i = 0; i < 256; ++i) {
    // Alpha is always full; the word is copied in the machine's byte order, so B, G, R, A on
    // little-endian.
    const std::uint32_t word = 0xFF000000u | (std::uint32_t{Widen6(palette6[i * 3])} << 16) |
                               (std::uint32_t{Widen6(palette6[i * 3 + 1])} << 8) |
                               Widen6(palette6[i * 3 + 2]);
    std::memcpy(entries + i * 4, &word, 4);
  }
}
