#include "kernels/caption.hpp"

#include "kernels/real_math.hpp"

namespace {
constexpr std::uint16_t kBandOffset = CaptionTop * kScreenWidth;  // 25600
constexpr std::uint16_t kSwitchFrame = CaptionPeriod / 2;         // sharp before, zoomed after
constexpr std::uint16_t kEndFrame = 2 * CaptionPeriod;            // nothing drawn from here on
constexpr std::uint8_t kSeed = 32;  // the level of a blank caption pixel: table row 32

// x rounded to a 32-bit float and widened again: the value the timeline goes on with.
long double Single(long double x) { return static_cast<long double>(static_cast<float>(x)); }
}  // namespace

void ZoomRows(SegView source, SegView dest, std::uint16_t sourceOffset, std::uint16_t destOffset,
              std::uint16_t xOffset, std::uint16_t fraction, std::uint16_t step,
              std::uint16_t rows) {
  for (unsigned r = 0; r < rows; ++r) {
    const auto rowStep = static_cast<std::uint16_t>(kScreenWidth * r);
    auto p = static_cast<std::uint16_t>(sourceOffset + rowStep + xOffset);
    const auto to = static_cast<std::uint16_t>(destOffset + rowStep);
    std::uint32_t acc = fraction;
    for (std::uint16_t c = 0; c < kScreenWidth; ++c) {
      dest[static_cast<std::uint16_t>(to + c)] = source[p];
      acc += step;
      // The carry out of the 16-bit accumulator moves the read position on by one byte.
      p = static_cast<std::uint16_t>(p + (acc >> 16));
      acc &= 0xFFFF;
    }
  }
}

void BlurBlend(SegView source, SegView dest, SegView table, std::uint8_t width,
               std::uint16_t count, std::uint8_t seed, std::uint8_t bias) {
  // A zero width has no window (and would divide by zero).
  if (width == 0) return;
  const unsigned h = width / 2u;
  // The running sum wraps like a 16-bit register; its constant comes from the first window.
  auto sum = static_cast<std::uint16_t>(width * seed);
  const int positions = static_cast<int>(count) - width;
  for (int k = 0; k < positions; ++k) {
    const auto i = static_cast<std::uint16_t>(h + k);
    sum = static_cast<std::uint16_t>(sum - source[static_cast<std::uint16_t>(k)]);
    sum = static_cast<std::uint16_t>(sum + source[static_cast<std::uint16_t>(k + width)]);
    // A level above 255 (intensities beyond the caption's range) keeps its low byte in the row,
    // and the table offset is 16 bits: whatever the data, the look-up stays in the table's block.
    const auto row = static_cast<std::uint8_t>(sum / width - bias);
    dest[i] = table[static_cast<std::uint16_t>(row << 8 | dest[i])];
  }
}

CaptionStep CaptionTimeline(std::uint16_t f) {
  CaptionStep step;
  if (f >= kEndFrame) return step;
  step.drawn = true;
  const long double s1 = Single(SinPiRatio(f + 100.0L, CaptionPeriod));
  if (f < kSwitchFrame) {
    step.bias = static_cast<std::uint8_t>(RoundHalfEven(16.0L * s1 + 16.0L));
    return step;
  }
  step.zoomed = true;
  step.z = static_cast<std::uint16_t>(
      RoundHalfEven(32767.0L * SinPiRatio(f, CaptionPeriod) + 32767.0L));
  step.start = (65535u - step.z) * 160u;
  const long double s2 = Single(SinPiRatio(f + 150.0L, 1.5L * CaptionPeriod));
  const std::int32_t half = RoundHalfEven(BlurScale * s1 + BlurScale);
  step.width = static_cast<std::uint8_t>(2 * half + 1);
  step.bias = static_cast<std::uint8_t>(RoundHalfEven(16.0L * s2 + 16.0L));
  return step;
}

void DrawCaption(const CaptionBuffers& b, std::uint16_t f) {
  const CaptionStep step = CaptionTimeline(f);
  if (!step.drawn) return;
  const SegView band = b.compose + kBandOffset;
  if (!step.zoomed) {
    BlurBlend(b.caption, band, b.table, 1, kCaptionBytes, kSeed, step.bias);
    return;
  }
  ZoomRows(b.caption, b.zoom, 0, 0, static_cast<std::uint16_t>(step.start >> 16),
           static_cast<std::uint16_t>(step.start & 0xFFFF), step.z, CaptionRows);
  BlurBlend(b.zoom, band, b.table, step.width, kCaptionBytes, kSeed, step.bias);
}
