// SPDX-License-Identifier: MIT
#include "kernels/warp.hpp"

#include <array>
#include <cstring>

#include "kernels/byte_permute.hpp"
#include "kernels/real_math.hpp"
#include "kernels/seg_span.hpp"
#include "machine/block_runs.hpp"
#include "machine/cpu_features.hpp"
#include "machine/display.hpp"

namespace {
constexpr unsigned kMask = 511;  // every table read is a 16-bit sum masked to the table
constexpr int kRowBytes = kScreenWidth;
constexpr int kFullRows = kScreenHeight;

inline std::uint8_t S(unsigned index) { return Shared.SineScaled[index & kMask]; }

// The terms of a call, and of its row j (from 1): y = RowStep j, U = a + c + y,
// W = a + b + c - y, and the row's reads A = S[a + b - y - c / 8] and B = S[2y + b - a].
template <unsigned RowStep>
struct Phases {
  std::uint16_t a, b, u0, w0;
  unsigned c8;
  Phases(std::uint16_t pa, std::uint16_t pb, std::uint16_t c)
      : a(pa),
        b(pb),
        u0(static_cast<std::uint16_t>(pa + c)),
        w0(static_cast<std::uint16_t>(pa + pb + c)),
        c8(c >> 3u) {}
  struct Row {
    std::uint16_t u, w;
    unsigned a, b;
  };
  Row TermsOf(int j) const {
    const unsigned y = RowStep * static_cast<unsigned>(j);
    return {static_cast<std::uint16_t>(u0 + y), static_cast<std::uint16_t>(w0 - y),
            S(a + b - y - c8), S(2u * y + b - a)};
  }
};

// Both generators: the same interference pattern with different steps, row counts and value
// ranges. Since 512 divides 65536, a masked index may be summed in plain int; only p needs the
// 16-bit wrap, because it is halved after the carry is lost.
template <unsigned RowStep, unsigned ColumnStep, unsigned Shift>
void GeneratePlain(SegView field, int rows, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  const Phases<RowStep> phases(a, b, c);

  // The terms that depend on the column only.
  std::uint16_t xs[kRowBytes];
  std::uint8_t aTerm[kRowBytes];  // S[2x + a]
  for (int i = 0; i < kRowBytes; ++i) {
    xs[i] = static_cast<std::uint16_t>(ColumnStep * (i + 1));
    aTerm[i] = S(2u * xs[i] + a);
  }

  std::uint8_t row[kRowBytes];
  for (int j = 1; j <= rows; ++j) {
    const auto [u, w, rowA, rowB] = phases.TermsOf(j);
    for (int i = 0; i < kRowBytes; ++i) {
      const unsigned x = xs[i];
      const unsigned p = static_cast<std::uint16_t>(x + u) >> 1;
      const unsigned c1 = (rowA * S(p + x)) >> 8;
      const unsigned c2 = S(c1 + x + w);
      const unsigned c3 = (rowB * aTerm[i]) >> 8;
      row[i] = static_cast<std::uint8_t>(S(c1 + c2 + c3) >> Shift);
    }
    WriteSpan(field, static_cast<std::uint16_t>(kRowBytes * (j - 1)), row, kRowBytes);
  }
}

// S[p + x] along a row steps through the table at a fixed stride: p + x is
// floor((x + U) / 2) + x, and the carry that p loses at 16 bits moves it by 32768, a multiple of
// 512. So a row's first reads are a contiguous run of a table laid out at that stride, and the
// fast form copies them instead of looking each one up.
//   column step 4: p + x = 6i + (U >> 1), stride 6 (two interleaved cycles of 256 entries);
//   column step 3: p + x = 9m + (U >> 1) for i = 2m and 9m + ((U + 9) >> 1) for i = 2m + 1,
//   stride 9 (one cycle of 512 entries, 9 x 57 = 1 modulo 512).
template <unsigned ColumnStep>
struct StrideRuns;

template <>
struct StrideRuns<4> {
  std::uint8_t runs[2][256 + kRowBytes + 1];  // runs[e][n] = S[e + 6n]
  explicit StrideRuns(const std::uint8_t* s) {
    for (unsigned e = 0; e < 2; ++e)
      for (unsigned n = 0; n < sizeof runs[e]; ++n) runs[e][n] = s[(e + 6 * n) & kMask];
  }
  // The row's reads in column order, all 320 of them in one run: runs[Cycle(u)] from Start(u).
  static unsigned Cycle(unsigned u) { return (u >> 1) & 1; }
  static unsigned Start(unsigned u) {
    return ((((u >> 1) >> 1) * 171u) & 255u) + 1;  // 3 x 171 = 1 mod 256
  }
  const std::uint8_t* From(unsigned u) const { return runs[Cycle(u)] + Start(u); }
  void Row(unsigned u, std::uint16_t* to) const {
    const std::uint8_t* from = From(u);
    for (int i = 0; i < kRowBytes; ++i) to[i] = from[i];
  }
};

template <>
struct StrideRuns<3> {
  std::uint8_t runs[512 + kRowBytes / 2 + 1];  // runs[n] = S[9n]
  explicit StrideRuns(const std::uint8_t* s) {
    for (unsigned n = 0; n < sizeof runs; ++n) runs[n] = s[(9 * n) & kMask];
  }
  // A row's reads: to[2m] (column 2m + 1, counted from 1) is Odd(u)[m] and to[2m + 1]
  // (column 2m + 2) is Even(u)[m + 1].
  static unsigned EvenStart(unsigned u) { return ((u >> 1) * 57u) & kMask; }
  static unsigned OddStart(unsigned u) { return (((u + 9) >> 1) * 57u) & kMask; }
  const std::uint8_t* Even(unsigned u) const { return runs + EvenStart(u); }
  const std::uint8_t* Odd(unsigned u) const { return runs + OddStart(u); }
  void Row(unsigned u, std::uint16_t* to) const {
    const std::uint8_t* even = Even(u);  // i = 2m, m from 1
    const std::uint8_t* odd = Odd(u);    // i = 2m + 1, m from 0
    for (std::size_t m = 0; m < kRowBytes / 2; ++m) {
      to[2 * m] = odd[m];
      to[2 * m + 1] = even[m + 1];
    }
  }
};

// The same pattern in two passes a row. The first takes S[p + x] from the stride runs and
// computes c1, c1 + x + W and c1 + c3 for the whole row in 16-bit lanes; the pixel loop is left
// with the two reads that depend on the data.
template <unsigned RowStep, unsigned ColumnStep, unsigned Shift>
[[gnu::always_inline]] inline void GenerateRows(SegView field, int rows, std::uint16_t a,
                                                std::uint16_t b, std::uint16_t c) {
  const std::uint8_t* s = Shared.SineScaled.data();
  const Phases<RowStep> phases(a, b, c);
  const StrideRuns<ColumnStep> strides(s);
  // The table twice over: c1 + c2 + c3 is at most 765, so the last read needs no mask.
  std::uint8_t twice[1024];
  std::memcpy(twice, s, 512);
  std::memcpy(twice + 512, s, 512);

  std::uint16_t xs[kRowBytes];
  std::uint16_t aTerm[kRowBytes];  // S[2x + a]
  for (int i = 0; i < kRowBytes; ++i) {
    xs[i] = static_cast<std::uint16_t>(ColumnStep * (i + 1));
    aTerm[i] = S(2u * xs[i] + a);
  }

  std::uint16_t first[kRowBytes];  // S[p + x], then the index c1 + x + W
  std::uint16_t terms[kRowBytes];  // c1 + c3
  std::uint8_t row[kRowBytes];
  for (int j = 1; j <= rows; ++j) {
    const auto rowTerms = phases.TermsOf(j);
    const std::uint16_t u = rowTerms.u, w = rowTerms.w;
    const auto rowA = static_cast<std::uint16_t>(rowTerms.a);
    const auto rowB = static_cast<std::uint16_t>(rowTerms.b);
    strides.Row(u, first);
    for (int i = 0; i < kRowBytes; ++i) {
      // Byte times byte fits 16 bits: the products stay in 16-bit lanes.
      const auto c1 = static_cast<std::uint16_t>(static_cast<std::uint16_t>(rowA * first[i]) >> 8);
      const auto c3 = static_cast<std::uint16_t>(static_cast<std::uint16_t>(rowB * aTerm[i]) >> 8);
      first[i] = static_cast<std::uint16_t>((c1 + xs[i] + w) & kMask);
      terms[i] = static_cast<std::uint16_t>(c1 + c3);
    }
    for (int i = 0; i < kRowBytes; ++i)
      row[i] = static_cast<std::uint8_t>(twice[terms[i] + s[first[i]]] >> Shift);
    WriteSpan(field, static_cast<std::uint16_t>(kRowBytes * (j - 1)), row, kRowBytes);
  }
}

// The row passes compiled twice: for any x86-64 (16-byte lanes) and for processors with AVX2
// (32-byte lanes), chosen when the program runs.
template <unsigned RowStep, unsigned ColumnStep, unsigned Shift>
void GenerateBaseline(SegView field, int rows, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  GenerateRows<RowStep, ColumnStep, Shift>(field, rows, a, b, c);
}

#if DEMO_X86_DISPATCH
template <unsigned RowStep, unsigned ColumnStep, unsigned Shift>
[[gnu::target("avx2")]] void GenerateAvx2(SegView field, int rows, std::uint16_t a, std::uint16_t b,
                                          std::uint16_t c) {
  GenerateRows<RowStep, ColumnStep, Shift>(field, rows, a, b, c);
}

// The pattern 64 pixels at a time, where the processor has AVX-512 VBMI: both data-dependent
// reads are byte permutes of the table held in registers. Every sum stays in byte lanes; its bit
// 8 is the carry of the byte sums, kept in a mask.

// The bytes of 64 lanes as factors of a product: the even lanes' bytes, and the odd lanes',
// each in the high byte of a word.
struct Factors {
  __m512i even, odd;
};

[[DEMO_VBMI_TARGET]] inline Factors Split(__m512i s) {
  return {_mm512_slli_epi16(s, 8), _mm512_and_si512(s, _mm512_set1_epi16(-256))};
}

// (s x m) >> 8 in every byte lane: the even lanes' products come out in the low byte of their
// word, the odd lanes' in the high byte.
[[DEMO_VBMI_TARGET]] inline __m512i HighProduct(const Factors& s, unsigned m) {
  const __m512i even = _mm512_mulhi_epu16(s.even, _mm512_set1_epi16(static_cast<short>(m)));
  const __m512i odd = _mm512_mulhi_epu16(s.odd, _mm512_set1_epi16(static_cast<short>(m << 8)));
  return _mm512_mask_blend_epi8(0xAAAAAAAAAAAAAAAAull, even, odd);
}

// The indices (Start + Step n) modulo 512 for n < Count, as the permutes take them: low bytes,
// and bit 8 of 64 of them in each mask.
template <unsigned Start, unsigned Step, int Count>
struct IndexRun {
  static_assert(Count % 64 == 0);
  alignas(64) std::uint8_t low[Count] = {};
  std::uint64_t high[Count / 64] = {};
  constexpr IndexRun() {
    for (int n = 0; n < Count; ++n) {
      const unsigned index = (Start + Step * static_cast<unsigned>(n)) & kMask;
      low[n] = static_cast<std::uint8_t>(index);
      high[n / 64] |= std::uint64_t{index >> 8} << (n % 64);
    }
  }
  [[DEMO_VBMI_TARGET]] __m512i Look(const PermuteTable<8>& t, std::size_t v) const {
    return Look512(t, _mm512_load_si512(low + 64 * v), high[v]);
  }
};
template <unsigned Start, unsigned Step, int Count>
inline constexpr IndexRun<Start, Step, Count> kIndexRun{};

// The stride runs as the permute form reads them: a row's S[p + x] already split into factors.
template <unsigned ColumnStep>
struct PermuteRuns;

// Column step 4: the two cycles of stride 6, each kept twice, once with only the bytes at even
// places and once with only those at odd places, so that a row's even and odd lanes are each a
// plain load wherever the row starts.
template <>
struct PermuteRuns<4> {
  static constexpr int kLength = 576;            // Start(u) + 319 < 576
  alignas(64) std::uint8_t kept[2][2][kLength];  // kept[cycle][parity]
  [[DEMO_VBMI_TARGET]] explicit PermuteRuns(const PermuteTable<8>& s) {
    for (std::size_t v = 0; v < kLength / 64; ++v) {
      const __m512i first = kIndexRun<0, 6, kLength>.Look(s, v);
      const __m512i second = kIndexRun<1, 6, kLength>.Look(s, v);
      constexpr __mmask64 kEven = 0x5555555555555555ull;
      _mm512_store_si512(kept[0][0] + 64 * v, _mm512_maskz_mov_epi8(kEven, first));
      _mm512_store_si512(kept[0][1] + 64 * v, _mm512_maskz_mov_epi8(~kEven, first));
      _mm512_store_si512(kept[1][0] + 64 * v, _mm512_maskz_mov_epi8(kEven, second));
      _mm512_store_si512(kept[1][1] + 64 * v, _mm512_maskz_mov_epi8(~kEven, second));
    }
  }
  [[DEMO_VBMI_TARGET]] Factors Row(unsigned u, std::size_t v) const {
    const unsigned e = StrideRuns<4>::Cycle(u);
    const std::size_t r = StrideRuns<4>::Start(u) + 64 * v;
    // Read one byte early, the even lanes' bytes land in the high bytes of the words.
    return {_mm512_loadu_si512(kept[e][r & 1] + r - 1), _mm512_loadu_si512(kept[e][~r & 1] + r)};
  }
};

// Column step 3: the cycle of stride 9 as words, each entry in the high byte; a row's even lanes
// read the odd columns' run and its odd lanes the even columns' run, 32 words each.
template <>
struct PermuteRuns<3> {
  static constexpr int kLength = 704;  // OddStart(u) + 159 and EvenStart(u) + 160 < 704
  alignas(64) std::uint16_t words[kLength];
  [[DEMO_VBMI_TARGET]] explicit PermuteRuns(const PermuteTable<8>& s) {
    alignas(64) static constexpr auto kWiden = [] {
      std::array<std::uint8_t, 64> order{};
      for (int w = 0; w < 32; ++w) order[2 * w + 1] = static_cast<std::uint8_t>(w);
      return order;
    }();
    const __m512i widen = _mm512_load_si512(kWiden.data());
    const __m512i upper = _mm512_add_epi8(widen, _mm512_set1_epi16(32 << 8));
    constexpr __mmask64 kHigh = 0xAAAAAAAAAAAAAAAAull;
    for (std::size_t v = 0; v < kLength / 64; ++v) {
      const __m512i entries = kIndexRun<0, 9, kLength>.Look(s, v);
      _mm512_store_si512(words + 64 * v, _mm512_maskz_permutexvar_epi8(kHigh, widen, entries));
      _mm512_store_si512(words + 64 * v + 32, _mm512_maskz_permutexvar_epi8(kHigh, upper, entries));
    }
  }
  [[DEMO_VBMI_TARGET]] Factors Row(unsigned u, std::size_t v) const {
    return {_mm512_loadu_si512(words + StrideRuns<3>::OddStart(u) + 32 * v),
            _mm512_loadu_si512(words + StrideRuns<3>::EvenStart(u) + 1 + 32 * v)};
  }
};

template <unsigned RowStep, unsigned ColumnStep, unsigned Shift>
[[DEMO_VBMI_TARGET]] void GenerateVbmi(SegView field, int rows, std::uint16_t a, std::uint16_t b,
                                       std::uint16_t c) {
  constexpr int kVectors = kRowBytes / 64;
  static_assert(kRowBytes % 64 == 0);
  const std::uint8_t* s = Shared.SineScaled.data();
  const Phases<RowStep> phases(a, b, c);
  alignas(64) std::uint8_t twice[1024];
  std::memcpy(twice, s, 512);
  std::memcpy(twice + 512, s, 512);
  PermuteTable<8> table, turned;
  table.Load(s);
  const PermuteRuns<ColumnStep> strides(table);
  // The terms of a column: x modulo 512, and S[2x + a] (from the table turned by a) as factors.
  const auto& x = kIndexRun<ColumnStep, ColumnStep, kRowBytes>;
  turned.Load(twice + (a & kMask));
  Factors aTerm[kVectors];
  for (std::size_t v = 0; v < kVectors; ++v)
    aTerm[v] = Split(kIndexRun<2 * ColumnStep, 2 * ColumnStep, kRowBytes>.Look(turned, v));
  // The last read's table with the stored value's shift made once.
  PermuteTable<8> last = table;
  for (__m512i& part : last.part)
    part = _mm512_and_si512(_mm512_srli_epi16(part, Shift),
                            _mm512_set1_epi8(static_cast<char>(0xFF >> Shift)));

  alignas(64) std::uint8_t copy[kRowBytes];
  for (int j = 1; j <= rows; ++j) {
    const auto [u, w, rowA, rowB] = phases.TermsOf(j);
    // The first data-dependent read is S[c1 + x + W]: the table turned by W once a row leaves
    // c1 + x as its index.
    turned.Load(twice + (w & kMask));
    const auto at = static_cast<std::uint16_t>(kRowBytes * (j - 1));
    const bool wraps = static_cast<std::uint16_t>(field.base + at) + unsigned{kRowBytes} > 65536u;
    std::uint8_t* to = wraps ? copy : At(field, at);
    for (std::size_t v = 0; v < kVectors; ++v) {
      const __m512i c1 = HighProduct(strides.Row(u, v), rowA);
      const __m512i c3 = HighProduct(aTerm[v], rowB);
      const __m512i xl = _mm512_load_si512(x.low + 64 * v);
      const __m512i first = _mm512_add_epi8(c1, xl);
      const __m512i c2 = Look512(turned, first, _mm512_cmplt_epu8_mask(first, xl) ^ x.high[v]);
      const __m512i terms = _mm512_add_epi8(c1, c3);
      const __m512i index = _mm512_add_epi8(terms, c2);
      const __mmask64 high = _mm512_cmplt_epu8_mask(terms, c1) ^ _mm512_cmplt_epu8_mask(index, c2);
      _mm512_storeu_si512(to + 64 * v, Look512(last, index, high));
    }
    if (wraps) WriteSpan(field, at, copy, kRowBytes);
  }
}
#endif

template <unsigned RowStep, unsigned ColumnStep, unsigned Shift>
void Generate(SegView field, int rows, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
#if DEMO_X86_DISPATCH
  if (HasAvx512Vbmi()) return GenerateVbmi<RowStep, ColumnStep, Shift>(field, rows, a, b, c);
  if (HasAvx2()) return GenerateAvx2<RowStep, ColumnStep, Shift>(field, rows, a, b, c);
#endif
  GenerateBaseline<RowStep, ColumnStep, Shift>(field, rows, a, b, c);
}
}  // namespace

void BuildSineTables() {
  for (int i = 0; i < 512; ++i) {
    const long double s = SinPiRatio(static_cast<long double>(i), 256.0L);
    Shared.SineTable[i] = static_cast<std::uint8_t>(RoundHalfEven(127.5L + 127.5L * s));
  }
  Shared.SineScaled = Shared.SineTable;
}

void SetSineAmplitude(std::uint8_t m) {
  for (int i = 0; i < 512; ++i)
    Shared.SineScaled[i] = static_cast<std::uint8_t>((m * Shared.SineTable[i]) / 127);
}

void AdvanceWarp() {
  for (int step = 0; step < 3; ++step) {
    const std::uint16_t old = Shared.WarpPhaseA;
    Shared.WarpPhaseA =
        static_cast<std::uint16_t>(Shared.WarpPhaseA + (S(Shared.WarpPhaseB >> 2) >> 6));
    Shared.WarpPhaseB = static_cast<std::uint16_t>(Shared.WarpPhaseB - (S(old >> 1) >> 6));
    Shared.WarpPhaseC = static_cast<std::uint16_t>(Shared.WarpPhaseC + 1);
  }
}

void WarpField(SegView field, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  Generate<3, 3, 1>(field, 201 - Shared.WarpCut, a, b, c);
}

void WarpFieldFull(SegView field, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  Generate<5, 4, 0>(field, kFullRows, a, b, c);
}

void WarpFieldPlain(SegView field, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  GeneratePlain<3, 3, 1>(field, 201 - Shared.WarpCut, a, b, c);
}

void WarpFieldFullPlain(SegView field, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  GeneratePlain<5, 4, 0>(field, kFullRows, a, b, c);
}
