// SPDX-License-Identifier: MIT
#include "scenes/scene_fx.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernels/real_math.hpp"
#include "kernels/reciprocal.hpp"
#include "kernels/window_sums.hpp"
#include "kernels/seg_span.hpp"
#include "kernels/warp.hpp"
#include "machine/block_runs.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"
#include "machine/pacing.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"

namespace {
constexpr int kRowBytes = kScreenWidth;
constexpr std::uint16_t kTextureRequest = 65535;  // the buffer itself is a whole block

// The grey ramp's palette file, the tiled texture and the title picture.
constexpr DataFileRead kPaletteFile = PaletteFile("grey.col");
constexpr DataFileRead kTextureFile{"trumfx.raw", kTextureFileBytes};
constexpr DataFileRead kTitleFile{"Scr.raw", kScreenBytes};
constexpr std::array kFiles{kPaletteFile, kTextureFile, kTitleFile};

// The band: origin at display row 65; rows 1..59 are drawn.
constexpr std::uint16_t kBandOrigin = 65 * kRowBytes;
constexpr int kBandRows = 59;
// Leading and main spans share the first 280 pixels of a row (columns 319..40); the trailing
// span is the last 40. Each edge span closes after ten pixels whose column lands in the lower
// half of the texture, which is what trims the band to a picture with black margins.
constexpr int kTrailingColumns = 40;
constexpr int kEdgeCount = 10;
constexpr std::uint8_t kBandStartU = 224;  // -32 as a signed byte

// The strip: display rows 118..140, columns 32..287, from picture rows 132..154.
constexpr std::uint16_t kStripOrigin = 118 * kRowBytes;
constexpr int kStripColumn = 32;
constexpr int kStripWidth = 256;
constexpr std::uint16_t kStripFirstRow = 132;
constexpr std::uint16_t kStripRows = 23;

constexpr std::int32_t kBandFrames = 700;
constexpr std::int32_t kRampFrames = 512;  // the ramp's step climbs F >> 3 up to 63
constexpr std::int32_t kFadeFrames = 256;  // strip, cross-fade and blur-out each
constexpr std::uint8_t kFullStep = 63;

inline std::uint8_t Low(std::int32_t v) { return static_cast<std::uint8_t>(v & 255); }
}  // namespace

void GreyRamp(std::uint8_t step) {
  SelectPaletteWrite(0);
  std::uint16_t acc = 0;
  for (int k = 0; k < 256; ++k) {
    const auto grey = static_cast<std::uint8_t>(acc >> 8);
    SendPaletteByte(grey);
    SendPaletteByte(grey);
    SendPaletteByte(grey);
    acc = static_cast<std::uint16_t>(acc + step);
  }
}

void DisplaceBandPlain(SegView field, SegView picture, SegView band, std::uint8_t startU,
                       std::uint8_t startV) {
  // Field rows r - 1, r and r + 1 side by side: the neighbours of the first and last column
  // are read across the row ends, as in the linear field buffer.
  std::uint8_t g[3 * kRowBytes];
  std::uint8_t out[kRowBytes];
  for (int r = kBandRows; r >= 1; --r) {
    ReadSpan(field, static_cast<std::uint16_t>(kRowBytes * (r - 1)), g, 3 * kRowBytes);
    const unsigned bv = static_cast<std::uint8_t>(startV + kBandRows - r);
    const std::uint8_t* here = g + kRowBytes;
    const std::uint8_t* above = g;
    const std::uint8_t* below = g + 2 * std::ptrdiff_t{kRowBytes};
    const auto u = [&](int x) -> unsigned {
      return static_cast<std::uint8_t>(startU + kRowBytes - x + here[x - 1] - here[x + 1]);
    };
    const auto texel = [&](int x, unsigned uu) {
      const unsigned vv = static_cast<std::uint8_t>(bv + above[x] - below[x]);
      return picture[static_cast<std::uint16_t>(vv << 8 | uu)];
    };

    int x = kRowBytes - 1;
    for (int counted = 0; x >= kTrailingColumns && counted < kEdgeCount; --x) {
      out[x] = 0;
      if (u(x) < 128) ++counted;
    }
    for (; x >= kTrailingColumns; --x) out[x] = texel(x, u(x));
    for (int counted = 0; x >= 0; --x) {
      const unsigned uu = u(x);
      if (uu >= 128) {
        out[x] = texel(x, uu);
      } else {
        out[x] = 0;
        if (++counted == kEdgeCount) {
          for (; x >= 0; --x) out[x] = 0;
          break;
        }
      }
    }
    WriteSpan(band, static_cast<std::uint16_t>(kRowBytes * r), out, kRowBytes);
  }
}

void DimStripPlain(SegView picture, SegView strip, std::uint16_t firstRow, std::uint16_t rows,
                   std::uint8_t level) {
  for (unsigned j = 0; j < rows; ++j) {
    const auto from = static_cast<std::uint16_t>((firstRow + j) * kStripWidth);
    const auto to = static_cast<std::uint16_t>(j * kRowBytes + kStripColumn);
    for (unsigned i = 0; i < kStripWidth; ++i) {
      const int t = picture[static_cast<std::uint16_t>(from + i)];
      strip[static_cast<std::uint16_t>(to + i)] =
          static_cast<std::uint8_t>(t > level ? t - level : 0);
    }
  }
}

void SubtractCrossFadePlain(SegView old, SegView fresh, SegView destination, std::uint16_t count,
                            std::uint8_t f) {
  const int g = 255 - f;
  for (std::uint16_t i = 0; i < count; ++i) {
    const int a = old[i] - f, b = fresh[i] - g;
    destination[i] = static_cast<std::uint8_t>((a > 0 ? a : 0) + (b > 0 ? b : 0));
  }
}

void BlurDimPlain(SegView source, SegView destination, std::uint8_t w, std::uint8_t level) {
  // Only odd widths from 1 are passed; a zero width would divide by zero.
  if (w == 0) return;
  const int h = (w - 1) / 2;
  unsigned sum = 0;
  for (int k = 0; k < w; ++k) sum += source[static_cast<std::uint16_t>(k)];
  // The window over p is p - h + 1 .. p + h + 1: one byte right of centre.
  for (int p = h; p <= 63998 - h; ++p) {
    sum += source[static_cast<std::uint16_t>(p + h + 1)];
    sum -= source[static_cast<std::uint16_t>(p - h)];
    const int mean = static_cast<int>(sum / w) - level;
    destination[static_cast<std::uint16_t>(p)] = static_cast<std::uint8_t>(mean > 0 ? mean : 0);
  }
}

namespace {
// The fast forms below work on runs of plain pointers where no view wraps and fall back to the
// byte-by-byte forms where a run overlaps itself; see machine/block_runs.hpp.

void SaturatingSubtractRun(const std::uint8_t* from, std::uint8_t* to, unsigned len,
                           std::uint8_t level) {
  unsigned i = 0;
#if defined(__SSE2__)
  const __m128i l = _mm_set1_epi8(static_cast<char>(level));
  for (; i + 16 <= len; i += 16) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_subs_epu8(t, l));
  }
#endif
  for (; i < len; ++i) to[i] = static_cast<std::uint8_t>(from[i] > level ? from[i] - level : 0);
}

// Both terms are saturating subtractions and their sum never exceeds 255.
void CrossFadeRun(const std::uint8_t* old, const std::uint8_t* fresh, std::uint8_t* to,
                  unsigned len, std::uint8_t f) {
  const auto g = static_cast<std::uint8_t>(255 - f);
  unsigned i = 0;
#if defined(__SSE2__)
  const __m128i vf = _mm_set1_epi8(static_cast<char>(f)), vg = _mm_set1_epi8(static_cast<char>(g));
  for (; i + 16 <= len; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fresh + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_add_epi8(_mm_subs_epu8(a, vf), _mm_subs_epu8(b, vg)));
  }
#endif
  for (; i < len; ++i)
    to[i] = static_cast<std::uint8_t>((old[i] > f ? old[i] - f : 0) +
                                      (fresh[i] > g ? fresh[i] - g : 0));
}

}  // namespace

void DisplaceBand(SegView field, SegView picture, SegView band, std::uint8_t startU,
                  std::uint8_t startV) {
  // Both texture coordinates wrap modulo 256, so they are computed for a whole row at once in
  // byte lanes. The edge spans are found by counting first and then drawn without a branch per
  // pixel; only the texel reads are left to the pixel loops.
  std::uint8_t baseU[kRowBytes];
  for (int x = 0; x < kRowBytes; ++x) baseU[x] = static_cast<std::uint8_t>(startU + kRowBytes - x);
  std::uint8_t copy[3 * kRowBytes];  // the field rows, where they wrap at the block's end
  std::uint8_t us[kRowBytes];
  std::uint16_t at[kRowBytes];  // where each pixel's texel lies in the picture's block
  std::uint8_t out[kRowBytes];
  const std::uint8_t* tex = picture.mem;
  for (int r = kBandRows; r >= 1; --r) {
    const auto from = static_cast<std::uint16_t>(kRowBytes * (r - 1));
    const std::uint8_t* g = At(field, from);
    if (static_cast<std::uint16_t>(field.base + from) + 3u * kRowBytes > 65536u) {
      ReadSpan(field, from, copy, 3 * kRowBytes);
      g = copy;
    }
    const auto bv = static_cast<std::uint8_t>(startV + kBandRows - r);
    const std::uint8_t* here = g + kRowBytes;
    const std::uint8_t* above = g;
    const std::uint8_t* below = g + 2 * std::ptrdiff_t{kRowBytes};
    for (int x = 0; x < kRowBytes; ++x) {
      const auto u = static_cast<std::uint8_t>(baseU[x] + here[x - 1] - here[x + 1]);
      const auto v = static_cast<std::uint8_t>(bv + above[x] - below[x]);
      us[x] = u;
      at[x] = static_cast<std::uint16_t>((v << 8 | u) + picture.base);
    }

    // Leading span: zeros up to and with its tenth pixel of u below 128.
    int x = kRowBytes - 1;
    for (int counted = 0; x >= kTrailingColumns && counted < kEdgeCount; --x)
      counted += us[x] < 128;
    std::memset(out + x + 1, 0, static_cast<std::size_t>(kRowBytes - 1 - x));
    for (; x >= kTrailingColumns; --x) out[x] = tex[at[x]];
    // Trailing span: texels where u is 128 or more, up to its tenth pixel of u below 128.
    int stop = -1;
    for (int counted = 0, k = kTrailingColumns - 1; k >= 0; --k) {
      counted += us[k] < 128;
      if (counted == kEdgeCount) {
        stop = k;
        break;
      }
    }
    for (int k = kTrailingColumns - 1; k > stop; --k) {
      const std::uint8_t t = tex[at[k]];
      out[k] = us[k] >= 128 ? t : 0;
    }
    const int cleared = stop + 1;
    std::memset(out, 0, static_cast<std::size_t>(cleared));
    WriteSpan(band, static_cast<std::uint16_t>(kRowBytes * r), out, kRowBytes);
  }
}

void DimStrip(SegView picture, SegView strip, std::uint16_t firstRow, std::uint16_t rows,
              std::uint8_t level) {
  for (unsigned j = 0; j < rows; ++j) {
    const SegView from = picture + static_cast<std::uint16_t>((firstRow + j) * kStripWidth);
    const SegView to = strip + static_cast<std::uint16_t>(j * kRowBytes + kStripColumn);
    ForEachRun(
        kStripWidth,
        [&](unsigned off, unsigned len) {
          const std::uint8_t* s = At(from, off);
          std::uint8_t* d = At(to, off);
          if (!Straddles(s, d, len)) return SaturatingSubtractRun(s, d, len, level);
          for (unsigned i = 0; i < len; ++i)
            d[i] = static_cast<std::uint8_t>(s[i] > level ? s[i] - level : 0);
        },
        from, to);
  }
}

void SubtractCrossFade(SegView old, SegView fresh, SegView destination, std::uint16_t count,
                       std::uint8_t f) {
  ForEachRun(
      count,
      [&](unsigned off, unsigned len) {
        const std::uint8_t* a = At(old, off);
        const std::uint8_t* b = At(fresh, off);
        std::uint8_t* d = At(destination, off);
        if (!Straddles(a, d, len) && !Straddles(b, d, len)) return CrossFadeRun(a, b, d, len, f);
        const auto g = static_cast<std::uint8_t>(255 - f);
        for (unsigned i = 0; i < len; ++i)
          d[i] = static_cast<std::uint8_t>((a[i] > f ? a[i] - f : 0) + (b[i] > g ? b[i] - g : 0));
      },
      old, fresh, destination);
}

void BlurDim(SegView source, SegView destination, std::uint8_t w, std::uint8_t level) {
  if (w == 0) return;
  const int h = (w - 1) / 2;
  const int first = h, last = 63998 - h;  // the offsets written
  const std::uint8_t* s = source.mem + source.base;
  std::uint8_t* d = destination.mem + destination.base;
  // The whole line on plain pointers needs both views unwrapped and the writes clear of the
  // bytes still to be read; anything else goes byte by byte.
  const bool straight = source.base + 64000u <= 65536u && destination.base + 63999u <= 65536u &&
                        (source.mem != destination.mem || destination.base + last < source.base ||
                         source.base + 63999 < destination.base + first);
  if (!straight) return BlurDimPlain(source, destination, w, level);

  // The window sums are a running sum of byte differences: eight at a time as a prefix sum in
  // 16-bit lanes, which is exact because every sum is below 65536. The divisions by the frame's
  // width are reciprocal multiplications in the same lanes.
  const Reciprocal16 r = MakeReciprocal16(w);
  unsigned sum = 0;
  for (int k = 0; k < w; ++k) sum += s[k];
  int p = first;
#if defined(__SSE2__)
  const Reciprocal16Lanes lanes = LanesOf(r);
  const __m128i dim = _mm_set1_epi8(static_cast<char>(level));
  __m128i running = _mm_set1_epi16(static_cast<short>(sum));
  // The means over the windows of p .. p + 7.
  const auto eightMeans = [&](int at) {
    return Divide(lanes, EightRunningSums(s + at + h + 1, s + at - h, running));
  };
  for (; p + 16 <= last + 1; p += 16) {
    const __m128i lo = eightMeans(p);
    const __m128i hi = eightMeans(p + 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + p),
                     _mm_subs_epu8(_mm_packus_epi16(lo, hi), dim));
  }
  sum = static_cast<std::uint16_t>(_mm_cvtsi128_si32(running));
#endif
  for (; p <= last; ++p) {
    sum += s[p + h + 1];
    sum -= s[p - h];
    const int mean = Divide(r, static_cast<std::uint16_t>(sum)) - level;
    d[p] = static_cast<std::uint8_t>(mean > 0 ? mean : 0);
  }
}

std::uint8_t BandAmplitude(std::int32_t f) {
  const long double m = 63.5L + 63.5L * std::cos(static_cast<long double>(f) / 256.0L);
  return static_cast<std::uint8_t>(RoundHalfEven(m));
}

std::int32_t BlurHalfWidth(std::int32_t f) {
  return RoundHalfEven(63.5L + 63.5L * SinPiRatio(static_cast<long double>(f) + 384.0L, 256.0L));
}

namespace {
// The scene's buffers, held from its set-up to its tear-down.
struct FxBuffers {
  std::uint16_t picture, field, texture;
};

FxBuffers SetUpFx() {
  BuildSineTables();
  Shared.WarpCut = 140;
  LoadPalette(kPaletteFile);
  FxBuffers b;
  b.picture = GetSeg(kScreenBytes);
  b.field = GetSeg(kScreenBytes);
  b.texture = GetSeg(kTextureRequest);
  FillSeg(b.picture, kScreenBytes, 0);
  FillSeg(Screen, kScreenBytes, 0);
  LoadRaw(b.texture, kTextureFile);
  Seg(b.texture)[65535] = 0;
  return b;
}

// Whether the frame of a phase whose frames each draw over the whole of what the one before drew
// is drawn: the last one is, and one that nobody sees is left for the next.
bool OverdrawnFrameDrawn(std::int32_t frames) {
  return Shared.FrameCount + 1 == frames || !FrameUnseen(1);
}

// Unpaced: the palette changes between frames, without a retrace wait. Every frame writes all
// the field rows the band reads, and the whole band.
void RunWarpBand(const FxBuffers& b) {
  MarkPhaseStart(0);
  const SegView field = Seg(b.field), texture = Seg(b.texture);
  Shared.FrameCount = 0;
  GreyRamp(0);
  for (;;) {
    if (OverdrawnFrameDrawn(kBandFrames)) {
      WarpField(field, Shared.WarpPhaseA, Shared.WarpPhaseB, Shared.WarpPhaseC);
      DisplaceBand(field, texture, Seg(Screen) + kBandOrigin, kBandStartU,
                   static_cast<std::uint8_t>(Shared.WarpCut + 70));
    }
    AdvanceWarp();
    SetSineAmplitude(BandAmplitude(Shared.FrameCount));
    if (Shared.FrameCount < kRampFrames)
      GreyRamp(static_cast<std::uint8_t>(Shared.FrameCount >> 3));
    ++Shared.FrameCount;
    EndFrame();
    if (Shared.FrameCount == kBandFrames || EscReleased()) break;
  }
}

// The picture turned end for end rises out of black below the band.
void RunStrip(const FxBuffers& b) {
  MarkPhaseStart(1);
  Shared.FrameCount = 0;
  GreyRamp(kFullStep);
  ReverseBlock(b.texture, kTextureRequest);
  for (;;) {
    if (OverdrawnFrameDrawn(kFadeFrames))
      DimStrip(Seg(b.texture), Seg(Screen) + kStripOrigin, kStripFirstRow, kStripRows,
               Low(255 - Shared.FrameCount));
    WaitRetrace();
    ++Shared.FrameCount;
    if (Shared.FrameCount == kFadeFrames || EscReleased()) break;
  }
}

// From a snapshot of the display to the full-screen picture.
void RunCrossFade(const FxBuffers& b) {
  MarkPhaseStart(2);
  CopySeg(Screen, b.field, kScreenUnits);
  LoadRaw(b.picture, kTitleFile);
  Shared.FrameCount = 0;
  for (;;) {
    if (OverdrawnFrameDrawn(kFadeFrames))
      SubtractCrossFade(Seg(b.field), Seg(b.picture), Seg(Screen), kScreenBytes,
                        Low(Shared.FrameCount));
    WaitRetrace();
    ++Shared.FrameCount;
    if (Shared.FrameCount == kFadeFrames || EscReleased()) break;
  }
}

// The box widens from 1 to 255 pixels while the level darkens the picture to black. A frame
// leaves the screen's ends as the frames before left them, so every frame is drawn.
void RunBlurOut(const FxBuffers& b) {
  MarkPhaseStart(3);
  Shared.FrameCount = 0;
  for (;;) {
    const std::int32_t n = BlurHalfWidth(Shared.FrameCount);
    BlurDim(Seg(b.picture), Seg(Screen), static_cast<std::uint8_t>(2 * n + 1),
            Low(Shared.FrameCount));
    WaitRetrace();
    ++Shared.FrameCount;
    if (Shared.FrameCount == kFadeFrames || EscReleased()) break;
  }
}

void TearDownFx(const FxBuffers& b) {
  FreeSeg(b.texture);
  FreeSeg(b.field);
  FreeSeg(b.picture);
}
}  // namespace

void SceneFx() {
  const FxBuffers b = SetUpFx();
  RunWarpBand(b);
  RunStrip(b);
  RunCrossFade(b);
  RunBlurOut(b);
  TearDownFx(b);
}

std::span<const DataFileRead> FxFiles() { return kFiles; }
