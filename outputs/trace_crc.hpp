// SPDX-License-Identifier: MIT
#pragma once
// The trace's CRC-32 of a frame or a palette: the standard reflected CRC-32 with initial and
// final inversion, the same values as zlib's and libdeflate's. Where the processor multiplies
// without carries in 32-byte lanes, the bytes are folded 128 at a time, about twice as fast as
// libdeflate's 16-byte folding; libdeflate takes the short tail, and everything elsewhere.
#include <libdeflate.h>

#include <cstddef>
#include <cstdint>

#include "machine/cpu_features.hpp"

#if DEMO_X86_DISPATCH
#include <immintrin.h>

namespace trace_crc {
// Folding constants: x^(D + 32) and x^(D - 32) modulo the polynomial, bit-reflected and shifted
// left by one, for a fold over D bits; then the 64-bit and 32-bit reductions.
constexpr long long kFold1024Lo = 0x1e88ef372, kFold1024Hi = 0x14a7fe880;
constexpr long long kFold128Lo = 0x1751997d0, kFold128Hi = 0x0ccaa009e;
constexpr long long kFold64 = 0x163cd6124;
constexpr long long kPoly = 0x1db710641, kBarrett = 0x1f7011641;

[[gnu::target("pclmul,sse4.1")]] inline __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

// 128 bits of remainder down to the 32-bit CRC register.
[[gnu::target("pclmul,sse4.1")]] inline std::uint32_t Reduce(__m128i x) {
  const __m128i k128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
  const __m128i k64 = _mm_set_epi64x(0, kFold64);
  const __m128i poly = _mm_set_epi64x(kBarrett, kPoly);
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
  x = _mm_xor_si128(_mm_clmulepi64_si128(x, k128, 0x10), _mm_srli_si128(x, 8));
  x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k64, 0x00), _mm_srli_si128(x, 4));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

[[gnu::target("avx2")]] inline __m256i Load32(const std::uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// n a multiple of 16, at least 128; `state` the CRC register before these bytes. Four 32-byte
// accumulators, each holding two 16-byte blocks, fold 128 bytes a step.
[[gnu::target("avx2,vpclmulqdq,pclmul,sse4.1")]] inline std::uint32_t Fold32(const std::uint8_t* p,
                                                                             std::size_t n,
                                                                             std::uint32_t state) {
  const __m256i k1024 = _mm256_set_epi64x(kFold1024Hi, kFold1024Lo, kFold1024Hi, kFold1024Lo);
  __m256i acc[4];
  acc[0] = _mm256_xor_si256(Load32(p),
                            _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(state))));
  for (int i = 1; i < 4; ++i) acc[i] = Load32(p + 32 * i);
  for (p += 128, n -= 128; n >= 128; p += 128, n -= 128)
    for (int i = 0; i < 4; ++i)
      acc[i] = _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(acc[i], k1024, 0x00),
                                                 _mm256_clmulepi64_epi128(acc[i], k1024, 0x11)),
                                Load32(p + 32 * i));
  // The eight 16-byte blocks in their order, folded into one.
  const __m128i k128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
  __m128i x = _mm256_castsi256_si128(acc[0]);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) x = _mm_xor_si128(Fold(x, k128), _mm256_castsi256_si128(acc[i]));
    x = _mm_xor_si128(Fold(x, k128), _mm256_extracti128_si256(acc[i], 1));
  }
  for (; n >= 16; p += 16, n -= 16)
    x = _mm_xor_si128(Fold(x, k128), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  return Reduce(x);
}
}  // namespace trace_crc
#endif

inline std::uint32_t TraceCrc32(const std::uint8_t* data, std::size_t length) {
#if DEMO_X86_DISPATCH
  const std::size_t whole = length & ~std::size_t{15};
  if (whole >= 128 && HasWidePclmul())
    return libdeflate_crc32(~trace_crc::Fold32(data, whole, 0xFFFFFFFFu), data + whole,
                            length - whole);
#endif
  return libdeflate_crc32(0, data, length);
}
