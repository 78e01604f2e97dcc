// SPDX-License-Identifier: MIT
#pragma once
// Scene 2: a full-screen warp field shaded by two wandering lights, under an animated sprite.
#include <cstdint>
#include <span>

#include "machine/block.hpp"
#include "services/data_file_list.hpp"

void SceneMix();

// The files the scene reads, in the order it reads them, each with the bytes it reads of it: the
// scene loads them from this list, and the program's data check lists them for a whole run.
std::span<const DataFileRead> MixFiles();

// Shades rows 1..198, columns 1..318 of `destination` from the slopes of `field` (both 320-byte
// rows): each byte is 16 x (light 1 level, 0..7) + (light 2 level, 0..15). The outermost rows
// and columns are left as they are.
void BumpTwoLights(SegView field, SegView destination, std::int16_t x1, std::int16_t y1,
                   std::int16_t x2, std::int16_t y2);

// Where the two lights stand in frame f (display column and row).
struct MixLights {
  std::int16_t x1, y1, x2, y2;
};
MixLights MixLightsForFrame(std::int32_t f);

// The sprite picture (0..10) shown in frame f, and where its top-left corner goes in the frame.
std::uint8_t MixSpritePicture(std::int32_t f);
std::uint16_t MixSpriteOffset(std::int32_t f);

// The sprite: eleven pictures of 131 x 114 bytes (255 transparent), shown in this looping order,
// one entry per step of the animation. The data-set generator draws them to the same numbers.
inline constexpr int kMixSpriteCount = 11;
inline constexpr int kMixSpriteWidth = 131;
inline constexpr int kMixSpriteHeight = 114;
inline constexpr std::uint8_t kMixSpriteSequence[16] = {0, 0, 1, 2, 3, 4, 5,  6,
                                                        7, 7, 8, 8, 9, 9, 10, 10};

// Composes frame f into composeBuf (warp field from the current phases, shading, sprite), copies
// it to the screen and clears composeBuf again. spriteFrames holds kMixSpriteCount handles.
void DrawMixFrame(std::uint16_t fieldBuf, std::uint16_t composeBuf,
                  const std::uint16_t* spriteFrames, std::int32_t f);

// The pixel-by-pixel form of scene 2's shading, kept beside the fast form as its reference.

void BumpTwoLightsPlain(SegView field, SegView destination, std::int16_t x1, std::int16_t y1,
                        std::int16_t x2, std::int16_t y2);
