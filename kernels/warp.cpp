#include "kernels/warp.hpp"

#include "kernels/real_math.hpp"
#include "kernels/seg_span.hpp"
#include "platform/display.hpp"

// Written by BuildSineTables; read by SetSineAmplitude.
SineTable512 SineTable{};
// Written by BuildSineTables and SetSineAmplitude; read by every warp computation.
SineTable512 SineScaled{};
// Advanced by AdvanceWarp (scenes 1, 2, 6); scenes 4 and 5 count in them (see warp.hpp).
std::uint16_t WarpPhaseA = 0, WarpPhaseB = 0, WarpPhaseC = 0;
// Set by scenes 1 and 6; WarpField writes 201 - WarpCut rows.
std::uint16_t WarpCut = 140;

namespace {
constexpr unsigned kMask = 511;  // every table read is a 16-bit sum masked to the table
constexpr int kRowBytes = kScreenWidth;
constexpr int kFullRows = kScreenHeight;

inline std::uint8_t S(unsigned index) { return SineScaled[index & kMask]; }

// Both generators: the same interference pattern with different steps, row counts and value
// ranges. Since 512 divides 65536, a masked index may be summed in plain int; only p needs the
// 16-bit wrap, because it is halved after the carry is lost.
template <unsigned RowStep, unsigned ColumnStep, unsigned Shift>
void Generate(SegView field, int rows, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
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
}  // namespace

void BuildSineTables() {
  for (int i = 0; i < 512; ++i) {
    const long double s = SinPiRatio(static_cast<long double>(i), 256.0L);
    SineTable[i] = static_cast<std::uint8_t>(RoundHalfEven(127.5L + 127.5L * s));
  }
  SineScaled = SineTable;
}

void SetSineAmplitude(std::uint8_t m) {
  for (int i = 0; i < 512; ++i)
    SineScaled[i] = static_cast<std::uint8_t>((m * SineTable[i]) / 127);
}

void AdvanceWarp() {
  for (int step = 0; step < 3; ++step) {
    const std::uint16_t old = WarpPhaseA;
    WarpPhaseA = static_cast<std::uint16_t>(WarpPhaseA + (S(WarpPhaseB >> 2) >> 6));
    WarpPhaseB = static_cast<std::uint16_t>(WarpPhaseB - (S(old >> 1) >> 6));
    WarpPhaseC = static_cast<std::uint16_t>(WarpPhaseC + 1);
  }
}

void WarpField(SegView field, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  Generate<3, 3, 1>(field, 201 - WarpCut, a, b, c);
}

void WarpFieldFull(SegView field, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  Generate<5, 4, 0>(field, kFullRows, a, b, c);
}
