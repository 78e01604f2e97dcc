// SPDX-License-Identifier: MIT
#pragma once
// Division of an unsigned 16-bit value by a constant of the frame as a multiply-high and two
// shifts, exact for every dividend 0..65535 (the round-down method with an added correction
// term, so the multiplier always fits 16 bits and vector lanes can use it).
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct Reciprocal16 {
  std::uint16_t multiplier;
  std::uint8_t shift1, shift2;
};

// d from 1 to 65535.
constexpr Reciprocal16 MakeReciprocal16(std::uint16_t d) {
  unsigned l = 0;  // ceil(log2 d)
  while ((1u << l) < d) ++l;
  const auto m = static_cast<std::uint16_t>(
      ((std::uint64_t{1} << 16) * ((std::uint64_t{1} << l) - d)) / d + 1);
  return {m, static_cast<std::uint8_t>(l < 1 ? l : 1),
          static_cast<std::uint8_t>(l > 1 ? l - 1 : 0)};
}

constexpr std::uint16_t Divide(Reciprocal16 r, std::uint16_t n) {
  const unsigned t = (static_cast<unsigned>(n) * r.multiplier) >> 16;
  return static_cast<std::uint16_t>((t + ((n - t) >> r.shift1)) >> r.shift2);
}

#if defined(__SSE2__)
// The same division in eight 16-bit lanes.
struct Reciprocal16Lanes {
  __m128i multiplier, shift1, shift2;
};

inline Reciprocal16Lanes LanesOf(Reciprocal16 r) {
  return {_mm_set1_epi16(static_cast<short>(r.multiplier)), _mm_cvtsi32_si128(r.shift1),
          _mm_cvtsi32_si128(r.shift2)};
}

inline __m128i Divide(const Reciprocal16Lanes& r, __m128i n) {
  const __m128i t = _mm_mulhi_epu16(n, r.multiplier);
  return _mm_srl_epi16(_mm_add_epi16(t, _mm_srl_epi16(_mm_sub_epi16(n, t), r.shift1)), r.shift2);
}
#endif
