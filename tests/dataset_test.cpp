// SPDX-License-Identifier: MIT
// The generated data set of the opening scenes, read back as the scenes read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes ReadData(const std::string& name) {
  std::ifstream in(std::filesystem::path(DEMO_DATA_DIR) / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string SpriteName(int k) {
  const std::string digits = std::to_string(k + 1);
  return "dd00" + std::string(digits.size() < 2 ? "0" : "") + digits + ".raw";
}

int Brightness(const Bytes& palette, int entry) {
  return palette[3 * entry] + palette[3 * entry + 1] + palette[3 * entry + 2];
}
}  // namespace

TEST(Dataset, EveryFileHasItsExactSize) {
  struct File {
    std::string name;
    std::size_t size;
  };
  std::vector<File> files = {
      {"grey.col", 768}, {"trumfx.raw", 65535}, {"Scr.raw", 64000}, {"mixdd.col", 768}};
  for (int k = 0; k < 11; ++k) files.push_back({SpriteName(k), 14934});
  for (const auto& f : files) {
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(DEMO_DATA_DIR) / f.name, ec), f.size)
        << f.name << (ec ? " is missing" : "");
  }
}

TEST(Dataset, PalettesHoldSixBitComponents) {
  for (const char* name : {"grey.col", "mixdd.col"}) {
    const Bytes p = ReadData(name);
    ASSERT_EQ(p.size(), 768u) << name;
    EXPECT_LE(*std::max_element(p.begin(), p.end()), 63) << name;
  }
}

TEST(Dataset, GreyPaletteIsARampFromBlackToWhite) {
  const Bytes p = ReadData("grey.col");
  ASSERT_EQ(p.size(), 768u);
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(p[3 * k], p[3 * k + 1]) << k;
    EXPECT_EQ(p[3 * k], p[3 * k + 2]) << k;
    if (k > 0) {
      EXPECT_GE(p[3 * k], p[3 * k - 3]) << k;
    }
  }
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[765], 63);
}

// Colour 16 x L1 + L2 mixes light 1 at level L1 (0..7) with light 2 at level L2 (0..15).
TEST(Dataset, ShadingGridGrowsBrighterWithEitherLight) {
  const Bytes p = ReadData("mixdd.col");
  ASSERT_EQ(p.size(), 768u);
  EXPECT_LE(Brightness(p, 0), 3) << "no light at all is dark";
  for (int l1 = 0; l1 < 8; ++l1) {
    for (int l2 = 0; l2 < 16; ++l2) {
      const int here = Brightness(p, 16 * l1 + l2);
      if (l1 > 0) {
        EXPECT_GE(here, Brightness(p, 16 * (l1 - 1) + l2)) << l1 << "," << l2;
      }
      if (l2 > 0) {
        EXPECT_GE(here, Brightness(p, 16 * l1 + l2 - 1)) << l1 << "," << l2;
      }
    }
  }
  // Alone, each light brightens at every one of its steps (the sum may clamp where both shine).
  for (int l1 = 1; l1 < 8; ++l1) EXPECT_GT(Brightness(p, 16 * l1), Brightness(p, 16 * (l1 - 1)));
  for (int l2 = 1; l2 < 16; ++l2) EXPECT_GT(Brightness(p, l2), Brightness(p, l2 - 1));
  // The two lights differ in hue: light 1 alone is redder than light 2 alone.
  EXPECT_GT(p[3 * 112], p[3 * 15]);
  EXPECT_LT(p[3 * 112 + 2], p[3 * 15 + 2]);
}

TEST(Dataset, SpritesUseTheirOwnColoursAndAreAllDifferent) {
  std::set<Bytes> distinct;
  for (int k = 0; k < 11; ++k) {
    const Bytes s = ReadData(SpriteName(k));
    ASSERT_EQ(s.size(), 14934u) << k;
    EXPECT_GE(*std::min_element(s.begin(), s.end()), 128) << k;
    const auto clear = std::count(s.begin(), s.end(), 255);
    EXPECT_GT(clear, 0) << k;
    EXPECT_GT(static_cast<long>(s.size()) - clear, 3000) << k << " shows a sizeable emblem";
    distinct.insert(s);
  }
  EXPECT_EQ(distinct.size(), 11u);
}

TEST(Dataset, TitlePictureHasDarkGroundAndBrightLetters) {
  const Bytes t = ReadData("Scr.raw");
  ASSERT_EQ(t.size(), 64000u);
  const auto bright = std::count_if(t.begin(), t.end(), [](int v) { return v >= 200; });
  const auto dark = std::count_if(t.begin(), t.end(), [](int v) { return v < 64; });
  EXPECT_GT(bright, 3000);
  EXPECT_GT(dark, 20000);
}

// The band and the strip read the texture with wrapping coordinates, so its opposite edges
// must meet as smoothly as neighbouring texels do inside it.
TEST(Dataset, TextureTilesAndSpansTheGreyRange) {
  Bytes t = ReadData("trumfx.raw");
  ASSERT_EQ(t.size(), 65535u);
  t.push_back(t[65534]);  // the last texel is not in the file
  auto at = [&](int u, int v) { return static_cast<int>(t[(v & 255) * 256 + (u & 255)]); };
  double inside = 0, acrossU = 0, acrossV = 0;
  for (int i = 0; i < 255; ++i) {
    for (int j = 0; j < 255; ++j) inside += std::abs(at(i + 1, j) - at(i, j));
    acrossU += std::abs(at(0, i) - at(255, i));
    acrossV += std::abs(at(i, 0) - at(i, 255));
  }
  inside /= 255.0 * 255.0;
  EXPECT_LT(acrossU / 255, 2 * inside + 1);
  EXPECT_LT(acrossV / 255, 2 * inside + 1);
  EXPECT_LE(*std::min_element(t.begin(), t.end()), 8);
  EXPECT_GE(*std::max_element(t.begin(), t.end()), 240);
}
