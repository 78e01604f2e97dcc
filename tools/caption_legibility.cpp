// SPDX-License-Identifier: MIT
// caption-legibility DIR: how many frames of each caption's 200-frame cycle stay readable, for
// the captions of a data directory (saying11.raw to saying16.raw, saying21.raw to saying27.raw).
// Each frame of the cycle is drawn by the scenes' own caption kernels through a table that
// writes the level row itself, so the band holds the caption as the blend sees it. A frame
// counts as readable when the blur keeps at least half of the letters' edge contrast that the
// same frame has unblurred (the sum of the level steps between neighbouring pixels along the
// rows, with what lies below the band's own level, the letters' dark outline, counted as the
// band: the outline is there to part the letters from what lies beneath, not to be read), and
// when the zoom still shows at least a third of the caption's words (the columns from its
// first letter to its last).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernels/caption.hpp"

namespace {
constexpr int kW = 320;
constexpr double kContrastKept = 0.5;
constexpr double kWordsShown = 1.0 / 3;

struct Buffers {
  std::unique_ptr<Block> caption = std::make_unique<Block>(), zoom = std::make_unique<Block>(),
                         table = std::make_unique<Block>(), compose = std::make_unique<Block>();
};

// The edge contrast of the band's level rows: the sum of the level differences between
// neighbouring pixels along rows 1 to 22 (which every frame's blend writes whole), each level
// taken as no lower than `floor`. Each stroke adds twice its contrast; the blur lowers it as it
// smears the stems into the gaps between them.
long EdgeContrast(const Block& compose, int floor) {
  long sum = 0;
  for (int y = 1; y < CaptionRows - 1; ++y)
    for (int x = 1; x < kW; ++x) {
      const int here = std::max<int>(compose[(CaptionTop + y) * kW + x], floor),
                left = std::max<int>(compose[(CaptionTop + y) * kW + x - 1], floor);
      sum += std::abs(here - left);
    }
  return sum;
}

// The edge contrast of frame f of a caption's cycle, and that of the same frame drawn without
// its blur, at the same zoom; `band` is the caption's own level around its letters.
std::pair<long, long> Contrasts(const Buffers& b, const CaptionBuffers& views, std::uint16_t f,
                                int band) {
  const CaptionStep step = CaptionTimeline(f);
  const int floor = 32 + band - step.bias;  // the band's level row in this frame
  b.compose->fill(0);
  DrawCaption(views, f);
  const long blurred = EdgeContrast(*b.compose, floor);
  if (!step.zoomed) return {blurred, blurred};
  b.compose->fill(0);
  BlurBlend(views.zoom, views.compose + CaptionTop * kW, views.table, 1, kCaptionBytes, 32,
            step.bias);
  return {blurred, EdgeContrast(*b.compose, floor)};
}

// The caption's own level around its letters (the level most of its pixels hold), and how many
// columns its words span, from the first column with a letter (a level above the band's) to
// the last.
std::pair<int, int> BandAndWords(const Block& caption) {
  std::vector<int> count(256, 0);
  for (int i = 0; i < kCaptionBytes; ++i) ++count[caption[static_cast<std::size_t>(i)]];
  const int band = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
  int first = kW, last = -1;
  for (int i = 0; i < kCaptionBytes; ++i)
    if (caption[static_cast<std::size_t>(i)] > band) {
      first = std::min(first, i % kW);
      last = std::max(last, i % kW);
    }
  return {band, std::max(0, last + 1 - first)};
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: caption-legibility DIR\n");
    return 2;
  }
  Buffers b;
  b.table->fill(0);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 256; ++c) (*b.table)[r * 256 + c] = static_cast<std::uint8_t>(r);
  const CaptionBuffers views{
      {b.caption->data(), 0}, {b.zoom->data(), 0}, {b.table->data(), 0}, {b.compose->data(), 0}};
  int total = 0, captions = 0;
  for (const char* stem : {"saying1", "saying2"}) {
    for (int k = 1; k <= 7; ++k) {
      const std::string name = std::string(stem) + std::to_string(k) + ".raw";
      std::ifstream in(std::string(argv[1]) + "/" + name, std::ios::binary);
      const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
      if (bytes.size() != kCaptionBytes) continue;
      b.caption->fill(0);
      std::copy(bytes.begin(), bytes.end(), b.caption->begin());
      const auto [band, words] = BandAndWords(*b.caption);
      int readable = 0, first = -1, last = -1;
      for (std::uint16_t f = 0; f < 2 * CaptionPeriod; ++f) {
        const CaptionStep step = CaptionTimeline(f);
        const double zoom = step.zoomed ? 65536.0 / std::max<int>(step.z, 1) : 1;
        if (kW / zoom < kWordsShown * words) continue;
        const auto [blurred, sharp] = Contrasts(b, views, f, band);
        const double kept =
            sharp > 0 ? static_cast<double>(blurred) / static_cast<double>(sharp) : 0;
        if (std::getenv("CAPTION_FRAMES") != nullptr)
          std::printf("%s %d %.2f %.2f\n", name.c_str(), f, kept, zoom);
        if (kept >= kContrastKept) {
          ++readable;
          if (first < 0) first = f;
          last = f;
        }
      }
      std::printf("%-12s %3d readable frames of 200 (from %d to %d)\n", name.c_str(), readable,
                  first, last);
      total += readable;
      ++captions;
    }
  }
  if (captions > 0)
    std::printf("mean         %5.1f readable frames of 200 over %d captions\n",
                static_cast<double>(total) / captions, captions);
  return captions > 0 ? 0 : 1;
}
