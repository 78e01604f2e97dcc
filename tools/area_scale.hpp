// SPDX-License-Identifier: MIT
#pragma once
// Area-weighted resampling of pictures held as real values, shared by the documentation's scaler
// and the icon maker: each output pixel is the mean of the source pixels it covers, weighted by
// how much of each it covers, so uneven factors give no doubled rows and no lost ones.
#include <vector>

struct AreaImage {
  int width = 0, height = 0, channels = 0;
  std::vector<double> values;  // row-major, `channels` values a pixel
};

AreaImage ScaleArea(const AreaImage& in, int width, int height);
