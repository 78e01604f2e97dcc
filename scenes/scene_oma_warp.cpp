// SPDX-License-Identifier: MIT
#include "scenes/scene_oma_warp.hpp"

#include <cstddef>

#include "kernels/palette_cycle.hpp"
#include "kernels/seg_span.hpp"
#include "kernels/texel_gather.hpp"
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
constexpr int kRowBytes = kScreenWidth;
constexpr std::uint16_t kTextureRequest = 65535;  // the buffer itself is a whole block

// Scene 5's texture (asked for in another letter case) and its background, this time the whole
// screen of it.
constexpr DataFileRead kTextureFile{"oma128.raw", kTextureFileBytes};
constexpr DataFileRead kBackgroundFile{"rotate.raw", kScreenBytes};
constexpr std::array kFiles{kTextureFile, kBackgroundFile};

// The warped window: rows 1..198, columns 32..287.
constexpr int kFirstRow = 1, kLastRow = kScreenHeight - 2;
constexpr int kFirstColumn = 32, kWindowWidth = 256;
constexpr std::uint8_t kStartU = 0, kStartV = 36;

constexpr int kCycleDivisor = 24;  // twice the swing of scene 5
constexpr std::int32_t kWhiteFrames = 8;
constexpr std::int32_t kWarpFrames = 656;
constexpr std::int32_t kFadeOutAfter = 400;
constexpr std::uint8_t kFullAmplitude = 127;

// The scene's buffers, in the order they are obtained; written by SetUpOmaWarp.
struct OmaWarpBuffers {
  std::uint16_t background, field, texture;
};

void DrawWarpFrame(const OmaWarpBuffers& b) {
  const SegView field = Seg(b.field);
  WarpField(field, Shared.WarpPhaseA, Shared.WarpPhaseB, Shared.WarpPhaseC);
  WarpBlit(field, Seg(b.texture), Seg(b.background), Seg(Screen), kStartU, kStartV);
}

// Full-amplitude warp over all 200 rows, the texture turned end for end, the background on the
// screen with black first and last rows, and a first frame drawn, all while the display is white.
OmaWarpBuffers SetUpOmaWarp() {
  BuildSineTables();
  Shared.WarpCut = 1;
  SetSineAmplitude(kFullAmplitude);
  OmaWarpBuffers b{};
  b.background = GetSeg(kScreenBytes);
  b.field = GetSeg(kScreenBytes);
  b.texture = GetSeg(kTextureRequest);
  LoadRaw(b.texture, kTextureFile);
  ReverseBlock(b.texture, kTextureRequest);
  Seg(b.texture)[65535] = 0;  // never loaded; transparent
  LoadRaw(b.background, kBackgroundFile);
  CopySeg(b.background, Screen, kScreenUnits);
  FillSeg(Screen, kRowBytes, 0);
  FillSeg(static_cast<std::uint16_t>(Screen + (kScreenBytes - kRowBytes) / 16), kRowBytes, 0);
  DrawWarpFrame(b);
  return b;
}

// Out of scene 5's white into the cycling palette at full strength; no Esc test.
void RunFadeFromWhite() {
  MarkPhaseStart(0);
  for (Shared.FrameCount = kWhiteFrames - 1; Shared.FrameCount >= 0; --Shared.FrameCount) {
    WhitenPalette(static_cast<std::uint16_t>(224 - 32 * Shared.FrameCount));
    WaitRetrace();
  }
  WritePalette();
}

// The palette after warp frame f: full strength, then in the last 256 frames falling to black
// while the warp's amplitude dies with it.
void ShowWarpPalette(std::int32_t f) {
  if (f > kFadeOutAfter) {
    FadePalette(static_cast<std::uint16_t>(kWarpFrames - f));
    SetSineAmplitude(static_cast<std::uint8_t>((kWarpFrames - f) / 2));
  } else {
    WritePalette();
  }
}

// Unpaced warp frames straight onto the screen, ended by their budget or Esc. Each frame draws
// the whole field and window again, so one that nobody sees is left for the next.
void RunWarp(const OmaWarpBuffers& b) {
  MarkPhaseStart(1);
  Shared.FrameCount = 0;
  for (;;) {
    if (Shared.FrameCount + 1 == kWarpFrames || !FrameUnseen(1)) DrawWarpFrame(b);
    AdvanceWarp();
    ++Shared.FrameCount;
    ++Shared.CycleStep;
    CyclePalette(CycleOffset(Shared.CycleStep, kCycleDivisor));
    ShowWarpPalette(Shared.FrameCount);
    EndFrame();
    if (Shared.FrameCount == kWarpFrames || EscReleased()) break;
  }
}

void TearDownOmaWarp(const OmaWarpBuffers& b) {
  FreeSeg(b.texture);
  FreeSeg(b.field);
  FreeSeg(b.background);
}
}  // namespace

void WarpBlitPlain(SegView field, SegView texture, SegView background, SegView dest,
                   std::uint8_t uStart, std::uint8_t vStart) {
  // Field rows y - 1, y and y + 1 side by side, so every neighbour is a plain array read.
  std::uint8_t f[3 * kRowBytes];
  std::uint8_t back[kWindowWidth], out[kWindowWidth];
  for (int y = kFirstRow; y <= kLastRow; ++y) {
    const auto row = static_cast<std::uint16_t>(y * kRowBytes);
    ReadSpan(field, static_cast<std::uint16_t>(row - kRowBytes), f, 3 * kRowBytes);
    ReadSpan(background, static_cast<std::uint16_t>(row + kFirstColumn), back, kWindowWidth);
    const std::uint8_t* above = f;
    const std::uint8_t* here = f + kRowBytes;
    const std::uint8_t* below = f + 2 * std::ptrdiff_t{kRowBytes};
    const unsigned vBase = vStart + (kLastRow - y);
    for (int i = 0; i < kWindowWidth; ++i) {
      const int x = kFirstColumn + i;
      const unsigned u = (uStart + 288u - x + here[x - 1] - here[x + 1]) & 255u;
      const unsigned v = (vBase + above[x] - below[x]) & 255u;
      const std::uint8_t texel = texture[static_cast<std::uint16_t>(v << 8 | u)];
      out[i] = texel != 0 ? texel : back[i];
    }
    WriteSpan(dest, static_cast<std::uint16_t>(row + kFirstColumn), out, kWindowWidth);
  }
}

namespace {
// A run of a view's bytes in place where it does not wrap at the block's end, else copied.
const std::uint8_t* RunAt(SegView view, std::uint16_t from, unsigned count, std::uint8_t* copy) {
  if (static_cast<std::uint16_t>(view.base + from) + count <= 65536u) return At(view, from);
  ReadSpan(view, from, copy, count);
  return copy;
}
}  // namespace

void WarpBlit(SegView field, SegView texture, SegView background, SegView dest, std::uint8_t uStart,
              std::uint8_t vStart) {
  // As the plain form, a row at a time: its texel coordinates in byte lanes, the look-ups one by
  // one, the background where the texel is 0, and the row stored whole after its reads.
  std::uint8_t baseU[kWindowWidth];
  for (int i = 0; i < kWindowWidth; ++i)
    baseU[i] = static_cast<std::uint8_t>(uStart + 288u - (kFirstColumn + i));
  std::uint8_t fieldCopy[3 * kRowBytes], backCopy[kWindowWidth];
  std::uint16_t at[kWindowWidth];
  std::uint8_t texel[kWindowWidth], out[kWindowWidth];
  for (int y = kFirstRow; y <= kLastRow; ++y) {
    const auto row = static_cast<std::uint16_t>(y * kRowBytes);
    const std::uint8_t* f =
        RunAt(field, static_cast<std::uint16_t>(row - kRowBytes), 3 * kRowBytes, fieldCopy);
    const std::uint8_t* back =
        RunAt(background, static_cast<std::uint16_t>(row + kFirstColumn), kWindowWidth, backCopy);
    const std::uint8_t* above = f + kFirstColumn;
    const std::uint8_t* here = f + kRowBytes + kFirstColumn;
    const std::uint8_t* below = f + 2 * std::ptrdiff_t{kRowBytes} + kFirstColumn;
    const auto vBase = static_cast<std::uint8_t>(vStart + (kLastRow - y));
    SlopeTexelOffsets(baseU, above, here, below, vBase, texture.base, at, kWindowWidth);
    GatherTexels(texture.mem, at, texel, kWindowWidth);
    SelectNonZero(texel, back, out, kWindowWidth);
    WriteSpan(dest, static_cast<std::uint16_t>(row + kFirstColumn), out, kWindowWidth);
  }
}

void SceneOmaWarp() {
  const OmaWarpBuffers b = SetUpOmaWarp();
  RunFadeFromWhite();
  RunWarp(b);
  TearDownOmaWarp(b);
}

std::span<const DataFileRead> OmaWarpFiles() { return kFiles; }
