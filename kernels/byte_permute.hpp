// SPDX-License-Identifier: MIT
#pragma once
// Byte tables of 256 and 512 entries held in registers and read 64 lanes at a time with
// AVX-512 VBMI byte permutes: a two-register permute reads 128 entries with the low 7 bits of
// each index byte, and the higher bits pick among the 128-entry parts. Only for code compiled
// with DEMO_VBMI_TARGET and run where HasAvx512Vbmi() holds.
#include "machine/cpu_features.hpp"

#if DEMO_X86_DISPATCH
#include <immintrin.h>

#include <cstdint>

// A table's entries, 64 to a register.
template <int Registers>
struct PermuteTable {
  __m512i part[Registers];
  [[DEMO_VBMI_TARGET]] void Load(const std::uint8_t* entries) {
    for (int k = 0; k < Registers; ++k) part[k] = _mm512_loadu_si512(entries + 64 * k);
  }
};

// t[index] for 8-bit indices.
[[DEMO_VBMI_TARGET]] inline __m512i Look256(const PermuteTable<4>& t, __m512i index) {
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index),
                                _mm512_permutex2var_epi8(t.part[0], index, t.part[1]),
                                _mm512_permutex2var_epi8(t.part[2], index, t.part[3]));
}

// t[index] for 9-bit indices: the low bytes in `low`, bit 8 of each in `high`.
[[DEMO_VBMI_TARGET]] inline __m512i Look512(const PermuteTable<8>& t, __m512i low, __mmask64 high) {
  const __mmask64 upper = _mm512_movepi8_mask(low);  // bit 7
  const __m512i first =
      _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(t.part[0], low, t.part[1]),
                             _mm512_permutex2var_epi8(t.part[2], low, t.part[3]));
  const __m512i last =
      _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(t.part[4], low, t.part[5]),
                             _mm512_permutex2var_epi8(t.part[6], low, t.part[7]));
  return _mm512_mask_blend_epi8(high, first, last);
}
#endif
