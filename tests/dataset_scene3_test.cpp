// SPDX-License-Identifier: MIT
// The generated data set of the glass scene, read back as the scene reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernels/caption.hpp"
#include "scenes/scene_glass.hpp"
#include "tests/scene_fixture.hpp"

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes ReadData(const std::string& name) {
  // A file that can't be opened gives an empty vector, not an error, so the tests assert the size
  // before they index or take a maximum.
  std::ifstream in(std::filesystem::path(DEMO_DATA_DIR) / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Scenes' captions count from 0 here but from 1 in the names: s = 0 gives "saying11.raw", s = 5
// "saying16.raw".
std::string CaptionName(int s) { return "saying1" + std::to_string(s + 1) + ".raw"; }

// The plain sum of an entry's three components, 0 to 189 for six-bit values; entry 2 adds bytes 6,
// 7 and 8.
int Brightness(const Bytes& palette, int entry) {
  return palette[3 * entry] + palette[3 * entry + 1] + palette[3 * entry + 2];
}
}  // namespace

TEST(DatasetScene3, FilesHaveTheirSizesAndThePaletteSixBits) {
  struct File {
    std::string name;
    std::size_t size;
  };
  std::vector<File> files = {{"glas128.col", 768},
                             {"glas128.raw", 65535},
                             {"ryx1.raw", 2915},
                             {"ryx2.raw", 2915},
                             {"transgla.tab", 16384}};
  for (int s = 0; s < 6; ++s) files.push_back({CaptionName(s), kCaptionBytes});
  for (const auto& f : files) EXPECT_EQ(ReadData(f.name).size(), f.size) << f.name;
  const Bytes p = ReadData("glas128.col");
  ASSERT_EQ(p.size(), 768u);
  EXPECT_LE(*std::max_element(p.begin(), p.end()), 63);
}

TEST(DatasetScene3, PicturesAreKeyedShapesAndTheTextureIsRich) {
  const Bytes a = ReadData("ryx1.raw"), b = ReadData("ryx2.raw");
  ASSERT_EQ(a.size(), 2915u);
  ASSERT_EQ(b.size(), 2915u);
  for (const Bytes* pic : {&a, &b}) {
    const auto clear = std::count(pic->begin(), pic->end(), kGlassPictureKey);
    EXPECT_GT(clear, 2915 / 4) << "a shape, not a rectangle";
    EXPECT_GT(2915 - clear, 80) << "something to see";
    // The border is transparent, so the pictures have no hard rectangular edge.
    for (int x = 0; x < kGlassPictureWidth; ++x) {
      // Column x of the top row, then of the bottom row.
      EXPECT_EQ((*pic)[x], kGlassPictureKey);
      EXPECT_EQ((*pic)[(kGlassPictureHeight - 1) * kGlassPictureWidth + x], kGlassPictureKey);
    }
  }
  EXPECT_NE(a, b);
  // Wherever the sway puts them, no opaque pixel of either picture lies in the caption band,
  // so the words are never covered.
  TestBlock field;
  BuildGlassTables(field.View());
  for (std::uint16_t t = 0; t < 32; ++t) {
    const GlassStep step = GlassStepAt(t);
    for (const auto& [pic, offset] : {std::pair{&a, step.pictureA}, std::pair{&b, step.pictureB}}) {
      for (int y = 0; y < kGlassPictureHeight; ++y) {
        // The offset counts bytes in a frame 320 wide, so the division gives the screen row of the
        // picture's top line: 16100 is row 50, column 100, and picture row 3 then lies on screen
        // row 53.
        const int row = offset / 320 + y;
        // Opaque pixels are welcome outside the band, so only rows within it are examined.
        if (row < CaptionTop || row >= CaptionTop + CaptionRows) continue;
        for (int x = 0; x < kGlassPictureWidth; ++x)
          ASSERT_EQ((*pic)[y * kGlassPictureWidth + x], kGlassPictureKey)
              << "t " << t << " picture row " << y << " lies in the band";
      }
    }
  }
  const Bytes texture = ReadData("glas128.raw");
  // The set keeps one of each value, so its size is the number of different colours in use.
  EXPECT_GE(std::set<std::uint8_t>(texture.begin(), texture.end()).size(), 100u);
}

TEST(DatasetScene3, CaptionsKeepToTheContractAndStayInsideTheTable) {
  // Every frame of the timeline, drawn through a table whose entry is its own row number over
  // a frame of one colour: every row used must be one of the table's 64.
  TestBlock table(0xFF);
  for (int r = 0; r < 256; ++r) table[r * 256 + 5] = static_cast<std::uint8_t>(r);
  for (int s = 0; s < 6; ++s) {
    const Bytes c = ReadData(CaptionName(s));
    ASSERT_EQ(c.size(), static_cast<std::size_t>(kCaptionBytes)) << s;
    EXPECT_LE(*std::max_element(c.begin(), c.end()), 31) << CaptionName(s);
    EXPECT_TRUE(std::all_of(c.begin(), c.begin() + 320, [](std::uint8_t v) { return v == 0; }))
        << "row 0 of " << CaptionName(s) << " is blank";
    EXPECT_EQ(*std::max_element(c.begin(), c.end()), 31) << "letters at full strength";
    EXPECT_GT(std::count_if(c.begin(), c.end(), [](std::uint8_t v) { return v >= 24; }), 800)
        << CaptionName(s) << ": large letters";
    TestBlock caption, zoom;
    std::copy(c.begin(), c.end(), caption.data());
    for (std::uint16_t f = 0; f < 200; ++f) {
      TestBlock compose(5);
      DrawCaption({caption.View(), zoom.View(), table.View(), compose.View()}, f);
      for (int i = CaptionTop * 320; i < (CaptionTop + CaptionRows) * 320; ++i)
        ASSERT_TRUE(compose[i] == 5 || compose[i] < 64)
            << CaptionName(s) << " frame " << f << " row " << int{compose[i]};
    }
  }
}

// The band around a caption's letters (the level of its pixel at the band's left end) takes
// table row 32 plus that level at the lowest bias; below that row the table dims, above it it
// brightens.
TEST(DatasetScene3, TranslucencyDarkensBelowTheBandsRowAndBrightensAbove) {
  const Bytes t = ReadData("transgla.tab"), p = ReadData("glas128.col");
  ASSERT_EQ(t.size(), 16384u);
  ASSERT_EQ(p.size(), 768u);
  const int plain = 32 + ReadData(CaptionName(0))[12 * 320];
  ASSERT_LT(plain, 63);
  long darker = 0, brighter = 0;
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(t[plain * 256 + c], c) << "row " << plain << " leaves colour " << c;
    for (int r = 0; r < 64; ++r) {
      const int shift = Brightness(p, t[r * 256 + c]) - Brightness(p, c);
      // Nearest colours may land a little off; the direction must hold.
      if (r < plain) {
        EXPECT_LE(shift, 6) << "row " << r << " colour " << c;
      } else if (r > plain) {
        EXPECT_GE(shift, -6) << "row " << r << " colour " << c;
      }
    }
    darker += Brightness(p, c) - Brightness(p, t[0 * 256 + c]);
    brighter += Brightness(p, t[63 * 256 + c]) - Brightness(p, c);
  }
  EXPECT_GT(darker, 256 * 20) << "row 0 dims the band clearly";
  EXPECT_GT(brighter, 256 * 40) << "row 63 lights the letters clearly";
}
