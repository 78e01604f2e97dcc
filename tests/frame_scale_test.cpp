// SPDX-License-Identifier: MIT
// The scaled picture the window and the video capture show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "machine/cpu_features.hpp"
#include "machine/frame_scale.hpp"

namespace {
struct Scaled {
  int width, height;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A screen whose every row and column differ from their neighbours, under a palette of distinct
// colours.
struct Picture {
  Block screen{};
  RgbTable table;
  Picture() {
    std::uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>((i * 37 + i / 3) & 63);
    UpdateRgbTable(table, palette);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        screen[y * kScreenWidth + x] = static_cast<std::uint8_t>((x * 7 + y * 13 + (x ^ y)) & 255);
  }
  std::uint32_t Colour(int x, int y) const { return table.colour[screen[y * kScreenWidth + x]]; }
  Scaled Scale(int width, int height) const {
    Scaled s{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    ScaleFrame(screen.data(), table, s.pixels.data(), width, height, width * 4);
    return s;
  }
};

bool RowIsScreenRow(const Picture& p, const Scaled& s, int y, int row) {
  const int repeat = s.width / kScreenWidth;
  for (int x = 0; x < s.width; ++x)
    if (s.At(x, y) != p.Colour(x / repeat, row)) return false;
  return true;
}
}  // namespace

TEST(FrameScale, WholeMultiplesRepeatEveryPixelExactly) {
  const Picture p;
  for (auto [w, h] : {std::pair{320, 200}, {640, 400}, {960, 600}, {1280, 800}, {640, 600}}) {
    const Scaled s = p.Scale(w, h);
    const int ry = h / kScreenHeight;
    for (int y = 0; y < h; ++y)
      ASSERT_TRUE(RowIsScreenRow(p, s, y, y / ry)) << w << "x" << h << " row " << y;
  }
}

TEST(FrameScale, FourToThreeKeepsRowsEvenWithOneBlendedLineBetween) {
  const Picture p;
  for (auto [w, h] : {std::pair{320, 240}, {640, 480}, {1280, 960}, {1920, 1440}}) {
    const Scaled s = p.Scale(w, h);
    std::vector<int> pure(kScreenHeight, 0);
    int row = 0;           // the screen row the picture has reached
    bool blended = false;  // the line above was a blend
    for (int y = 0; y < h; ++y) {
      if (row + 1 < kScreenHeight && RowIsScreenRow(p, s, y, row + 1)) ++row;
      if (RowIsScreenRow(p, s, y, row)) {
        ++pure[row];
        blended = false;
        continue;
      }
      // A line between this row and the next, every channel in between; from twice the screen's
      // height on, every row has a line of its own between two blended ones.
      if (h >= 2 * kScreenHeight) {
        ASSERT_FALSE(blended) << w << "x" << h << " line " << y;
      }
      ASSERT_LT(row + 1, kScreenHeight);
      blended = true;
      for (int x = 0; x < w; ++x) {
        const std::uint32_t a = p.Colour(x * kScreenWidth / w, row);
        const std::uint32_t b = p.Colour(x * kScreenWidth / w, row + 1);
        for (int shift = 0; shift < 24; shift += 8) {
          const auto c = (s.At(x, y) >> shift) & 255,
                     lo = std::min((a >> shift) & 255, (b >> shift) & 255),
                     hi = std::max((a >> shift) & 255, (b >> shift) & 255);
          ASSERT_TRUE(c >= lo && c <= hi) << w << "x" << h << " line " << y << " x " << x;
        }
      }
      ++row;
    }
    EXPECT_EQ(row, kScreenHeight - 1) << "every screen row is shown";
    // Each screen row covers 1.2 x the scale output rows: its pure rows differ by at most one.
    const int least = *std::min_element(pure.begin(), pure.end());
    const int most = *std::max_element(pure.begin(), pure.end());
    EXPECT_GE(least, h / kScreenHeight - 1) << w << "x" << h;
    EXPECT_LE(most - least, 1) << w << "x" << h;
  }
}

TEST(FrameScale, PaletteTableFollowsThePalette) {
  RgbTable t;
  std::uint8_t palette[768] = {};
  palette[3] = 63;  // entry 1: full red
  UpdateRgbTable(t, palette);
  EXPECT_EQ(t.colour[0], 0xFF000000u);
  EXPECT_EQ(t.colour[1], 0xFFFF0000u);
  palette[5] = 32;  // entry 1's blue changes: the table is rebuilt
  UpdateRgbTable(t, palette);
  EXPECT_EQ(t.colour[1], 0xFFFF0082u);
}

TEST(FrameScale, PictureAreaIsTheLargestWholeScaleCentredOnBlack) {
  struct Case {
    int outWidth, outHeight;
    bool square;
    PictureArea area;
  };
  const Case cases[] = {
      {1920, 1080, false, {320, 60, 1280, 960}},  // full screen on a 1080p desktop: 4x, borders
      {1920, 1080, true, {160, 40, 1600, 1000}},  // square pixels: 5x
      {640, 480, false, {0, 0, 640, 480}},        // a window at its own scale: all of it
      {1000, 700, false, {180, 110, 640, 480}},   // resized: the largest whole scale, centred
      {300, 200, false, {17, 0, 266, 200}},       // smaller than one picture: shrunk to fit
  };
  for (const auto& c : cases) {
    const PictureArea a = PictureAreaFor(c.outWidth, c.outHeight, c.square);
    EXPECT_EQ(a.x, c.area.x) << c.outWidth << "x" << c.outHeight;
    EXPECT_EQ(a.y, c.area.y) << c.outWidth << "x" << c.outHeight;
    EXPECT_EQ(a.width, c.area.width) << c.outWidth << "x" << c.outHeight;
    EXPECT_EQ(a.height, c.area.height) << c.outWidth << "x" << c.outHeight;
  }
}

namespace {
// Raw outputs of a generator whose sequence is the same everywhere.
struct Draw {
  std::mt19937 rng{2024};
  int Below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  void Screen(Block& screen) {
    for (auto& v : screen) v = static_cast<std::uint8_t>(rng() >> 24);
  }
  void Palette(RgbTable& table) {
    std::uint8_t palette[768];
    for (auto& v : palette) v = static_cast<std::uint8_t>(rng() & 63);
    UpdateRgbTable(table, palette);
  }
};

// A picture with a margin of its own after each row, so that writes past a row's end show.
struct Canvas {
  static constexpr int kMargin = 3;  // pixels
  int width, height, pitch;
  std::vector<std::uint32_t> pixels;
  Canvas(int w, int h)
      : width(w),
        height(h),
        pitch((w + kMargin) * 4),
        pixels(static_cast<std::size_t>(w + kMargin) * h, 0xDEADBEEFu) {}
  std::uint32_t* Out() { return pixels.data(); }
};

constexpr std::pair<int, int> kSizes[] = {
    {320, 1},     {320, 199},   {320, 200},   {320, 201}, {640, 480},   {1280, 960},  {960, 720},
    {1920, 1440}, {2560, 1920}, {2880, 2160}, {640, 37},  {1600, 1000}, {2240, 1680}, {1280, 800}};

// The picture the lines of `fold` make, each row copied from its line as the server does.
Canvas Unfold(const Canvas& lines, const FoldedRows& fold) {
  Canvas picture(lines.width, fold.height);
  for (int y = 0; y < fold.height; ++y)
    std::copy_n(lines.pixels.begin() +
                    static_cast<long>(fold.line[static_cast<std::size_t>(y)]) * lines.pitch / 4,
                lines.pitch / 4, picture.pixels.begin() + static_cast<long>(y) * picture.pitch / 4);
  return picture;
}

// The steps the fast forms may use: the processor's widest, at most AVX2, or the baseline ones
// (each runs what the machine has of it).
enum class Widest { kAll, kAvx2, kBaseline };

class FrameScaleSteps : public ::testing::TestWithParam<Widest> {
 protected:
  void SetUp() override { Allow(GetParam()); }
  void TearDown() override { Allow(Widest::kAll); }
  static void Allow(Widest widest) {
#if DEMO_X86_DISPATCH
    Avx512VbmiTurnedOff() = widest != Widest::kAll;
    Avx2TurnedOff() = widest == Widest::kBaseline;
#else
    (void)widest;
#endif
  }
};
INSTANTIATE_TEST_SUITE_P(Widest, FrameScaleSteps, ::testing::Values(Widest::kAll));
INSTANTIATE_TEST_SUITE_P(Avx2, FrameScaleSteps, ::testing::Values(Widest::kAvx2));
INSTANTIATE_TEST_SUITE_P(Baseline, FrameScaleSteps, ::testing::Values(Widest::kBaseline));
}  // namespace

TEST_P(FrameScaleSteps, FastFormMatchesThePlainOneAtEverySize) {
  Draw draw;
  Block screen{};
  RgbTable table;
  for (auto [w, h] : kSizes) {
    draw.Screen(screen);
    draw.Palette(table);
    Canvas fast(w, h), plain(w, h);
    ScaleFrame(screen.data(), table, fast.Out(), w, h, fast.pitch);
    ScaleFramePlain(screen.data(), table, plain.Out(), w, h, plain.pitch);
    ASSERT_EQ(fast.pixels, plain.pixels) << w << "x" << h;
    // Kept in fewer lines, the rows sent from them make the same picture.
    const FoldedRows fold = FoldRows(h);
    Canvas lines(w, fold.lines);
    ScaleFoldedRows(screen.data(), table, lines.Out(), w, lines.pitch, fold, 0, kScreenHeight);
    ASSERT_EQ(Unfold(lines, fold).pixels, plain.pixels) << w << "x" << h << " folded";
  }
}

TEST_P(FrameScaleSteps, EveryByteOfAColourIsLookedUpEvenWhereAPaletteCannotSetIt) {
  Draw draw;
  Block screen{};
  RgbTable table;
  for (int trial = 0; trial < 4; ++trial) {
    draw.Screen(screen);
    for (auto& c : table.colour) c = static_cast<std::uint32_t>(draw.rng());  // alpha too
    for (auto [w, h] : {std::pair{320, 200}, {640, 480}}) {
      Canvas fast(w, h), plain(w, h);
      ScaleFrame(screen.data(), table, fast.Out(), w, h, fast.pitch);
      ScaleFramePlain(screen.data(), table, plain.Out(), w, h, plain.pitch);
      ASSERT_EQ(fast.pixels, plain.pixels) << w << "x" << h << " trial " << trial;
    }
  }
}

TEST(FrameScale, RowsRepeatedMoreThanTwiceAreKeptInHalfAsManyLines) {
  struct Case {
    int height, lines;
  };
  // 4.8 rows a screen row: 4 of its own kept in 2, and one blended line; 2.4: nothing folds.
  const Case cases[] = {{960, 560}, {800, 400}, {1000, 600}, {480, 480},
                        {400, 400}, {200, 200}, {37, 37},    {1, 1}};
  for (const auto& c : cases) {
    const FoldedRows fold = FoldRows(c.height);
    EXPECT_EQ(fold.lines, c.lines) << c.height;
    ASSERT_EQ(fold.line.size(), static_cast<std::size_t>(c.height));
    // Each line is first used after the ones before it: the rows are sent in few stretches.
    int next = 0;
    for (const int line : fold.line) {
      ASSERT_LE(line, next) << c.height;
      if (line == next) ++next;
    }
    EXPECT_EQ(next, c.lines) << c.height;
  }
}

namespace {
// Calls `scale` with each run [first, end) of changed screen rows.
template <typename Scale>
void ForEachChangedRun(const bool changed[kScreenHeight], Scale scale) {
  for (int row = 0; row < kScreenHeight;) {
    const int first = row;
    while (row < kScreenHeight && changed[row]) ++row;
    if (row == first) {
      ++row;
      continue;
    }
    scale(first, row);
  }
}
}  // namespace

TEST(FrameScale, RescalingTheChangedRowsGivesTheWholeNewPicture) {
  Draw draw;
  for (const auto& size : kSizes) {
    const int w = size.first, h = size.second;  // named, so that lambdas can take them
    for (int trial = 0; trial < 4; ++trial) {
      Block before{}, after{};
      RgbTable oldTable, newTable;
      draw.Screen(before);
      draw.Palette(oldTable);
      after = before;
      newTable = oldTable;
      // A few runs of rows redrawn, often at the screen's edges; now and then a palette entry
      // changed as well, which only the rows that show it must follow.
      for (int runs = draw.Below(4); runs > 0; --runs) {
        const int first = draw.OneIn(3)   ? 0
                          : draw.OneIn(2) ? kScreenHeight - 1 - draw.Below(3)
                                          : draw.Below(kScreenHeight);
        const int end = std::min(kScreenHeight, first + 1 + draw.Below(12));
        for (int i = first * kScreenWidth; i < end * kScreenWidth; ++i)
          after[i] = static_cast<std::uint8_t>(draw.rng() >> 24);
      }
      if (draw.OneIn(3)) {
        const std::uint8_t entry = after[draw.Below(kScreenBytes)];
        newTable.colour[entry] ^= 0x010203u;
      }
      Canvas picture(w, h);
      ScaleFrame(before.data(), oldTable, picture.Out(), w, h, picture.pitch);
      const Canvas old = picture;
      bool changed[kScreenHeight];
      ChangedRows(before.data(), oldTable.colour, after.data(), newTable.colour, changed);
      std::vector<bool> written(static_cast<std::size_t>(h), false);
      ForEachChangedRun(changed, [&](int first, int end) {
        const RowSpan span =
            ScaleFrameRows(after.data(), newTable, picture.Out(), w, h, picture.pitch, first, end);
        for (int y = span.first; y < span.end; ++y) written[static_cast<std::size_t>(y)] = true;
      });
      Canvas whole(w, h);
      ScaleFramePlain(after.data(), newTable, whole.Out(), w, h, whole.pitch);
      ASSERT_EQ(picture.pixels, whole.pixels) << w << "x" << h << " trial " << trial;
      // The same in the lines a fold keeps the rows in.
      const FoldedRows fold = FoldRows(h);
      Canvas lines(w, fold.lines);
      ScaleFoldedRows(before.data(), oldTable, lines.Out(), w, lines.pitch, fold, 0, kScreenHeight);
      ForEachChangedRun(changed, [&](int first, int end) {
        ScaleFoldedRows(after.data(), newTable, lines.Out(), w, lines.pitch, fold, first, end);
      });
      ASSERT_EQ(Unfold(lines, fold).pixels, whole.pixels)
          << w << "x" << h << " trial " << trial << " folded";
      // Nothing else was touched: the rows not written are the old picture's.
      const long stride = w + Canvas::kMargin;
      for (int y = 0; y < h; ++y) {
        const auto at = y * stride;
        if (written[static_cast<std::size_t>(y)]) continue;
        ASSERT_TRUE(std::equal(picture.pixels.begin() + at, picture.pixels.begin() + at + stride,
                               old.pixels.begin() + at))
            << w << "x" << h << " row " << y;
      }
    }
  }
}

TEST(FrameScale, ChangedRowsAreThoseWhoseColoursChange) {
  Block before{};
  for (int y = 0; y < kScreenHeight; ++y)
    std::memset(before.data() + y * kScreenWidth, y % 4, kScreenWidth);  // row y shows entry y % 4
  RgbTable table;
  std::uint8_t palette[768] = {};
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  palette[3 * 9] = palette[3 * 1];  // entry 9 looks like entry 1
  palette[3 * 9 + 1] = palette[3 * 1 + 1];
  palette[3 * 9 + 2] = palette[3 * 1 + 2];
  UpdateRgbTable(table, palette);
  struct Case {
    const char* what;
    int row, x;  // a pixel set to `value` (row -1: none)
    std::uint8_t value;
    int entry;              // a palette entry made brighter (-1: none)
    std::vector<int> rows;  // the rows found changed
  };
  const Case cases[] = {
      {"nothing", -1, 0, 0, -1, {}},
      {"one pixel at the screen's last byte", 199, 319, 7, -1, {199}},
      {"another index of the same colour", 5, 100, 9, -1, {}},
      {"an entry that rows 2, 6, ... show", -1, 0, 0, 2,
       [] {
         std::vector<int> r;
         for (int y = 2; y < 200; y += 4) r.push_back(y);
         return r;
       }()},
      {"an entry no row shows", -1, 0, 0, 200, {}},
      {"a pixel and an entry", 0, 0, 3, 3,
       [] {
         std::vector<int> r{0};
         for (int y = 3; y < 200; y += 4) r.push_back(y);
         return r;
       }()},
  };
  for (const auto& c : cases) {
    Block after = before;
    if (c.row >= 0) after[c.row * kScreenWidth + c.x] = c.value;
    RgbTable next = table;
    if (c.entry >= 0) next.colour[c.entry] += 0x040404u;
    bool changed[kScreenHeight];
    const int count = ChangedRows(before.data(), table.colour, after.data(), next.colour, changed);
    std::vector<int> rows;
    for (int y = 0; y < kScreenHeight; ++y)
      if (changed[y]) rows.push_back(y);
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(count, static_cast<int>(c.rows.size())) << c.what;
  }
}

TEST(FrameScale, RowsShowingAScreenRowAreItsOwnAndTheBlendedLinesBesideThem) {
  struct Case {
    int firstRow, endRow, height;
    RowSpan rows;
  };
  const Case cases[] = {
      {0, 1, 960, {0, 5}},   // rows 0-3, and row 4 blended with screen row 1
      {1, 2, 960, {4, 10}},  // from that blended line to the next one
      {199, 200, 960, {955, 960}}, {0, 200, 960, {0, 960}}, {7, 7, 960, {}},  // no row
      {3, 5, 400, {6, 10}},  // a whole multiple: no blended lines
      {0, 1, 100, {0, 0}},   // shrunk: screen row 0 is under no output row's centre
      {1, 2, 100, {0, 1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RowsShowing(c.firstRow, c.endRow, c.height), c.rows)
        << c.firstRow << "-" << c.endRow << " at " << c.height;
}
