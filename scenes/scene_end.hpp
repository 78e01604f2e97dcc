// SPDX-License-Identifier: MIT
#pragma once
// Scene 7: the closing slide show. Six full-screen pictures under the grey palette, each faded in
// from black and out again; the last one is held before its fade. Nothing in it watches Esc.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "machine/display.hpp"
#include "services/data_file_list.hpp"

void SceneEnd();

// The files the scene reads, in the order it reads them, each with the bytes it reads of it: the
// scene loads them from this list, and the program's data check lists them for a whole run.
std::span<const DataFileRead> EndFiles();

inline constexpr std::uint16_t kEndPictures = 6;

// The pictures 1 to 6, read after the grey palette; here for the data-set generator too.
inline constexpr std::array<DataFileRead, kEndPictures> kEndPictureFiles{{
    {"end1.raw", kScreenBytes},
    {"end2.raw", kScreenBytes},
    {"end3.raw", kScreenBytes},
    {"end4.raw", kScreenBytes},
    {"end5.raw", kScreenBytes},
    {"end6.raw", kScreenBytes},
}};

// The file name of picture n (1 to 6): "end", the digit n, ".raw".
inline std::string EndPictureName(std::uint16_t n) { return kEndPictureFiles[n - 1].name; }
