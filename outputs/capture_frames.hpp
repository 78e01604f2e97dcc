// SPDX-License-Identifier: MIT
#pragma once
// The pictures of a video capture as the demo hands them to the encoder: each display event as it
// is, the 320 x 200 palette indices and the palette (65024 bytes), in ffmpeg's raw 8-bit palette
// format. Whatever a quality makes of them (scaling, colour conversion) happens in the encoder.
#include <cstddef>
#include <cstdint>

#include "machine/display.hpp"

// Bytes of one picture: the indices row by row, then 256 palette entries as native 32-bit words
// 0xAARRGGBB, fully opaque.
inline constexpr std::size_t kCaptureFrameBytes = kScreenWidth * kScreenHeight + 256 * 4;

// Writes the picture of one display event into `frame` (kCaptureFrameBytes).
void PackCaptureFrame(const std::uint8_t* screen, const std::uint8_t* palette6,
                      std::uint8_t* frame);
