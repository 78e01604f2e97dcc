// SPDX-License-Identifier: MIT
#pragma once
// The shape of the sound the music is rendered in.
#include <cstddef>

struct PcmFormat {
  int rate = 0;
  int channels = 0;  // interleaved
  int bits = 0;      // 8: unsigned, silence at 128; 16: signed, native byte order
};

constexpr std::size_t FrameBytes(const PcmFormat& f) {
  return static_cast<std::size_t>(f.channels) * static_cast<std::size_t>(f.bits / 8);
}
