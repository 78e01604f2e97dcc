// SPDX-License-Identifier: MIT
// The stand-in data's pixel font at logo sizes: letters whose modules meet only at a corner are
// drawn with slanted strokes, so that their diagonals read as one stroke instead of blocks
// offset from one another; nothing else about a letter changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/datagen/art.hpp"

namespace {
constexpr art::FontScale kLarge{.stem = 11, .gap = 7, .bar = 10, .rise = 7, .spacing = 6};

// The number of pieces the ink falls into when pixels join only through their sides.
int SidePieces(const art::Plane& p) {
  std::vector<int> seen(p.v.size(), 0);
  int pieces = 0;
  for (int start = 0; start < static_cast<int>(p.v.size()); ++start) {
    if (p.v[static_cast<std::size_t>(start)] < 0.5 || seen[static_cast<std::size_t>(start)])
      continue;
    ++pieces;
    std::vector<int> stack{start};
    seen[static_cast<std::size_t>(start)] = 1;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      const int x = i % p.width, y = i / p.width;
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[0] >= p.width || n[1] < 0 || n[1] >= p.height) continue;
        const int j = n[1] * p.width + n[0];
        if (p.v[static_cast<std::size_t>(j)] < 0.5 || seen[static_cast<std::size_t>(j)]) continue;
        seen[static_cast<std::size_t>(j)] = 1;
        stack.push_back(j);
      }
    }
  }
  return pieces;
}

art::FontScale Slanted(art::FontScale s) {
  s.slanted = true;
  return s;
}
}  // namespace

TEST(PixelFont, SlantedDiagonalsAreOneStrokeAndTheRestStaysAsDrawn) {
  for (const char c : std::string("MNKRXZ7")) {
    const art::TextLine blocks = art::PixelText(std::string(1, c), kLarge);
    const art::TextLine slanted = art::PixelText(std::string(1, c), Slanted(kLarge));
    EXPECT_GT(SidePieces(blocks.coverage), 1) << c << ": its diagonal meets at corners";
    EXPECT_EQ(SidePieces(slanted.coverage), 1) << c;
    EXPECT_EQ(slanted.coverage.width, blocks.coverage.width) << c;
    EXPECT_EQ(slanted.coverage.height, blocks.coverage.height) << c;
    // Ink is only added, never taken away.
    for (std::size_t i = 0; i < blocks.coverage.v.size(); ++i)
      ASSERT_GE(slanted.coverage.v[i], blocks.coverage.v[i]) << c << " at " << i;
  }
  // Square letters, and inner corners with no diagonal stroke, keep every pixel.
  for (const char c : std::string("LEHTFI")) {
    EXPECT_EQ(art::PixelText(std::string(1, c), Slanted(kLarge)).coverage.v,
              art::PixelText(std::string(1, c), kLarge).coverage.v)
        << c;
  }
}
