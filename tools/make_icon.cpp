// SPDX-License-Identifier: MIT
// make-icon DATA_DIR OUT_DIR SIZE...: the program's icon, made from the first picture of the
// swinging emblem under its own palette. The transparent colour stays transparent, the emblem is
// centred on a square with a small margin and scaled to each SIZE (alpha-weighted, so the clear
// surround does not darken the edges), and written as OUT_DIR/SIZExSIZE/apps/lumen-drift.png,
// the layout of the hicolor icon theme. At 16, 24 and 32 pixels scaling leaves a blur, so those
// sizes are the emblem drawn by hand, pixel by pixel, in the colours of its own materials.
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

// The inks of the hand-drawn sizes: shades of the emblem's three materials (steel, gold and the
// rose gem) as scene 2's palette holds them, in its 6-bit components; '.' is clear.
struct Ink {
  char key;
  unsigned char r, g, b;
};
constexpr Ink kInks[] = {
    {'K', 2, 2, 4},    {'d', 10, 11, 15}, {'s', 18, 20, 26}, {'m', 31, 33, 40}, {'l', 40, 43, 50},
    {'w', 63, 63, 63}, {'o', 20, 11, 2},  {'g', 37, 24, 6},  {'y', 54, 40, 12}, {'Y', 63, 61, 44},
    {'r', 25, 4, 22},  {'q', 47, 15, 39}, {'p', 63, 54, 63},
};

// The emblem drawn for its size: the star turned to stand on a point, the ring and the studs
// bolder than a scaled copy would keep them, and the light from the top left as in the picture.
// One row of a drawing to a line, so that the source shows the picture.
// clang-format off
constexpr const char* kDrawn16[] = {
    "................",
    "................",
    "......mwwm......",
    "....yw....ly....",
    "...m...Yy...s...",
    "...l...Yy...s...",
    ".ml.yYYYyggo.ss.",
    "wll..YYpqgg..slm",
    "ds...yyqroo...dK",
    ".ds.ygggoooo.dK.",
    "...s...go...d...",
    "...s...go...d...",
    "....yd....dy....",
    "......ddKK......",
    "................",
    "................"};
constexpr const char* kDrawn24[] = {
    "........................",
    "........................",
    "........................",
    ".........wwwlll.........",
    ".......wlyllmmyml.......",
    "......wlsd....smlm......",
    ".....wyd........mym.....",
    "....wld....Yy....mms....",
    "....ls.....Yy.....lm....",
    "...wYd.YYYYYyyyyg.lYd...",
    "..wwg...yYYpqyggg..gsl..",
    ".wwlm...yYppqqgg...lsll.",
    ".sslm...yyqqqrog...lsdd.",
    "..slY...yygrrggo...Ydd..",
    "...lgs.yggggooooo.wgK...",
    "....lm.....go.....ls....",
    "....mmm....go....wmd....",
    ".....mym........wyd.....",
    "......mmll....wwmd......",
    ".......smYgllYgsd.......",
    ".........ddsddK.........",
    "........................",
    "........................",
    "........................"};
constexpr const char* kDrawn32[] = {
    "................................",
    "................................",
    "................................",
    "................................",
    ".............wwwlll.............",
    "..........wwYylmmlYgll..........",
    ".........wlmsdddddgmmlm.........",
    ".......wwlsd.......dsmlms.......",
    ".......wydd..........smym.......",
    "......wldd.....Yy.....smmm......",
    ".....wlsd......Yy......mlms.....",
    ".....wmd......YYyy......mls.....",
    "....wYsd.YYYYYYYyyyyyyg.mlyd....",
    "...wwyo...yYYYYYyyyygg...ygdl...",
    "..wwwld....yyYYppqyggg...lmdll..",
    ".wwwlmd.....yYpppqqg.....lldlll.",
    ".ssslmd.....yyqqqqrg.....lldddd.",
    "..sslls....yyggqrrgggo...wmddd..",
    "...slYg...yyggggooogggo..Yydd...",
    "....lgmd.yggggggoooooooo.wloK...",
    ".....lms......gggo......wld.....",
    ".....mlms......go......wlmK.....",
    "......mmms.....go.....wwmd......",
    ".......mymm..........wwyd.......",
    ".......smmlll......wwlmdK.......",
    ".........smllYlwwwYllmd.........",
    "..........dsygmllmyodK..........",
    ".............dddddK.............",
    "................................",
    "................................",
    "................................",
    "................................"};
// clang-format on

struct DrawnIcon {
  int size;
  const char* const* rows;
};
constexpr DrawnIcon kDrawn[] = {{16, kDrawn16}, {24, kDrawn24}, {32, kDrawn32}};

constexpr const Ink* FindInk(char key) {
  for (const Ink& ink : kInks)
    if (ink.key == key) return &ink;
  return nullptr;
}

// Every drawing square, and every pixel of it clear or one of the inks.
constexpr bool WellDrawn(const DrawnIcon& icon, std::size_t rows) {
  if (rows != std::size_t(icon.size)) return false;
  for (int y = 0; y < icon.size; ++y) {
    int x = 0;
    for (; icon.rows[y][x] != 0; ++x)
      if (icon.rows[y][x] != '.' && FindInk(icon.rows[y][x]) == nullptr) return false;
    if (x != icon.size) return false;
  }
  return true;
}
static_assert(WellDrawn(kDrawn[0], std::size(kDrawn16)) &&
              WellDrawn(kDrawn[1], std::size(kDrawn24)) &&
              WellDrawn(kDrawn[2], std::size(kDrawn32)));

int EightBits(int six) { return (six << 2) | (six >> 4); }  // the top bits repeated below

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
      for (int k = 0; k < 3; ++k) out[k] = EightBits(palette[3 * index + k] & 63);
      out[3] = 255;
    }
  return square;
}

// The emblem scaled down to SIZE, as straight (not premultiplied) RGBA.
std::vector<png_byte> ScaledIcon(const AreaImage& square, int size) {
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
  return rgba;
}

std::vector<png_byte> DrawnPixels(const DrawnIcon& icon) {
  std::vector<png_byte> rgba(4 * std::size_t(icon.size) * icon.size, 0);
  for (int y = 0; y < icon.size; ++y)
    for (int x = 0; x < icon.size; ++x) {
      const Ink* ink = FindInk(icon.rows[y][x]);
      if (ink == nullptr) continue;
      png_byte* out = &rgba[4 * (std::size_t(y) * icon.size + x)];
      out[0] = static_cast<png_byte>(EightBits(ink->r));
      out[1] = static_cast<png_byte>(EightBits(ink->g));
      out[2] = static_cast<png_byte>(EightBits(ink->b));
      out[3] = 255;
    }
  return rgba;
}

void WriteIcon(const std::vector<png_byte>& rgba, int size, const std::filesystem::path& outDir) {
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
    const DrawnIcon* drawn = nullptr;
    for (const DrawnIcon& icon : kDrawn)
      if (icon.size == size) drawn = &icon;
    WriteIcon(drawn ? DrawnPixels(*drawn) : ScaledIcon(square, size), size, argv[2]);
  }
  return 0;
}
