// SPDX-License-Identifier: MIT
#pragma once
// Scene 7: the closing slide show. Six full-screen pictures under the grey palette, each faded in
// from black and out again; the last one is held before its fade. Nothing in it watches Esc.
#include <cstdint>
#include <string>

void SceneEnd();

inline constexpr std::uint16_t kEndPictures = 6;

// The file name of picture n (1 to 6): "end", the digit n, ".raw".
inline std::string EndPictureName(std::uint16_t n) {
  return "end" + std::string(1, static_cast<char>('0' + n)) + ".raw";
}
