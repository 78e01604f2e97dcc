// SPDX-License-Identifier: MIT
#include "kernels/caption.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/scene_fixture.hpp"

namespace {
constexpr int kW = 320;
constexpr int kBand = CaptionTop * kW;
constexpr std::uint8_t kMarker = 200;  // what dest holds before a blend

// A table whose entry for the marker colour names its own row, so that a blended byte shows
// the row it was looked up in; every other entry is 0xEE.
TestBlock RowTable() {
  TestBlock table(0xEE);
  for (int r = 0; r < 256; ++r) table[r * 256 + kMarker] = static_cast<std::uint8_t>(r);
  return table;
}

// The positions of dest (from 0 to count - 1) that still hold the marker.
std::vector<int> Untouched(const TestBlock& dest, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i)
    if (dest[i] == kMarker) out.push_back(i);
  return out;
}
}  // namespace

TEST(ZoomRows, StepsGiveRepeatedAndDoubledBytes) {
  TestBlock source(0), dest(0xEE);
  for (int i = 0; i < 3 * kW; ++i) source[i] = static_cast<std::uint8_t>(i * 7 + i / kW);
  // Step 0 repeats one byte across each row.
  ZoomRows(source.View(), dest.View(), 0, 0, 5, 0, 0, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < kW; ++c) ASSERT_EQ(dest[r * kW + c], source[r * kW + 5]) << r << "," << c;
  EXPECT_EQ(dest[3 * kW], 0xEE) << "only `rows` rows are written";
  // Step 32768 gives every source byte twice.
  ZoomRows(source.View(), dest.View(), 0, 0, 9, 0, 32768, 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < kW; ++c) ASSERT_EQ(dest[r * kW + c], source[r * kW + 9 + c / 2]) << c;
}

TEST(ZoomRows, ReadsAtTheFractionalPositionAndWrapsInTheBlock) {
  struct Case {
    std::uint16_t sourceOffset, destOffset, xOffset, fraction, step;
  };
  const Case cases[] = {
      {0, 0, 23, 28352, 55937},
      {0, 0, 159, 65376, 0},
      {0, 0, 0, 65535, 65535},
      {65400, 65500, 30, 1, 40000},  // both rows run over the end of the block
  };
  const std::vector<std::uint8_t> bytes = Pattern(65536, 3);
  TestBlock source(0);
  for (int i = 0; i < 65536; ++i) source[i] = bytes[i];
  for (const Case& k : cases) {
    TestBlock dest(0xEE);
    ZoomRows(source.View(), dest.View(), k.sourceOffset, k.destOffset, k.xOffset, k.fraction,
             k.step, 2);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < kW; ++c) {
        const auto from = static_cast<std::uint16_t>(
            k.sourceOffset + kW * r + k.xOffset + ((k.fraction + std::uint32_t{k.step} * c) >> 16));
        ASSERT_EQ(dest[static_cast<std::uint16_t>(k.destOffset + kW * r + c)], source[from])
            << "step " << k.step << " row " << r << " column " << c;
      }
  }
}

TEST(BlurBlend, WidthSetsTheWrittenRange) {
  struct Case {
    std::uint8_t width;
    int first, last;  // written positions of a 100-byte run
  };
  const Case cases[] = {{1, 0, 98}, {3, 1, 97}, {41, 20, 78}};
  const TestBlock table = RowTable();
  const TestBlock source(0);
  for (const Case& k : cases) {
    TestBlock dest(kMarker);
    BlurBlend(source.View(), dest.View(), table.View(), k.width, 100, 32, 0);
    for (int i = 0; i < 100; ++i) {
      const bool written = i >= k.first && i <= k.last;
      ASSERT_EQ(dest[i], written ? 32 : kMarker) << "width " << int{k.width} << " position " << i;
    }
    EXPECT_EQ(dest[100], kMarker);
  }
}

TEST(BlurBlend, NoWindowWritesNothing) {
  // Width 0 would divide by zero; a run shorter than its window has no position to write.
  struct Case {
    std::uint8_t width;
    std::uint16_t count;
  };
  const Case cases[] = {{0, 100}, {0, 0}, {41, 40}, {41, 0}, {5, 5}};
  const TestBlock table = RowTable(), source(9);
  for (const Case& k : cases) {
    TestBlock dest(kMarker);
    BlurBlend(source.View(), dest.View(), table.View(), k.width, k.count, 32, 0);
    EXPECT_EQ(Untouched(dest, 65536).size(), 65536u) << "width " << int{k.width};
  }
}

TEST(BlurBlend, WindowAverageOneByteRightOfCentre) {
  // The worked example: a run of five 31s at bytes 5..9.
  TestBlock source(0), dest(kMarker);
  for (int i = 5; i <= 9; ++i) source[i] = 31;
  const TestBlock table = RowTable();
  BlurBlend(source.View(), dest.View(), table.View(), 5, 20, 32, 32);
  const int rows[] = {6, 12, 18, 24, 31, 24, 18, 12, 6, 0, 0, 0, 0, 0, 0};
  for (int i = 2; i <= 16; ++i) EXPECT_EQ(dest[i], rows[i - 2]) << "position " << i;
  EXPECT_EQ(Untouched(dest, 20), (std::vector<int>{0, 1, 17, 18, 19}));
}

TEST(BlurBlend, RunningSumMatchesTheWindowForCaptionData) {
  // Intensities 0..31 with the first window blank: level = seed + window mean, rounded down.
  std::vector<std::uint8_t> bytes = Pattern(kCaptionBytes, 9, 32);
  for (int i = 0; i < 41; ++i) bytes[i] = 0;
  TestBlock source(0);
  for (int i = 0; i < kCaptionBytes; ++i) source[i] = bytes[i];
  const TestBlock table = RowTable();
  for (const int width : {1, 7, 21, 41}) {
    for (const int bias : {0, 16, 32}) {
      TestBlock dest(kMarker);
      BlurBlend(source.View(), dest.View(), table.View(), static_cast<std::uint8_t>(width),
                kCaptionBytes, 32, static_cast<std::uint8_t>(bias));
      const int h = width / 2;
      for (int i = h; i < h + kCaptionBytes - width; ++i) {
        int sum = 0;
        for (int j = i - h + 1; j <= i - h + width; ++j) sum += bytes[j];
        ASSERT_EQ(dest[i], 32 + sum / width - bias) << "width " << width << " position " << i;
      }
    }
  }
}

TEST(CaptionTimeline, StepsOfTheTimeline) {
  struct Case {
    std::uint16_t f;
    bool zoomed;
    std::uint16_t z;
    std::uint32_t whole, fraction;
    int width, bias;
  };
  const Case cases[] = {
      {0, false, 0, 0, 0, 1, 16},
      {25, false, 0, 0, 0, 1, 5},
      {48, false, 0, 0, 0, 1, 0},
      {49, false, 0, 0, 0, 1, 0},
      {50, true, 65534, 0, 160, 1, 2},
      {75, true, 55937, 23, 28352, 7, 0},
      {100, true, 32767, 80, 0, 21, 2},
      {125, true, 9597, 136, 37184, 35, 8},
      {150, true, 0, 159, 65376, 41, 16},
      {175, true, 9597, 136, 37184, 35, 24},
      {199, true, 31738, 82, 33568, 21, 30},
  };
  for (const Case& k : cases) {
    const CaptionStep s = CaptionTimeline(k.f);
    EXPECT_TRUE(s.drawn) << k.f;
    EXPECT_EQ(s.zoomed, k.zoomed) << k.f;
    EXPECT_EQ(s.width, k.width) << k.f;
    EXPECT_EQ(s.bias, k.bias) << k.f;
    if (!k.zoomed) continue;
    EXPECT_EQ(s.z, k.z) << k.f;
    EXPECT_EQ(s.start >> 16, k.whole) << k.f;
    EXPECT_EQ(s.start & 0xFFFF, k.fraction) << k.f;
  }
  for (const std::uint16_t f : {200, 201, 65535}) EXPECT_FALSE(CaptionTimeline(f).drawn) << f;
  // The blur stays odd and within 1..41, the rows within the table, over the whole timeline.
  for (std::uint16_t f = 0; f < 200; ++f) {
    const CaptionStep s = CaptionTimeline(f);
    ASSERT_TRUE(s.width % 2 == 1 && s.width <= 41) << f;
    ASSERT_LE(s.bias, 32) << f;
  }
}

namespace {
// A caption, the buffers it is drawn with, and copies to compare against.
struct CaptionScene {
  TestBlock caption{0}, zoom{0xEE}, table{0}, compose{0};
  CaptionBuffers Buffers() const {
    return {caption.View(), zoom.View(), table.View(), compose.View()};
  }
};
}  // namespace

TEST(DrawCaption, SharpFramesBlendIntoTheBandOnly) {
  CaptionScene s;
  const std::vector<std::uint8_t> text = Pattern(kCaptionBytes, 4, 32);
  for (int i = 320; i < kCaptionBytes; ++i) s.caption[i] = text[i];
  s.compose.block->fill(kMarker);
  const TestBlock rows = RowTable();
  for (int i = 0; i < 65536; ++i) s.table[i] = rows[i];
  DrawCaption(s.Buffers(), 0);  // bias 16, drawn one byte to the left
  for (int p = 0; p < 65536; ++p) {
    const int i = p - kBand;
    const int expect = i >= 0 && i < kCaptionBytes - 1 ? 32 + s.caption[i + 1] - 16 : kMarker;
    ASSERT_EQ(s.compose[p], expect) << "offset " << p;
  }
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(s.zoom[i], 0xEE) << "sharp frames leave ZoomBuf alone";
}

TEST(DrawCaption, CentreFrameZoomsToColumn159AndTheEndChangesNothing) {
  CaptionScene s;
  const std::vector<std::uint8_t> text = Pattern(kCaptionBytes, 5, 32);
  for (int i = 0; i < kCaptionBytes; ++i) s.caption[i] = text[i];
  for (int i = 0; i < 65536; ++i) s.table[i] = static_cast<std::uint8_t>(i);  // identity rows
  const std::vector<std::uint8_t> frame = Pattern(65536, 6);
  for (int i = 0; i < 65536; ++i) s.compose[i] = frame[i];

  DrawCaption(s.Buffers(), 150);
  for (int r = 0; r < CaptionRows; ++r)
    for (int c = 0; c < kW; ++c)
      ASSERT_EQ(s.zoom[r * kW + c], s.caption[r * kW + 159]) << r << "," << c;
  EXPECT_EQ(s.zoom[kCaptionBytes], 0xEE);

  // Through an identity table a caption is invisible, whatever the frame of the timeline.
  for (std::uint16_t f : {0, 49, 50, 100, 150, 199, 200, 201, 65535}) DrawCaption(s.Buffers(), f);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(s.compose[i], frame[i]) << i;

  // From frame 200 on nothing is read or written.
  const std::vector<std::uint8_t> zoomBefore(s.zoom.data(), s.zoom.data() + 65536);
  s.caption.block->fill(31);
  s.table.block->fill(1);
  for (std::uint16_t f : {200, 300, 65535}) DrawCaption(s.Buffers(), f);
  for (int i = 0; i < 65536; ++i) {
    ASSERT_EQ(s.zoom[i], zoomBefore[i]) << i;
    ASSERT_EQ(s.compose[i], frame[i]) << i;
  }
}

TEST(DrawCaption, HostileCaptionAndTableStayInTheirBuffers) {
  // A blank first row under intensities of 255 pushes the level past 255; a caption of noise
  // makes the running sum's constant wrap, so rows run far past 63 both ways. Views that start
  // near the end of their blocks make every offset wrap. Writes land in the band and in the
  // first 7680 bytes of ZoomBuf and nowhere else, and nothing is read outside the blocks
  // (checked by the sanitizer build).
  const std::vector<std::uint8_t> noise = Pattern(65536, 8);
  std::vector<std::uint8_t> bright(65536, 255);
  for (int i = 0; i < kW; ++i) bright[i] = 0;
  const std::vector<std::uint8_t>* pictures[] = {&bright, &noise};
  for (const auto* picture : pictures) {
    CaptionScene s;
    const std::uint16_t base = 65000;
    for (int i = 0; i < 65536; ++i) {
      s.caption[i] = (*picture)[static_cast<std::uint16_t>(i - base)];
      s.table[i] = noise[65535 - i];
    }
    s.compose.block->fill(3);
    const CaptionBuffers b{s.caption.View(base), s.zoom.View(base), s.table.View(base),
                           s.compose.View(base)};
    for (std::uint16_t f = 0; f < 200; ++f) DrawCaption(b, f);
    bool changed = false;
    for (int k = 0; k < 65536; ++k) {
      const auto offset = static_cast<std::uint16_t>(k - base);  // position in the view
      if (offset >= kCaptionBytes) {
        ASSERT_EQ(s.zoom[k], 0xEE) << "ZoomBuf byte " << offset;
      }
      if (offset < kBand || offset >= kBand + kCaptionBytes) {
        ASSERT_EQ(s.compose[k], 3) << "frame byte " << offset;
      } else {
        changed = changed || s.compose[k] != 3;
      }
      ASSERT_EQ(s.caption[k], (*picture)[offset]);
      ASSERT_EQ(s.table[k], noise[65535 - k]);
    }
    EXPECT_TRUE(changed) << "the band is drawn";
  }
}
