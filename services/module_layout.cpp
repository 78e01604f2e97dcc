// SPDX-License-Identifier: MIT
#include "services/module_layout.hpp"

#include <algorithm>
#include <cstddef>

namespace {
// The song header; the order list, the parapointers and the pan table follow it.
constexpr std::size_t kSongHeaderBytes = 0x60;
constexpr std::size_t kInstrumentHeaderBytes = 80;
constexpr std::size_t kPanTableBytes = 32;
constexpr std::uint8_t kPanTableMark = 252;
constexpr std::uint8_t kDigitalSample = 1;

std::size_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return at + 2 <= b.size() ? static_cast<std::size_t>(b[at] | b[at + 1] << 8) : 0;
}

std::size_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return at + 4 <= b.size() ? Le16(b, at) | Le16(b, at + 2) << 16 : 0;
}

// The end of one instrument's header at paragraph `para`, and of its sample data when the
// header lies in the file and names a digitised sample.
std::size_t InstrumentEnd(const std::vector<std::uint8_t>& b, std::size_t para) {
  const std::size_t at = para * 16;
  std::size_t end = at + kInstrumentHeaderBytes;
  if (end > b.size() || b[at] != kDigitalSample) return end;
  const std::size_t dataPara = static_cast<std::size_t>(b[at + 0x0D]) << 16 | Le16(b, at + 0x0E);
  const std::size_t frames = Le32(b, at + 0x10);
  const std::uint8_t flags = b[at + 0x1F];
  const std::size_t frameBytes = std::size_t{flags & 4 ? 2u : 1u} * (flags & 2 ? 2u : 1u);
  if (frames > 0) end = std::max(end, dataPara * 16 + frames * frameBytes);
  return end;
}

// The end of one packed pattern at paragraph `para`: its first word counts its bytes, itself
// included.
std::size_t PatternEnd(const std::vector<std::uint8_t>& b, std::size_t para) {
  const std::size_t at = para * 16;
  return at + std::max<std::size_t>(2, Le16(b, at));
}
}  // namespace

std::size_t ModuleBytesNeeded(const std::vector<std::uint8_t>& b) {
  if (b.size() < kSongHeaderBytes) return kSongHeaderBytes;
  const std::size_t orders = Le16(b, 0x20), instruments = Le16(b, 0x22), patterns = Le16(b, 0x24);
  const std::size_t instrumentPointers = kSongHeaderBytes + orders;
  const std::size_t patternPointers = instrumentPointers + 2 * instruments;
  std::size_t needed = patternPointers + 2 * patterns;
  if (b[0x35] == kPanTableMark) needed += kPanTableBytes;
  if (needed > b.size()) return needed;
  // A parapointer of 0 names no part: an empty slot.
  for (std::size_t i = 0; i < instruments; ++i)
    if (const std::size_t para = Le16(b, instrumentPointers + 2 * i))
      needed = std::max(needed, InstrumentEnd(b, para));
  for (std::size_t i = 0; i < patterns; ++i)
    if (const std::size_t para = Le16(b, patternPointers + 2 * i))
      needed = std::max(needed, PatternEnd(b, para));
  return needed;
}
