// SPDX-License-Identifier: MIT
#include "kernels/stretch_blit.hpp"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machine/display.hpp"

namespace {
constexpr std::int32_t kUnitZ = 128;      // the distance at which the picture has its own size
constexpr std::uint32_t kStartAcc = 128;  // half a source pixel: sample at pixel centres
constexpr std::uint32_t kAccLimit = 65536;
}  // namespace

SpriteProjection ProjectSprite(std::int16_t x, std::int16_t y, std::int16_t z, std::int16_t width,
                               std::int16_t height) {
  const std::int32_t depth = z == 0 ? 1 : z;
  const auto step = static_cast<std::uint16_t>(depth * 256 / kUnitZ);
  // A step that wraps to 0 (z = -32768) would divide by zero: such a picture has no size.
  const std::int32_t pw = step == 0 ? 0 : width * 256 / static_cast<std::int32_t>(step);
  const std::int32_t ph = step == 0 ? 0 : height * 256 / static_cast<std::int32_t>(step);
  // The products are 16-bit, the quotients too (-32768 / -1 wraps instead of trapping).
  const auto x128 = static_cast<std::int16_t>(x * 128);
  const auto y128 = static_cast<std::int16_t>(y * 128);
  const auto px = static_cast<std::int16_t>(static_cast<std::int16_t>(x128 / depth) - pw);
  const auto py = static_cast<std::int16_t>(static_cast<std::int16_t>(y128 / depth) - ph);
  return {static_cast<std::uint16_t>(py * kScreenWidth + px), step, step};
}

void StretchBlitPlain(SegView source, SegView dest, std::uint16_t destOffset, std::uint16_t width,
                      std::uint16_t size, std::uint16_t pitch, std::uint16_t xStep,
                      std::uint16_t yStep, std::uint8_t key) {
  // A zero step never leaves its row or its picture; nothing is drawn for it.
  if (xStep == 0 || yStep == 0) return;
  const unsigned rowWidth = width & 255;  // rows are found by an 8-by-8-bit product
  std::uint32_t yAcc = kStartAcc;
  std::uint16_t rowBase = 0;
  std::uint16_t rowStart = destOffset;
  for (;;) {
    // One destination row. An accumulator that would pass 65536 ends its row (or the picture):
    // the wrapped value would lead back to the start and never finish.
    std::uint32_t xAcc = kStartAcc;
    unsigned sx = 0;
    std::uint16_t col = 0;
    do {
      const std::uint8_t b = source[static_cast<std::uint16_t>(rowBase + sx)];
      if (b != key) dest[static_cast<std::uint16_t>(rowStart + col)] = b;
      ++col;
      xAcc += xStep;
      sx = xAcc >> 8;
      // The end test follows every pixel; within a row only a size of 0 can end the picture.
    } while (sx < width && xAcc < kAccLimit && rowBase < size);
    if (!(rowBase < size)) return;
    yAcc += yStep;
    if (yAcc >= kAccLimit) return;
    rowBase = static_cast<std::uint16_t>((yAcc >> 8) * rowWidth);
    rowStart = static_cast<std::uint16_t>(rowStart + pitch);
    if (!(rowBase < size)) return;
  }
}

namespace {
constexpr unsigned kMaxColumns = 1024;  // wider rows (steps below 1/4 pixel) go the plain way

// Stores the bytes of `from` that are not the key over `to`, sixteen at a time as a select of
// the new and the old bytes.
void KeyedStore(const std::uint8_t* from, std::uint8_t* to, unsigned n, std::uint8_t key) {
  unsigned i = 0;
#if defined(__SSE2__)
  const __m128i k = _mm_set1_epi8(static_cast<char>(key));
  for (; i + 16 <= n; i += 16) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
    const __m128i keep = _mm_cmpeq_epi8(s, k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s)));
  }
#endif
  for (; i < n; ++i)
    if (from[i] != key) to[i] = from[i];
}
}  // namespace

void StretchBlit(SegView source, SegView dest, std::uint16_t destOffset, std::uint16_t width,
                 std::uint16_t size, std::uint16_t pitch, std::uint16_t xStep, std::uint16_t yStep,
                 std::uint8_t key) {
  if (xStep == 0 || yStep == 0) return;
  // A picture in dest's block would see the row's own stores; a size of 0 ends after one pixel.
  if (source.mem == dest.mem || size == 0)
    return StretchBlitPlain(source, dest, destOffset, width, size, pitch, xStep, yStep, key);
  // Every row takes the same source columns and ends after the same pixel: they are counted
  // once for the call.
  std::uint16_t column[kMaxColumns];
  unsigned n = 0;
  std::uint32_t xAcc = kStartAcc;
  unsigned sx = 0;
  do {
    if (n == kMaxColumns)
      return StretchBlitPlain(source, dest, destOffset, width, size, pitch, xStep, yStep, key);
    column[n++] = static_cast<std::uint16_t>(sx);
    xAcc += xStep;
    sx = xAcc >> 8;
  } while (sx < width && xAcc < kAccLimit);
  const unsigned rowWidth = width & 255;
  std::uint8_t row[kMaxColumns];
  std::uint32_t yAcc = kStartAcc;
  std::uint16_t rowBase = 0;
  std::uint16_t rowStart = destOffset;
  for (;;) {
    const auto from = static_cast<std::uint16_t>(source.base + rowBase);
    if (from + column[n - 1] < 65536u) {
      const std::uint8_t* s = source.mem + from;
      for (unsigned c = 0; c < n; ++c) row[c] = s[column[c]];
    } else {
      for (unsigned c = 0; c < n; ++c)
        row[c] = source.mem[static_cast<std::uint16_t>(from + column[c])];
    }
    const auto to = static_cast<std::uint16_t>(dest.base + rowStart);
    const unsigned first = std::min(n, 65536u - to);
    KeyedStore(row, dest.mem + to, first, key);
    KeyedStore(row + first, dest.mem, n - first, key);
    yAcc += yStep;
    if (yAcc >= kAccLimit) return;
    rowBase = static_cast<std::uint16_t>((yAcc >> 8) * rowWidth);
    rowStart = static_cast<std::uint16_t>(rowStart + pitch);
    if (!(rowBase < size)) return;
  }
}
