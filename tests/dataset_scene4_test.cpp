// SPDX-License-Identifier: MIT
// The generated files of scene 4, read back as the scene reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

std::vector<std::string> CaptionNames() {
  std::vector<std::string> names;
  for (int k = 1; k <= 7; ++k) names.push_back("saying2" + std::to_string(k) + ".raw");
  return names;
}

int Brightness(const Bytes& palette, int entry) {
  return palette[3 * entry] + palette[3 * entry + 1] + palette[3 * entry + 2];
}
}  // namespace

TEST(DatasetScene4, EveryFileHasItsExactSizeAndPaletteIsSixBit) {
  std::vector<std::pair<std::string, std::size_t>> files = {
      {"tun128.col", 768}, {"tun128.RAW", 65535}, {"tunryx.RAW", 8100}, {"transtun.tab", 16384}};
  for (const auto& name : CaptionNames()) files.emplace_back(name, 7680);
  for (const auto& [name, size] : files) {
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(DEMO_DATA_DIR) / name, ec), size)
        << name << (ec ? " is missing" : "");
  }
  const Bytes p = ReadData("tun128.col");
  ASSERT_EQ(p.size(), 768u);
  EXPECT_LE(*std::max_element(p.begin(), p.end()), 63);
}

// The caption kernels stay inside the table only for intensities 0..31 whose first 41 bytes
// are blank.
TEST(DatasetScene4, CaptionsKeepTheCaptionContractAndAreAllDifferent) {
  std::set<Bytes> distinct;
  for (const auto& name : CaptionNames()) {
    const Bytes c = ReadData(name);
    ASSERT_EQ(c.size(), 7680u) << name;
    EXPECT_LE(*std::max_element(c.begin(), c.end()), 31) << name;
    EXPECT_TRUE(std::all_of(c.begin(), c.begin() + 41, [](int v) { return v == 0; })) << name;
    EXPECT_GT(std::count_if(c.begin(), c.end(), [](int v) { return v >= 24; }), 400)
        << name << " shows legible letters";
    distinct.insert(c);
  }
  EXPECT_EQ(distinct.size(), 7u);
}

// The band around a caption's letters (the level of its pixel at the band's left end) takes
// table row 32 plus that level at the lowest bias, which leaves every colour as it is; row 0
// dims and row 63 lights.
TEST(DatasetScene4, TableDarkensBelowTheBandsRowAndLightsAboveIt) {
  const Bytes t = ReadData("transtun.tab");
  const Bytes p = ReadData("tun128.col");
  ASSERT_EQ(t.size(), 16384u);
  ASSERT_EQ(p.size(), 768u);
  const int plain = 32 + ReadData(CaptionNames().front())[12 * 320];
  ASSERT_LT(plain, 63);
  long dark = 0, plainSum = 0, light = 0;
  for (int c = 0; c < 256; ++c) {
    ASSERT_EQ(t[plain * 256 + c], c) << "row " << plain << " leaves colour " << c << " as it is";
    dark += Brightness(p, t[c]);
    plainSum += Brightness(p, c);
    light += Brightness(p, t[63 * 256 + c]);
  }
  EXPECT_LT(dark, plainSum * 2 / 3);
  EXPECT_GT(light, plainSum * 3 / 2);
}

TEST(DatasetScene4, PictureIsKeyedAndUsesItsOwnColours) {
  const Bytes s = ReadData("tunryx.RAW");
  ASSERT_EQ(s.size(), 8100u);
  const int w = 108, h = 75;
  int opaque = 0;
  for (int i = 0; i < w * h; ++i) {
    if (s[i] == 255) continue;
    ++opaque;
    ASSERT_GE(s[i], 128) << "the tunnel's colours are 0..127; byte " << i;
  }
  EXPECT_GT(opaque, 2500) << "a sizeable picture";
  EXPECT_LT(opaque, w * h - 1500) << "with transparent surroundings";
  for (int i : {0, w - 1, (h - 1) * w, h * w - 1}) EXPECT_EQ(s[i], 255) << "corner " << i;
}

// Columns of the texture are angles around the tunnel and rows are depths along it: it must
// wrap seamlessly both ways, and shifting it either way must change what is seen, so that both
// the flight and the turn show.
TEST(DatasetScene4, TextureTilesAndShowsBothMotions) {
  Bytes t = ReadData("tun128.RAW");
  ASSERT_EQ(t.size(), 65535u);
  t.push_back(t[65534]);  // as the scene completes it
  auto at = [&](int u, int v) { return static_cast<int>(t[(v & 255) * 256 + (u & 255)]); };
  // The texture is lined with panels, 32 texels a pair of them both ways, so its edges are
  // panel edges: the jump across the wrap must look like the jumps across the inner edges of
  // the same kind, not like a cut.
  auto jumpU = [&](int u) {  // between columns u - 1 and u
    long sum = 0;
    for (int v = 0; v < 256; ++v) sum += std::abs(at(u, v) - at(u - 1, v));
    return sum;
  };
  auto jumpV = [&](int v) {
    long sum = 0;
    for (int u = 0; u < 256; ++u) sum += std::abs(at(u, v) - at(u, v - 1));
    return sum;
  };
  long innerU = 0, innerV = 0;
  for (int m = 1; m < 8; ++m) innerU += jumpU(32 * m), innerV += jumpV(32 * m);
  EXPECT_LT(jumpU(0), innerU / 7 * 21 / 20 + 256);
  EXPECT_LT(jumpV(0), innerV / 7 * 21 / 20 + 256);
  int changedU = 0, changedV = 0;
  for (int u = 0; u < 256; ++u)
    for (int v = 0; v < 256; ++v) {
      changedU += std::abs(at(u + 3, v) - at(u, v)) > 4;
      changedV += std::abs(at(u, v + 3) - at(u, v)) > 4;
    }
  EXPECT_GT(changedU, 65536 / 5) << "turning shows";
  EXPECT_GT(changedV, 65536 / 5) << "flying on shows";
  // Both metals of the panel checker appear, and none of the picture's colours.
  EXPECT_GT(std::count_if(t.begin(), t.end(), [](int v) { return v < 64; }), 20000);
  EXPECT_GT(std::count_if(t.begin(), t.end(), [](int v) { return v >= 64 && v < 128; }), 20000);
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](int v) { return v >= 128; }), 0);
}
