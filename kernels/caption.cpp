// SPDX-License-Identifier: MIT
#include "kernels/caption.hpp"

#include <algorithm>

#include "kernels/real_math.hpp"
#include "kernels/reciprocal.hpp"
#include "kernels/window_sums.hpp"
#include "kernels/seg_span.hpp"
#include "kernels/texel_gather.hpp"

namespace {
constexpr std::uint16_t kBandOffset = CaptionTop * kScreenWidth;  // 25600
constexpr std::uint16_t kSwitchFrame = CaptionPeriod / 2;         // sharp before, zoomed after
constexpr std::uint16_t kEndFrame = 2 * CaptionPeriod;            // nothing drawn from here on
constexpr std::uint8_t kSeed = 32;  // the level of a blank caption pixel: table row 32

// x rounded to a 32-bit float and widened again: the value the timeline goes on with.
long double Single(long double x) { return static_cast<long double>(static_cast<float>(x)); }
}  // namespace

void ZoomRowsPlain(SegView source, SegView dest, std::uint16_t sourceOffset,
                   std::uint16_t destOffset, std::uint16_t xOffset, std::uint16_t fraction,
                   std::uint16_t step, std::uint16_t rows) {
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

void BlurBlendPlain(SegView source, SegView dest, SegView table, std::uint8_t width,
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

void ZoomRows(SegView source, SegView dest, std::uint16_t sourceOffset, std::uint16_t destOffset,
              std::uint16_t xOffset, std::uint16_t fraction, std::uint16_t step,
              std::uint16_t rows) {
  // The plain form stores as it reads; a source in dest's block goes through it.
  if (source.mem == dest.mem)
    return ZoomRowsPlain(source, dest, sourceOffset, destOffset, xOffset, fraction, step, rows);
  // Every row reads the same columns from its start: the carries of the accumulator, counted
  // once for the call.
  std::uint16_t column[kScreenWidth];
  std::uint32_t acc = fraction;
  std::uint16_t on = 0;
  for (unsigned c = 0; c < kScreenWidth; ++c) {
    column[c] = on;
    acc += step;
    on = static_cast<std::uint16_t>(on + (acc >> 16));
    acc &= 0xFFFF;
  }
  std::uint16_t at[kScreenWidth];
  std::uint8_t out[kScreenWidth];
  for (unsigned r = 0; r < rows; ++r) {
    const auto rowStep = static_cast<std::uint16_t>(kScreenWidth * r);
    const auto start = static_cast<std::uint16_t>(source.base + sourceOffset + rowStep + xOffset);
    unsigned c = 0;
#if defined(__SSE2__)
    // 16-bit lanes wrap as the read position does.
    const __m128i from = _mm_set1_epi16(static_cast<short>(start));
    for (; c < kScreenWidth; c += 8)
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(at + c),
          _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column + c)), from));
#endif
    for (; c < kScreenWidth; ++c) at[c] = static_cast<std::uint16_t>(start + column[c]);
    GatherTexels(source.mem, at, out, kScreenWidth);
    WriteSpan(dest, static_cast<std::uint16_t>(destOffset + rowStep), out, kScreenWidth);
  }
}

void BlurBlend(SegView source, SegView dest, SegView table, std::uint8_t width, std::uint16_t count,
               std::uint8_t seed, std::uint8_t bias) {
  if (width == 0) return;
  const unsigned h = width / 2u;
  const int positions = static_cast<int>(count) - width;
  if (positions <= 0) return;
  // Plain pointers need both runs unwrapped and dest in a block of its own: the plain form
  // stores as it goes, and a source or table in dest's block would see those stores.
  if (source.mem == dest.mem || table.mem == dest.mem || source.base + count > 65536u ||
      dest.base + h + positions > 65536u)
    return BlurBlendPlain(source, dest, table, width, count, seed, bias);
  const std::uint8_t* s = source.mem + source.base;
  std::uint8_t* d = dest.mem + dest.base + h;
  const Reciprocal16 r = MakeReciprocal16(width);
  auto sum = static_cast<std::uint16_t>(width * seed);
  constexpr int kChunk = 512;
  std::uint16_t at[kChunk];
  std::uint8_t out[kChunk];
  for (int k0 = 0; k0 < positions; k0 += kChunk) {
    const int len = std::min(kChunk, positions - k0);
    int k = 0;
#if defined(__SSE2__)
    // The window sums as a 16-bit prefix sum of the byte differences, eight at a time (the
    // lanes wrap as the running sum does), the division by the call's width a reciprocal
    // multiplication in the same lanes, and the table offset row x 256 + colour below.
    const Reciprocal16Lanes lanes = LanesOf(r);
    const __m128i vb = _mm_set1_epi16(bias);
    const __m128i tb = _mm_set1_epi16(static_cast<short>(table.base));
    __m128i running = _mm_set1_epi16(static_cast<short>(sum));
    for (; k + 8 <= len; k += 8) {
      const int p = k0 + k;
      const __m128i level = Divide(lanes, EightRunningSums(s + p + width, s + p, running));
      const __m128i row = _mm_slli_epi16(_mm_sub_epi16(level, vb), 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k),
                       _mm_add_epi16(_mm_or_si128(row, Widen8(d + p)), tb));
    }
    sum = static_cast<std::uint16_t>(_mm_cvtsi128_si32(running));
#endif
    for (; k < len; ++k) {
      const int p = k0 + k;
      sum = static_cast<std::uint16_t>(sum - s[p] + s[p + width]);
      const auto row = static_cast<std::uint8_t>(Divide(r, sum) - bias);
      at[k] = static_cast<std::uint16_t>((row << 8 | d[p]) + table.base);
    }
    GatherTexels(table.mem, at, out, static_cast<unsigned>(len));
    std::copy(out, out + len, d + k0);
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
  step.z =
      static_cast<std::uint16_t>(RoundHalfEven(32767.0L * SinPiRatio(f, CaptionPeriod) + 32767.0L));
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
