// SPDX-License-Identifier: MIT
#pragma once
// What a card description gives the sound system.
#include <cstdint>

struct SoundSettings {
  std::uint16_t device = 0xFFFF;  // 0xFFFF: not given (the sound system's reset state)
  std::uint16_t port = 0xFFFF;
  std::uint16_t irq = 0xFFFF;
  std::uint16_t dma = 0xFFFF;
  std::uint16_t type = 0xFFFF;
  std::uint16_t rate = 0xFFFF;
  std::uint16_t mode = 0xFFFF;  // flags: 1 mono, 2 stereo, 4 8-bit, 8 16-bit
};
