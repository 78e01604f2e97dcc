// SPDX-License-Identifier: MIT
#include "kernels/tunnel.hpp"

#include <cmath>
#include <cstring>
#include <numbers>

#include "kernels/real_math.hpp"
#include "kernels/seg_span.hpp"
#include "kernels/texel_gather.hpp"
#include "kernels/wide_forms.hpp"
#include "machine/block_runs.hpp"
#include "machine/display.hpp"

namespace {
constexpr int kRowBytes = kScreenWidth;
constexpr int kCentreX = kScreenWidth / 2;   // 160: the first column right of the centre
constexpr int kCentreY = kScreenHeight / 2;  // 100: the first row below the centre
constexpr int kHalfRows = kScreenHeight / 2;
constexpr int kDepthScale = 2176;

// Where the entry of screen pixel (column, row) lies: the half and the byte offset in it.
struct EntryAt {
  SegView half;
  std::uint16_t offset;
};
EntryAt Entry(const TunnelMap& map, int column, int row) {
  if (row < kHalfRows) return {map.top, static_cast<std::uint16_t>(2 * (row * kRowBytes + column))};
  return {map.bottom, static_cast<std::uint16_t>(2 * ((row - kHalfRows) * kRowBytes + column))};
}

void SetAngle(const TunnelMap& map, int column, int row, int angle) {
  const EntryAt e = Entry(map, column, row);
  e.half[e.offset] = static_cast<std::uint8_t>(angle & 255);
}

void SetDepth(const TunnelMap& map, int column, int row, int depth) {
  const EntryAt e = Entry(map, column, row);
  e.half[static_cast<std::uint16_t>(e.offset + 1)] = static_cast<std::uint8_t>(depth & 255);
}

// Angle of the bottom-right quadrant's pixel (160 + x, 100 + y): 0 along the row, 64 down the
// column. Division, then arctangent, then times 128, then over pi, as the values were fixed.
int QuadrantAngle(int x, int y) {
  if (x == 0) return 64;
  const long double t = std::atan(static_cast<long double>(y) / static_cast<long double>(x));
  return RoundHalfEven(t * 128.0L / std::numbers::pi_v<long double>);
}

// Draws one half of the screen (100 rows) from its half of the map.
void DrawHalfPlain(SegView dest, SegView half, SegView texture, std::uint8_t du, std::uint8_t dv) {
  std::uint8_t entries[2 * kRowBytes];
  std::uint8_t out[kRowBytes];
  for (int r = 0; r < kHalfRows; ++r) {
    ReadSpan(half, static_cast<std::uint16_t>(2 * kRowBytes * r), entries, 2 * kRowBytes);
    for (std::size_t c = 0; c < kRowBytes; ++c) {
      const std::uint8_t u = static_cast<std::uint8_t>(entries[2 * c] + du);
      const std::uint8_t v = static_cast<std::uint8_t>(entries[2 * c + 1] + dv);
      out[c] = texture[static_cast<std::uint16_t>(v << 8 | u)];
    }
    WriteSpan(dest, static_cast<std::uint16_t>(kRowBytes * r), out, kRowBytes);
  }
}

// The same half, the texel offsets of a row computed in vector lanes: an entry read as a 16-bit
// word is angle + 256 x depth, so adding (du, dv) byte by byte and then the texture's base as a
// word gives the texel's place in its block. The row's look-ups go straight into dest where the
// row does not wrap at the block's end and dest is not the texture's block; the plain form
// stores a row after all its reads.
[[gnu::always_inline]] inline void DrawHalfBody(SegView dest, SegView half, SegView texture,
                                                std::uint8_t du, std::uint8_t dv) {
  std::uint8_t copy[2 * kRowBytes];
  std::uint16_t at[kRowBytes];
  const auto shift = static_cast<std::uint16_t>(dv << 8 | du);
  for (int r = 0; r < kHalfRows; ++r) {
    const auto from = static_cast<std::uint16_t>(2 * kRowBytes * r);
    const std::uint8_t* entries = At(half, from);
    if (static_cast<std::uint16_t>(half.base + from) + 2u * kRowBytes > 65536u) {
      ReadSpan(half, from, copy, 2 * kRowBytes);
      entries = copy;
    }
    for (std::size_t c = 0; c < kRowBytes; ++c) {
      std::uint16_t e;
      std::memcpy(&e, entries + 2 * c, 2);
      const auto angle = static_cast<std::uint16_t>((e + shift) & 0x00FF);
      const auto depth = static_cast<std::uint16_t>((e & 0xFF00) + (shift & 0xFF00));
      at[c] = static_cast<std::uint16_t>((depth | angle) + texture.base);
    }
    GatherRow<kRowBytes>(texture, at, dest, static_cast<std::uint16_t>(kRowBytes * r));
  }
}
}  // namespace

void BuildTunnelTables(const TunnelMap& map) {
  // One quadrant's angles, mirrored about the gap between columns 159 and 160 and between rows
  // 99 and 100, so that every pixel gets exactly one.
  for (int y = 0; y < kHalfRows; ++y) {
    for (int x = 0; x < kCentreX; ++x) {
      const int a = QuadrantAngle(x, y);
      SetAngle(map, kCentreX + x, kCentreY + y, a);
      SetAngle(map, kCentreX - 1 - x, kCentreY + y, 128 - a);
      SetAngle(map, kCentreX - 1 - x, kCentreY - 1 - y, a + 128);
      SetAngle(map, kCentreX + x, kCentreY - 1 - y, 256 - a);
    }
  }
  // Depths are measured from the centre pixel itself, which has no distance and gets none.
  // Within 8 pixels the quotient exceeds a byte and only its low 8 bits are kept.
  for (int y = -kCentreY; y < kCentreY; ++y) {
    for (int x = -kCentreX; x < kCentreX; ++x) {
      if (x == 0 && y == 0) continue;
      const int d = RoundHalfEven(std::sqrt(static_cast<long double>(x * x + y * y)));
      SetDepth(map, kCentreX + x, kCentreY + y, kDepthScale / d);
    }
  }
}

void DrawTunnel(SegView dest, const TunnelMap& map, SegView texture, std::uint8_t du,
                std::uint8_t dv) {
  WidestForm<DrawHalfBody>(dest, map.top, texture, du, dv);
  WidestForm<DrawHalfBody>(dest + static_cast<std::uint16_t>(kHalfRows * kRowBytes), map.bottom,
                           texture, du, dv);
}

void DrawTunnelPlain(SegView dest, const TunnelMap& map, SegView texture, std::uint8_t du,
                     std::uint8_t dv) {
  DrawHalfPlain(dest, map.top, texture, du, dv);
  DrawHalfPlain(dest + static_cast<std::uint16_t>(kHalfRows * kRowBytes), map.bottom, texture, du,
                dv);
}
