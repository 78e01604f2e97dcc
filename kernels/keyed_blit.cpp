// SPDX-License-Identifier: MIT
#include "kernels/keyed_blit.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machine/block_runs.hpp"

namespace {
// One run of a row: every byte but the key is stored, sixteen at a time as a select of the new
// and the old bytes (the destination is rewritten with its own bytes where the key is).
void KeyedRun(const std::uint8_t* from, std::uint8_t* to, unsigned len, std::uint8_t key) {
  unsigned i = 0;
#if defined(__SSE2__)
  const __m128i k = _mm_set1_epi8(static_cast<char>(key));
  const auto blend = [&](unsigned at) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + at));
    const __m128i keep = _mm_cmpeq_epi8(s, k);
    return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s));
  };
  if (len >= 16) {
    // The last sixteen bytes are blended from the bytes as they were and stored after the
    // rest: where they overlap the last whole block both give the same bytes, and no load
    // waits for a store still on its way.
    const __m128i last = blend(len - 16);
    for (; i + 16 <= len; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), blend(i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + len - 16), last);
    return;
  }
#endif
  for (; i < len; ++i)
    if (from[i] != key) to[i] = from[i];
}
}  // namespace

void KeyedBlitPlain(SegView source, SegView destination, std::uint16_t offset, std::uint16_t width,
                    std::uint16_t size, std::uint16_t stride, std::uint8_t key) {
  // A zero width has no rows at all (and would otherwise divide by zero).
  if (width == 0) return;
  const unsigned rows = size / width;  // a partial last row is not copied
  std::uint16_t from = 0;
  std::uint16_t rowStart = offset;
  for (unsigned r = 0; r < rows; ++r) {
    // No clipping: a row that runs past the end of a destination row continues into the next.
    for (std::uint16_t c = 0; c < width; ++c, ++from) {
      const std::uint8_t byte = source[from];
      if (byte != key) destination[static_cast<std::uint16_t>(rowStart + c)] = byte;
    }
    rowStart = static_cast<std::uint16_t>(rowStart + stride);
  }
}

void KeyedBlit(SegView source, SegView destination, std::uint16_t offset, std::uint16_t width,
               std::uint16_t size, std::uint16_t stride, std::uint8_t key) {
  if (width == 0) return;
  const unsigned rows = size / width;
  unsigned from = 0;
  std::uint16_t rowStart = offset;
  for (unsigned r = 0; r < rows; ++r, from += width) {
    const SegView s = source + static_cast<std::uint16_t>(from);
    const SegView d = destination + rowStart;
    // The common row: two blocks, neither wrapping.
    if (source.mem != destination.mem && s.base + width <= 65536u && d.base + width <= 65536u) {
      KeyedRun(s.mem + s.base, d.mem + d.base, width, key);
      rowStart = static_cast<std::uint16_t>(rowStart + stride);
      continue;
    }
    ForEachRun(
        width,
        [&](unsigned off, unsigned len) {
          const std::uint8_t* f = At(s, off);
          std::uint8_t* t = At(d, off);
          // A row that overlaps its own source (same block) goes byte by byte, as the plain
          // form sees its own stores.
          if (!Straddles(f, t, len)) return KeyedRun(f, t, len, key);
          for (unsigned i = 0; i < len; ++i)
            if (f[i] != key) t[i] = f[i];
        },
        s, d);
    rowStart = static_cast<std::uint16_t>(rowStart + stride);
  }
}
