// SPDX-License-Identifier: MIT
#pragma once
// The sine tables and warp phases of the shared state (Shared.SineTable, SineScaled,
// WarpPhaseA to C, WarpCut) and the warp-field generators.
#include <cstdint>

#include "kernels/shared_state.hpp"
#include "machine/block.hpp"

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
