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

namespace {
struct Image {
  int width = 0, height = 0;
  std::vector<double> rgb;  // row-major, three values a pixel
};

// The weights of source cells 0..from-1 that output cell i of `to` covers.
std::vector<std::vector<std::pair<int, double>>> Spans(int from, int to) {
  std::vector<std::vector<std::pair<int, double>>> spans(to);
  const double scale = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double lo = i * scale, hi = (i + 1) * scale;
    for (int s = static_cast<int>(std::floor(lo)); s < from && s < hi; ++s) {
      const double w = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
      if (w > 0) spans[i].push_back({s, w / scale});
    }
  }
  return spans;
}

Image Scale(const Image& in, int width, int height) {
  const auto xs = Spans(in.width, width), ys = Spans(in.height, height);
  Image across{width, in.height, std::vector<double>(3 * width * in.height)};
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < width; ++x)
      for (const auto& [s, w] : xs[x])
        for (int c = 0; c < 3; ++c)
          across.rgb[3 * (y * width + x) + c] += w * in.rgb[3 * (y * in.width + s) + c];
  Image out{width, height, std::vector<double>(3 * width * height)};
  for (int y = 0; y < height; ++y)
    for (const auto& [s, w] : ys[y])
      for (int i = 0; i < 3 * width; ++i) out.rgb[3 * y * width + i] += w * across.rgb[3 * s * width + i];
  return out;
}
}  // namespace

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
  Image in{static_cast<int>(image.width), static_cast<int>(image.height),
           std::vector<double>(bytes.begin(), bytes.end())};
  const Image out = Scale(in, width, height);

  std::vector<png_byte> result(out.rgb.size());
  for (std::size_t i = 0; i < result.size(); ++i)
    result[i] = static_cast<png_byte>(std::clamp(std::lround(out.rgb[i]), 0L, 255L));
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
