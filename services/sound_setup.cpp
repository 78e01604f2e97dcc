// SPDX-License-Identifier: MIT
#include "services/sound_setup.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "services/sound_system.hpp"
#include "base/program_name.hpp"

namespace {
constexpr std::size_t kMaxText = 255;

std::string Clip(const char* value) {
  std::string text(value);
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

template <typename Keep>
std::string KeepOnly(const std::string& text, Keep keep) {
  std::string out;
  for (char c : text)
    if (keep(c)) out += c;
  return out;
}

// Digits count 0 to 9; every other character counts its code minus 55, so "A" to "F" are 10 to
// 15 and the letters after them go on from 16.
std::uint16_t DigitValue(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (IsDigit(c)) return static_cast<std::uint16_t>(code - '0');
  return static_cast<std::uint16_t>((code - 55) & 0xFF);
}

// Every field is a base-16 numeral in these digit values, kept to 16 bits.
std::uint16_t Number(std::string_view text) {
  std::uint16_t value = 0;
  for (char c : text) value = static_cast<std::uint16_t>(value * 16 + DigitValue(c));
  return value;
}

// The fields of letter X: an X at the start or right after a blank, its value running to the
// next blank.
template <typename Visit>
bool ForEachField(const std::string& text, char letter, Visit visit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != letter || (i > 0 && text[i - 1] != ' ')) continue;
    std::size_t end = text.find(' ', i + 1);
    if (end == std::string::npos) end = text.size();
    if (!visit(std::string_view(text).substr(i + 1, end - i - 1))) return false;
  }
  return true;
}

// The A, I and T fields add up; an empty one or a zero total is the given error.
bool SumFields(const std::string& text, char letter, std::uint16_t& out) {
  out = 0;
  const bool ok = ForEachField(text, letter, [&](std::string_view value) {
    if (value.empty()) return false;
    out = static_cast<std::uint16_t>(out + Number(value));
    return true;
  });
  return ok && out != 0;
}

SoundConfig FromBlaster(const std::string& value, std::uint16_t mixingRate) {
  SoundConfig c;
  const std::string text =
      KeepOnly(UpperCase(value), [](char ch) { return IsDigit(ch) || IsUpper(ch) || ch == ' '; });
  SoundSettings& s = c.settings;
  s.device = 3;
  if (!SumFields(text, 'A', s.port)) return {2, s};
  if (!SumFields(text, 'I', s.irq)) return {3, s};
  if (!SumFields(text, 'T', s.type)) return {4, s};
  s.dma = 255;
  const bool sixteenBit = s.type == 6;
  if (sixteenBit) {
    s.type = 5;
    ForEachField(text, 'H', [&](std::string_view v) {
      if (!v.empty()) s.dma = Number(v);
      return true;
    });
  }
  if (s.dma != 255) {
    s.mode = 10;
  } else {
    if (sixteenBit) s.type = 6;
    const bool ok = ForEachField(text, 'D', [&](std::string_view v) {
      if (v.empty()) return false;
      s.dma = Number(v);
      return true;
    });
    if (!ok || s.dma == 255) return {5, s};
    s.mode = 4;
    switch (s.type) {
      case 1:
        s.mode = 5;
        break;
      case 2:
        s.type = 4;
        s.mode = 6;
        break;
      case 3:
        s.mode = 5;
        break;
      case 4:
        s.mode = 6;
        break;
      case 5:
        s.type = 4;
        s.mode = 5;
        break;
      case 6:
        s.type = 5;
        s.mode = 6;
        break;
      default:
        break;
    }
  }
  s.rate = mixingRate;
  return c;
}

// Field n (from 0) of a comma-separated list; a field that does not exist is empty.
std::string_view ListField(std::string_view text, int n) {
  for (int i = 0; i < n; ++i) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return {};
    text.remove_prefix(comma + 1);
  }
  return text.substr(0, text.find(','));
}

SoundConfig FromGus(const std::string& value, std::uint16_t mixingRate) {
  SoundConfig c;
  const std::string text = KeepOnly(UpperCase(value), [](char ch) {
    return IsDigit(ch) || (ch >= 'A' && ch <= 'F') || ch == ',';
  });
  SoundSettings& s = c.settings;
  s.device = 0;
  s.type = 1;
  s.port = Number(ListField(text, 0));
  s.dma = Number(ListField(text, 1));
  s.irq = Number(ListField(text, 3));
  s.mode = 10;
  s.rate = mixingRate;
  return c;
}
}  // namespace

SoundConfig ParseSoundConfig(const char* blaster, const char* gus, std::uint16_t mixingRate) {
  if (blaster && *blaster) return FromBlaster(Clip(blaster), mixingRate);
  if (gus && *gus) return FromGus(Clip(gus), mixingRate);
  return {1, SoundSettings{}};
}

SoundConfig ReadSoundConfig(std::uint16_t mixingRate) {
  return ParseSoundConfig(std::getenv("BLASTER"), std::getenv("GUS"), mixingRate);
}

std::string SoundConfigText(const SoundConfig& config) {
  std::string text = "result " + std::to_string(config.result) + "\n";
  if (config.result != 0) return text;
  const SoundSettings& s = config.settings;
  const std::pair<const char*, std::uint16_t> lines[] = {
      {"device", s.device}, {"port", s.port}, {"irq", s.irq},   {"dma", s.dma},
      {"type", s.type},     {"rate", s.rate}, {"mode", s.mode},
  };
  for (const auto& [name, value] : lines)
    text += std::string(name) + " " + std::to_string(value) + "\n";
  return text;
}

namespace {
// Set at start-up by SetDefaultCardWhenUnset (--sound=auto) and SetCapturingMusic.
bool defaultCardWhenUnset = false;
bool capturing = false;
}  // namespace

void SetDefaultCardWhenUnset(bool use) { defaultCardWhenUnset = use; }

void SetCapturingMusic(bool capture) { capturing = capture; }

bool UsingDefaultCard() {
  return (defaultCardWhenUnset || capturing) && !std::getenv("BLASTER") && !std::getenv("GUS");
}

SoundConfig ChosenSoundConfig(std::uint16_t mixingRate) {
  if (UsingDefaultCard()) return ParseSoundConfig(kDefaultCard, nullptr, mixingRate);
  return ReadSoundConfig(mixingRate);
}

std::uint8_t SoundSetup(std::uint16_t mixingRate) {
  ResetSoundSystem();
  const SoundConfig config = ChosenSoundConfig(mixingRate);
  // A capture says what it records the music as when the user described no card.
  if (capturing && UsingDefaultCard())
    std::fprintf(stderr,
                 "%sno sound card described (BLASTER, GUS): the music is recorded "
                 "as on the default card %s (16-bit stereo)\n",
                 MessageLead().c_str(), kDefaultCard);
  else if (capturing && config.result == 1)
    std::fprintf(stderr, "%sBLASTER and GUS describe no sound card: the capture has no sound\n",
                 MessageLead().c_str());
  // The default card is the run command's choice, not the user's: without an audio device the
  // demo plays silently instead of failing.
  if (config.result == 0) InitSoundSystem(config.settings, UsingDefaultCard());
  return config.result;
}
