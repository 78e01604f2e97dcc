// SPDX-License-Identifier: MIT
#pragma once
// Writes one display event as an indexed PNG, the palette widened to 8 bits per component.
#include <cstdint>
#include <string>
#include <vector>

#include "outputs/output_file.hpp"

// Encodes the picture into `bytes` (cleared first); false when libpng could not have the memory.
// Safe on several threads at once.
bool EncodeIndexedPng(std::vector<std::uint8_t>& bytes, const std::uint8_t* screen,
                      const std::uint8_t* palette6);
// Writes an encoded picture as `path`; false (and `png` says why) when it cannot.
bool WriteEncodedPng(OutputFile& png, const std::string& path,
                     const std::vector<std::uint8_t>& bytes);
// False when the file cannot be written (`png` says why); nothing is left under a temporary name.
bool WriteIndexedPng(OutputFile& png, const std::string& path, const std::uint8_t* screen,
                     const std::uint8_t* palette6);
// Writes the picture, or ends the run as an output failure with one line calling it `what`
// (a request to end that interrupted the write ends the run as requested).
void WritePngOrEnd(const std::string& path, const std::uint8_t* screen,
                   const std::uint8_t* palette6, const std::string& what);
// Ends the run for a picture that could not be written, as WritePngOrEnd does.
[[noreturn]] void EndOnPngFailure(const OutputFile& png, const std::string& what);
