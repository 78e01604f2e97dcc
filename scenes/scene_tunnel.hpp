// SPDX-License-Identifier: MIT
#pragma once
// Scene 4: a textured tunnel that the viewer travels along while it slowly turns, a keyed
// picture flying in from its far end, six captions, a fade to black and a closing caption held
// on a black screen.
#include <cstdint>
#include <span>
#include <string>

#include "kernels/stretch_blit.hpp"
#include "services/data_file_list.hpp"

void SceneTunnel();

// The files the scene reads, in the order it reads them, each with the bytes it reads of it: the
// scene loads them from this list, and the program's data check lists them for a whole run.
std::span<const DataFileRead> TunnelFiles();

// The flying picture: 108 x 75 bytes, colour 255 transparent. The data-set generator draws it
// to these numbers.
inline constexpr int kTunnelSpriteWidth = 108;
inline constexpr int kTunnelSpriteHeight = 75;
inline constexpr std::uint8_t kTunnelSpriteKey = 255;

// How far the picture sways from the screen centre on the frame drawn with FrameCount f:
// x from 0 to 78, y from 0 to 46, from two speeds of the sway table each.
struct PictureSway {
  std::int16_t x, y;
};
PictureSway SwayOfFrame(std::int32_t f);

// Where the picture is drawn on the frame drawn with FrameCount f after `approach` steps of
// its flight (distance 3048 - 8 x approach): the ComposeBuf offset of its top-left corner and
// its steps through the source.
SpriteProjection FlyingPicture(std::int32_t f, std::uint16_t approach);

// The file of caption s (0 to 5): saying21.raw to saying26.raw.
std::string TunnelCaptionName(std::uint8_t s);
