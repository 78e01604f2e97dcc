// SPDX-License-Identifier: MIT
#pragma once
// Scene 6: the texture of scene 5, displaced by the slopes of the warp field, over a full-screen
// background; it fades in from scene 5's white and, in its last 256 frames, out to black while
// the displacement flattens.
#include <cstdint>
#include <span>

#include "machine/block.hpp"
#include "services/data_file_list.hpp"

void SceneOmaWarp();

// The files the scene reads, in the order it reads them, each with the bytes it reads of it: the
// scene loads them from this list, and the program's data check lists them for a whole run.
std::span<const DataFileRead> OmaWarpFiles();

// Rows 1..198, columns 32..287 of `dest`: the texel at (vStart + 198 - y, uStart + 288 - x),
// pushed by the field's differences of the left and right and the upper and lower neighbours;
// texel 0 shows `background` at the same place. Nothing else of dest is written.
void WarpBlit(SegView field, SegView texture, SegView background, SegView dest, std::uint8_t uStart,
              std::uint8_t vStart);

// The pixel-by-pixel form of scene 6's warped blit, kept beside the fast form as its reference.

void WarpBlitPlain(SegView field, SegView texture, SegView background, SegView dest,
                   std::uint8_t uStart, std::uint8_t vStart);
