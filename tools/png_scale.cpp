// SPDX-License-Identifier: MIT
// png-scale IN OUT WIDTH HEIGHT: scales a PNG picture to WIDTH x HEIGHT RGB pixels, each output
// pixel the area-weighted mean of the source pixels it covers, so uneven factors (320 x 200 to
// 640 x 480 for a 4:3 display) give no doubled rows and no lost ones.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/area_scale.hpp"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: png-scale IN OUT WIDTH HEIGHT\n");
    return 2;
  }
  const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "png-scale: WIDTH and HEIGHT must be positive\n");
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) {
    std::fprintf(stderr, "png-scale: %s: %s\n", argv[1], image.message);
    return 1;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    std::fprintf(stderr, "png-scale: %s: %s\n", argv[1], image.message);
    return 1;
  }
  const AreaImage in{static_cast<int>(image.width), static_cast<int>(image.height), 3,
                     std::vector<double>(bytes.begin(), bytes.end())};
  const AreaImage out = ScaleArea(in, width, height);

  std::vector<png_byte> result(out.values.size());
  for (std::size_t i = 0; i < result.size(); ++i)
    result[i] = static_cast<png_byte>(std::clamp(std::lround(out.values[i]), 0L, 255L));
  png_image written{};
  written.version = PNG_IMAGE_VERSION;
  written.width = static_cast<png_uint_32>(width);
  written.height = static_cast<png_uint_32>(height);
  written.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&written, argv[2], 0, result.data(), 0, nullptr)) {
    std::fprintf(stderr, "png-scale: %s: %s\n", argv[2], written.message);
    return 1;
  }
  return 0;
}
