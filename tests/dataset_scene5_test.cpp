// SPDX-License-Identifier: MIT
// The generated files of scenes 5 and 6, read back as the scenes read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <set>
#include <vector>

#include "scenes/scene_oma.hpp"
#include "tests/scene_fixture.hpp"

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes ReadData(const std::string& name) {
  std::ifstream in(std::filesystem::path(DEMO_DATA_DIR) / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string MapName(int n, bool upper) {
  return "fade" + std::to_string(n) + (upper ? "_up.raw" : "_dn.raw");
}

// A whole map, entries 0..35839, as the scene joins its two files.
Bytes Map(int n) {
  Bytes m = ReadData(MapName(n, true));
  const Bytes lower = ReadData(MapName(n, false));
  m.insert(m.end(), lower.begin(), lower.end());
  return m;
}
}  // namespace

TEST(DatasetScene5, EveryFileHasItsExactSize) {
  std::vector<std::pair<std::string, std::uintmax_t>> files = {
      {"oma128.col", 768}, {"rot_oma.RAW", 64000}, {"rotate.raw", 64000}, {"oma128.RAW", 65535}};
  for (int n = 1; n <= 6; ++n) {
    files.push_back({MapName(n, true), 64000});
    files.push_back({MapName(n, false), 7680});
  }
  for (const auto& [name, size] : files) {
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(DEMO_DATA_DIR) / name, ec), size)
        << name << (ec ? " is missing" : "");
  }
}

TEST(DatasetScene5, HoldsTheTextureOnceForBothSpellings) {
  // Scene 5 asks for "oma128.RAW", scene 6 for "oma128.raw"; names match without regard to case.
  int copies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DEMO_DATA_DIR)) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    copies += name == "oma128.raw";
  }
  EXPECT_EQ(copies, 1);
}

TEST(DatasetScene5, CyclingColoursFormAClosedSmoothLoopWithContrast) {
  const Bytes p = ReadData("oma128.col");
  ASSERT_EQ(p.size(), 768u);
  EXPECT_LE(*std::max_element(p.begin(), p.end()), 63);
  int darkest = 3 * 63, brightest = 0, largestStep = 0;
  for (int s = 0; s < 32; ++s) {
    const int e = 128 + s, next = 128 + (s + 1) % 32;  // 159 leads back into 128
    int brightness = 0;
    for (int c = 0; c < 3; ++c) {
      brightness += p[3 * e + c];
      largestStep = std::max(largestStep, std::abs(p[3 * e + c] - p[3 * next + c]));
    }
    darkest = std::min(darkest, brightness);
    brightest = std::max(brightest, brightness);
  }
  EXPECT_LE(largestStep, 16) << "no jump in the loop, the wrap from 159 to 128 included";
  EXPECT_GE(brightest - darkest, 60) << "bright and dark enough to be seen moving";
}

TEST(DatasetScene5, TextureHasHolesAndCarriesEveryCyclingColour) {
  const Bytes t = ReadData("oma128.RAW");
  ASSERT_EQ(t.size(), 65535u);
  std::vector<int> count(256, 0);
  for (std::uint8_t b : t) ++count[b];
  EXPECT_GT(count[0], 2000) << "the background must show through somewhere";
  EXPECT_LT(count[0], 40000);
  for (int e = 128; e < 160; ++e) EXPECT_GT(count[e], 50) << "cycling colour " << e;
}

TEST(DatasetScene5, EachTargetMapReshapesThePictureItsOwnWay) {
  const Bytes base = Map(1);
  std::vector<Bytes> targets;
  for (int n = 2; n <= 6; ++n) targets.push_back(Map(n));
  // Share of entries whose texel moves more than three texels between two maps.
  const auto moved = [](const Bytes& a, const Bytes& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size(); i += 2)
      count += std::abs(a[i] - b[i]) > 3 || std::abs(a[i + 1] - b[i + 1]) > 3;
    return count / static_cast<double>(a.size() / 2);
  };
  for (std::size_t i = 0; i < targets.size(); ++i) {
    ASSERT_EQ(targets[i].size(), base.size());
    EXPECT_GT(moved(base, targets[i]), 0.2) << "target " << i + 2 << " against the base";
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GT(moved(targets[j], targets[i]), 0.2) << "targets " << j + 2 << " and " << i + 2;
  }
}

TEST(DatasetScene5, FullPictureHandsOverSeamlesslyToTheFirstMorphFrame) {
  // The top of "rot_oma.RAW" is what the first morph frame (t = 0) draws over "rotate.raw".
  const auto load = [](const Bytes& from, const TestBlock& to) {
    std::copy(from.begin(), from.end(), to.data());
  };
  TestBlock texture(0), bu(0), bl(0), frame(0);
  load(ReadData("oma128.RAW"), texture);
  load(ReadData(MapName(1, true)), bu);
  load(ReadData(MapName(1, false)), bl);
  const Bytes background = ReadData("rotate.raw"), picture = ReadData("rot_oma.RAW");
  ASSERT_EQ(picture.size(), 64000u);
  std::copy(background.begin(), background.begin() + kMorphBytes, frame.data());
  MorphBlit(texture.View(), bu.View(), bl.View(), bu.View(), bl.View(), frame.View(), 0, 4, 2);
  for (int p = 0; p < kMorphBytes; ++p)
    ASSERT_EQ(picture[p], frame[p]) << "row " << p / 320 << " column " << p % 320;
}

// What the cycling lights: scene 5's bottom band (rows 112..199 of "rot_oma.RAW", on screen
// for the whole scene) and the outer columns of "rotate.raw" that scene 6 shows beside the
// warped texture both carry the cycling colours, so neither stands still while the rest moves.
TEST(DatasetScene5, CyclingColoursLightTheBottomBandAndTheOuterColumns) {
  const Bytes picture = ReadData("rot_oma.RAW"), background = ReadData("rotate.raw");
  ASSERT_EQ(picture.size(), 64000u);
  ASSERT_EQ(background.size(), 64000u);
  const auto cycling = [](std::uint8_t v) { return v >= 128 && v < 160; };
  long band = 0;
  for (int p = kMorphBytes; p < 64000; ++p) band += cycling(picture[p]);
  EXPECT_GT(band, (64000 - kMorphBytes) / 10) << "the bottom band";
  std::set<std::uint8_t> bandColours;
  for (int p = kMorphBytes; p < 64000; ++p)
    if (cycling(picture[p])) bandColours.insert(picture[p]);
  EXPECT_EQ(bandColours.size(), 32u) << "every cycling colour, so the light runs through all";
  for (const int first : {0, 288}) {
    long lit = 0;
    for (int y = 1; y < 199; ++y)
      for (int x = first; x < first + 32; ++x) lit += cycling(background[y * 320 + x]);
    EXPECT_GT(lit, 198 * 32 / 5) << "the outer columns from " << first;
  }
}
