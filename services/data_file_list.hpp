// SPDX-License-Identifier: MIT
#pragma once
// The files a scene reads, one list per scene that its header gives out: the scene loads each
// file through its entry, and the driver's data check lists them for a whole run. Plain data, no
// dependencies.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

// One read of a data file: the name the scene asks for (letter case as written; the file is
// found without regard to it) and the bytes it reads from the file's start.
struct DataFileRead {
  const char* name = nullptr;
  std::uint16_t bytes = 0;
};

// A palette file: 256 entries of red, green and blue, as the display palette holds them; bytes
// after them are ignored.
inline constexpr std::uint16_t kPaletteFileBytes = 768;
// A texture file: a 256 x 256 texture less its last texel (the scenes set that one themselves).
inline constexpr std::uint16_t kTextureFileBytes = 65535;

constexpr DataFileRead PaletteFile(const char* name) { return {name, kPaletteFileBytes}; }

// The lists one after the other, as one list: a scene's files in the order it reads them.
template <std::size_t... N>
constexpr std::array<DataFileRead, (N + ...)> JoinFiles(
    const std::array<DataFileRead, N>&... lists) {
  std::array<DataFileRead, (N + ...)> all{};
  std::size_t at = 0;
  ((std::copy(lists.begin(), lists.end(), all.begin() + at), at += N), ...);
  return all;
}
