// SPDX-License-Identifier: MIT
// Captions and translucency tables: the text pictures that scenes 3 and 4 lay over their frames,
// and the tables through which a caption's level darkens or lights the colours beneath it.
#include "tools/datagen/captions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/datagen/lettering.hpp"

namespace art {

namespace {
constexpr int kCaptionWidth = 320, kCaptionHeight = 24;
constexpr int kMaxLevel = 31;       // the brightest caption intensity
constexpr int kMaxTextWidth = 300;  // a margin on both sides, so the blur meets blank bytes
constexpr int kLevelRows = 64, kPlainRow = 32;

// The letters' level from their top row to their bottom one: chrome, bright at the top, a
// darker band just below the middle, light again toward the foot.
const std::vector<Knot> kChrome = {{0.0, 1.0}, {0.4, 0.92}, {0.55, 0.74}, {0.7, 0.84}, {1.0, 0.97}};

[[noreturn]] void TooLong(const std::string& text) {
  std::fprintf(stderr, "make-data: the caption \"%s\" is too long for its band\n", text.c_str());
  std::exit(1);
}
}  // namespace

Bytes CaptionPicture(const std::string& text) {
  const FontScale* scale = nullptr;
  for (const FontScale& s : kCaptionLetters) {
    if (TextWidth(text, s) <= kMaxTextWidth) {
      scale = &s;
      break;
    }
  }
  if (scale == nullptr) TooLong(text);
  const TextLine line = PixelText(text, *scale);
  const int height = line.coverage.height;
  const int top = (kCaptionHeight - height + 1) / 2;  // rows 0 and 1 stay blank
  const int left = (kCaptionWidth - line.coverage.width) / 2;
  Bytes out(static_cast<std::size_t>(kCaptionWidth) * kCaptionHeight, 0);
  for (int y = 0; y < height; ++y) {
    const double shade = Curve(kChrome, y / static_cast<double>(height - 1));
    const auto level = static_cast<std::uint8_t>(kMaxLevel * shade + 0.5);
    for (int x = 0; x < line.coverage.width; ++x) {
      if (line.coverage.At(x, y) > 0.5)
        out[static_cast<std::size_t>(top + y) * kCaptionWidth + left + x] = level;
    }
  }
  return out;
}

Bytes TranslucencyTable(const Palette& palette) {
  const Colour white = {63, 63, 63};
  Bytes table(static_cast<std::size_t>(kLevelRows) * 256);
  for (int r = 0; r < kLevelRows; ++r) {
    for (int c = 0; c < 256; ++c) {
      std::uint8_t entry = static_cast<std::uint8_t>(c);
      const Colour here = palette.Get(c);
      if (r < kPlainRow) {
        // Down to a third of the colour at row 0: the band dims but the picture stays readable.
        const double keep = 1.0 - (2.0 / 3.0) * (kPlainRow - r) / kPlainRow;
        entry = palette.Nearest(here * keep, 0, 255);
      } else if (r > kPlainRow) {
        // Up toward white, quickly at first: the letters glow with a tint of what lies beneath.
        const double t = (r - kPlainRow) / static_cast<double>(kLevelRows - 1 - kPlainRow);
        entry = palette.Nearest(Mix(here, white, 0.95 * (1 - (1 - t) * (1 - t))), 0, 255);
      }
      table[static_cast<std::size_t>(r) * 256 + c] = entry;
    }
  }
  return table;
}

}  // namespace art
