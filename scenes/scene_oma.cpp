// SPDX-License-Identifier: MIT
#include "scenes/scene_oma.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "kernels/palette_cycle.hpp"
#include "kernels/real_math.hpp"
#include "kernels/texel_gather.hpp"
#include "kernels/wide_forms.hpp"
#include "kernels/warp.hpp"
#include "machine/block_runs.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"
#include "machine/pacing.hpp"
#include "kernels/palette.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"

namespace {
constexpr std::uint16_t kTextureRequest = 65535;  // the buffer itself is a whole block
constexpr std::uint16_t kUpperMapBytes = 2 * kMorphUpperEntries;                  // 64000
constexpr std::uint16_t kLowerMapBytes = 2 * (kMorphBytes - kMorphUpperEntries);  // 7680
constexpr std::uint16_t kMorphUnits = kMorphBytes / 4;

// The palette, the base map (its upper and lower part), the full-screen picture, the background
// of the morph's rows and the texture; then the five target maps, one pass each.
constexpr DataFileRead kPaletteFile = PaletteFile("oma128.col");
constexpr DataFileRead kBaseUpperFile{"fade1_up.raw", kUpperMapBytes};
constexpr DataFileRead kBaseLowerFile{"fade1_dn.raw", kLowerMapBytes};
constexpr DataFileRead kPictureFile{"rot_oma.RAW", kScreenBytes};
constexpr DataFileRead kBackgroundFile{"rotate.raw", kMorphBytes};
constexpr DataFileRead kTextureFile{"oma128.RAW", kTextureFileBytes};
// Target n (2 to 6): its upper part at 2 (n - 2), its lower part after it.
constexpr std::array<DataFileRead, 10> kTargetFiles{{
    {"fade2_up.raw", kUpperMapBytes},
    {"fade2_dn.raw", kLowerMapBytes},
    {"fade3_up.raw", kUpperMapBytes},
    {"fade3_dn.raw", kLowerMapBytes},
    {"fade4_up.raw", kUpperMapBytes},
    {"fade4_dn.raw", kLowerMapBytes},
    {"fade5_up.raw", kUpperMapBytes},
    {"fade5_dn.raw", kLowerMapBytes},
    {"fade6_up.raw", kUpperMapBytes},
    {"fade6_dn.raw", kLowerMapBytes},
}};
constexpr auto kFiles = JoinFiles(std::array{kPaletteFile, kBaseUpperFile, kBaseLowerFile,
                                             kPictureFile, kBackgroundFile, kTextureFile},
                                  kTargetFiles);

constexpr int kCycleDivisor = 48;
constexpr std::uint16_t kFadeInFrames = 256;
constexpr int kFirstPass = 2, kLastPass = 6;
constexpr std::uint16_t kFirstMorphFrame = 360, kTurnFrame = 600, kLastMorphFrame = 840;
constexpr std::uint16_t kPauseFrames = 101;
constexpr std::int32_t kWhiteFrames = 16;
constexpr std::uint8_t kShiftU = 4, kShiftV = 2;

// The scene's buffers, in the order they are obtained; written by ObtainBuffers.
struct OmaBuffers {
  std::uint16_t texture, baseUpper, baseLower, targetUpper, targetLower, frame, background;
};

// One map entry's blend: (b (255 - t) + g t) div 256 + shift, wrapping at 256.
inline unsigned Blend(unsigned b, unsigned g, unsigned t, unsigned shift) {
  return ((b * (255 - t) + g * t) >> 8) + shift;
}

void MorphEntries(SegView texture, SegView base, SegView target, SegView dest, unsigned first,
                  unsigned count, unsigned t, unsigned du, unsigned dv) {
  for (unsigned e = 0; e < count; ++e) {
    const auto at = static_cast<std::uint16_t>(2 * e);
    const unsigned column = Blend(base[at], target[at], t, du) & 255;
    const unsigned row = Blend(base[static_cast<std::uint16_t>(at + 1)],
                               target[static_cast<std::uint16_t>(at + 1)], t, dv) &
                         255;
    const std::uint8_t texel = texture[static_cast<std::uint16_t>(row << 8 | column)];
    if (texel != 0) dest[static_cast<std::uint16_t>(first + e)] = texel;
  }
}

// How many entries from entry e on lie before every view's end of block: whole 2-byte entries
// in the maps, bytes in dest. 0 when an entry of a map straddles its block's end.
unsigned UnwrappedEntries(SegView base, SegView target, SegView dest, unsigned e) {
  const auto room = [e](SegView map) {
    return (65536u - static_cast<std::uint16_t>(map.base + 2 * e)) / 2;
  };
  return std::min({room(base), room(target), 65536u - static_cast<std::uint16_t>(dest.base + e)});
}

// The texel offsets of `count` entries: the blends in 16-bit lanes (b (255 - t) + g t stays
// below 65536), each offset a word of column and row plus the texture's base.
[[gnu::always_inline]] inline void MorphOffsets(const std::uint8_t* base,
                                                const std::uint8_t* target, unsigned count,
                                                unsigned t, unsigned du, unsigned dv,
                                                std::uint16_t textureBase,
                                                std::uint16_t* __restrict at) {
  const auto keep = static_cast<std::uint16_t>(255 - t), take = static_cast<std::uint16_t>(t);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t b, g;
    std::memcpy(&b, base + 2 * i, 2);
    std::memcpy(&g, target + 2 * i, 2);
    const unsigned columnSum =
        static_cast<std::uint16_t>(static_cast<std::uint16_t>((b & 0xFF) * keep) +
                                   static_cast<std::uint16_t>((g & 0xFF) * take));
    const unsigned rowSum = static_cast<std::uint16_t>(static_cast<std::uint16_t>((b >> 8) * keep) +
                                                       static_cast<std::uint16_t>((g >> 8) * take));
    // The shifts added to the sums' high bytes, where a carry out of 16 bits is the wrap at 256.
    const unsigned column = static_cast<std::uint16_t>(columnSum + (du << 8)) >> 8;
    const unsigned row = (rowSum + (dv << 8)) & 0xFF00;
    at[i] = static_cast<std::uint16_t>((row | column) + textureBase);
  }
}

// dest[i] = texel[i] unless it is 0.
[[gnu::always_inline]] inline void KeepNonZero(const std::uint8_t* __restrict texel,
                                               std::uint8_t* __restrict dest, unsigned count) {
  for (unsigned i = 0; i < count; ++i) dest[i] = texel[i] != 0 ? texel[i] : dest[i];
}

// A run of entries on plain pointers, in chunks: the offsets in vector lanes, the look-ups eight
// to a word, texel 0 kept out by a byte select. Each chunk's offsets are made a chunk ahead of
// its look-ups and its select comes a chunk after them, so that what the vector lanes store has
// long reached memory when the look-ups read it, and the vector and the scalar work overlap.
[[gnu::always_inline]] inline void MorphRun(const std::uint8_t* texture, std::uint16_t textureBase,
                                            const std::uint8_t* base, const std::uint8_t* target,
                                            std::uint8_t* dest, unsigned count, unsigned t,
                                            unsigned du, unsigned dv) {
  constexpr std::size_t kChunk = 256;
  std::uint16_t at[2][kChunk];
  std::uint8_t texel[2][kChunk];
  const std::size_t whole = count / kChunk;
  // The whole chunks, with counts the compiler knows.
  if (whole > 0) MorphOffsets(base, target, kChunk, t, du, dv, textureBase, at[0]);
  for (std::size_t k = 0; k < whole; ++k) {
    const std::size_t from = k * kChunk, next = from + kChunk;
    if (k + 1 < whole)
      MorphOffsets(base + 2 * next, target + 2 * next, kChunk, t, du, dv, textureBase,
                   at[(k + 1) & 1]);
    GatherTexels(texture, at[k & 1], texel[k & 1], kChunk);
    if (k > 0) KeepNonZero(texel[(k - 1) & 1], dest + from - kChunk, kChunk);
  }
  if (whole > 0) KeepNonZero(texel[(whole - 1) & 1], dest + (whole - 1) * kChunk, kChunk);
  // The rest, fewer than a chunk.
  const std::size_t from = whole * kChunk;
  const auto rest = static_cast<unsigned>(count - from);
  MorphOffsets(base + 2 * from, target + 2 * from, rest, t, du, dv, textureBase, at[0]);
  GatherTexels(texture, at[0], texel[0], rest);
  KeepNonZero(texel[0], dest + from, rest);
}

// The entries in runs over which no view wraps at its block's end, each through MorphRun in
// the widest form the processor has; an entry of a map that straddles its block's end goes by
// itself. The plain form stores as it goes: where dest shares a block with anything it reads,
// the entries go through it.
void MorphEntriesFast(SegView texture, SegView base, SegView target, SegView dest, unsigned first,
                      unsigned count, unsigned t, unsigned du, unsigned dv) {
  if (dest.mem == texture.mem || dest.mem == base.mem || dest.mem == target.mem)
    return MorphEntries(texture, base, target, dest, first, count, t, du, dv);
  const SegView to = dest + static_cast<std::uint16_t>(first);
  for (unsigned e = 0; e < count;) {
    const unsigned len = std::min(count - e, UnwrappedEntries(base, target, to, e));
    if (len == 0) {
      MorphEntries(texture, base + static_cast<std::uint16_t>(2 * e),
                   target + static_cast<std::uint16_t>(2 * e), dest, first + e, 1, t, du, dv);
      ++e;
      continue;
    }
    WidestForm<MorphRun>(static_cast<const std::uint8_t*>(texture.mem), texture.base,
                         static_cast<const std::uint8_t*>(At(base, 2 * e)),
                         static_cast<const std::uint8_t*>(At(target, 2 * e)), At(to, e), len, t, du,
                         dv);
    e += len;
  }
}

// One cycling step of the scene: the step counter moves on and the working palette turns.
void StepCycle() {
  ++Shared.CycleStep;
  CyclePalette(CycleOffset(Shared.CycleStep, kCycleDivisor));
}

OmaBuffers ObtainBuffers() {
  OmaBuffers b{};
  b.texture = GetSeg(kTextureRequest);
  b.baseUpper = GetSeg(kUpperMapBytes);
  b.baseLower = GetSeg(kLowerMapBytes);
  b.targetUpper = GetSeg(kUpperMapBytes);
  b.targetLower = GetSeg(kLowerMapBytes);
  b.frame = GetSeg(kMorphBytes);
  b.background = GetSeg(kMorphBytes);
  return b;
}

// Black screen and black display, the cycle table taken from the fresh palette, the base map,
// the pictures and the texture loaded.
OmaBuffers SetUpOma() {
  FillSeg(Screen, kScreenBytes, 0);
  WaitRetrace();
  LoadPalette(kPaletteFile);
  BuildCycleTable();
  ReadPalette();
  FadePalette(0);
  const OmaBuffers b = ObtainBuffers();
  LoadRaw(b.baseUpper, kBaseUpperFile);
  LoadRaw(b.baseLower, kBaseLowerFile);
  LoadRaw(Screen, kPictureFile);
  LoadRaw(b.background, kBackgroundFile);
  LoadRaw(b.texture, kTextureFile);
  Seg(b.texture)[65535] = 0;  // never loaded; transparent
  return b;
}

// The full-screen picture rises out of black while the colours start to cycle; no Esc test.
void RunFadeIn() {
  MarkPhaseStart(0);
  Shared.CycleStep = 0;
  for (Shared.WarpPhaseA = 0;; ++Shared.WarpPhaseA) {
    StepCycle();
    WaitRetrace();
    FadePalette(Shared.WarpPhaseA);
    if (Shared.WarpPhaseA == kFadeInFrames - 1) break;
  }
}

// At the turn of a pass the picture holds its full target shape while only the colours move;
// the pause never tests Esc.
void RunPause() {
  for (Shared.WarpPhaseC = 0;; ++Shared.WarpPhaseC) {
    WaitRetrace();
    StepCycle();
    WritePalette();
    if (Shared.WarpPhaseC == kPauseFrames - 1) break;
  }
}

// Whether morph frame i of a pass is drawn: each frame draws the whole frame buffer and the top
// of the screen again, so one that nobody sees is left for the next. The frames on either side
// of the turn are seen through the pause as well.
bool MorphFrameDrawn(std::uint16_t i) {
  if (i == kLastMorphFrame) return true;
  const bool atTurn = i == kTurnFrame - 1 || i == kTurnFrame;
  return !FrameUnseen(atTurn ? 1 + kPauseFrames : 1);
}

// One pass: base map to target n and back, one unpaced frame per index, ended early by Esc.
void RunMorphPass(const OmaBuffers& b, int n) {
  MarkPhaseStart(1 + n - kFirstPass);
  const auto pass = static_cast<std::size_t>(n - kFirstPass);
  LoadRaw(b.targetUpper, kTargetFiles[2 * pass]);
  LoadRaw(b.targetLower, kTargetFiles[2 * pass + 1]);
  const SegView texture = Seg(b.texture), baseUpper = Seg(b.baseUpper),
                baseLower = Seg(b.baseLower), targetUpper = Seg(b.targetUpper),
                targetLower = Seg(b.targetLower), frame = Seg(b.frame);
  for (Shared.WarpPhaseA = kFirstMorphFrame;; ++Shared.WarpPhaseA) {
    const bool drawn = MorphFrameDrawn(Shared.WarpPhaseA);
    if (drawn) {
      CopySeg(b.background, b.frame, kMorphUnits);
      MorphBlit(texture, baseUpper, baseLower, targetUpper, targetLower, frame,
                MorphWeight(Shared.WarpPhaseA), kShiftU, kShiftV);
    }
    if (Shared.WarpPhaseA == kTurnFrame) RunPause();
    StepCycle();
    WritePalette();
    if (drawn) CopySeg(b.frame, Screen, kMorphUnits);  // rows 112..199 keep the full-screen picture
    EndFrame();
    if (EscReleased() || Shared.WarpPhaseA == kLastMorphFrame) break;
  }
}

// The whole palette runs into white; the cycling stops here. No Esc test.
void RunWhiteFade() {
  MarkPhaseStart(6);
  for (Shared.FrameCount = 0; Shared.FrameCount < kWhiteFrames; ++Shared.FrameCount) {
    WhitenPalette(static_cast<std::uint16_t>(240 - 16 * Shared.FrameCount));
    WaitRetrace();
  }
}

void TearDownOma(const OmaBuffers& b) {
  FreeSeg(b.background);
  FreeSeg(b.frame);
  FreeSeg(b.targetLower);
  FreeSeg(b.targetUpper);
  FreeSeg(b.baseLower);
  FreeSeg(b.baseUpper);
  FreeSeg(b.texture);
}
}  // namespace

void MorphBlitPlain(SegView texture, SegView baseUpper, SegView baseLower, SegView targetUpper,
                    SegView targetLower, SegView dest, std::uint8_t t, std::uint8_t du,
                    std::uint8_t dv) {
  MorphEntries(texture, baseUpper, targetUpper, dest, 0, kMorphUpperEntries, t, du, dv);
  MorphEntries(texture, baseLower, targetLower, dest, kMorphUpperEntries,
               kMorphBytes - kMorphUpperEntries, t, du, dv);
}

void MorphBlit(SegView texture, SegView baseUpper, SegView baseLower, SegView targetUpper,
               SegView targetLower, SegView dest, std::uint8_t t, std::uint8_t du,
               std::uint8_t dv) {
  MorphEntriesFast(texture, baseUpper, targetUpper, dest, 0, kMorphUpperEntries, t, du, dv);
  MorphEntriesFast(texture, baseLower, targetLower, dest, kMorphUpperEntries,
                   kMorphBytes - kMorphUpperEntries, t, du, dv);
}

std::uint8_t MorphWeight(std::uint16_t i) {
  return static_cast<std::uint8_t>(RoundHalfEven(127.5L + 127.5L * SinPiRatio(i, 240.0L)));
}

void SceneOma() {
  const OmaBuffers b = SetUpOma();
  RunFadeIn();
  for (int n = kFirstPass; n <= kLastPass; ++n) RunMorphPass(b, n);
  RunWhiteFade();
  TearDownOma(b);
}

std::span<const DataFileRead> OmaFiles() { return kFiles; }
