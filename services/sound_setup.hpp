#pragma once
// Sound-card configuration from BLASTER or GUS.
#include <cstdint>

struct SoundSettings {
  std::uint16_t device = 0xFFFF;  // 0xFFFF: not given
  std::uint16_t port = 0xFFFF;
  std::uint16_t irq = 0xFFFF;
  std::uint16_t dma = 0xFFFF;
  std::uint16_t type = 0xFFFF;
  std::uint16_t rate = 0xFFFF;
  std::uint16_t mode = 0xFFFF;
};

// Reads the environment, fills the settings and starts the sound system; returns 0 to 5.
std::uint8_t SoundSetup(std::uint16_t mixingRate);
