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
// Short words: the zoom shows a third of them up to three times as far in as it would show a
// third of a line across the band.
constexpr int kMaxTextWidth = 190;
constexpr int kLevelRows = 64;

// The caption's intensities: its letters' outline and the rules along the band's top and foot
// at 0 (row 0 must be 0, so that the blend's running sum starts from nothing), the band around
// them a step above, and the letters' chrome above that up to the brightest, 31. The blend adds
// 32 and takes away the frame's bias (0 to 30) to choose a table row, so the band's level row
// runs from 2 + kBlank (the band dimmed) to 32 + kBlank (the band as it is); the outline always
// lies kBlank rows below the band, the letters as far above it again.
constexpr int kOutline = 0, kBlank = 14, kLetterLow = 26, kLetterHigh = 31;
constexpr int kPlainRow = 32 + kBlank;  // the band as it is, at the frame's lowest bias

// The table's darkening halves a colour every kHalving rows below the plain row, so the
// outline shows every colour beneath it at the same share of what the band around it shows,
// whatever the bias: a little under half.
constexpr double kHalving = 12;

// The letters' level from their top row to their bottom one: chrome, bright at the top, a
// darker band just below the middle, light again toward the foot.
const std::vector<Knot> kChrome = {{0.0, 1.0}, {0.4, 0.85}, {0.55, 0.0}, {0.7, 0.45}, {1.0, 0.9}};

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
  const int top = (kCaptionHeight - height + 1) / 2;  // rows 0 and 1 hold no letters
  const int left = (kCaptionWidth - line.coverage.width) / 2;
  Plane letters(kCaptionWidth, kCaptionHeight);
  DrawText(letters, line, left, top + line.baseline);
  const auto inked = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kCaptionWidth && y < kCaptionHeight && letters.At(x, y) > 0.5;
  };
  Bytes out(static_cast<std::size_t>(kCaptionWidth) * kCaptionHeight, kBlank);
  for (int y = 0; y < kCaptionHeight; ++y) {
    const double shade = Curve(kChrome, (y - top) / static_cast<double>(height - 1));
    const auto level = static_cast<std::uint8_t>(
        std::lround(kLetterLow + (kLetterHigh - kLetterLow) * std::clamp(shade, 0.0, 1.0)));
    for (int x = 0; x < kCaptionWidth; ++x) {
      std::uint8_t& v = out[static_cast<std::size_t>(y) * kCaptionWidth + x];
      if (y == 0 || y == kCaptionHeight - 1) v = kOutline;
      if (inked(x, y)) {
        v = level;
        continue;
      }
      // The outline: a pixel's width around the letters. No wider, as the blur, which runs
      // along the rows, smears it into the strokes.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (inked(x + dx, y + dy)) v = kOutline;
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
        const double keep = Pow(0.5, (kPlainRow - r) / kHalving);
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
