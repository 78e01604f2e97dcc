// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include "driver/scenes.hpp"
#include "driver/sequence.hpp"
#include "machine/display.hpp"
#include "services/segment_pool.hpp"

namespace {
// Starts and ends each test with an empty pool, so the counts and free totals below hold exactly,
// whatever an earlier test left held.
class SegmentPool : public ::testing::Test {
 protected:
  void SetUp() override { ResetPoolForTest(); }
  void TearDown() override { ResetPoolForTest(); }
};

// Death tests see standard error only; the pool's message goes to standard output.
void ToStderr() { dup2(2, 1); }
}  // namespace

TEST_F(SegmentPool, BuffersAreWholeZeroedBlocksThatWrap) {
  const auto h = GetSeg(10);
  SegView v = Seg(h);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(v[static_cast<std::uint16_t>(i)], 0);
  // The view spans 65536 bytes although only 10 were requested, and adding to it moves its base
  // modulo that size: from base 2, index 65535 reaches 65537 - 65536 = 1.
  v[65535] = 7;
  EXPECT_EQ((v + 1)[65534], 7);
  EXPECT_EQ((v + 65535)[0], 7);
  EXPECT_EQ((v + 2)[65535], v[1]) << "offsets wrap inside the block";
  EXPECT_EQ(PoolCount(), 1);
  EXPECT_EQ(HeapFreeTotal(), kHeapCapacity - 16);  // blocks are whole multiples of 8 bytes
}

TEST_F(SegmentPool, TwentyFirstBufferFailsWithMemoryToSpare) {
  // Slots run out here, not memory: the small requests succeed until all kPoolSlots are taken, and
  // the refusal still reports 523968 bytes free.
  for (int i = 0; i < kPoolSlots; ++i) GetSeg(16);
  // The comma expression redirects output inside the death test's child process, so this process
  // keeps its own standard output.
  EXPECT_EXIT((ToStderr(), GetSeg(16)), ::testing::ExitedWithCode(1),
              "^UseMem Error: Not enough memory\\. 16 needed, 523968 free mem, 523968 biggest "
              "block\r\n\r\n$");
}

TEST_F(SegmentPool, ExactFitSucceedsOneByteMoreFails) {
  // 65528 is a multiple of 8, so nothing goes to rounding: eight buffers take 524224 bytes and
  // leave one block of 64.
  for (int i = 0; i < 8; ++i) GetSeg(65528);
  ASSERT_EQ(HeapLargestFree(), 64u);
  EXPECT_EXIT((ToStderr(), GetSeg(65)), ::testing::ExitedWithCode(1),
              "Not enough memory\\. 65 needed, 64 free mem, 64 biggest block");
  GetSeg(64);
  EXPECT_EQ(HeapFreeTotal(), 0u);
}

TEST_F(SegmentPool, FreeSegUnknownAndOutOfOrder) {
  const auto a = GetSeg(100), b = GetSeg(200), c = GetSeg(300);
  Seg(a)[0] = 1;
  Seg(b)[0] = 2;
  Seg(c)[0] = 3;
  FreeSeg(0x0042);  // not in the table
  FreeSeg(Screen);
  EXPECT_EQ(PoolCount(), 3);
  FreeSeg(b);  // not the last one
  EXPECT_EQ(PoolCount(), 2);
  EXPECT_EQ(Seg(a)[0], 1);
  EXPECT_EQ(Seg(c)[0], 3);
  FreeSeg(c);
  FreeSeg(a);
  EXPECT_EQ(PoolCount(), 0);
  EXPECT_EQ(HeapFreeTotal(), kHeapCapacity);
  EXPECT_EQ(HeapLargestFree(), kHeapCapacity) << "released blocks merge again";
}

TEST_F(SegmentPool, FillSegWritesWholeUnits) {
  // The count is in bytes and is rounded down to units of four, so 322 writes 320 and 3 writes
  // nothing. The value is stored low byte first: 0x34 at even offsets, 0x12 at odd ones.
  struct Case {
    std::uint16_t count;
    int written;
  };
  for (const Case c : {Case{322, 320}, Case{3, 0}, Case{0, 0}, Case{8, 8}}) {
    const auto h = GetSeg(1000);
    FillSeg(h, c.count, 0x1234);
    const SegView v = Seg(h);
    for (int i = 0; i < c.written; ++i) ASSERT_EQ(v[i], i % 2 ? 0x12 : 0x34) << c.count;
    // Relies on GetSeg clearing a buffer even when its memory was filled and released by the case
    // before.
    EXPECT_EQ(v[c.written], 0) << c.count;
    FreeSeg(h);
  }
}

TEST_F(SegmentPool, ScreenHandlesReachScreenRows) {
  FillSeg(Screen, 64000, 0);
  // Handles advance in 16-byte steps: row 199 begins at byte 199 x 320 = 63680, which is 0xF8C
  // steps past 0xA000.
  FillSeg(0xAF8C, 320, 0x0909);  // screen row 199
  EXPECT_EQ(ScreenMemory()[63679], 0);
  EXPECT_EQ(ScreenMemory()[63680], 9);
  EXPECT_EQ(ScreenMemory()[63999], 9);
  EXPECT_EQ(ScreenMemory()[64000], 0);
}

TEST_F(SegmentPool, CopySegAndReverseBlock) {
  const auto a = GetSeg(64000), b = GetSeg(64000);
  for (int i = 0; i < 64000; ++i) Seg(a)[i] = static_cast<std::uint8_t>(i * 7);
  // The count here is in four-byte units, not bytes: 8960 x 4 = 35840, so the copy from a to b
  // reaches byte 35839.
  CopySeg(a, b, 8960);
  EXPECT_EQ(Seg(b)[35839], static_cast<std::uint8_t>(35839 * 7));
  EXPECT_EQ(Seg(b)[35840], 0);

  const auto r = GetSeg(65535);
  SegView v = Seg(r);
  for (int i = 0; i < 4; ++i) v[i] = static_cast<std::uint8_t>(i + 1);
  v[4] = 9;
  ReverseBlock(r, 4);
  EXPECT_EQ((std::array<int, 5>{v[0], v[1], v[2], v[3], v[4]}),
            (std::array<int, 5>{4, 3, 2, 1, 9}));
  ReverseBlock(r, 0);
  EXPECT_EQ(v[0], 4);
  v[65535] = 0xEE;
  v[65534] = 0x11;
  // Reverses bytes 0 to 65534, so the two ends swap: 0x11 comes down to byte 0 and the 4 goes up
  // to byte 65534.
  ReverseBlock(r, 65535);
  EXPECT_EQ(v[0], 0x11);
  EXPECT_EQ(v[65534], 4);
  EXPECT_EQ(v[65535], 0xEE) << "byte 65535 stays as it was";
}

namespace {
// Releases the older buffer while the newer one is still held, which the driver's check reports as
// buffer 1 of 2.
void GivesBackOutOfOrder() {
  const auto first = GetSeg(1000), second = GetSeg(1000);
  FreeSeg(first);
  FreeSeg(second);
}
void KeepsABuffer() { GetSeg(1000); }
void GivesBackInOrder() {
  const auto first = GetSeg(1000), second = GetSeg(1000);
  FreeSeg(second);
  FreeSeg(first);
}
}  // namespace

// A scene run by the driver that breaks the pool's order ends the run, naming the scene; the
// pool itself (the tests above) still takes a release wherever it falls.
TEST_F(SegmentPool, TheDriverEndsARunWhoseSceneBreaksThePoolsOrder) {
#ifndef DEMO_POOL_CHECKS
  GTEST_SKIP() << "a build without the pool's checks";
#endif
  // This style runs the test binary afresh for each death test instead of continuing from a forked
  // copy of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(RunScene(3, SceneEntry{"SceneOutOfOrder", GivesBackOutOfOrder}),
               "demo: scene 3 \\(SceneOutOfOrder\\) gave back buffer 1 of 2 before the ones "
               "taken after it");
  EXPECT_DEATH(RunScene(5, SceneEntry{"SceneKeeping", KeepsABuffer}),
               "demo: scene 5 \\(SceneKeeping\\) returned holding 1 buffer of the pool");
  // Runs in this process, not in a child, so a driver that refused last-taken, first-released
  // order would end the test program itself.
  RunScene(2, SceneEntry{"SceneTidy", GivesBackInOrder});
  EXPECT_EQ(PoolCount(), 0);
  GivesBackOutOfOrder();  // outside a scene nothing is checked
  EXPECT_EQ(PoolCount(), 0);
}
