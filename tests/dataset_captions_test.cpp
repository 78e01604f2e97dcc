// SPDX-License-Identifier: MIT
// The generated captions of scenes 3 and 4 and their translucency tables, read back as the
// scenes read them: the letters carry a dark outline in the caption itself, and the table shows
// the outline darker and the letters brighter than the band around them over every colour the
// picture beneath may have, at every bias of the caption's timeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "kernels/caption.hpp"

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes ReadData(const std::string& name) {
  std::ifstream in(std::filesystem::path(DEMO_DATA_DIR) / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

int Brightness(const Bytes& palette, int entry) {
  return palette[3 * entry] + palette[3 * entry + 1] + palette[3 * entry + 2];
}

struct Scene {
  const char* table;
  const char* palette;
  std::vector<std::string> captions;
};
std::vector<Scene> Scenes() {
  Scene glass{"transgla.tab", "glas128.col", {}}, tunnel{"transtun.tab", "tun128.col", {}};
  for (int k = 1; k <= 6; ++k) glass.captions.push_back("saying1" + std::to_string(k) + ".raw");
  for (int k = 1; k <= 7; ++k) tunnel.captions.push_back("saying2" + std::to_string(k) + ".raw");
  return {glass, tunnel};
}

// The level most of a caption's pixels hold: the band around its letters.
int BandLevel(const Bytes& caption) {
  std::vector<int> count(256, 0);
  for (const std::uint8_t v : caption) ++count[v];
  return static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
}
}  // namespace

// Letters (levels above the band's) never touch the band: every pixel beside one, across or
// corner to corner, is a letter too or lies below the band's level, an outline.
TEST(DatasetCaptions, LettersAreRingedByADarkOutline) {
  for (const Scene& scene : Scenes()) {
    for (const std::string& name : scene.captions) {
      const Bytes c = ReadData(name);
      ASSERT_EQ(c.size(), static_cast<std::size_t>(kCaptionBytes)) << name;
      const int band = BandLevel(c);
      EXPECT_GE(band, 8) << name << ": the band lies clearly above its outline";
      int letters = 0, touching = 0;
      for (int y = 0; y < CaptionRows; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
          if (c[static_cast<std::size_t>(y * kScreenWidth + x)] <= band) continue;
          ++letters;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int nx = x + dx, ny = y + dy;
              if (nx < 0 || ny < 0 || nx >= kScreenWidth || ny >= CaptionRows) continue;
              touching += c[static_cast<std::size_t>(ny * kScreenWidth + nx)] == band;
            }
        }
      EXPECT_GT(letters, 800) << name << ": large letters";
      EXPECT_EQ(touching, 0) << name << ": letter pixels beside the bare band";
    }
  }
}

// Through the scene's table, at each bias the timeline uses: over every colour, the outline's
// row shows no brighter than the band's, and the letters' darkest row no darker; over the
// palette as a whole the outline shows at most three fifths of the band's brightness. At the
// bias of the sharp caption at its brightest (0), the band shows the picture as it is and the
// letters shine well above it.
TEST(DatasetCaptions, OverEveryColourTheOutlineIsDarkerAndTheLettersBrighterThanTheBand) {
  std::set<int> biases;
  for (std::uint16_t f = 0; f < 2 * CaptionPeriod; ++f) biases.insert(CaptionTimeline(f).bias);
  ASSERT_TRUE(biases.count(0));
  for (const Scene& scene : Scenes()) {
    const Bytes t = ReadData(scene.table), p = ReadData(scene.palette);
    ASSERT_EQ(t.size(), static_cast<std::size_t>(kTransTableBytes)) << scene.table;
    ASSERT_EQ(p.size(), 768u) << scene.palette;
    for (const std::string& name : scene.captions) {
      const Bytes c = ReadData(name);
      const int band = BandLevel(c);
      const int outline = *std::min_element(c.begin(), c.end());
      int darkestLetter = 255;
      for (const std::uint8_t v : c)
        if (v > band) darkestLetter = std::min<int>(darkestLetter, v);
      for (const int bias : biases) {
        SCOPED_TRACE(name + " at bias " + std::to_string(bias));
        const int ro = 32 + outline - bias, rb = 32 + band - bias, rl = 32 + darkestLetter - bias;
        ASSERT_GE(ro, 0);
        ASSERT_LT(rl, 64);
        long outlineSum = 0, bandSum = 0, letterSum = 0;
        for (int colour = 0; colour < 256; ++colour) {
          const int o = Brightness(p, t[ro * 256 + colour]),
                    b = Brightness(p, t[rb * 256 + colour]),
                    l = Brightness(p, t[rl * 256 + colour]);
          EXPECT_LE(o, b) << "colour " << colour;
          EXPECT_GE(l, b) << "colour " << colour;
          outlineSum += o;
          bandSum += b;
          letterSum += l;
        }
        EXPECT_LE(outlineSum * 5, bandSum * 3);
        if (bias == 0) {
          for (int colour = 0; colour < 256; ++colour)
            EXPECT_EQ(t[rb * 256 + colour], colour) << "the band leaves colour " << colour;
          EXPECT_GT(letterSum, bandSum * 2);
        }
      }
    }
  }
}
