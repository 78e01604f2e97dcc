#pragma once
// The pixel-by-pixel form of the tunnel's drawing, kept beside the fast form as its reference.
#include <cstdint>

#include "kernels/tunnel.hpp"

void DrawTunnelPlain(SegView dest, const TunnelMap& map, SegView texture, std::uint8_t du,
                     std::uint8_t dv);
