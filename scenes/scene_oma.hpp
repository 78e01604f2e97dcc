// SPDX-License-Identifier: MIT
#pragma once
// Scene 5: a texture drawn over a background through a coordinate map that morphs from a base
// map to five target maps and back, under palette cycling, then a fade of the palette to white.
#include <cstdint>
#include <span>

#include "machine/block.hpp"
#include "services/data_file_list.hpp"

inline constexpr int kMorphRows = 112;                          // screen rows 0..111
inline constexpr std::uint16_t kMorphBytes = 320 * kMorphRows;  // one entry per pixel: 35840
inline constexpr std::uint16_t kMorphUpperEntries = 32000;      // rows 0..99 in the upper map

void SceneOma();

// The files the scene reads, in the order it reads them, each with the bytes it reads of it: the
// scene loads them from this list, and the program's data check lists them for a whole run.
std::span<const DataFileRead> OmaFiles();

// Draws `texture` into the kMorphBytes bytes of `dest` through the map that lies t/255 of the
// way from the base map to the target map, shifted by (du, dv); texel 0 leaves dest alone. A map
// entry is a column byte and a row byte; entries 0..31999 lie in the upper buffer, the rest in
// the lower one.
void MorphBlit(SegView texture, SegView baseUpper, SegView baseLower, SegView targetUpper,
               SegView targetLower, SegView dest, std::uint8_t t, std::uint8_t du, std::uint8_t dv);

// The blend weight of morph frame i (360..840): 0 at 360, 255 at 600, 0 again at 840.
std::uint8_t MorphWeight(std::uint16_t i);

// The entry-by-entry form of scene 5's morph, kept beside the fast form as its reference.

void MorphBlitPlain(SegView texture, SegView baseUpper, SegView baseLower, SegView targetUpper,
                    SegView targetLower, SegView dest, std::uint8_t t, std::uint8_t du,
                    std::uint8_t dv);
