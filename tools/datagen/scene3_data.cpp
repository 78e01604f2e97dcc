// SPDX-License-Identifier: MIT
// Scene 3's files: the palette, a mosaic of glass pebbles to be seen through the rippled pane,
// a sun and a glass ring that sway over it, the translucency table and six captions.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "scenes/scene_glass.hpp"
#include "tools/datagen/art.hpp"
#include "tools/datagen/captions.hpp"

namespace {
using namespace art;

// ---- The palette ----------------------------------------------------------------------------
// Four hues of glass for the mosaic, 48 shades each from the dark of the leading to a bright
// tint; then the sun's warm ramp and the ring's cool one. Entry 255 stays white (the pictures'
// transparent colour, never drawn by them).
constexpr int kHues = 4, kShades = 48;
constexpr int kSunFirst = 192, kSunCount = 31;
constexpr int kRingFirst = 223, kRingCount = 32;

const std::array<std::vector<Stop>, kHues> kGlassHues = {{
    {{0.0, {1, 2, 4}}, {0.45, {4, 20, 28}}, {0.8, {14, 44, 50}}, {1.0, {44, 62, 63}}},  // sea
    {{0.0, {2, 1, 4}}, {0.45, {16, 8, 32}}, {0.8, {36, 24, 56}}, {1.0, {56, 50, 63}}},  // violet
    {{0.0, {3, 2, 1}}, {0.45, {30, 17, 4}}, {0.8, {54, 38, 12}}, {1.0, {63, 60, 42}}},  // amber
    {{0.0, {3, 1, 2}}, {0.45, {30, 6, 14}}, {0.8, {54, 24, 34}}, {1.0, {63, 52, 56}}},  // rose
}};
const std::vector<Stop> kSunRamp = {
    {0.0, {22, 4, 0}}, {0.4, {50, 18, 2}}, {0.75, {62, 44, 10}}, {1.0, {63, 63, 44}}};
const std::vector<Stop> kRingRamp = {
    {0.0, {2, 4, 10}}, {0.4, {12, 22, 36}}, {0.75, {34, 46, 58}}, {1.0, {63, 63, 63}}};

Palette GlassPalette() {
  Palette p;
  for (int h = 0; h < kHues; ++h) p.Ramp(h * kShades, kShades, kGlassHues[h]);
  p.Ramp(kSunFirst, kSunCount, kSunRamp);
  p.Ramp(kRingFirst, kRingCount, kRingRamp);
  p.Set(255, {63, 63, 63});
  return p;
}

std::uint8_t Shade(int first, int count, double level) {
  return static_cast<std::uint8_t>(first + std::lround(std::clamp(level, 0.0, 1.0) * (count - 1)));
}

// ---- The mosaic -----------------------------------------------------------------------------
// Pebbles of glass set in dark leading: a cell pattern on a jittered grid that wraps around the
// tile, each pebble of one hue, domed toward its middle, lit from the upper left and clouded by
// a little noise. The ripples bend the leading lines, which shows the glass at work.
constexpr int kTile = 256;
constexpr int kGrid = 8;  // pebbles along each side of the tile
constexpr double kCell = kTile / static_cast<double>(kGrid);

Point PebbleCentre(int i, int j) {
  const int wi = ((i % kGrid) + kGrid) % kGrid, wj = ((j % kGrid) + kGrid) % kGrid;
  const std::uint32_t h = Hash(wi, wj, 71);
  const double jx = ((h & 0xFF) / 255.0 - 0.5) * 0.7, jy = (((h >> 8) & 0xFF) / 255.0 - 0.5) * 0.7;
  return {(i + 0.5 + jx) * kCell, (j + 0.5 + jy) * kCell};
}

int PebbleHue(int i, int j) {
  const int wi = ((i % kGrid) + kGrid) % kGrid, wj = ((j % kGrid) + kGrid) % kGrid;
  return static_cast<int>((Hash(wi, wj, 83) >> 5) % kHues);
}

struct Nearest2 {
  double d1 = 1e9, d2 = 1e9;
  int i = 0, j = 0;
  Point centre{};
};

Nearest2 NearestPebbles(Point p) {
  Nearest2 n;
  const int ci = static_cast<int>(std::floor(p.x / kCell)),
            cj = static_cast<int>(std::floor(p.y / kCell));
  for (int j = cj - 2; j <= cj + 2; ++j) {
    for (int i = ci - 2; i <= ci + 2; ++i) {
      const Point c = PebbleCentre(i, j);
      const double d = Hypot(p.x - c.x, p.y - c.y);
      if (d < n.d1) {
        n.d2 = n.d1;
        n.d1 = d;
        n.i = i;
        n.j = j;
        n.centre = c;
      } else if (d < n.d2) {
        n.d2 = d;
      }
    }
  }
  return n;
}

Bytes Mosaic() {
  Picture pic(kTile, kTile);
  for (int y = 0; y < kTile; ++y) {
    for (int x = 0; x < kTile; ++x) {
      const Point p = {x + 0.5, y + 0.5};
      const Nearest2 n = NearestPebbles(p);
      // Half the gap to the next pebble: the distance to the cell's border, near enough.
      const double border = (n.d2 - n.d1) / 2;
      const double lead = std::clamp((border - 1.2) / 1.5, 0.0, 1.0);  // 0 on the leading
      const double reach = std::max(n.d1 + border, 1.0);
      const double r = std::clamp(n.d1 / reach, 0.0, 1.0);
      // The dome: its slope faces the light on the upper-left side of each pebble.
      const double dx = (p.x - n.centre.x) / reach, dy = (p.y - n.centre.y) / reach;
      const double facing = std::clamp(-(dx + dy) * 0.7, -0.6, 0.6);
      const double cloud = 0.5 + 0.5 * Fractal(x / 32.0, y / 32.0, kGrid, 3, 97);
      const double sheen = Pow(std::clamp(1 - Hypot(dx + 0.35, dy + 0.35) / 0.3, 0.0, 1.0), 2);
      double level =
          0.42 + 0.25 * (1 - r * r) + 0.28 * facing + 0.18 * (cloud - 0.5) + 0.35 * sheen;
      level = 0.04 + (level - 0.04) * lead;
      pic.At(x, y) = Shade(PebbleHue(n.i, n.j) * kShades, kShades, level);
    }
  }
  Bytes bytes = pic.pixels;
  bytes.resize(65535);  // the scene repeats the last texel itself
  return bytes;
}

// ---- The swaying pictures -------------------------------------------------------------------
// A small sun behind and a glass ring in front, hung under the caption band: as they sway apart
// and together the sun shows through the ring's hole and its rays stand out around the rim.
// The scene places the ring's top row at 70 + dy and the sun's at 75 - dy, dy from 6 to 9, so
// rows 1..27 of the ring and 11..37 of the sun can meet the band (rows 80..103): they stay
// clear, and the words are never covered.
constexpr int kPicW = kGlassPictureWidth, kPicH = kGlassPictureHeight;
constexpr int kRingClearFirst = 1, kRingClearLast = 27;
constexpr int kSunClearFirst = 11, kSunClearLast = 37;
const Point kRingCentre = {kPicW / 2.0, 41.5};
const Point kSunCentre = {kPicW / 2.0, 45.5};
constexpr double kSunScale = 0.29;  // of the rays' full reach of 26 pixels: rows 38..53

void ClearRows(Picture& pic, int first, int last) {
  for (int y = first; y <= last; ++y)
    for (int x = 0; x < pic.width; ++x) pic.At(x, y) = kGlassPictureKey;
}

Bytes SunPicture() {
  Picture pic(kPicW, kPicH, kGlassPictureKey);
  constexpr int kRays = 12;
  for (int y = 0; y < kPicH; ++y) {
    for (int x = 0; x < kPicW; ++x) {
      const double px = (x + 0.5 - kSunCentre.x) / kSunScale;
      const double py = (y + 0.5 - kSunCentre.y) / kSunScale;
      const double r = Hypot(px, py);
      const double a = Atan2(py, px);
      // A ray is a narrowing wedge; its length alternates between long and short.
      const double wedge = std::abs(std::remainder(a * kRays / (2 * kPi), 1.0));  // 0 on a ray
      const bool longRay = static_cast<int>(std::lround(a * kRays / (2 * kPi) + kRays)) % 2 == 0;
      const double tip = longRay ? 26.0 : 21.5;
      const double rayHalf = 0.45 * (1 - (r - 14) / (tip - 14));
      const bool inDisc = r <= 14.5;
      const bool inRay = r > 12 && r < tip && wedge < rayHalf;
      if (!inDisc && !inRay) continue;
      double level;
      if (inDisc) {
        const double rim = r > 13.3 ? 0.35 : 0;  // a darker edge so the disc reads over glass
        level = 1.0 - 0.55 * (r / 14.5) * (r / 14.5) - rim +
                0.15 * std::clamp(-(px + py) / 14, -1.0, 1.0);
      } else {
        level = 0.75 - 0.5 * (r - 14) / (tip - 14) - (wedge > rayHalf - 0.08 ? 0.25 : 0);
      }
      pic.At(x, y) = Shade(kSunFirst, kSunCount, level);
    }
  }
  ClearRows(pic, kSunClearFirst, kSunClearLast);
  return pic.pixels;
}

Bytes RingPicture() {
  Picture pic(kPicW, kPicH, kGlassPictureKey);
  constexpr double kMiddle = 8.5, kTube = 3.6;   // the ring's centre line and tube radius
  const double lx = -0.5, ly = -0.6, lz = 0.62;  // light from the upper left, in front
  for (int y = 0; y < kPicH; ++y) {
    for (int x = 0; x < kPicW; ++x) {
      const double px = x + 0.5 - kRingCentre.x, py = y + 0.5 - kRingCentre.y;
      const double r = Hypot(px, py);
      const double across = (r - kMiddle) / kTube;  // -1..1 over the tube
      if (std::abs(across) > 1) continue;
      // The tube's normal: outward across the ring, toward the viewer on top.
      const double nz = std::sqrt(1 - across * across);
      const double nx = across * px / std::max(r, 1e-9), ny = across * py / std::max(r, 1e-9);
      const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
      const double hx = lx, hy = ly, hz = lz + 1;
      const double hn = std::sqrt(hx * hx + hy * hy + hz * hz);
      const double shine = Pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / hn), 30);
      double level = 0.12 + 0.6 * diffuse + 0.6 * shine;
      if (std::abs(across) > 0.82) level *= 0.55;  // a dark outline on both edges
      pic.At(x, y) = Shade(kRingFirst, kRingCount, level);
    }
  }
  ClearRows(pic, kRingClearFirst, kRingClearLast);
  return pic.pixels;
}

// ---- Captions -------------------------------------------------------------------------------
// Short words, so that the zoom keeps a good part of them in view while the blur grows.
const std::array<const char*, 6> kSayings = {
    "HELLO", "LIVE!", "70 FPS!", "GREETS!", "LOOK!", "WAIT!",
};

void WriteScene3(const DataSet& set) {
  const Palette palette = GlassPalette();
  set.Write("glas128.col", palette.FileBytes());
  set.Write("glas128.raw", Mosaic());
  set.Write("ryx1.raw", RingPicture());
  set.Write("ryx2.raw", SunPicture());
  set.Write("transgla.tab", TranslucencyTable(palette));
  for (std::size_t k = 0; k < kSayings.size(); ++k)
    set.Write("saying1" + std::to_string(k + 1) + ".raw", CaptionPicture(kSayings[k]));
}

const RegisterData reg("scene3", WriteScene3);
}  // namespace
