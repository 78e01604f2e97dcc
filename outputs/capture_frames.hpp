#pragma once
// The pictures of a video capture: the screen under its palette at four times its width, 4:3,
// either as 32-bit pixels (lossless captures) or as the YUV 4:2:0 planes the encoders work in,
// made here from the palette (one table per palette), which spares the encoder a scale and a
// colour conversion of every frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/display.hpp"
#include "machine/frame_scale.hpp"

inline constexpr int kCaptureWidth = 4 * kScreenWidth;
inline constexpr int kCaptureHeight = 4 * ShownHeight(false);

// Bytes of one picture: 4 per pixel as pixels, 1.5 per pixel as planes.
std::size_t CaptureFrameBytes(bool rgb);

// The picture of one display event.
std::vector<std::uint8_t> CaptureFrame(const std::uint8_t* screen, const std::uint8_t* palette,
                                       bool rgb);
