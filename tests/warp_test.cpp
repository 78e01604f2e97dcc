// SPDX-License-Identifier: MIT
// The shared sine tables, warp fields, warp phases and the keyed blit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernels/keyed_blit.hpp"
#include "kernels/warp.hpp"
#include "tests/scene_fixture.hpp"

namespace {
// The index from + i is not wrapped here, so a range that runs over a block's end takes two calls,
// as the last KeyedBlit checks do with 65534 and 0.
std::vector<int> Bytes(const TestBlock& b, int from, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(b[from + i]);
  return out;
}

// from + count must stay within the table's 512 entries, since the iterators are not checked.
std::vector<int> Ints(const SineTable512& t, int from, int count) {
  return std::vector<int>(t.begin() + from, t.begin() + from + count);
}
}  // namespace

TEST(SineTables, WorkedEntriesAndAmplitudes) {
  BuildSineTables();
  EXPECT_EQ(Shared.SineTable[0], 128);
  EXPECT_EQ(Shared.SineTable[256], 128) << "an exact zero rounds 127.5 to even";
  EXPECT_EQ(Shared.SineTable[128], 255);
  EXPECT_EQ(Shared.SineTable[384], 0);
  EXPECT_EQ(Ints(Shared.SineTable, 0, 8),
            (std::vector<int>{128, 129, 131, 132, 134, 135, 137, 138}));
  // Index 0 is left out because both exact zeros round up to 128, so that pair adds to 256 instead
  // of 255.
  for (int i = 1; i < 256; ++i)
    EXPECT_EQ(Shared.SineTable[i] + Shared.SineTable[i + 256], 255) << i;
  EXPECT_EQ(Shared.SineScaled, Shared.SineTable);

  SetSineAmplitude(64);
  // These values fit entry * 64 / 127 with the fraction dropped: 132 * 64 = 8448, and 8448 / 127 =
  // 66.5 gives 66. At 127 the same rule returns each entry unchanged.
  EXPECT_EQ(Ints(Shared.SineScaled, 0, 8), (std::vector<int>{64, 65, 66, 66, 67, 68, 69, 69}));
  SetSineAmplitude(127);
  EXPECT_EQ(Shared.SineScaled, Shared.SineTable);
  SetSineAmplitude(0);
  for (int v : Shared.SineScaled) ASSERT_EQ(v, 0);
  // With every scaled entry 0 the phases no longer matter. The 0xAA fill shows that the zeros were
  // really written.
  TestBlock field(0xAA);
  WarpFieldFull(field.View(), 1234, 4321, 77);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(field[i], 0) << i;
  EXPECT_EQ(Shared.SineTable[128], 255) << "scaling leaves the master table alone";
  BuildSineTables();
}

TEST(WarpField, FirstBytesFromZeroPhases) {
  BuildSineTables();
  Shared.WarpCut = 140;
  TestBlock half(0), full(0);
  WarpField(half.View(), 0, 0, 0);
  WarpFieldFull(full.View(), 0, 0, 0);
  // The first byte by LiteralWarpByte's steps: x = y = 3, rowA = s(509) = 123 and rowB = s(6) =
  // 137. Then c1 = 123 * 137 >> 8 = 65, c2 = s(65) = 219, c3 = 137 * 137 >> 8 = 73, and v = s(357)
  // = 7, which halves to 3.
  EXPECT_EQ(Bytes(half, 0, 8), (std::vector<int>{3, 1, 0, 1, 4, 7, 12, 16}));
  EXPECT_EQ(Bytes(half, 320, 4), (std::vector<int>{4, 1, 0, 1}));
  EXPECT_EQ(Bytes(full, 0, 8), (std::vector<int>{5, 0, 2, 10, 22, 35, 50, 65}));
  for (int i = 0; i < 19520; ++i) ASSERT_LE(half[i], 127) << i;
}

TEST(WarpField, WritesRowsByCutAndLeavesTheRest) {
  BuildSineTables();
  struct Case {
    std::uint16_t cut;
    int bytes;
  };
  // The field gets 201 - cut rows of 320 bytes: 61 rows for 140, all 200 for 1.
  for (const Case& c : {Case{140, 19520}, Case{1, 64000}}) {
    Shared.WarpCut = c.cut;
    // 0xFF can never be a field value (at most 127), so it marks what was left alone.
    TestBlock field(0xFF);
    WarpField(field.View(), 500, 40000, 9);
    int written = 0;
    while (written < 65536 && field[written] != 0xFF) ++written;
    EXPECT_EQ(written, c.bytes) << c.cut;
    for (int i = written; i < 65536; ++i) ASSERT_EQ(field[i], 0xFF) << c.cut << " at " << i;
  }
  Shared.WarpCut = 140;
}

// The pattern written out literally, one 16-bit step at a time, for phases whose sums carry.
std::uint8_t LiteralWarpByte(bool full, int j, int i, std::uint16_t a, std::uint16_t b,
                             std::uint16_t c) {
  using W = std::uint16_t;
  // The mask keeps nine bits, and 512 divides 65536, so a sum that wraps below zero still finds
  // its entry: 0 - 3 is 65533, which reads entry 509.
  const auto s = [](W index) { return static_cast<unsigned>(Shared.SineScaled[index & 0x1FF]); };
  const W r = full ? 5 : 3, k = full ? 4 : 3;
  const W y = static_cast<W>(r * j), x = static_cast<W>(k * i);
  const W u = static_cast<W>(a + c + y), w = static_cast<W>(a + b + c - y);
  const unsigned rowA = s(static_cast<W>(a + b - y - (c >> 3)));
  const unsigned rowB = s(static_cast<W>(2 * y + b - a));
  const W p = static_cast<W>(static_cast<W>(x + u) >> 1);
  const unsigned c1 = (rowA * s(static_cast<W>(p + x))) >> 8;
  const unsigned c2 = s(static_cast<W>(c1 + x + w));
  const unsigned c3 = (rowB * s(static_cast<W>(2 * x + a))) >> 8;
  const unsigned v = s(static_cast<W>(c1 + c2 + c3));
  return static_cast<std::uint8_t>(full ? v : v >> 1);
}

TEST(WarpField, MatchesTheLiteralFormulaAtCarryingPhases) {
  BuildSineTables();
  SetSineAmplitude(90);
  // A cut of 1 makes the half field cover all 200 rows that the loops below compare.
  Shared.WarpCut = 1;
  struct Phases {
    std::uint16_t a, b, c;
  };
  // In the first set a + c + y is 65400 + y, which passes 65535 from row 46 of the half field (y =
  // 138) and row 28 of the full one (y = 140).
  for (const Phases& ph :
       {Phases{65000, 300, 400}, Phases{1718, 63549, 2100}, Phases{200, 65535, 65531}}) {
    // A view whose rows cross the end of its block: placement wraps, values do not change.
    TestBlock half(0), full(0);
    WarpField(half.View(40000), ph.a, ph.b, ph.c);
    WarpFieldFull(full.View(40000), ph.a, ph.b, ph.c);
    for (int j = 1; j <= 200; ++j) {
      for (int i = 1; i <= 320; ++i) {
        // j and i count from 1, as in the formula, hence the two subtractions. The position wraps
        // to 0 at row 80, column 257.
        const int at = (40000 + 320 * (j - 1) + i - 1) & 0xFFFF;
        ASSERT_EQ(half[at], LiteralWarpByte(false, j, i, ph.a, ph.b, ph.c)) << j << "," << i;
        ASSERT_EQ(full[at], LiteralWarpByte(true, j, i, ph.a, ph.b, ph.c)) << j << "," << i;
      }
    }
  }
  // Shared outlives the test, so the cut and the full-amplitude tables are put back for whatever
  // runs next in this process.
  Shared.WarpCut = 140;
  BuildSineTables();
}

TEST(AdvanceWarp, OneFrameFromZero) {
  BuildSineTables();
  Shared.WarpPhaseA = Shared.WarpPhaseB = Shared.WarpPhaseC = 0;
  AdvanceWarp();
  EXPECT_EQ(Shared.WarpPhaseA, 4);
  EXPECT_EQ(Shared.WarpPhaseB, 65530);
  EXPECT_EQ(Shared.WarpPhaseC, 3);
  // A zero amplitude freezes a and b; c still counts the steps.
  SetSineAmplitude(0);
  AdvanceWarp();
  EXPECT_EQ(Shared.WarpPhaseA, 4);
  EXPECT_EQ(Shared.WarpPhaseB, 65530);
  EXPECT_EQ(Shared.WarpPhaseC, 6);
  BuildSineTables();
  Shared.WarpPhaseA = Shared.WarpPhaseB = Shared.WarpPhaseC = 0;
}

TEST(KeyedBlit, KeySkipsAndRowsRunOn) {
  TestBlock destination(7);
  TestBlock keyOnly(255);
  // 14934 is 114 whole rows of 131 bytes, and each of them is the key.
  KeyedBlit(keyOnly.View(), destination.View(), 100, 131, 14934, 320, 255);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(destination[i], 7) << i;

  // Two rows of 4 placed at column 318 of 320-byte rows: no clipping, they run on.
  TestBlock source(0);
  const std::uint8_t bytes[] = {1, 2, 9, 3, 4, 9, 5, 6, 42};  // the 9th byte is a partial row
  for (int i = 0; i < 9; ++i) source.View()[static_cast<std::uint16_t>(i)] = bytes[i];
  // Row 0 lands at 318 to 321 and row 1 at 638 to 641; the two 9s are the key and leave the 7s
  // showing. The ninth byte would start a third row at 318 + 640 = 958.
  KeyedBlit(source.View(), destination.View(), 318, 4, 9, 320, 9);
  EXPECT_EQ(Bytes(destination, 317, 6), (std::vector<int>{7, 1, 2, 7, 3, 7}));
  EXPECT_EQ(Bytes(destination, 637, 6), (std::vector<int>{7, 4, 7, 5, 6, 7}));
  EXPECT_EQ(destination[958], 7) << "the partial row is not copied";

  // Destination positions wrap within the block.
  TestBlock wrapped(7);
  // Row 0 fills 65534, 65535, 0 and 1. Row 1 starts at 65534 + 320, which wraps to 318.
  KeyedBlit(source.View(), wrapped.View(), 65534, 4, 8, 320, 9);
  EXPECT_EQ(Bytes(wrapped, 65534, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(Bytes(wrapped, 0, 2), (std::vector<int>{7, 3}));
  EXPECT_EQ(Bytes(wrapped, 318, 4), (std::vector<int>{4, 7, 5, 6}));
}
