// SPDX-License-Identifier: MIT
#pragma once
// Scene 3: a texture seen through rippled glass, two swaying pictures in the middle and six
// captions in the band across the frame, fading in from black and out to black again.
#include <array>
#include <cstdint>
#include <span>

#include "machine/block.hpp"
#include "services/data_file_list.hpp"

void SceneGlass();

// The files the scene reads, in the order it reads them, each with the bytes it reads of it: the
// scene loads them from this list, and the program's data check lists them for a whole run.
std::span<const DataFileRead> GlassFiles();

// RippleSine[i] = 128 + 27 sin(i pi / 128), rounded: the height profile of one ring, 101..155.
// The scene's own table: written only by BuildGlassTables (the tests fill it too); it also sets
// where the two pictures sway.
std::array<std::uint8_t, 256>& RippleSine();

// Fills `field` (64000 bytes, a byte per screen pixel) with 6.75 x the distance from the centre
// pixel (160, 100), truncated, modulo 256; builds RippleSine and the sway table.
void BuildGlassTables(SegView field);

// heights[k] = RippleSine[field[k] + phase] for all 64000 bytes.
void RippleHeights(SegView field, SegView heights, std::uint8_t phase);

// Rows 1..198 of `dest`: each pixel reads the texture turned by half a turn, displaced by the
// slopes of `heights` (its neighbours taken linearly in the 64000 bytes). Rows 0 and 199 are
// not written.
void Refract(SegView heights, SegView texture, SegView dest, std::uint8_t uBase,
             std::uint8_t vBase);

// What glass time t sets: the ripple phase, the texture drift and where the pictures go.
struct GlassStep {
  std::uint8_t phase;      // (-8 t) mod 256: the rings run outward
  std::uint8_t uBase;      // (t >> 2) + 42
  std::uint8_t vBase;      // t >> 2
  std::uint16_t pictureA;  // top-left offset of the first picture (drawn on top)
  std::uint16_t pictureB;  // top-left offset of the second picture
};
GlassStep GlassStepAt(std::uint16_t t);

// The scene's buffers, in the order they are taken from the pool.
struct GlassBuffers {
  std::uint16_t caption, table, zoom, compose, pictureA, pictureB, heights, texture, field;
};

// One frame at glass time t and caption frame f: ripple, refraction, the two pictures, the
// caption, and the whole frame copied to the screen.
void DrawGlassFrame(const GlassBuffers& b, std::uint16_t t, std::uint16_t f);

// The keyed pictures: 55 rows of 53 bytes, colour 255 transparent. The data-set generator draws
// them to the same numbers.
inline constexpr int kGlassPictureWidth = 53;
inline constexpr int kGlassPictureHeight = 55;
inline constexpr std::uint8_t kGlassPictureKey = 255;

// The byte-by-byte forms of scene 3's ripple and refraction, kept beside the fast forms as
// their reference.

void RippleHeightsPlain(SegView field, SegView heights, std::uint8_t phase);
void RefractPlain(SegView heights, SegView texture, SegView dest, std::uint8_t uBase,
                  std::uint8_t vBase);
