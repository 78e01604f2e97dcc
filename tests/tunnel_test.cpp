// SPDX-License-Identifier: MIT
#include "kernels/tunnel.hpp"

#include <gtest/gtest.h>

#include "tests/scene_fixture.hpp"

namespace {
constexpr int kW = 320;

// The map over two blocks filled with `fill`.
struct MapBlocks {
  TestBlock top, bottom;
  explicit MapBlocks(std::uint8_t fill) : top(fill), bottom(fill) {}
  TunnelMap Map() const { return {top.View(), bottom.View()}; }
  int Angle(int column, int row) const { return Byte(column, row, 0); }
  int Depth(int column, int row) const { return Byte(column, row, 1); }
  int Byte(int column, int row, int which) const {
    const int k = row * kW + column;
    return k < 32000 ? top[2 * k + which] : bottom[2 * (k - 32000) + which];
  }
};
}  // namespace

TEST(TunnelTables, SampleEntries) {
  MapBlocks m(0);
  BuildTunnelTables(m.Map());
  struct Case {
    int column, row, angle, depth;  // depth -1: never computed
  };
  const Case cases[] = {
      {160, 100, 64, -1},
      {161, 100, 0, 128},
      {159, 100, 64, 128},
      {160, 99, 192, 128},
      {159, 99, 192, 128},
      {319, 100, 0, 13},
      {160, 199, 64, 21},
      {200, 140, 32, 38},
      {120, 60, 160, 38},
      {0, 0, 151, 11},
      {319, 0, 233, 11},
      {0, 199, 105, 11},
      {319, 199, 23, 11},
      // Right of the centre on row 99 the top-right rule gives 256 - 0 = 0 as well.
      {200, 99, 0, 54},
      {300, 99, 0, 15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(m.Angle(c.column, c.row), c.angle) << c.column << "," << c.row;
    if (c.depth >= 0) {
      EXPECT_EQ(m.Depth(c.column, c.row), c.depth) << c.column << "," << c.row;
    }
  }
  // Whole column below and whole row right of the centre.
  for (int r = 100; r < 200; ++r) ASSERT_EQ(m.Angle(160, r), 64) << r;
  for (int c = 161; c < 320; ++c) ASSERT_EQ(m.Angle(c, 100), 0) << c;
}

TEST(TunnelTables, DepthByRoundedDistance) {
  MapBlocks m(0);
  BuildTunnelTables(m.Map());
  // Low 8 bits of 2176 div d: scattered up to d = 8, then falling steadily.
  const int expect[] = {128, 64, 213, 32, 179, 106, 54, 16, 241, 217, 197};
  for (int d = 1; d <= 11; ++d) {
    EXPECT_EQ(m.Depth(160 + d, 100), expect[d - 1]) << "right, d = " << d;
    EXPECT_EQ(m.Depth(160, 100 - d), expect[d - 1]) << "up, d = " << d;
    EXPECT_EQ(m.Depth(160 - d, 100), expect[d - 1]) << "left, d = " << d;
  }
  // (163, 102) lies at 3.606 and rounds to 4; (161, 101) at 1.414 rounds to 1.
  EXPECT_EQ(m.Depth(163, 102), 32);
  EXPECT_EQ(m.Depth(161, 101), 128);
}

TEST(TunnelTables, EveryByteIsWrittenButTheCentreDepth) {
  // Built over two different fills, the maps agree on every byte of both halves except the
  // centre pixel's depth, which keeps each buffer's content; nothing beyond 64000 is touched.
  MapBlocks a(0x00), b(0xA5);
  BuildTunnelTables(a.Map());
  BuildTunnelTables(b.Map());
  const int centreDepth = 2 * (100 * kW + 160 - 32000) + 1;
  for (int i = 0; i < 65536; ++i) {
    if (i >= 64000) {
      ASSERT_EQ(a.top[i], 0x00);
      ASSERT_EQ(b.bottom[i], 0xA5);
      continue;
    }
    ASSERT_EQ(a.top[i], b.top[i]) << "top " << i;
    if (i == centreDepth) {
      EXPECT_EQ(a.bottom[i], 0x00);
      EXPECT_EQ(b.bottom[i], 0xA5);
    } else {
      ASSERT_EQ(a.bottom[i], b.bottom[i]) << "bottom " << i;
    }
  }
}

TEST(DrawTunnel, IdentityTexturesShowTheMapShiftedByTheOffsets) {
  MapBlocks m(0x3C);
  BuildTunnelTables(m.Map());
  TestBlock columns, rows;
  for (int i = 0; i < 65536; ++i) {
    columns[i] = static_cast<std::uint8_t>(i & 255);
    rows[i] = static_cast<std::uint8_t>(i >> 8);
  }
  struct Case {
    std::uint8_t du, dv;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{200, 77}}) {
    // The frame seen from 5000 bytes into its block, so its rows run over the block's end.
    TestBlock angle(0xEE), depth(0xEE);
    DrawTunnel(angle.View(5000), m.Map(), columns.View(), c.du, c.dv);
    DrawTunnel(depth.View(5000), m.Map(), rows.View(), c.du, c.dv);
    for (int k = 0; k < 65536; ++k) {
      const int at = (5000 + k) & 0xFFFF;
      if (k >= 64000) {
        ASSERT_EQ(angle[at], 0xEE) << k;
        ASSERT_EQ(depth[at], 0xEE) << k;
        continue;
      }
      const int col = k % kW, row = k / kW;
      ASSERT_EQ(angle[at], (m.Angle(col, row) + c.du) & 255) << k << " du " << int(c.du);
      ASSERT_EQ(depth[at], (m.Depth(col, row) + c.dv) & 255) << k << " dv " << int(c.dv);
    }
  }
}
