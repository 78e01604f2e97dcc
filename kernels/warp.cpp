// SPDX-License-Identifier: MIT
#include "kernels/warp.hpp"

#include <cstring>

#include "kernels/real_math.hpp"
#include "kernels/seg_span.hpp"
#include "machine/cpu_features.hpp"
#include "machine/display.hpp"

namespace {
constexpr unsigned kMask = 511;  // every table read is a 16-bit sum masked to the table
constexpr int kRowBytes = kScreenWidth;
constexpr int kFullRows = kScreenHeight;

inline std::uint8_t S(unsigned index) { return Shared.SineScaled[index & kMask]; }

// Both generators: the same interference pattern with different steps, row counts and value
// ranges. Since 512 divides 65536, a masked index may be summed in plain int; only p needs the
// 16-bit wrap, because it is halved after the carry is lost.
template <unsigned RowStep, unsigned ColumnStep, unsigned Shift>
void GeneratePlain(SegView field, int rows, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  const std::uint16_t u0 = static_cast<std::uint16_t>(a + c);
  const std::uint16_t w0 = static_cast<std::uint16_t>(a + b + c);
  const unsigned c8 = c >> 3;

  // The terms that depend on the column only.
  std::uint16_t xs[kRowBytes];
  std::uint8_t aTerm[kRowBytes];  // S[2x + a]
  for (int i = 0; i < kRowBytes; ++i) {
    xs[i] = static_cast<std::uint16_t>(ColumnStep * (i + 1));
    aTerm[i] = S(2u * xs[i] + a);
  }

  std::uint8_t row[kRowBytes];
  for (int j = 1; j <= rows; ++j) {
    const unsigned y = RowStep * static_cast<unsigned>(j);
    const std::uint16_t u = static_cast<std::uint16_t>(u0 + y);
    const std::uint16_t w = static_cast<std::uint16_t>(w0 - y);
    const unsigned rowA = S(a + b - y - c8);
    const unsigned rowB = S(2u * y + b - a);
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
  void Row(unsigned u, std::uint16_t* to) const {
    const unsigned o = u >> 1, e = o & 1, n0 = ((o >> 1) * 171u) & 255u;  // 3 x 171 = 1 mod 256
    const std::uint8_t* from = runs[e] + n0 + 1;
    for (int i = 0; i < kRowBytes; ++i) to[i] = from[i];
  }
};

template <>
struct StrideRuns<3> {
  std::uint8_t runs[512 + kRowBytes / 2 + 1];  // runs[n] = S[9n]
  explicit StrideRuns(const std::uint8_t* s) {
    for (unsigned n = 0; n < sizeof runs; ++n) runs[n] = s[(9 * n) & kMask];
  }
  void Row(unsigned u, std::uint16_t* to) const {
    const std::uint8_t* even = runs + (((u >> 1) * 57u) & kMask);       // i = 2m, m from 1
    const std::uint8_t* odd = runs + ((((u + 9) >> 1) * 57u) & kMask);  // i = 2m + 1, m from 0
    for (int m = 0; m < kRowBytes / 2; ++m) {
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
  const std::uint16_t u0 = static_cast<std::uint16_t>(a + c);
  const std::uint16_t w0 = static_cast<std::uint16_t>(a + b + c);
  const unsigned c8 = c >> 3;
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
    const unsigned y = RowStep * static_cast<unsigned>(j);
    const std::uint16_t u = static_cast<std::uint16_t>(u0 + y);
    const std::uint16_t w = static_cast<std::uint16_t>(w0 - y);
    const std::uint16_t rowA = S(a + b - y - c8);
    const std::uint16_t rowB = S(2u * y + b - a);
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
#endif

template <unsigned RowStep, unsigned ColumnStep, unsigned Shift>
void Generate(SegView field, int rows, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
#if DEMO_X86_DISPATCH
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
