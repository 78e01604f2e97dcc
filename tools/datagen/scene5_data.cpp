// SPDX-License-Identifier: MIT
// Scenes 5 and 6's files: one palette with 32 cycling colours, a tiling texture of ringed discs,
// the background, the full-screen picture under the morph area, and the six coordinate maps of
// the morph (a plain view and five shapes: a sphere, a swirl, a zoom with a turn, a wave and a
// polar fold). Scene 6 reads the same texture and background.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "machine/display.hpp"
#include "scenes/scene_oma.hpp"
#include "tools/datagen/art.hpp"
#include "tools/datagen/lettering.hpp"
#include "tools/datagen/logo.hpp"

namespace {
using namespace art;

constexpr int kWidth = kScreenWidth, kHeight = kScreenHeight;

// ---- The palette ----------------------------------------------------------------------------
// 0 black; 1..127 the night-sky ground; 128..159 the cycling glow, a closed loop so that every
// rotation of it is as smooth as the first; 160..255 the discs' gold, shadow to highlight.
constexpr int kGroundFirst = 1, kGroundCount = 127;
constexpr int kGlowFirst = 128, kGlowCount = 32;
constexpr int kGoldFirst = 160, kGoldCount = 96;

const std::vector<Stop> kGround = {{0.0, {0, 0, 3}},
                                   {0.3, {3, 4, 16}},
                                   {0.55, {12, 6, 27}},
                                   {0.8, {28, 10, 31}},
                                   {1.0, {46, 24, 34}}};
// Two pulses of light in the loop, a cool one and a warm one, so a turn of the palette sends two
// bands of light along every ring and floor line.
const std::vector<Stop> kGlow = {{0.0, {3, 6, 24}},    {0.12, {6, 34, 54}},  {0.22, {44, 62, 63}},
                                 {0.32, {40, 16, 56}}, {0.5, {4, 4, 22}},    {0.62, {36, 10, 50}},
                                 {0.72, {63, 44, 58}}, {0.82, {30, 40, 60}}, {1.0, {3, 6, 24}}};
const std::vector<Stop> kGold = {{0.0, {3, 1, 0}},
                                 {0.3, {24, 11, 2}},
                                 {0.6, {48, 32, 9}},
                                 {0.85, {62, 54, 30}},
                                 {1.0, {63, 63, 56}}};

art::Palette OmaPalette() {
  art::Palette p;
  p.Set(0, {0, 0, 0});
  p.Ramp(kGroundFirst, kGroundCount, kGround);
  // Sampled at s / 32, not s / 31: entry 159 leads back into entry 128.
  for (int s = 0; s < kGlowCount; ++s) p.Set(kGlowFirst + s, Gradient(kGlow, s / 32.0));
  p.Ramp(kGoldFirst, kGoldCount, kGold);
  return p;
}

std::uint8_t GroundIndex(double level) {
  const double l = std::clamp(level, 0.0, 1.0);
  return static_cast<std::uint8_t>(kGroundFirst + std::lround(l * (kGroundCount - 1)));
}

std::uint8_t GoldIndex(double level) {
  const double l = std::clamp(level, 0.0, 1.0);
  return static_cast<std::uint8_t>(kGoldFirst + std::lround(l * (kGoldCount - 1)));
}

// ---- The texture ----------------------------------------------------------------------------
// Sixteen discs on a 64-texel lattice, so the 256 x 256 tile repeats seamlessly: a domed gold
// core, a band of glow rings whose colours run outward as the palette turns (neighbouring discs
// half a turn apart), and a gold rim. The star-shaped gaps between the discs are texel 0, where
// the background shows through.
constexpr int kTile = 256, kCell = 64;

std::uint8_t DiscTexel(int x, int y) {
  // Disc centres on the multiples of 64, so texel (128, 128), the middle of every map, is one.
  const int sx = (x + kCell / 2) % kTile, sy = (y + kCell / 2) % kTile;
  const int cx = sx / kCell, cy = sy / kCell;
  const double dx = sx % kCell + 0.5 - kCell / 2.0, dy = sy % kCell + 0.5 - kCell / 2.0;
  // A slight wobble of the radius, tiling with the lattice, keeps the discs from looking stamped.
  const double wobble = 1.6 * Fractal(x / 64.0, y / 64.0, 4, 2, 71);
  const double d = Hypot(dx, dy) + wobble;
  const double lx = -0.55, ly = -0.6, lz = 0.58;  // light from the upper left, in front
  if (d < 10) {
    const double s = std::min(d / 10, 1.0);
    const double nz = std::sqrt(1 - s * s);
    const double nx = dx / 10, ny = dy / 10;
    const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
    const double shine = Pow(std::max(0.0, nz * 0.9 + diffuse * 0.1), 24);
    return GoldIndex(0.12 + 0.72 * diffuse + 0.3 * shine);
  }
  if (d < 12) return GoldIndex(0.18);
  if (d < 23) {
    const int phase = ((cx + cy) & 1) * (kGlowCount / 2);
    return static_cast<std::uint8_t>(kGlowFirst +
                                     ((static_cast<int>(std::floor(d * 2)) + phase) & 31));
  }
  if (d < 26.5) {
    // The rim is lit on the side that faces the light.
    const double facing = (dx * lx + dy * ly) / std::max(d, 1.0);
    const double across = 1 - std::abs(d - 24.75) / 1.75;
    return GoldIndex(0.3 + 0.35 * facing + 0.3 * across);
  }
  return 0;
}

std::vector<std::uint8_t> TextureTexels() {
  std::vector<std::uint8_t> t(std::size_t{kTile} * kTile);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) t[y * kTile + x] = DiscTexel(x, y);
  return t;
}

// ---- The background -------------------------------------------------------------------------
// A night sky swirling about the middle of the screen, lit by rings of the cycling colours that
// run outward as the palette turns. It fills the whole screen behind the discs: in scene 6 its
// outer columns stand beside the warped texture, and there the rings carry on.
Picture Background() {
  Picture p(kWidth, kHeight);
  const double cx = 159.5, cy = 99.5;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double rx = x - cx, ry = (y - cy) * 1.2;
      const double r = Hypot(rx, ry);
      const double turn = 2.2 * Exp(-r / 90.0);
      const double c = Cos(turn), s = Sin(turn);
      const double ux = (c * rx - s * ry) / 70.0, uy = (s * rx + c * ry) / 70.0;
      const double cloud = 0.5 + 0.5 * Fractal(ux, uy, 0, 5, 83);
      // The rings: 12 pixels apart, bent a little by the cloud, each a band of glow.
      const double ring = r / 12.0 + 0.8 * (cloud - 0.5);
      const double within = ring - std::floor(ring);
      if (within < 0.3) {
        p.At(x, y) =
            static_cast<std::uint8_t>(kGlowFirst + (static_cast<int>(std::floor(ring * 4)) & 31));
        continue;
      }
      const double glow = Exp(-r / 140.0);
      const double level = 0.14 + 0.55 * cloud * cloud + 0.3 * glow;
      p.At(x, y) = GroundIndex(level * 0.95);
    }
  }
  return p;
}

// ---- The coordinate maps --------------------------------------------------------------------
// Every map takes a pixel of the morph area to texture coordinates. The plain view shows the
// texture at 1.25 times its size, centred on texel (128, 128) at pixel (160, 56); it stays well
// inside 0..255 in both directions, and so do the five shapes, so no coordinate wraps and the
// linear blend between two maps never tears.
struct Texel {
  double u, v;
};
using Shape = std::function<Texel(Texel)>;

constexpr double kCentre = 128, kScale = 0.8;

Texel PlainView(int x, int y) {
  return {kCentre + kScale * (x - 160 + 0.5), kCentre + kScale * (y - 56 + 0.5)};
}

Texel Turned(Texel p, double angle, double zoom) {
  const double dx = p.u - kCentre, dy = p.v - kCentre;
  const double c = Cos(angle), s = Sin(angle);
  return {kCentre + zoom * (c * dx - s * dy), kCentre + zoom * (s * dx + c * dy)};
}

// A glass ball in the middle: two and a half times magnified at its centre, squeezed toward
// its rim, where it meets the plain view again.
Texel Sphere(Texel p) {
  const double radius = 84;
  const double dx = p.u - kCentre, dy = p.v - kCentre;
  const double s = (dx * dx + dy * dy) / (radius * radius);
  if (s >= 1) return p;
  const double k = 1 - 0.6 * (1 - s) * (1 - s);
  return {kCentre + k * dx, kCentre + k * dy};
}

// A whirlpool: the turn is strongest at the centre and dies out at 110 texels.
Texel Swirl(Texel p) {
  const double r = Hypot(p.u - kCentre, p.v - kCentre);
  const double fall = std::max(0.0, 1 - r / 110);
  return Turned(p, 5.5 * fall * fall, 1.0);
}

// Close in and turned by 70 degrees.
Texel ZoomTurn(Texel p) { return Turned(p, 1.2, 0.42); }

// Ripples crossing each other, fading out toward the left and right ends.
Texel Wave(Texel p) {
  const double taper = Sin(kPi * std::clamp(p.u / 256.0, 0.0, 1.0));
  const double a = 17 * taper;
  return {p.u + a * Sin(2 * kPi * p.v / 40.0), p.v + a * Sin(2 * kPi * p.u / 56.0)};
}

// The view folded round the centre: angle across, distance down. The fold at the horizontal
// mirrors the two halves, so the map has no seam.
Texel PolarFold(Texel p) {
  const double dx = p.u - kCentre, dy = p.v - kCentre;
  const double angle = std::abs(Atan2(dy, dx)) / kPi;  // 0..1
  const double r = Hypot(dx, dy);
  return {8 + 240 * angle, 40 + 1.45 * r};
}

std::uint8_t CoordinateByte(double c) {
  return static_cast<std::uint8_t>(std::clamp<long>(std::lround(c), 0, 255));
}

// The whole map as the scene reads it: 2 bytes per pixel (column, row), the first 32000 entries
// in the upper file and the rest in the lower one.
void WriteMap(const DataSet& set, int n, const Shape& shape) {
  Bytes upper, lower;
  for (int y = 0; y < kMorphRows; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Texel t = shape(PlainView(x, y));
      Bytes& out = y * kWidth + x < kMorphUpperEntries ? upper : lower;
      out.push_back(CoordinateByte(t.u));
      out.push_back(CoordinateByte(t.v));
    }
  }
  const std::string stem = "fade" + std::to_string(n);
  set.Write(stem + "_up.raw", upper);
  set.Write(stem + "_dn.raw", lower);
}

// ---- The full-screen picture ----------------------------------------------------------------
// Its top rows are what the first morph frame shows (the plain view over the background, as the
// scene draws it), so the hand-over from the fade-in is seamless. Below lies a scene of its own
// for the whole of the morphs: the demo's name in gold-rimmed letters over a dusk sky, and a
// floor of light running to the horizon, its lines drawn in the cycling colours by depth, so
// that as the palette turns, pulses of light travel along the floor and through the letters.
constexpr int kHorizon = 150;       // the floor's vanishing row
constexpr int kLogoBaseline = 146;  // the row under the letters

// The floor's depth at a row below the horizon, and the grid line colours it takes there.
double FloorDepth(int y) { return 48.0 / (y - kHorizon + 0.5); }

std::uint8_t GlowAt(double phase) {
  return static_cast<std::uint8_t>(kGlowFirst + (static_cast<int>(std::floor(phase)) & 31));
}

void DrawFloorAndSky(Picture& p) {
  for (int y = kMorphRows + 2; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (y < kHorizon) {
        // Dusk: deep at the top, glowing toward the horizon, a few stars.
        const double t = (y - kMorphRows) / static_cast<double>(kHorizon - kMorphRows);
        double level = 0.06 + 0.62 * t * t;
        if ((Hash(x, y, 509) & 511) < 3) level = 0.85;
        p.At(x, y) = GroundIndex(level);
        continue;
      }
      const double z = FloorDepth(y);
      const double wx = (x - 159.5) * z / 40.0;  // floor units across
      // Distances to the nearest grid lines, in pixels on the screen.
      const double across = std::abs(wx - std::floor(wx + 0.5)) * 40.0 / z;
      const double rowsPerUnit = 48.0 / (z * z);
      const double along = std::abs(z - std::floor(z + 0.5)) * rowsPerUnit;
      const double haze = std::clamp(1.3 / z, 0.0, 1.0);
      // Far off the lines crowd together: there the floor melts into the horizon's haze.
      const bool near = z < 9.5;
      if (near && (along < 0.5 || across < 0.55)) {
        // A line: its colour runs with the depth, so the turning palette moves it.
        p.At(x, y) = GlowAt(z * 6 + (along < 0.5 ? 16 : 0));
      } else {
        p.At(x, y) = GroundIndex(0.04 + 0.5 * haze * haze);
      }
    }
  }
}

// The logo: the pixel-font name with a bevelled gold rim, its face striped with the cycling
// colours, in a dark outline; the motto in small letters under the floor's first line.
void DrawLogo(Picture& p) {
  const TextLine title = PixelText("LUMEN DRIFT", kLogoLetters);
  Plane mask(kWidth, kHeight);
  const int left = (kWidth - title.coverage.width) / 2;
  DrawText(mask, title, left, kLogoBaseline);
  const LogoLook look{
      .bevel = 2, .outline = 2, .face = {{0.0, 0.9}, {0.5, 0.6}, {1.0, 0.8}}, .rimLight = 0.6};
  const int top = kLogoBaseline - title.coverage.height;
  const LogoShade logo = ShadeLogo(mask, look, {{top, title.coverage.height}});
  const Plane depth = InnerDepth(mask, 3);
  for (int y = top - 3; y < kLogoBaseline + 3; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (logo.outline.At(x, y) > 0) {
        p.At(x, y) = 0;
      } else if (logo.letters.At(x, y) > 0) {
        if (depth.At(x, y) < 2.5) {
          p.At(x, y) = GoldIndex(logo.level.At(x, y));  // the rim
        } else {
          // Diagonal stripes of the glow, so the light runs across each letter.
          p.At(x, y) = GlowAt((x + 2 * (y - top)) / 3.0);
        }
      }
    }
  }
  const TextLine motto = PixelText("ONE LIGHT, FIVE SHAPES", {.spacing = 2, .space = 5});
  Plane small(kWidth, kHeight);
  DrawText(small, motto, (kWidth - motto.coverage.width) / 2, kHeight - 4);
  for (int y = kHeight - 12; y < kHeight - 2; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (small.At(x, y) > 0.5)
        p.At(x, y) = GoldIndex(0.95);
      else if (y >= kHeight - 12 && (small.At(std::max(x - 1, 0), y) > 0.5 ||
                                     small.At(std::min(x + 1, kWidth - 1), y) > 0.5 ||
                                     small.At(x, std::max(y - 1, 0)) > 0.5 ||
                                     small.At(x, std::min(y + 1, kHeight - 1)) > 0.5))
        p.At(x, y) = 0;
    }
}

Picture FullPicture(const Picture& background, const std::vector<std::uint8_t>& texels) {
  Picture p = background;
  for (int y = 0; y < kMorphRows; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Texel t = PlainView(x, y);
      // The scene's blend with weight 0 keeps 255/256 of the base coordinate, then adds (4, 2).
      const int u = ((CoordinateByte(t.u) * 255) / 256 + 4) & 255;
      const int v = ((CoordinateByte(t.v) * 255) / 256 + 2) & 255;
      const std::uint8_t texel = u == 255 && v == 255 ? 0 : texels[v * kTile + u];
      if (texel != 0) p.At(x, y) = texel;
    }
  }
  DrawFloorAndSky(p);
  // A gold rule under the morph area; the floor runs on to the screen's foot.
  for (int x = 0; x < kWidth; ++x) {
    p.At(x, kMorphRows) = GoldIndex(0.75);
    p.At(x, kMorphRows + 1) = GoldIndex(0.35);
  }
  DrawLogo(p);
  return p;
}

void WriteScene5(const DataSet& set) {
  set.Write("oma128.col", OmaPalette().FileBytes());
  const std::vector<std::uint8_t> texels = TextureTexels();
  // 65535 bytes: the scenes never load the last texel and treat it as transparent.
  set.Write("oma128.RAW", Bytes(texels.begin(), texels.end() - 1));
  const Picture background = Background();
  set.Write("rotate.raw", background.pixels);
  set.Write("rot_oma.RAW", FullPicture(background, texels).pixels);

  WriteMap(set, 1, [](Texel p) { return p; });
  WriteMap(set, 2, Sphere);
  WriteMap(set, 3, Swirl);
  WriteMap(set, 4, ZoomTurn);
  WriteMap(set, 5, Wave);
  WriteMap(set, 6, PolarFold);
}

const RegisterData reg("scene5", WriteScene5);
}  // namespace
