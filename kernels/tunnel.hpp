// SPDX-License-Identifier: MIT
#pragma once
// The tunnel of scene 4: every screen pixel carries, once, an angle around the screen centre and
// a depth that falls with the distance from it; a frame looks the texture up at (depth + dv,
// angle + du) for each pixel, so dv moves the viewer along the tunnel and du turns it.
#include <cstdint>

#include "machine/block.hpp"
#include "kernels/tunnel.hpp"

// Map entry of pixel k: byte 0 the angle (256 to a turn; 0 right of the centre, 64 down,
// 128 left, 192 up), byte 1 the depth. Rows 0..99 live in `top` at 2k, rows 100..199 in
// `bottom` at 2(k - 32000): the whole map takes 128000 bytes, more than one block.
struct TunnelMap {
  SegView top;
  SegView bottom;
};
inline constexpr std::uint16_t kTunnelHalfBytes = 64000;  // bytes of each half of the map

// Fills both halves of the map. The depth byte of the centre pixel (160, 100) is not written:
// it keeps whatever the buffer held.
void BuildTunnelTables(const TunnelMap& map);

// Fills 64000 bytes of dest: dest[k] = texture[(depth + dv) x 256 + (angle + du)], both sums
// modulo 256, for pixel k's map entry.
void DrawTunnel(SegView dest, const TunnelMap& map, SegView texture, std::uint8_t du,
                std::uint8_t dv);

// The pixel-by-pixel form of the tunnel's drawing, kept beside the fast form as its reference.

void DrawTunnelPlain(SegView dest, const TunnelMap& map, SegView texture, std::uint8_t du,
                     std::uint8_t dv);
