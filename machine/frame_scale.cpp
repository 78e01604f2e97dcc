// SPDX-License-Identifier: MIT
#include "machine/frame_scale.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "machine/backend.hpp"
#include "machine/cpu_features.hpp"

#if DEMO_X86_DISPATCH
#include <immintrin.h>
#endif

namespace {
// What one output row shows: screen row `row`, blended toward row `row + 1` by weight/256.
struct RowSource {
  int row;
  int weight;  // 0: the row alone
  bool operator==(const RowSource&) const = default;
};

// Output row y covers the screen rows [y * 200 / height, (y + 1) * 200 / height).
RowSource SourceOf(int y, int height) {
  const long lo = static_cast<long>(y) * kScreenHeight, hi = lo + kScreenHeight;
  const int first = static_cast<int>(lo / height);
  const int last = static_cast<int>((hi - 1) / height);
  // Shrunk below the screen's height: the row under the output row's centre.
  if (height < kScreenHeight) return {static_cast<int>((lo + hi) / 2 / height), 0};
  if (first == last) return {first, 0};
  // The part of the output row that lies in the next screen row, in 256ths.
  const long inNext = hi - static_cast<long>(last) * height;
  return {first, static_cast<int>((inNext * 256 + kScreenHeight / 2) / kScreenHeight)};
}

// The last screen row that output row y shows.
int LastRowShown(int y, int height) {
  const RowSource s = SourceOf(y, height);
  return s.weight == 0 ? s.row : s.row + 1;
}

// The first output row from which `reached` holds (it holds for every row below it too), or
// `height` when none: the screen rows shown only go down the picture.
template <typename Reached>
int FirstRowWhere(int height, Reached reached) {
  int lo = 0, hi = height;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (reached(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// Every byte of a line weighted toward the other line's by w/256, in 16-bit steps that the
// compiler does many at a time (for pixels, alpha stays 255, since the weights add up to 256).
void BlendLines(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t w, std::uint8_t* out,
                int bytes) {
  const auto wb = static_cast<std::uint16_t>(w), wa = static_cast<std::uint16_t>(256 - w);
  for (int i = 0; i < bytes; ++i)
    out[i] = static_cast<std::uint8_t>((a[i] * wa + b[i] * wb + 128) >> 8);
}

template <int kRepeat>
void WidenRowBy(const std::uint32_t* values, std::uint32_t* out) {
  for (int x = 0; x < kScreenWidth; ++x)
    for (int k = 0; k < kRepeat; ++k) *out++ = values[x];
}

void WidenRow(const std::uint32_t* values, std::uint32_t* out, int repeat) {
  switch (repeat) {
    case 1:
      std::memcpy(out, values, kScreenWidth * sizeof *out);
      return;
    case 2:
      WidenRowBy<2>(values, out);
      return;
    case 3:
      WidenRowBy<3>(values, out);
      return;
    case 4:
      WidenRowBy<4>(values, out);
      return;
    case 5:
      WidenRowBy<5>(values, out);
      return;
    case 6:
      WidenRowBy<6>(values, out);
      return;
    default:
      for (int x = 0; x < kScreenWidth; ++x)
        for (int k = 0; k < repeat; ++k) *out++ = values[x];
  }
}

// The plain steps of the scaling, for any x86-64 and any other processor.
struct PlainSteps {
  static void Convert(const std::uint8_t* row, const std::uint32_t* table, std::uint32_t* out) {
    for (int x = 0; x < kScreenWidth; ++x) out[x] = table[row[x]];
  }
  static void Blend(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t w,
                    std::uint8_t* out, int bytes) {
    BlendLines(a, b, w, out, bytes);
  }
  static void Widen(const std::uint32_t* values, std::uint32_t* out, int repeat) {
    WidenRow(values, out, repeat);
  }
};

#if DEMO_X86_DISPATCH
// The same with AVX2, 32 bytes at a time.
struct Avx2Steps {
  [[gnu::target("avx2")]] static void Blend(const std::uint8_t* a, const std::uint8_t* b,
                                            std::uint32_t w, std::uint8_t* out, int bytes) {
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(w)),
                  wa = _mm256_set1_epi16(static_cast<short>(256 - w));
    const __m256i half = _mm256_set1_epi16(128), zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
      const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
      const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
      // Each weighted sum stays below 65536: the weights add up to 256.
      const __m256i lo = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(va, zero), wa),
                                            _mm256_mullo_epi16(_mm256_unpacklo_epi8(vb, zero), wb)),
                           half),
          8);
      const __m256i hi = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(va, zero), wa),
                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(vb, zero), wb)),
                           half),
          8);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    BlendLines(a + i, b + i, w, out + i, bytes - i);
  }
  // Through the palette one pixel at a time: a gather of 8 is slower than 8 loads.
  static void Convert(const std::uint8_t* row, const std::uint32_t* table, std::uint32_t* out) {
    PlainSteps::Convert(row, table, out);
  }
  // Pixels widened `kRepeat` times: every 8 screen pixels make kRepeat vectors of 8, vector v
  // holding screen pixels (8v + k) / kRepeat.
  template <int kRepeat>
  [[gnu::target("avx2")]] static void WidenBy(const std::uint32_t* values, std::uint32_t* out) {
    __m256i pick[kRepeat];
    for (int v = 0; v < kRepeat; ++v) {
      alignas(32) std::int32_t index[8];
      for (int k = 0; k < 8; ++k) index[k] = (8 * v + k) / kRepeat;
      pick[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(index));
    }
    for (int x = 0; x < kScreenWidth; x += 8) {
      const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + x));
      auto* to = reinterpret_cast<__m256i*>(out + std::ptrdiff_t{x} * kRepeat);
      for (int v = 0; v < kRepeat; ++v)
        _mm256_storeu_si256(to + v, _mm256_permutevar8x32_epi32(p, pick[v]));
    }
  }
  [[gnu::target("avx2")]] static void Widen(const std::uint32_t* values, std::uint32_t* out,
                                            int repeat) {
    switch (repeat) {
      case 2:
        return WidenBy<2>(values, out);
      case 3:
        return WidenBy<3>(values, out);
      case 4:
        return WidenBy<4>(values, out);
      case 5:
        return WidenBy<5>(values, out);
      case 6:
        return WidenBy<6>(values, out);
      case 7:
        return WidenBy<7>(values, out);
      case 8:
        return WidenBy<8>(values, out);
      default:
        return WidenRow(values, out, repeat);
    }
  }
};

// The same with the palette look-up 64 pixels at a time through AVX-512 VBMI: byte c of every
// colour (blue, green, red, alpha) makes a 256-byte table held in four registers, in which two
// byte permutes look up 128 entries each and bit 7 of the index picks between them.
struct VbmiSteps : Avx2Steps {
  [[gnu::target("avx512f,avx512bw,avx512vbmi")]] static void Convert(const std::uint8_t* row,
                                                                     const std::uint32_t* table,
                                                                     std::uint32_t* out) {
    static_assert(kScreenWidth % 64 == 0);
    // The planes: plane[c][k] holds byte c of entries 64k to 64k + 63. A byte permute of two
    // registers of colours (32 entries, entry j at offset 4 j) gathers blue and green, or red and
    // alpha, into the two halves of its result; the halves of two such results make the planes.
    alignas(64) std::uint8_t part[64];
    for (int p = 0; p < 64; ++p) part[p] = static_cast<std::uint8_t>(4 * (p & 31) + (p >> 5));
    const __m512i low = _mm512_load_si512(part), high = _mm512_add_epi8(low, _mm512_set1_epi8(2));
    const __m512i firstHalves = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
    const __m512i lastHalves = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    const auto* colours = reinterpret_cast<const __m512i*>(table);
    __m512i plane[4][4];
    for (std::ptrdiff_t k = 0; k < 4; ++k) {
      const __m512i c0 = _mm512_loadu_si512(colours + 4 * k),
                    c1 = _mm512_loadu_si512(colours + 4 * k + 1);
      const __m512i c2 = _mm512_loadu_si512(colours + 4 * k + 2),
                    c3 = _mm512_loadu_si512(colours + 4 * k + 3);
      const __m512i bgFirst = _mm512_permutex2var_epi8(c0, low, c1),
                    bgLast = _mm512_permutex2var_epi8(c2, low, c3);
      const __m512i raFirst = _mm512_permutex2var_epi8(c0, high, c1),
                    raLast = _mm512_permutex2var_epi8(c2, high, c3);
      plane[0][k] = _mm512_permutex2var_epi64(bgFirst, firstHalves, bgLast);
      plane[1][k] = _mm512_permutex2var_epi64(bgFirst, lastHalves, bgLast);
      plane[2][k] = _mm512_permutex2var_epi64(raFirst, firstHalves, raLast);
      plane[3][k] = _mm512_permutex2var_epi64(raFirst, lastHalves, raLast);
    }
    // The unpacks below interleave within 16-byte lanes: the indices are first put in the order
    // that makes the four results 16 pixels each in the row's order (group l of 4 indices in
    // vector v goes to lane l, group v).
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    for (int x = 0; x < kScreenWidth; x += 64) {
      const __m512i indices = _mm512_loadu_si512(row + x);
      const __m512i index = _mm512_permutex2var_epi32(indices, order, indices);
      const __mmask64 upper = _mm512_movepi8_mask(index);
      __m512i byte[4];
      for (int c = 0; c < 4; ++c)
        byte[c] =
            _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(plane[c][0], index, plane[c][1]),
                                   _mm512_permutex2var_epi8(plane[c][2], index, plane[c][3]));
      const __m512i bgLow = _mm512_unpacklo_epi8(byte[0], byte[1]),
                    bgHigh = _mm512_unpackhi_epi8(byte[0], byte[1]);
      const __m512i raLow = _mm512_unpacklo_epi8(byte[2], byte[3]),
                    raHigh = _mm512_unpackhi_epi8(byte[2], byte[3]);
      auto* to = reinterpret_cast<__m512i*>(out + x);
      _mm512_storeu_si512(to, _mm512_unpacklo_epi16(bgLow, raLow));
      _mm512_storeu_si512(to + 1, _mm512_unpackhi_epi16(bgLow, raLow));
      _mm512_storeu_si512(to + 2, _mm512_unpacklo_epi16(bgHigh, raHigh));
      _mm512_storeu_si512(to + 3, _mm512_unpackhi_epi16(bgHigh, raHigh));
    }
  }
};
#endif

// One screen row through the palette, or two blended; the two screen rows last converted are
// kept, so that each row of a picture is converted once.
template <typename Steps>
class LineMaker {
 public:
  LineMaker(const std::uint8_t* screen, const std::uint32_t* table)
      : screen_(screen), table_(table) {}

  // The line `s`: a screen row as converted, or their blend made in `blend`.
  const std::uint32_t* Make(RowSource s, std::uint32_t* blend) {
    if (s.weight == 0) return Converted(s.row);
    const std::uint32_t* a = Converted(s.row);
    const std::uint32_t* b = Converted(s.row + 1);
    Steps::Blend(reinterpret_cast<const std::uint8_t*>(a), reinterpret_cast<const std::uint8_t*>(b),
                 static_cast<std::uint32_t>(s.weight), reinterpret_cast<std::uint8_t*>(blend),
                 static_cast<int>(sizeof lines_[0]));
    return blend;
  }

 private:
  const std::uint32_t* Converted(int row) {
    std::uint32_t* slot = lines_[row & 1];
    if (lineRow_[row & 1] != row) {
      Steps::Convert(screen_ + std::ptrdiff_t{row} * kScreenWidth, table_, slot);
      lineRow_[row & 1] = row;
    }
    return slot;
  }

  const std::uint8_t* screen_;
  const std::uint32_t* table_;
  std::uint32_t lines_[2][kScreenWidth];
  int lineRow_[2] = {-1, -1};
};

// The scaling of the output rows that show screen rows [firstRow, endRow).
// With `lineOf`, output row y goes to line lineOf[y] of `out`, which the rows before it in this
// call may have written already.
template <typename Steps>
inline RowSpan ScaleRowsBody(const std::uint8_t* screen, const std::uint32_t* table,
                             std::uint32_t* out, int width, int height, int pitch, int firstRow,
                             int endRow, const int* lineOf) {
  const RowSpan rows = RowsShowing(firstRow, endRow, height);
  const int repeat = width / kScreenWidth;
  // Each distinct output row is made once, here where it fits, and copied to every output row
  // that shows the same: the picture is far larger than the caches, and copying from a line
  // that stays in them is faster than copying from the row just written to the picture.
  constexpr int kMadeRepeat = 8;
  alignas(64) std::uint32_t made[kMadeRepeat * kScreenWidth];
  std::uint32_t line[kScreenWidth];
  LineMaker<Steps> lines(screen, table);
  const std::uint32_t* source = nullptr;
  RowSource previous{-1, 0};
  // Lines are first used in the order of the rows: one not above the last written is done.
  int written = -1;
  for (int y = rows.first; y < rows.end; ++y) {
    const int at = lineOf ? lineOf[y] : y;
    if (at <= written) continue;
    written = at;
    auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) +
                                                 static_cast<long>(at) * pitch);
    const RowSource s = SourceOf(y, height);
    if (s != previous) {
      previous = s;
      const std::uint32_t* shown = lines.Make(s, line);
      if (repeat > kMadeRepeat) {
        // Too wide to keep aside: the row is made in place and the rows after copy it.
        Steps::Widen(shown, row, repeat);
        source = row;
        continue;
      }
      Steps::Widen(shown, made, repeat);
      source = made;
    }
    std::memcpy(row, source, static_cast<std::size_t>(width) * sizeof *row);
  }
  return rows;
}

// The scaling compiled for any x86-64 (16-byte lanes) and for processors with AVX2 (32-byte
// lanes), chosen when the program runs.
RowSpan ScaleRowsBaseline(const std::uint8_t* screen, const std::uint32_t* table,
                          std::uint32_t* out, int width, int height, int pitch, int firstRow,
                          int endRow, const int* lineOf) {
  return ScaleRowsBody<PlainSteps>(screen, table, out, width, height, pitch, firstRow, endRow,
                                   lineOf);
}

#if DEMO_X86_DISPATCH
[[gnu::target("avx2")]] RowSpan ScaleRowsAvx2(const std::uint8_t* screen,
                                              const std::uint32_t* table, std::uint32_t* out,
                                              int width, int height, int pitch, int firstRow,
                                              int endRow, const int* lineOf) {
  return ScaleRowsBody<Avx2Steps>(screen, table, out, width, height, pitch, firstRow, endRow,
                                  lineOf);
}

// Built for AVX2 like the above, but for the look-up, which is a call of its own.
[[gnu::target("avx2")]] RowSpan ScaleRowsVbmi(const std::uint8_t* screen,
                                              const std::uint32_t* table, std::uint32_t* out,
                                              int width, int height, int pitch, int firstRow,
                                              int endRow, const int* lineOf) {
  return ScaleRowsBody<VbmiSteps>(screen, table, out, width, height, pitch, firstRow, endRow,
                                  lineOf);
}
#endif

RowSpan ScaleRows(const std::uint8_t* screen, const std::uint32_t* table, std::uint32_t* out,
                  int width, int height, int pitch, int firstRow, int endRow,
                  const int* lineOf = nullptr) {
#if DEMO_X86_DISPATCH
  if (HasAvx512Vbmi())
    return ScaleRowsVbmi(screen, table, out, width, height, pitch, firstRow, endRow, lineOf);
  if (HasAvx2())
    return ScaleRowsAvx2(screen, table, out, width, height, pitch, firstRow, endRow, lineOf);
#endif
  return ScaleRowsBaseline(screen, table, out, width, height, pitch, firstRow, endRow, lineOf);
}
}  // namespace

void UpdateRgbTable(RgbTable& table, const std::uint8_t* palette) {
  if (table.valid && std::memcmp(table.source.data(), palette, table.source.size()) == 0) return;
  std::memcpy(table.source.data(), palette, table.source.size());
  for (std::size_t i = 0; i < 256; ++i)
    table.colour[i] = 0xFF000000u | (Widen6(palette[i * 3]) << 16) |
                      (Widen6(palette[i * 3 + 1]) << 8) | Widen6(palette[i * 3 + 2]);
  table.valid = true;
}

RowSpan RowsShowing(int firstRow, int endRow, int height) {
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, kScreenHeight);
  if (firstRow >= endRow) return {};
  const int first =
      FirstRowWhere(height, [&](int y) { return LastRowShown(y, height) >= firstRow; });
  const int end = FirstRowWhere(height, [&](int y) { return SourceOf(y, height).row >= endRow; });
  return {first, std::max(first, end)};
}

void ScaleFrame(const std::uint8_t* screen, const RgbTable& table, std::uint32_t* out, int width,
                int height, int pitch) {
  ScaleFrameRows(screen, table, out, width, height, pitch, 0, kScreenHeight);
}

RowSpan ScaleFrameRows(const std::uint8_t* screen, const RgbTable& table, std::uint32_t* out,
                       int width, int height, int pitch, int firstRow, int endRow) {
  return ScaleRows(screen, table.colour, out, width, height, pitch, firstRow, endRow);
}

FoldedRows FoldRows(int height) {
  FoldedRows fold;
  fold.height = std::max(height, 0);
  fold.line.resize(static_cast<std::size_t>(fold.height));
  for (int y = 0; y < fold.height;) {
    const RowSource s = SourceOf(y, height);
    int n = 1;
    while (y + n < height && SourceOf(y + n, height) == s) ++n;
    // Two rows or fewer are kept as they are: a second line costs about what a second copy
    // request costs the server.
    const int kept = n <= 2 ? n : (n + 1) / 2;
    for (int i = 0; i < n; ++i) {
      const int row = y + i;
      fold.line[static_cast<std::size_t>(row)] = fold.lines + (i < kept ? i : kept - (n - i));
    }
    fold.lines += kept;
    y += n;
  }
  return fold;
}

RowSpan ScaleFoldedRows(const std::uint8_t* screen, const RgbTable& table, std::uint32_t* out,
                        int width, int pitch, const FoldedRows& fold, int firstRow, int endRow) {
  return ScaleRows(screen, table.colour, out, width, fold.height, pitch, firstRow, endRow,
                   fold.line.data());
}

void ScaleFramePlain(const std::uint8_t* screen, const RgbTable& table, std::uint32_t* out,
                     int width, int height, int pitch) {
  const int repeat = width / kScreenWidth;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) +
                                                 static_cast<long>(y) * pitch);
    const RowSource s = SourceOf(y, height);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* at = screen + std::ptrdiff_t{s.row} * kScreenWidth + x / repeat;
      const std::uint32_t a = table.colour[at[0]];
      if (s.weight == 0) {
        row[x] = a;
        continue;
      }
      const std::uint32_t b = table.colour[at[kScreenWidth]];
      std::uint32_t mixed = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t ca = (a >> shift) & 255, cb = (b >> shift) & 255;
        const auto w = static_cast<std::uint32_t>(s.weight);
        mixed |= ((ca * (256 - w) + cb * w + 128) >> 8) << shift;
      }
      row[x] = mixed;
    }
  }
}

int ChangedRows(const std::uint8_t* before, const std::uint32_t* beforeColours,
                const std::uint8_t* after, const std::uint32_t* afterColours,
                bool changed[kScreenHeight]) {
  const bool samePalette =
      std::memcmp(beforeColours, afterColours, 256 * sizeof *afterColours) == 0;
  int count = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* b = before + std::ptrdiff_t{y} * kScreenWidth;
    const std::uint8_t* a = after + std::ptrdiff_t{y} * kScreenWidth;
    bool differs = std::memcmp(b, a, kScreenWidth) != 0;
    // The same colour may stand at another index, and an index at another colour.
    if (differs || !samePalette) {
      differs = false;
      for (int x = 0; x < kScreenWidth && !differs; ++x)
        differs = beforeColours[b[x]] != afterColours[a[x]];
    }
    changed[y] = differs;
    count += differs;
  }
  return count;
}

PictureArea PictureAreaFor(int outWidth, int outHeight, bool squarePixels) {
  const int shown = ShownHeight(squarePixels);
  PictureArea a;
  const int n = std::min(outWidth / kScreenWidth, outHeight / shown);
  if (n >= 1) {
    a.width = n * kScreenWidth;
    a.height = n * shown;
  } else {
    a.width = outWidth;
    a.height = outWidth * shown / kScreenWidth;
    if (a.height > outHeight) {
      a.height = outHeight;
      a.width = outHeight * kScreenWidth / shown;
    }
    a.width = std::max(a.width, 1);
    a.height = std::max(a.height, 1);
  }
  a.x = (outWidth - a.width) / 2;
  a.y = (outHeight - a.height) / 2;
  return a;
}
