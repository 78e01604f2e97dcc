// SPDX-License-Identifier: MIT
#pragma once
// What the scenes share across scenes: the working palette, the frame counter, the sine tables
// and warp phases, the sway table and the palette cycle. One plain structure with one instance,
// so that a scene's start is kept (and put back by a seek) in one copy, and whatever looks at
// the run reads it in one place. The machine's own state (display memory, the display palette,
// the keyboard port) is the machine's.
#include <array>
#include <cstdint>
#include <type_traits>

#include "machine/display.hpp"

using SineTable512 = std::array<std::uint8_t, 512>;

inline constexpr int kCycleFirst = 128;   // first cycling palette entry
inline constexpr int kCycleColours = 32;  // entries 128..159

struct SharedState {
  // The working palette the fades compute from; filled by ReadPalette and by the scenes.
  Palette PaletteBuffer{};
  // The running phase's frame counter (signed 32-bit, compared with signed tests); set and
  // advanced by the scenes.
  std::int32_t FrameCount = 0;
  // Written only by BuildSineTables; read by SetSineAmplitude.
  SineTable512 SineTable{};
  // The amplitude-scaled copy every warp computation reads; written by BuildSineTables and
  // SetSineAmplitude.
  SineTable512 SineScaled{};
  // The warp phases, 0 at program start and never reset: scenes 1, 2 and 6 move them on with
  // AdvanceWarp; scene 4 counts its tunnel offsets in A and B, scene 5 its morph frames in A and
  // its pauses in C, so scene 6 starts its warp from what scenes 4 and 5 leave.
  std::uint16_t WarpPhaseA = 0, WarpPhaseB = 0, WarpPhaseC = 0;
  // 140 at program start, 1..200; set by scenes 1 and 6: WarpField writes 201 - WarpCut rows.
  std::uint16_t WarpCut = 140;
  // SwaySine[i] = 127.5 + 127.5 sin(i pi / 128), halves to even: 0..255, entries 0 and 128 are
  // 128. Written only by BuildSwaySine (scene 3); scene 4 reads it without building it again.
  std::array<std::uint8_t, 256> SwaySine{};
  // 64 entries of R, G, B: the 32 cycling colours, then the same 32 again, so any 32
  // consecutive entries from 0..31 on are a rotation of them. Written only by BuildCycleTable
  // (scene 5); read by CyclePalette in scenes 5 and 6.
  std::array<std::uint8_t, 3 * 2 * kCycleColours> CycleTable{};
  // Palette-cycle steps taken so far; scene 5 sets it to 0 and scenes 5 and 6 add 1 before each
  // use.
  std::uint16_t CycleStep = 0;
};
// Kept in memory that a look-ahead copy of the process shares: byte for byte, nothing to follow.
static_assert(std::is_trivially_copyable_v<SharedState>);

// The one instance, in its program-start state.
extern SharedState Shared;
