// SPDX-License-Identifier: MIT
#include "scenes/scene_mix.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "machine/cpu_features.hpp"
#if DEMO_X86_DISPATCH
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernels/keyed_blit.hpp"
#include "kernels/real_math.hpp"
#include "kernels/seg_span.hpp"
#include "kernels/warp.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"
#include "machine/pacing.hpp"
#include "kernels/palette.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"

namespace {
constexpr int kRowBytes = kScreenWidth;
constexpr int kLastShadedRow = 198;
constexpr int kLastShadedColumn = 318;

constexpr std::uint16_t kSpriteWidth = kMixSpriteWidth;
constexpr std::uint16_t kSpriteBytes = kMixSpriteWidth * kMixSpriteHeight;
constexpr std::uint8_t kSpriteKey = 255;  // transparent: the shaded surface shows through
constexpr std::uint16_t kSpriteRow = 35;
constexpr std::uint16_t kSpriteCentreColumn = 91;

// The palette, then the sprite's pictures 0 to 10.
constexpr DataFileRead kPaletteFile = PaletteFile("mixdd.col");
constexpr std::array<DataFileRead, kMixSpriteCount> kSpriteFiles{{
    {"dd0001.raw", kSpriteBytes},
    {"dd0002.raw", kSpriteBytes},
    {"dd0003.raw", kSpriteBytes},
    {"dd0004.raw", kSpriteBytes},
    {"dd0005.raw", kSpriteBytes},
    {"dd0006.raw", kSpriteBytes},
    {"dd0007.raw", kSpriteBytes},
    {"dd0008.raw", kSpriteBytes},
    {"dd0009.raw", kSpriteBytes},
    {"dd0010.raw", kSpriteBytes},
    {"dd0011.raw", kSpriteBytes},
}};
constexpr auto kFiles = JoinFiles(std::array{kPaletteFile}, kSpriteFiles);

constexpr std::int32_t kLastFrame = 400;
constexpr std::int32_t kFadeInFrames = 64;
constexpr std::int32_t kFadeOutStart = 338;

using Row = std::array<std::uint8_t, kRowBytes>;

// Light levels: 255 at the light's own slope, falling by one per unit of distance, 0 from 255 on.
inline int LightLevel(int s) { return s <= 255 ? 255 - s : 0; }

// The palette after frame f - 1 has been shown: a fade in over the first 64 frames and a fade
// out over the last 64; in between the palette stays at full strength.
void MixPalette(std::int32_t f) {
  if (f < kFadeInFrames) {
    FadePalette(static_cast<std::uint16_t>(4 * f));
  } else if (f == kFadeInFrames) {
    WritePalette();
  } else if (f >= kFadeOutStart) {
    FadePalette(static_cast<std::uint16_t>(255 - 4 * (f - kFadeOutStart)));
  }
}
}  // namespace

void BumpTwoLightsPlain(SegView field, SegView destination, std::int16_t x1, std::int16_t y1,
                        std::int16_t x2, std::int16_t y2) {
  // Three field rows at a time, copied out of the block so the pixel loop runs over plain arrays.
  std::array<Row, 3> rows;
  auto load = [&](Row& into, int row) {
    ReadSpan(field, static_cast<std::uint16_t>(row * kRowBytes), into.data(), kRowBytes);
  };
  load(rows[0], 0);
  load(rows[1], 1);
  Row out{};
  for (int r = 1; r <= kLastShadedRow; ++r) {
    const auto& above = rows[(r - 1) % 3];
    const auto& here = rows[r % 3];
    auto& below = rows[(r + 1) % 3];
    load(below, r + 1);
    const int dy1 = r - y1, dy2 = r - y2;
    for (int c = 1; c <= kLastShadedColumn; ++c) {
      const int gx = here[c + 1] - here[c - 1];
      // The upper neighbour is the byte above and one to the left (offset -321).
      const int gy = below[c] - above[c - 1];
      const int s1 = std::abs(gx - (c - x1)) + std::abs(gy - dy1);
      const int s2 = std::abs(gx - (c - x2)) + std::abs(gy - dy2);
      out[c] = static_cast<std::uint8_t>(16 * (LightLevel(s1) >> 5) + (LightLevel(s2) >> 4));
    }
    // Columns 0 and 319 are not written.
    WriteSpan(destination, static_cast<std::uint16_t>(r * kRowBytes + 1), out.data() + 1,
              kLastShadedColumn);
  }
}

namespace {
// The shading in 16-bit lanes. The distances are taken with saturation: a term that saturates is
// far beyond 255 either way, and any sum beyond 255 gives level 0, so the levels are exactly
// those of the full-width arithmetic. A row pass reads the three field rows (padded past column
// 319), the column terms c - X per column and the row terms r - Y, and writes columns 1 .. 318
// (and a few past them, never stored) to out[0 ..].
constexpr int kRowPad = 32;
using FieldRow = std::array<std::uint8_t, kRowBytes + kRowPad>;

struct ShadeTerms {
  alignas(32) std::int16_t dx1[kRowBytes + kRowPad];
  alignas(32) std::int16_t dx2[kRowBytes + kRowPad];
  std::int16_t dy1, dy2;
};

#if defined(__SSE2__)
void ShadeRowSse2(const std::uint8_t* above, const std::uint8_t* here, const std::uint8_t* below,
                  const ShadeTerms& t, std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const __m128i light1Bits = _mm_set1_epi16(0x70);
  const __m128i dy1 = _mm_set1_epi16(t.dy1), dy2 = _mm_set1_epi16(t.dy2);
  const auto absolute = [&](__m128i v) { return _mm_max_epi16(v, _mm_subs_epi16(zero, v)); };
  const auto widen = [&](const std::uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  };
  for (int c = 1; c <= kLastShadedColumn; c += 16) {
    __m128i level[2];
    for (int half = 0; half < 2; ++half) {
      const int k = c + 8 * half;
      const __m128i gx = _mm_sub_epi16(widen(here + k + 1), widen(here + k - 1));
      const __m128i gy = _mm_sub_epi16(widen(below + k), widen(above + k - 1));
      const __m128i ex1 = _mm_load_si128(reinterpret_cast<const __m128i*>(t.dx1 + k - 1));
      const __m128i ex2 = _mm_load_si128(reinterpret_cast<const __m128i*>(t.dx2 + k - 1));
      const __m128i s1 =
          _mm_add_epi16(absolute(_mm_subs_epi16(gx, ex1)), absolute(_mm_subs_epi16(gy, dy1)));
      const __m128i s2 =
          _mm_add_epi16(absolute(_mm_subs_epi16(gx, ex2)), absolute(_mm_subs_epi16(gy, dy2)));
      const __m128i l1 = _mm_subs_epu16(full, s1), l2 = _mm_subs_epu16(full, s2);
      level[half] =
          _mm_or_si128(_mm_and_si128(_mm_srli_epi16(l1, 1), light1Bits), _mm_srli_epi16(l2, 4));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c - 1), _mm_packus_epi16(level[0], level[1]));
  }
}
#endif

#if DEMO_X86_DISPATCH
[[gnu::target("avx2")]] inline __m256i Widen16(const std::uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

[[gnu::target("avx2")]] void ShadeRowAvx2(const std::uint8_t* above, const std::uint8_t* here,
                                          const std::uint8_t* below, const ShadeTerms& t,
                                          std::uint8_t* out) {
  const __m256i full = _mm256_set1_epi16(255);
  const __m256i light1Bits = _mm256_set1_epi16(0x70);
  const __m256i dy1 = _mm256_set1_epi16(t.dy1), dy2 = _mm256_set1_epi16(t.dy2);
  for (int c = 1; c <= kLastShadedColumn; c += 32) {
    __m256i level[2];
    for (int half = 0; half < 2; ++half) {
      const int k = c + 16 * half;
      const __m256i gx = _mm256_sub_epi16(Widen16(here + k + 1), Widen16(here + k - 1));
      const __m256i gy = _mm256_sub_epi16(Widen16(below + k), Widen16(above + k - 1));
      const __m256i ex1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.dx1 + k - 1));
      const __m256i ex2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.dx2 + k - 1));
      const __m256i s1 = _mm256_add_epi16(_mm256_abs_epi16(_mm256_subs_epi16(gx, ex1)),
                                          _mm256_abs_epi16(_mm256_subs_epi16(gy, dy1)));
      const __m256i s2 = _mm256_add_epi16(_mm256_abs_epi16(_mm256_subs_epi16(gx, ex2)),
                                          _mm256_abs_epi16(_mm256_subs_epi16(gy, dy2)));
      const __m256i l1 = _mm256_subs_epu16(full, s1), l2 = _mm256_subs_epu16(full, s2);
      level[half] = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(l1, 1), light1Bits),
                                    _mm256_srli_epi16(l2, 4));
    }
    // packus works within 128-bit halves; the permute puts the 32 bytes back in column order.
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(level[0], level[1]), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c - 1), bytes);
  }
}
#endif
}  // namespace

void BumpTwoLights(SegView field, SegView destination, std::int16_t x1, std::int16_t y1,
                   std::int16_t x2, std::int16_t y2) {
#if defined(__SSE2__)
  // The lanes hold every distance and every sum of two exactly while the lights stand within
  // kLaneReach of the screen (the scene's stay within about 110 pixels of its centre). Farther
  // off, two saturated terms could wrap their 16-bit sum, so the plain form shades instead.
  constexpr int kLaneReach = 15000;
  const auto near = [](int v) { return v >= -kLaneReach && v <= kLaneReach; };
  if (!near(x1) || !near(y1) || !near(x2) || !near(y2)) {
    BumpTwoLightsPlain(field, destination, x1, y1, x2, y2);
    return;
  }
  std::array<FieldRow, 3> rows{};  // the padding stays 0
  auto load = [&](int into, int row) {
    ReadSpan(field, static_cast<std::uint16_t>(row * kRowBytes), rows[into].data(), kRowBytes);
  };
  const auto sat16 = [](int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
  ShadeTerms terms;
  for (int c = 1; c <= kRowBytes + kRowPad; ++c) {
    terms.dx1[c - 1] = sat16(c - x1);
    terms.dx2[c - 1] = sat16(c - x2);
  }
#if DEMO_X86_DISPATCH
  const auto shade = HasAvx2() ? ShadeRowAvx2 : ShadeRowSse2;
#else
  const auto shade = ShadeRowSse2;
#endif
  load(0, 0);
  load(1, 1);
  alignas(32) std::uint8_t out[kRowBytes + kRowPad];
  for (int r = 1; r <= kLastShadedRow; ++r) {
    load((r + 1) % 3, r + 1);
    terms.dy1 = sat16(r - y1);
    terms.dy2 = sat16(r - y2);
    shade(rows[(r - 1) % 3].data(), rows[r % 3].data(), rows[(r + 1) % 3].data(), terms, out);
    WriteSpan(destination, static_cast<std::uint16_t>(r * kRowBytes + 1), out, kLastShadedColumn);
  }
#else
  BumpTwoLightsPlain(field, destination, x1, y1, x2, y2);
#endif
}

MixLights MixLightsForFrame(std::int32_t f) {
  const long double t = f;
  const std::int32_t x1 = RoundHalfEven(100.0L * std::sin(t / 31.0L)) + 160;
  const std::int32_t y1 = RoundHalfEven(80.0L * std::sin(t / 91.0L)) + 100;
  // Light 2 circles on a radius that wobbles with the sine and cosine of f / 5.
  const std::int32_t x2 =
      RoundHalfEven(std::sin(t / 100.0L) * (10.0L * std::sin(t / 5.0L) + 100.0L)) + 160;
  const std::int32_t y2 =
      RoundHalfEven(std::sin(t / 50.0L) * (10.0L * std::cos(t / 5.0L) + 60.0L)) + 100;
  return {static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
          static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2)};
}

std::uint8_t MixSpritePicture(std::int32_t f) {
  // Three steps every four frames through the 16-step loop.
  return kMixSpriteSequence[((3 * f) >> 2) & 15];
}

std::uint16_t MixSpriteOffset(std::int32_t f) {
  const long double t = f;
  const std::int32_t swing = RoundHalfEven(90.0L * std::sin(t / 38.0L));
  return static_cast<std::uint16_t>(kSpriteRow * kRowBytes + kSpriteCentreColumn + swing);
}

void DrawMixFrame(std::uint16_t fieldBuf, std::uint16_t composeBuf,
                  const std::uint16_t* spriteFrames, std::int32_t f) {
  const SegView field = Seg(fieldBuf), compose = Seg(composeBuf);
  WarpFieldFull(field, Shared.WarpPhaseA, Shared.WarpPhaseB, Shared.WarpPhaseC);
  const MixLights lights = MixLightsForFrame(f);
  BumpTwoLights(field, compose, lights.x1, lights.y1, lights.x2, lights.y2);
  KeyedBlit(Seg(spriteFrames[MixSpritePicture(f)]), compose, MixSpriteOffset(f), kSpriteWidth,
            kSpriteBytes, kRowBytes, kSpriteKey);
  CopySeg(composeBuf, Screen, kScreenUnits);
  // Every frame is composed on zeros, so the unshaded border stays colour 0.
  FillSeg(composeBuf, kScreenBytes, 0);
}

namespace {
// The scene's buffers, held from its set-up to its tear-down.
struct MixBuffers {
  std::uint16_t field, compose;
  std::array<std::uint16_t, kMixSpriteCount> sprites;
};

MixBuffers SetUpMix() {
  FillSeg(Screen, kScreenBytes, 0);
  LoadPalette(kPaletteFile);
  ReadPalette();  // the fades scale this full-strength copy
  MixBuffers b;
  b.field = GetSeg(kScreenBytes);
  b.compose = GetSeg(kScreenBytes);
  for (auto& sprite : b.sprites) sprite = GetSeg(kSpriteBytes);
  FillSeg(b.compose, kScreenBytes, 0);
  for (int k = 0; k < kMixSpriteCount; ++k) LoadRaw(b.sprites[k], kSpriteFiles[k]);
  Shared.FrameCount = 0;
  BuildSineTables();
  return b;
}

// Unpaced: each frame is composed, shown and followed by its palette step. A frame covers the
// whole screen and leaves ComposeBuf at zeros, so one that nobody sees is left for the next.
void RunMixFrames(const MixBuffers& b) {
  MarkPhaseStart(0);
  for (;;) {
    if (Shared.FrameCount >= kLastFrame || !FrameUnseen(1))
      DrawMixFrame(b.field, b.compose, b.sprites.data(), Shared.FrameCount);
    AdvanceWarp();
    ++Shared.FrameCount;
    MixPalette(Shared.FrameCount);
    EndFrame();
    if (Shared.FrameCount > kLastFrame || EscReleased()) break;
  }
}

void TearDownMix(const MixBuffers& b) {
  FadePalette(0);  // black, whatever level the fade had reached
  for (int k = kMixSpriteCount - 1; k >= 0; --k) FreeSeg(b.sprites[k]);
  FreeSeg(b.compose);
  FreeSeg(b.field);
}
}  // namespace

void SceneMix() {
  const MixBuffers b = SetUpMix();
  RunMixFrames(b);
  TearDownMix(b);
}

std::span<const DataFileRead> MixFiles() { return kFiles; }
