// Captions and translucency tables: the text pictures that scenes 3 and 4 lay over their frames,
// and the tables through which a caption's level darkens or lights the colours beneath it.
#include "tools/datagen/captions.hpp"

#include <algorithm>
#include <cmath>

namespace art {

namespace {
constexpr int kCaptionWidth = 320, kCaptionHeight = 24;
constexpr int kMaxLevel = 31;          // the brightest caption intensity
constexpr int kMaxTextWidth = 296;     // a margin on both sides, so the blur meets blank bytes
constexpr int kMaxInkHeight = 18;      // rows 3..20, with room for the halo inside rows 1..23
constexpr double kHalo = 0.3;          // strength of the soft light around the letters
constexpr int kLevelRows = 64, kPlainRow = 32;
const std::string kCaptionFont = "DejaVuSans-Bold.ttf";

// The largest size (and the line) at which the text fits the band.
TextLine FitCaption(const std::string& text) {
  for (int size = 26;; --size) {
    TextLine line = RenderText(text, kCaptionFont, size, 1);
    const bool fits = line.coverage.width <= kMaxTextWidth &&
                      line.inkBottom - line.inkTop + 1 <= kMaxInkHeight;
    if (fits || size <= 6) return line;
  }
}
}  // namespace

Bytes CaptionPicture(const std::string& text) {
  const TextLine line = FitCaption(text);
  Plane letters(kCaptionWidth, kCaptionHeight);
  const int middle = kCaptionHeight / 2;
  const int baseline = middle + line.baseline - (line.inkTop + line.inkBottom + 1) / 2;
  DrawText(letters, line, (kCaptionWidth - line.coverage.width) / 2, baseline);
  Plane halo = letters;
  BoxBlur(halo, 2, 2, false);

  Bytes out(static_cast<std::size_t>(kCaptionWidth) * kCaptionHeight, 0);
  for (int y = 1; y < kCaptionHeight; ++y) {  // row 0 stays blank: the blur's constant
    for (int x = 0; x < kCaptionWidth; ++x) {
      const double v = std::clamp(std::max(letters.At(x, y), kHalo * halo.At(x, y)), 0.0, 1.0);
      out[static_cast<std::size_t>(y) * kCaptionWidth + x] =
          static_cast<std::uint8_t>(std::lround(v * kMaxLevel));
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
