// SPDX-License-Identifier: MIT
#pragma once
// Captions of scenes 3 and 4: a 320 x 24 picture of intensities, zoomed about the centre of the
// screen, smeared by a running average of varying width and blended into a 24-row band of the
// frame through a translucency table, along one fixed timeline of 200 frames.
#include <cstdint>

#include "machine/block.hpp"
#include "machine/display.hpp"

inline constexpr std::uint16_t CaptionTop = 80;      // first row of the band in the frame
inline constexpr std::uint16_t CaptionRows = 24;     // rows of a caption and of the band
inline constexpr std::uint16_t CaptionPeriod = 100;  // the timeline's unit, in frames
inline constexpr std::uint16_t BlurScale = 10;       // scale of the blur width
inline constexpr std::uint16_t kCaptionBytes = CaptionRows * kScreenWidth;  // 7680
inline constexpr std::uint16_t kTransTableBytes = 64 * 256;  // 64 level rows of 256 colours

// Fills rows x 320 bytes of dest from rows of source read at 65536 / step times magnification.
void ZoomRows(SegView source, SegView dest, std::uint16_t sourceOffset, std::uint16_t destOffset,
              std::uint16_t xOffset, std::uint16_t fraction, std::uint16_t step,
              std::uint16_t rows);

// Blends the running average of `width` source bytes into dest (the band) through table.
void BlurBlend(SegView source, SegView dest, SegView table, std::uint8_t width, std::uint16_t count,
               std::uint8_t seed, std::uint8_t bias);

// The buffers of the calling scene that DrawCaption works on.
struct CaptionBuffers {
  SegView caption;  // CaptionBuf, the current caption picture
  SegView zoom;     // ZoomBuf, the zoomed caption of the frame
  SegView table;    // TransTable
  SegView compose;  // ComposeBuf, the frame; the band starts at row CaptionTop
};

// What frame f of the timeline draws: sharp (no zoom) before 50, zoomed up to 199, nothing from
// 200 on.
struct CaptionStep {
  bool drawn = false;
  bool zoomed = false;
  std::uint16_t z = 0;      // the zoom step (zoomed frames only)
  std::uint32_t start = 0;  // (65535 - z) x 160: xOffset and fraction of the zoom
  std::uint8_t width = 1;   // blur width, 2 x half + 1
  std::uint8_t bias = 0;
};
CaptionStep CaptionTimeline(std::uint16_t f);

// Frame f of the caption's timeline into the band of `b.compose`.
void DrawCaption(const CaptionBuffers& b, std::uint16_t f);

// The byte-by-byte forms of the caption kernels, kept beside the fast forms as their reference.

void ZoomRowsPlain(SegView source, SegView dest, std::uint16_t sourceOffset,
                   std::uint16_t destOffset, std::uint16_t xOffset, std::uint16_t fraction,
                   std::uint16_t step, std::uint16_t rows);
void BlurBlendPlain(SegView source, SegView dest, SegView table, std::uint8_t width,
                    std::uint16_t count, std::uint8_t seed, std::uint8_t bias);
