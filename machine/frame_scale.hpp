// SPDX-License-Identifier: MIT
#pragma once
// The screen as 32-bit pixels (0xFFRRGGBB) at a larger size, for the window. Columns are
// repeated a whole number of times; rows are repeated too, and where the height is not a whole
// multiple of the screen's, the one output row that straddles two screen rows is their blend by
// coverage. So every pixel keeps the same width and every row of the picture the same height to
// within one blended line: crisp, with no uneven rows.
#include <cstdint>
#include <vector>

#include "machine/display.hpp"

// The 256 palette entries as pixels; rebuilt only when the palette has changed.
struct RgbTable {
  std::uint32_t colour[256] = {};
  Palette source{};
  bool valid = false;
};
void UpdateRgbTable(RgbTable& table, const std::uint8_t* palette);

// The height the screen is shown at for its width: 4:3 (as on the monitors of its day, each
// pixel 1.2 times as tall as wide) or square pixels.
constexpr int ShownHeight(bool squarePixels) {
  return squarePixels ? kScreenHeight : kScreenWidth * 3 / 4;
}

// Where the picture lies in an output of `outWidth` x `outHeight` pixels: the largest whole
// multiple of 320 x 240 (4:3) or 320 x 200 (square pixels) that fits, centred, the rest black;
// an output smaller than one such picture shows it shrunk to fit.
struct PictureArea {
  int x = 0, y = 0, width = 0, height = 0;
};
PictureArea PictureAreaFor(int outWidth, int outHeight, bool squarePixels);

// Output rows [first, end) of a scaled picture; empty when first == end.
struct RowSpan {
  int first = 0, end = 0;
  bool operator==(const RowSpan&) const = default;
};

// The rows of a picture `height` rows tall that show any of screen rows [firstRow, endRow): a
// blended line shows two.
RowSpan RowsShowing(int firstRow, int endRow, int height);

// Writes the screen into `out`: `height` rows of `width` pixels, `pitch` bytes apart. `width`
// must be a whole multiple of kScreenWidth; `height` may be anything from 1.
void ScaleFrame(const std::uint8_t* screen, const RgbTable& table, std::uint32_t* out, int width,
                int height, int pitch);

// The same for only the rows of `out` that show screen rows [firstRow, endRow); the others are
// left as they are. After a change to those screen rows alone, `out` is then what ScaleFrame
// makes of the whole screen. Returns the rows written.
RowSpan ScaleFrameRows(const std::uint8_t* screen, const RgbTable& table, std::uint32_t* out,
                       int width, int height, int pitch, int firstRow, int endRow);

// A picture kept in fewer lines of memory than it has rows, for a display server that copies
// the rows to the screen itself: the output rows that show the same (a run of one screen row, or
// of the same two blended) are kept as half as many lines, each sent twice. At 4.8 output rows a
// screen row, the 960 rows of the default window are kept in 560 lines. `line[y]` is the line
// output row y is sent from; each line is first used in the order of the rows, and the lines of
// the rows of a run follow one after the other, then again from the run's first for the rest.
struct FoldedRows {
  int height = 0;  // rows of the picture
  int lines = 0;   // lines kept
  std::vector<int> line;
};
FoldedRows FoldRows(int height);

// ScaleFrameRows into the lines of `fold`, `pitch` bytes apart: every line that output rows
// [RowsShowing(firstRow, endRow)) are sent from. Returns those rows.
RowSpan ScaleFoldedRows(const std::uint8_t* screen, const RgbTable& table, std::uint32_t* out,
                        int width, int pitch, const FoldedRows& fold, int firstRow, int endRow);

// ScaleFrame's plain form, the reference for the fast one: every output pixel on its own, from
// the one or two screen pixels it shows.
void ScaleFramePlain(const std::uint8_t* screen, const RgbTable& table, std::uint32_t* out,
                     int width, int height, int pitch);

// Marks in `changed` the screen rows whose colours as shown differ between two frames, each a
// screen and its palette as pixels, and returns how many there are. A palette change marks only
// the rows that show an entry it changed.
int ChangedRows(const std::uint8_t* before, const std::uint32_t* beforeColours,
                const std::uint8_t* after, const std::uint32_t* afterColours,
                bool changed[kScreenHeight]);
