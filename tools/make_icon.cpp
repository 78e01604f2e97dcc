// SPDX-License-Identifier: MIT
// make-icon DATA_DIR OUT_DIR SIZE...: the program's icon, made from the first picture of the
// swinging emblem under its own palette. The transparent colour stays transparent, the emblem is
// centred on a square with a small margin and scaled to each SIZE (alpha-weighted, so the clear
// surround does not darken the edges), and written as OUT_DIR/SIZExSIZE/apps/lumen-drift.png,
// the layout of the hicolor icon theme.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scenes/scene_mix.hpp"
#include "tools/area_scale.hpp"

namespace {
constexpr const char* kPictureFile = "dd0001.raw";
constexpr const char* kPaletteFile = "mixdd.col";
constexpr int kClear = 255;  // the sprite's transparent colour

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "make-icon: %s\n", what.c_str());
  std::exit(1);
}

std::vector<unsigned char> ReadExactly(const std::filesystem::path& path, std::size_t bytes) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), {});
  if (data.size() < bytes)
    Fail("cannot read " + std::to_string(bytes) + " bytes from " + path.string());
  data.resize(bytes);
  return data;
}

// The emblem as premultiplied RGBA in 0..255, on a square of its opaque extent plus a margin.
AreaImage SquareEmblem(const std::vector<unsigned char>& picture,
                       const std::vector<unsigned char>& palette) {
  const int w = kMixSpriteWidth, h = kMixSpriteHeight;
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (picture[y * w + x] != kClear) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) Fail(std::string(kPictureFile) + " holds no opaque pixel");
  const int side = std::max(right - left + 1, bottom - top + 1) * 17 / 16;
  const int x0 = left - (side - (right - left + 1)) / 2, y0 = top - (side - (bottom - top + 1)) / 2;
  AreaImage square{side, side, 4, std::vector<double>(4 * std::size_t(side) * side)};
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int sx = x0 + x, sy = y0 + y;
      if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
      const int index = picture[sy * w + sx];
      if (index == kClear) continue;
      double* out = &square.values[4 * (std::size_t(y) * side + x)];
      // 6-bit palette components to 8 bits, the top bits repeated below.
      for (int k = 0; k < 3; ++k) {
        const int six = palette[3 * index + k] & 63;
        out[k] = (six << 2) | (six >> 4);
      }
      out[3] = 255;
    }
  return square;
}

void WriteIcon(const AreaImage& square, int size, const std::filesystem::path& outDir) {
  const AreaImage scaled = ScaleArea(square, size, size);
  std::vector<png_byte> rgba(scaled.values.size());
  for (std::size_t p = 0; p < rgba.size(); p += 4) {
    const double alpha = scaled.values[p + 3];
    for (int k = 0; k < 3; ++k) {
      const double straight = alpha > 0 ? scaled.values[p + k] * 255.0 / alpha : 0.0;
      rgba[p + k] = static_cast<png_byte>(std::clamp(std::lround(straight), 0L, 255L));
    }
    rgba[p + 3] = static_cast<png_byte>(std::clamp(std::lround(alpha), 0L, 255L));
  }
  const std::string dims = std::to_string(size) + "x" + std::to_string(size);
  const auto dir = outDir / dims / "apps";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) Fail("cannot create " + dir.string() + ": " + ec.message());
  const std::string path = (dir / "lumen-drift.png").string();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
    Fail(path + ": " + image.message);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make-icon DATA_DIR OUT_DIR SIZE...\n");
    return 2;
  }
  const std::filesystem::path data = argv[1];
  const auto picture =
      ReadExactly(data / kPictureFile, std::size_t(kMixSpriteWidth) * kMixSpriteHeight);
  // The premultiplied form: the clear surround adds nothing to an edge pixel's colour.
  AreaImage square = SquareEmblem(picture, ReadExactly(data / kPaletteFile, 768));
  for (std::size_t p = 0; p < square.values.size(); p += 4)
    for (int k = 0; k < 3; ++k) square.values[p + k] *= square.values[p + 3] / 255.0;
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) Fail(std::string("bad size: ") + argv[i]);
    WriteIcon(square, size, argv[2]);
  }
  return 0;
}
