// SPDX-License-Identifier: MIT
#include "scenes/scene_glass.hpp"

#include <cmath>

#include "machine/cpu_features.hpp"
#if DEMO_X86_DISPATCH
#include <immintrin.h>
#endif

#include "kernels/byte_permute.hpp"
#include "kernels/caption.hpp"
#include "kernels/keyed_blit.hpp"
#include "kernels/real_math.hpp"
#include "kernels/seg_span.hpp"
#include "kernels/sway.hpp"
#include "kernels/texel_gather.hpp"
#include "kernels/wide_forms.hpp"
#include "machine/block_runs.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"
#include "machine/pacing.hpp"
#include "kernels/palette.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"

namespace {
// Built by BuildGlassTables in the scene's set-up; read by RippleHeights and the sway positions.
std::array<std::uint8_t, 256> rippleSine{};
constexpr int kRowBytes = kScreenWidth;
constexpr int kCentreColumn = 160, kCentreRow = 100;
constexpr int kLastRefractedRow = 198;

constexpr std::uint16_t kPictureRequest = 2923;  // the pictures' buffers, a little over the file
constexpr std::uint16_t kPictureBytes = kGlassPictureWidth * kGlassPictureHeight;  // 2915
constexpr std::uint16_t kTextureRequest = 65535;  // the buffer itself is a whole block
constexpr std::uint16_t kPictureBOrigin = 24130;  // row 75, column 130, less the sway
constexpr std::uint16_t kPictureAOrigin = 22530;  // row 70, column 130, plus the sway
constexpr std::uint8_t kDriftU = 42;

// The palette, the two pictures, the texture, the translucency table, then the six captions.
constexpr DataFileRead kPaletteFile = PaletteFile("glas128.col");
constexpr DataFileRead kPictureAFile{"ryx1.raw", kPictureBytes};
constexpr DataFileRead kPictureBFile{"ryx2.raw", kPictureBytes};
constexpr DataFileRead kTextureFile{"glas128.raw", kTextureFileBytes};
constexpr DataFileRead kTableFile{"transgla.tab", kTransTableBytes};
constexpr std::array<DataFileRead, 6> kCaptionFiles{{
    {"saying11.raw", kCaptionBytes},
    {"saying12.raw", kCaptionBytes},
    {"saying13.raw", kCaptionBytes},
    {"saying14.raw", kCaptionBytes},
    {"saying15.raw", kCaptionBytes},
    {"saying16.raw", kCaptionBytes},
}};
constexpr auto kFiles =
    JoinFiles(std::array{kPaletteFile, kPictureAFile, kPictureBFile, kTextureFile, kTableFile},
              kCaptionFiles);

constexpr int kCaptions = static_cast<int>(kCaptionFiles.size());
constexpr std::uint16_t kCaptionLastFrame = 200;  // f = 0..200: the last frame draws no caption
constexpr std::int32_t kFadeInFrames = 64;
constexpr std::uint16_t kFadeOutFrom = 138;  // the last caption fades out after this frame

GlassBuffers TakeBuffers() {
  GlassBuffers b{};
  b.caption = GetSeg(kCaptionBytes);
  b.table = GetSeg(kTransTableBytes);
  b.zoom = GetSeg(kCaptionBytes);
  b.compose = GetSeg(kScreenBytes);
  b.pictureA = GetSeg(kPictureRequest);
  b.pictureB = GetSeg(kPictureRequest);
  b.heights = GetSeg(kScreenBytes);
  b.texture = GetSeg(kTextureRequest);
  b.field = GetSeg(kScreenBytes);
  return b;
}

void LoadPictures(const GlassBuffers& b) {
  LoadRaw(b.pictureA, kPictureAFile);
  LoadRaw(b.pictureB, kPictureBFile);
  LoadRaw(b.texture, kTextureFile);
  LoadRaw(b.table, kTableFile);
  // The file holds one byte less than the texture: the last texel repeats the one before it.
  const SegView texture = Seg(b.texture);
  texture[65535] = texture[65534];
}

// The palette after a frame: the fade-in over the scene's first 64 frames, and the fade-out over
// the end of the last caption.
void StepGlassPalette(int s, std::uint16_t f) {
  if (Shared.FrameCount < kFadeInFrames)
    FadePalette(static_cast<std::uint16_t>(4 * Shared.FrameCount));
  if (Shared.FrameCount == kFadeInFrames) WritePalette();
  if (s == kCaptions - 1 && f > kFadeOutFrom)
    FadePalette(static_cast<std::uint16_t>(255 - 4 * (f - kFadeOutFrom)));
}

// The display goes black under the scene's palette; the buffers, tables and pictures are made
// ready; the frame counter starts from 0.
GlassBuffers SetUpGlass() {
  FillSeg(Screen, kScreenBytes, 0);
  WaitRetrace();
  LoadPalette(kPaletteFile);
  ReadPalette();  // the fades scale this full-strength copy
  FadePalette(0);
  const GlassBuffers b = TakeBuffers();
  BuildGlassTables(Seg(b.field));
  FillSeg(b.compose, kScreenBytes, 0);
  LoadPictures(b);
  Shared.FrameCount = 0;
  return b;
}

// Unpaced: caption s from its first frame until its last or an Esc release, at least one frame.
void RunGlassCaption(const GlassBuffers& b, int s, std::uint16_t& t) {
  MarkPhaseStart(s);
  LoadRaw(b.caption, kCaptionFiles[s]);
  std::uint16_t f = 0;
  for (;;) {
    // Each frame draws the heights, the refracted rows and the screen again, so one that nobody
    // sees is left for the next (the next caption's first one after a caption's last).
    if ((s == kCaptions - 1 && f == kCaptionLastFrame) || !FrameUnseen(1)) DrawGlassFrame(b, t, f);
    ++f;
    ++t;
    StepGlassPalette(s, f);
    ++Shared.FrameCount;
    EndFrame();
    if (f > kCaptionLastFrame || EscReleased()) break;
  }
}

void TearDownGlass(const GlassBuffers& b) {
  FadePalette(0);  // black, whatever level the fades had reached
  for (const std::uint16_t h : {b.field, b.texture, b.heights, b.pictureB, b.pictureA, b.compose,
                                b.zoom, b.table, b.caption})
    FreeSeg(h);
}
}  // namespace

void BuildGlassTables(SegView field) {
  std::uint16_t k = 0;
  for (int y = -kCentreRow; y < kScreenHeight - kCentreRow; ++y) {
    for (int x = -kCentreColumn; x < kScreenWidth - kCentreColumn; ++x, ++k) {
      const long double r = std::sqrt(static_cast<long double>(x * x + y * y));
      const auto ring = static_cast<std::int64_t>(r * 1.35L * 5.0L);  // truncated toward zero
      field[k] = static_cast<std::uint8_t>(ring & 255);
    }
  }
  for (int i = 0; i < 256; ++i)
    rippleSine[i] =
        static_cast<std::uint8_t>(RoundHalfEven(27.0L * SinPiRatio(i, 128.0L) + 128.0L));
  BuildSwaySine();
}

void RippleHeightsPlain(SegView field, SegView heights, std::uint8_t phase) {
  // The phase turns the profile once, so each byte is a single look-up.
  std::array<std::uint8_t, 256> turned;
  for (int i = 0; i < 256; ++i) turned[i] = rippleSine[static_cast<std::uint8_t>(i + phase)];
  std::uint8_t row[kRowBytes];
  for (int r = 0; r < kScreenHeight; ++r) {
    const auto at = static_cast<std::uint16_t>(r * kRowBytes);
    ReadSpan(field, at, row, kRowBytes);
    for (std::uint8_t& v : row) v = turned[v];
    WriteSpan(heights, at, row, kRowBytes);
  }
}

void RefractPlain(SegView heights, SegView texture, SegView dest, std::uint8_t uBase,
                  std::uint8_t vBase) {
  // Rows Y - 1, Y and Y + 1 side by side: the left neighbour of column 0 is the last byte of
  // the row above and the right neighbour of column 319 the first of the row below.
  std::uint8_t g[3 * kRowBytes];
  std::uint8_t out[kRowBytes];
  const std::uint8_t* above = g;
  const std::uint8_t* here = g + kRowBytes;
  const std::uint8_t* below = here + kRowBytes;
  for (int y = 1; y <= kLastRefractedRow; ++y) {
    ReadSpan(heights, static_cast<std::uint16_t>((y - 1) * kRowBytes), g, 3 * kRowBytes);
    const auto rowV = static_cast<std::uint8_t>(vBase + kLastRefractedRow - y);
    const auto rowU = static_cast<std::uint8_t>(uBase + kRowBytes);
    for (int x = 0; x < kRowBytes; ++x) {
      const auto u = static_cast<std::uint8_t>(rowU - x + here[x - 1] - here[x + 1]);
      const auto v = static_cast<std::uint8_t>(rowV + above[x] - below[x]);
      out[x] = texture[static_cast<std::uint16_t>(v << 8 | u)];
    }
    WriteSpan(dest, static_cast<std::uint16_t>(y * kRowBytes), out, kRowBytes);
  }
}

namespace {
// Rows first..first + count - 1 of a view as one plain run: in place where the rows do not wrap
// at the block's end, else copied into `copy`.
const std::uint8_t* RowsAt(SegView view, std::uint16_t from, unsigned count, std::uint8_t* copy) {
  if (static_cast<std::uint16_t>(view.base + from) + count <= 65536u) return At(view, from);
  ReadSpan(view, from, copy, count);
  return copy;
}

// One row of heights: a byte look-up in the turned profile.
void TurnRow(const std::uint8_t* from, std::uint8_t* to, const std::uint8_t* turned) {
  for (int x = 0; x < kRowBytes; ++x) to[x] = turned[from[x]];
}

#if DEMO_X86_DISPATCH
// The same look-up 32 bytes at a time: sixteen 16-entry shuffles, one for each high nibble,
// each kept where the byte's high nibble is its own.
[[gnu::target("avx2")]] void TurnRowAvx2(const std::uint8_t* from, std::uint8_t* to,
                                         const std::uint8_t* turned) {
  __m256i part[16];
  for (std::size_t h = 0; h < 16; ++h)
    part[h] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(turned + 16 * h)));
  const __m256i low = _mm256_set1_epi8(0x0F);
  // 320 bytes: ten whole vectors.
  for (int x = 0; x < kRowBytes; x += 32) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
    const __m256i lo = _mm256_and_si256(b, low);
    const __m256i hi = _mm256_andnot_si256(low, b);
    __m256i r = _mm256_setzero_si256();
    for (int h = 0; h < 16; ++h) {
      const __m256i mine = _mm256_cmpeq_epi8(hi, _mm256_set1_epi8(static_cast<char>(h << 4)));
      r = _mm256_or_si256(r, _mm256_and_si256(mine, _mm256_shuffle_epi8(part[h], lo)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), r);
  }
}

// With AVX-512 VBMI the profile is four registers and a look-up is two byte permutes.
[[DEMO_VBMI_TARGET]] void TurnRowVbmi(const std::uint8_t* from, std::uint8_t* to,
                                      const std::uint8_t* turned) {
  PermuteTable<4> profile;
  profile.Load(turned);
  static_assert(kRowBytes % 64 == 0);
  for (int x = 0; x < kRowBytes; x += 64)
    _mm512_storeu_si512(to + x, Look256(profile, _mm512_loadu_si512(from + x)));
}
#endif
}  // namespace

void RippleHeights(SegView field, SegView heights, std::uint8_t phase) {
  std::array<std::uint8_t, 256> turned;
  for (int i = 0; i < 256; ++i) turned[i] = rippleSine[static_cast<std::uint8_t>(i + phase)];
#if DEMO_X86_DISPATCH
  const auto turn = HasAvx512Vbmi() ? TurnRowVbmi : HasAvx2() ? TurnRowAvx2 : TurnRow;
#else
  const auto turn = TurnRow;
#endif
  std::uint8_t copy[kRowBytes], row[kRowBytes];
  // Row by row as in the plain form: where the two views share a block, a row is read whole
  // before it is stored; elsewhere it goes straight into heights unless it wraps there.
  for (int r = 0; r < kScreenHeight; ++r) {
    const auto at = static_cast<std::uint16_t>(r * kRowBytes);
    const std::uint8_t* from = RowsAt(field, at, kRowBytes, copy);
    if (heights.mem != field.mem &&
        static_cast<std::uint16_t>(heights.base + at) + unsigned{kRowBytes} <= 65536u) {
      turn(from, At(heights, at), turned.data());
    } else {
      turn(from, row, turned.data());
      WriteSpan(heights, at, row, kRowBytes);
    }
  }
}

namespace {
// The refraction's rows: the texel coordinates of a row in byte lanes, the look-ups one by one,
// eight to a word, the row stored as GatherRow stores it (straight into dest unless dest shares
// the texture's block or wraps there).
[[gnu::always_inline]] inline void RefractRows(SegView heights, SegView texture, SegView dest,
                                               std::uint8_t uBase, std::uint8_t vBase) {
  const auto rowU = static_cast<std::uint8_t>(uBase + kRowBytes);
  std::uint8_t baseU[kRowBytes];
  for (int x = 0; x < kRowBytes; ++x) baseU[x] = static_cast<std::uint8_t>(rowU - x);
  std::uint8_t copy[3 * kRowBytes];
  std::uint16_t at[kRowBytes];
  for (int y = 1; y <= kLastRefractedRow; ++y) {
    const std::uint8_t* g =
        RowsAt(heights, static_cast<std::uint16_t>((y - 1) * kRowBytes), 3 * kRowBytes, copy);
    const auto rowV = static_cast<std::uint8_t>(vBase + kLastRefractedRow - y);
    const std::uint8_t* here = g + kRowBytes;
    SlopeOffsets(baseU, g, here, here + kRowBytes, rowV, texture.base, at, kRowBytes);
    GatherRow<kRowBytes>(texture, at, dest, static_cast<std::uint16_t>(y * kRowBytes));
  }
}
}  // namespace

void Refract(SegView heights, SegView texture, SegView dest, std::uint8_t uBase,
             std::uint8_t vBase) {
  WidestForm<RefractRows>(heights, texture, dest, uBase, vBase);
}

GlassStep GlassStepAt(std::uint16_t t) {
  // Both pictures ride the ripple profile, a quarter turn apart between rows and columns.
  const unsigned dy = rippleSine[static_cast<std::uint8_t>(8 * t + 64)] >> 4;
  const unsigned dx = rippleSine[static_cast<std::uint8_t>(8 * t)] >> 4;
  const auto off = static_cast<std::uint16_t>(dy * kRowBytes + dx);
  GlassStep s{};
  s.phase = static_cast<std::uint8_t>(-8 * t);
  s.uBase = static_cast<std::uint8_t>((t >> 2) + kDriftU);
  s.vBase = static_cast<std::uint8_t>(t >> 2);
  s.pictureA = static_cast<std::uint16_t>(kPictureAOrigin + off);
  s.pictureB = static_cast<std::uint16_t>(kPictureBOrigin - off);
  return s;
}

void DrawGlassFrame(const GlassBuffers& b, std::uint16_t t, std::uint16_t f) {
  const GlassStep step = GlassStepAt(t);
  const SegView compose = Seg(b.compose);
  RippleHeights(Seg(b.field), Seg(b.heights), step.phase);
  Refract(Seg(b.heights), Seg(b.texture), compose, step.uBase, step.vBase);
  KeyedBlit(Seg(b.pictureB), compose, step.pictureB, kGlassPictureWidth, kPictureBytes, kRowBytes,
            kGlassPictureKey);
  KeyedBlit(Seg(b.pictureA), compose, step.pictureA, kGlassPictureWidth, kPictureBytes, kRowBytes,
            kGlassPictureKey);
  DrawCaption({Seg(b.caption), Seg(b.zoom), Seg(b.table), compose}, f);
  CopySeg(b.compose, Screen, kScreenUnits);
}

void SceneGlass() {
  const GlassBuffers b = SetUpGlass();
  std::uint16_t t = 0;  // GlassTime: runs on across the captions
  for (int s = 0; s < kCaptions; ++s) RunGlassCaption(b, s, t);
  TearDownGlass(b);
}

std::array<std::uint8_t, 256>& RippleSine() { return rippleSine; }

std::span<const DataFileRead> GlassFiles() { return kFiles; }
