// SPDX-License-Identifier: MIT
#pragma once
// Pictures the demo wrote (frame dumps, screenshots, captured PNG files) in the trace's terms.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A PNG's palette indices and its palette narrowed back to 6 bits, as CRC-32s in the trace's
// form ("SSSSSSSS PPPPPPPP"); "unreadable" when it cannot be read.
std::string PictureCrcs(const std::filesystem::path& path);

// A PNG's palette indices and its palette narrowed back to 6 bits; false when it cannot be read.
bool ReadPicture(const std::filesystem::path& path, std::vector<std::uint8_t>& pixels,
                 std::vector<std::uint8_t>& palette);
