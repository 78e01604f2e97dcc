// SPDX-License-Identifier: MIT
#pragma once
// Scene 1: a warped grey picture band, a strip fading in, a cross-fade to a full-screen picture
// and a widening blur into black. Everything shows through a computed grey ramp.
#include <cstdint>
#include <span>

#include "machine/block.hpp"
#include "services/data_file_list.hpp"

void SceneFx();

// The files the scene reads, in the order it reads them, each with the bytes it reads of it: the
// scene loads them from this list, and the program's data check lists them for a whole run.
std::span<const DataFileRead> FxFiles();

// Writes all 256 display palette entries from entry 0: entry k is grey (k x step) >> 8.
void GreyRamp(std::uint8_t step);

// Draws band rows 1..59 (320 columns) at `band` from `picture` (a 256 x 256 tiled texture),
// each pixel displaced by the slopes of `field` (61 rows of 320). Band row 0 is not written.
void DisplaceBand(SegView field, SegView picture, SegView band, std::uint8_t startU,
                  std::uint8_t startV);

// `rows` rows of 256 picture bytes from picture row `firstRow`, darkened by `level` and clamped
// at 0, into columns 32..287 of the rows at `strip`.
void DimStrip(SegView picture, SegView strip, std::uint16_t firstRow, std::uint16_t rows,
              std::uint8_t level);

// destination = max(0, old - f) + max(0, fresh - (255 - f)) for `count` bytes.
void SubtractCrossFade(SegView old, SegView fresh, SegView destination, std::uint16_t count,
                       std::uint8_t f);

// A running box blur of odd width w (1..255) along the 64000 bytes of `source` as one line,
// darkened by `level`; writes destination offsets (w - 1) / 2 to 63998 - (w - 1) / 2 only.
void BlurDim(SegView source, SegView destination, std::uint8_t w, std::uint8_t level);

// The warp amplitude after frame f of the band phase (127 at 0, dying down to 5 at 699).
std::uint8_t BandAmplitude(std::int32_t f);
// The blur's half width n in frame f of the blur-out (0 at 0, 64 at 128, 127 at 256).
std::int32_t BlurHalfWidth(std::int32_t f);

// The byte-by-byte forms of scene 1's kernels, kept beside the fast forms as their reference:
// the same arguments and the same bytes written, one pixel after the other.

void DisplaceBandPlain(SegView field, SegView picture, SegView band, std::uint8_t startU,
                       std::uint8_t startV);
void DimStripPlain(SegView picture, SegView strip, std::uint16_t firstRow, std::uint16_t rows,
                   std::uint8_t level);
void SubtractCrossFadePlain(SegView old, SegView fresh, SegView destination, std::uint16_t count,
                            std::uint8_t f);
void BlurDimPlain(SegView source, SegView destination, std::uint8_t w, std::uint8_t level);
