// SPDX-License-Identifier: MIT
#pragma once
// The look-up half of the texture-mapping kernels: the coordinates of a row are computed
// first, in vector lanes, as block offsets; the bytes are then read one by one, which no
// vector instruction of the baseline does for a byte table, and the row is stored whole.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// out[i] = block[at[i]] for i < n.
inline void GatherTexels(const std::uint8_t* block, const std::uint16_t* at, std::uint8_t* out,
                         unsigned n) {
  unsigned i = 0;
  for (; i + 4 <= n; i += 4) {
    out[i] = block[at[i]];
    out[i + 1] = block[at[i + 1]];
    out[i + 2] = block[at[i + 2]];
    out[i + 3] = block[at[i + 3]];
  }
  for (; i < n; ++i) out[i] = block[at[i]];
}

#if defined(__SSE2__)
// Sixteen texel offsets from byte lanes of columns u and rows v: v x 256 + u + base, with
// the 16-bit wrap of the texture's view.
inline void StoreTexelOffsets(__m128i u, __m128i v, __m128i base, std::uint16_t* at) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi16(_mm_unpacklo_epi8(u, v), base));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 8),
                   _mm_add_epi16(_mm_unpackhi_epi8(u, v), base));
}

inline __m128i Load16(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// to[i] = texel[i] unless it is 0, in which case to[i] = keep[i]; for i < n.
inline void SelectNonZero(const std::uint8_t* texel, const std::uint8_t* keep, std::uint8_t* to,
                          unsigned n) {
  unsigned i = 0;
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i t = Load16(texel + i), k = Load16(keep + i);
    const __m128i empty = _mm_cmpeq_epi8(t, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(t, _mm_and_si128(empty, k)));
  }
  for (; i < n; ++i) to[i] = texel[i] != 0 ? texel[i] : keep[i];
}
#else
inline void SelectNonZero(const std::uint8_t* texel, const std::uint8_t* keep, std::uint8_t* to,
                          unsigned n) {
  for (unsigned i = 0; i < n; ++i) to[i] = texel[i] != 0 ? texel[i] : keep[i];
}
#endif

// Texel offsets of a row displaced by the slopes of a height field, as the refraction and the
// warped blit take them: column u = baseU[i] + here[i - 1] - here[i + 1] and row
// v = vBase + above[i] - below[i], both wrapping at 256; at[i] = v x 256 + u + textureBase, with
// the 16-bit wrap of the texture's view. here[-1] and here[n] are read.
inline void SlopeTexelOffsets(const std::uint8_t* baseU, const std::uint8_t* above,
                              const std::uint8_t* here, const std::uint8_t* below,
                              std::uint8_t vBase, std::uint16_t textureBase, std::uint16_t* at,
                              int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i v0 = _mm_set1_epi8(static_cast<char>(vBase));
  const __m128i tb = _mm_set1_epi16(static_cast<short>(textureBase));
  for (; i + 16 <= n; i += 16) {
    const __m128i u =
        _mm_sub_epi8(_mm_add_epi8(Load16(baseU + i), Load16(here + i - 1)), Load16(here + i + 1));
    const __m128i v = _mm_sub_epi8(_mm_add_epi8(v0, Load16(above + i)), Load16(below + i));
    StoreTexelOffsets(u, v, tb, at + i);
  }
#endif
  for (; i < n; ++i) {
    const auto u = static_cast<std::uint8_t>(baseU[i] + here[i - 1] - here[i + 1]);
    const auto v = static_cast<std::uint8_t>(vBase + above[i] - below[i]);
    at[i] = static_cast<std::uint16_t>((v << 8 | u) + textureBase);
  }
}
