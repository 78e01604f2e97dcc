// SPDX-License-Identifier: MIT
#pragma once
// Running window sums eight at a time: the sums a running sum reaches over eight steps, each
// adding one byte and removing another, as a prefix sum in 16-bit lanes. The lanes wrap as a
// 16-bit running sum does, so the result is exact whatever the bytes.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

// Eight bytes from p, widened to 16-bit lanes.
inline __m128i Widen8(const std::uint8_t* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                           _mm_setzero_si128());
}

// Lane i: the sum after step i, step i adding added[i] and removing removed[i]. `running` holds
// the sum before the first step in every lane, and on return the sum after the last.
inline __m128i EightRunningSums(const std::uint8_t* added, const std::uint8_t* removed,
                                __m128i& running) {
  __m128i x = _mm_sub_epi16(Widen8(added), Widen8(removed));
  x = _mm_add_epi16(x, _mm_slli_si128(x, 2));
  x = _mm_add_epi16(x, _mm_slli_si128(x, 4));
  x = _mm_add_epi16(x, _mm_slli_si128(x, 8));
  x = _mm_add_epi16(x, running);
  const __m128i top = _mm_shufflehi_epi16(x, 0xFF);
  running = _mm_unpackhi_epi64(top, top);
  return x;
}
#endif
