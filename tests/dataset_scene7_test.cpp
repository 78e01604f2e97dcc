// SPDX-License-Identifier: MIT
// The generated closing slides, read back as the slide show reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scenes/scene_end.hpp"

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes ReadData(const std::string& name) {
  std::ifstream in(std::filesystem::path(DEMO_DATA_DIR) / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// Every slide is a full screen of grey levels: lettering that reaches near white, set off by dark
// edges, over a ground that is lit rather than black; no two slides are alike.
TEST(DatasetScene7, SixDistinctBrightSlidesWithOutlinedLettering) {
  std::vector<Bytes> seen;
  for (std::uint16_t n = 1; n <= kEndPictures; ++n) {
    const std::string name = EndPictureName(n);
    const Bytes slide = ReadData(name);
    ASSERT_EQ(slide.size(), 64000u) << name;
    const auto bright = std::count_if(slide.begin(), slide.end(), [](int v) { return v >= 230; });
    const auto edges = std::count_if(slide.begin(), slide.end(), [](int v) { return v < 16; });
    const auto dark = std::count_if(slide.begin(), slide.end(), [](int v) { return v < 40; });
    EXPECT_GE(bright, 300) << name << " shows hardly anything bright";
    EXPECT_GE(edges, 300) << name << " has no dark edges to set its lettering off";
    EXPECT_LE(dark, 64000 / 4) << name << " is a dark slide";
    for (const Bytes& earlier : seen)
      EXPECT_NE(slide, earlier) << name << " repeats an earlier slide";
    seen.push_back(slide);
  }
}
