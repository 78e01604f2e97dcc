// SPDX-License-Identifier: MIT
#pragma once
// The shared sine tables, the warp phases and the warp-field generators.
#include <array>
#include <cstdint>

#include "machine/block.hpp"

using SineTable512 = std::array<std::uint8_t, 512>;

extern SineTable512 SineTable;   // written only by BuildSineTables
extern SineTable512 SineScaled;  // the amplitude-scaled copy every warp computation reads
// The warp phases, 0 at program start and never reset: scenes 1, 2 and 6 move them on with
// AdvanceWarp; scene 4 counts its tunnel offsets in A and B, scene 5 its morph frames in A and
// its pauses in C, so scene 6 starts its warp from what scenes 4 and 5 leave.
extern std::uint16_t WarpPhaseA, WarpPhaseB, WarpPhaseC;
extern std::uint16_t WarpCut;  // 140 at program start, 1..200; set by scenes 1 and 6

void BuildSineTables();
// m from 0 to 127.
void SetSineAmplitude(std::uint8_t m);
// Moves the three warp phases on by one frame (three steps).
void AdvanceWarp();

// 201 - WarpCut rows of 320 bytes (values 0..127) from offset 0; the rest is left alone.
void WarpField(SegView field, std::uint16_t a, std::uint16_t b, std::uint16_t c);
// 200 full-range rows.
void WarpFieldFull(SegView field, std::uint16_t a, std::uint16_t b, std::uint16_t c);

// The pixel-by-pixel forms of the warp-field generators, kept beside the fast forms as their
// reference.

void WarpFieldPlain(SegView field, std::uint16_t a, std::uint16_t b, std::uint16_t c);
void WarpFieldFullPlain(SegView field, std::uint16_t a, std::uint16_t b, std::uint16_t c);
