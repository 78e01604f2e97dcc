// SPDX-License-Identifier: MIT
#pragma once
// Sound-card configuration from BLASTER or GUS.
#include <cstdint>
#include <string>

#include "services/sound_settings.hpp"

// What a card description gives: the result code (0 to 5) and, for 0, the settings.
struct SoundConfig {
  std::uint8_t result = 0;
  SoundSettings settings;
};

// Reads the BLASTER text or, when that is null or empty, the GUS text (null: not set).
// Texts longer than 255 characters are cut to 255.
SoundConfig ParseSoundConfig(const char* blaster, const char* gus, std::uint16_t mixingRate);
// The same from the environment variables.
SoundConfig ReadSoundConfig(std::uint16_t mixingRate);
// "name value" lines in decimal: result, then for result 0 device, port, irq, dma, type, rate,
// mode.
std::string SoundConfigText(const SoundConfig& config);

// The card --sound=auto, --record and --wav take when neither BLASTER nor GUS is set: 16-bit
// stereo.
inline constexpr char kDefaultCard[] = "A220 I5 D1 H5 T6";
// Told once at start-up (--sound=auto): the default card stands in when neither BLASTER nor GUS
// is set. Without it, no variable means no card.
void SetDefaultCardWhenUnset(bool use);
// Told once at start-up (--record, --wav): the music is captured, so the default card stands in
// as with --sound=auto, and SoundSetup says in one line what the capture's music is.
void SetCapturingMusic(bool capture);
// True when the run plays or records on that default card.
bool UsingDefaultCard();
// What the environment gives, or the default card with --sound=auto and neither variable set.
SoundConfig ChosenSoundConfig(std::uint16_t mixingRate);

// Reads the environment, fills the settings and starts the sound system; returns 0 to 5.
std::uint8_t SoundSetup(std::uint16_t mixingRate);
