// SPDX-License-Identifier: MIT
#include "tools/area_scale.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// The weights of source cells 0..from-1 that output cell i of `to` covers.
std::vector<std::vector<std::pair<int, double>>> Spans(int from, int to) {
  std::vector<std::vector<std::pair<int, double>>> spans(to);
  const double scale = static_cast<double>(from) / to;
  // Going from 3 cells to 2, scale is 1.5: output 0 takes source 0 by 2/3 and source 1 by 1/3,
  // output 1 takes source 1 by 1/3 and source 2 by 2/3.
  for (int i = 0; i < to; ++i) {
    const double lo = i * scale, hi = (i + 1) * scale;
    // The bound on `from` keeps the index inside the source even if rounding lifts the last `hi`
    // slightly above it.
    for (int s = static_cast<int>(std::floor(lo)); s < from && s < hi; ++s) {
      const double w = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
      // Dividing by the span's length makes each output cell's weights sum to 1, up to rounding,
      // so flat areas keep their level.
      if (w > 0) spans[i].push_back({s, w / scale});
    }
  }
  return spans;
}
}  // namespace

// Widths are resampled first, then heights; the two weights multiply to the share of the area
// covered. `in.values` must hold channels * width * height values, as its size is not checked.
AreaImage ScaleArea(const AreaImage& in, int width, int height) {
  const int c = in.channels;
  const auto xs = Spans(in.width, width), ys = Spans(in.height, height);
  AreaImage across{width, in.height, c, std::vector<double>(std::size_t(c) * width * in.height)};
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < width; ++x)
      for (const auto& [s, w] : xs[x])
        for (int k = 0; k < c; ++k)
          across.values[c * (y * width + x) + k] += w * in.values[c * (y * in.width + s) + k];
  AreaImage out{width, height, c, std::vector<double>(std::size_t(c) * width * height)};
  // Whole rows are blended here, so pixels and channels need no telling apart.
  for (int y = 0; y < height; ++y)
    for (const auto& [s, w] : ys[y])
      for (int i = 0; i < c * width; ++i)
        out.values[c * y * width + i] += w * across.values[c * s * width + i];
  return out;
}
