// SPDX-License-Identifier: MIT
// Scene 2's files: the two-light palette and the eleven pictures of the swinging emblem.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "scenes/scene_mix.hpp"
#include "tools/datagen/art.hpp"

namespace {
using namespace art;

// ---- The palette ----------------------------------------------------------------------------

// Colours 0 to 127 carry two light levels at once, 16 x L1 + L2. Light 1 is a warm lamp in
// eight steps, light 2 a cool one in sixteen; where the pools overlap they add up, clamped.
const std::vector<Stop> kWarmLight = {
    {0.0, {0, 0, 0}}, {0.35, {16, 3, 1}}, {0.7, {44, 17, 3}}, {1.0, {63, 42, 14}}};
const std::vector<Stop> kCoolLight = {
    {0.0, {0, 0, 0}}, {0.35, {1, 5, 17}}, {0.7, {4, 24, 46}}, {1.0, {20, 48, 63}}};

// The emblem's three materials, each a ramp from its deepest shadow to its highlight.
struct Material {
  int first, count;
  std::vector<Stop> ramp;
};
const Material kSteel = {
    128, 42, {{0.0, {2, 2, 4}}, {0.4, {18, 20, 26}}, {0.75, {40, 43, 50}}, {1.0, {63, 63, 63}}}};
const Material kGold = {
    170, 42, {{0.0, {4, 2, 0}}, {0.4, {30, 17, 3}}, {0.75, {54, 40, 12}}, {1.0, {63, 61, 44}}}};
const Material kRose = {
    212, 43, {{0.0, {5, 0, 6}}, {0.4, {32, 5, 28}}, {0.75, {58, 22, 48}}, {1.0, {63, 54, 63}}}};

Palette MixPalette() {
  Palette p;
  for (int l1 = 0; l1 < 8; ++l1) {
    for (int l2 = 0; l2 < 16; ++l2) {
      p.Set(16 * l1 + l2, Gradient(kWarmLight, l1 / 7.0) + Gradient(kCoolLight, l2 / 15.0));
    }
  }
  for (const Material* m : {&kSteel, &kGold, &kRose}) p.Ramp(m->first, m->count, m->ramp);
  return p;
}

// ---- The emblem -----------------------------------------------------------------------------
// A steel ring with gold studs and two arrowhead wings, around a faceted gold star with a rose
// gem at its heart. Over one loop of the animation the star turns by one point and the studs
// by one stud the other way, and the gem swells and glows once, so the last picture leads
// back into the first.

// Size, count and animation order come from the scene itself.
constexpr int kSpriteWidth = kMixSpriteWidth, kSpriteHeight = kMixSpriteHeight;
constexpr int kPictures = kMixSpriteCount;
constexpr std::uint8_t kClear = 255;

// Screen y grows downward; the light comes from the upper left, in front.
const Vec3 kLight = Normalised({-0.55, -0.65, 0.75});
const Vec3 kHalfway = Normalised({kLight.x, kLight.y, kLight.z + 1});

// x to a whole power, by squaring.
double Power(double x, int n) {
  double result = 1;
  for (; n > 0; n >>= 1, x *= x) {
    if (n & 1) result *= x;
  }
  return result;
}

// Shade 0 to 1 of a surface with normal n: a little ambient, diffuse and a tight highlight.
double Lit(Vec3 n, int shininess = 24) {
  const double diffuse = std::max(0.0, Dot(n, kLight));
  const double highlight = Power(std::max(0.0, Dot(n, kHalfway)), shininess);
  return std::clamp(0.12 + 0.62 * diffuse + 0.5 * highlight, 0.0, 1.0);
}

// Darkens a part toward its own outline so that every piece is drawn with an engraved edge.
double Edge(double distance) { return 0.3 + 0.7 * std::clamp(-distance / 1.6, 0.0, 1.0); }

// What one point of the emblem shows: `part` names the piece (0 for none), so that pixels
// whose neighbours all show the same piece need no more than one sample.
struct Sample {
  int part = 0;
  Colour colour;
};
enum Part { kNone, kGem, kStud, kRing, kWing, kFacet };  // kFacet + i for facet i of the star

Sample Paint(int part, const Material& m, double shade) { return {part, Gradient(m.ramp, shade)}; }

const Point kCentre = {kSpriteWidth / 2.0, kSpriteHeight / 2.0};
constexpr double kRingInner = 40, kRingOuter = 49.5, kStudRadius = 3.1;
constexpr double kRingMiddle = (kRingInner + kRingOuter) / 2;
constexpr double kStarTip = 35, kStarValley = 14, kStarHeight = 12;
constexpr double kReach = 66;  // nothing of the emblem lies farther from its centre

// Everything about one picture that does not change from pixel to pixel.
struct Emblem {
  double pulse;                        // 0 to 1 and back over the loop
  double starSpin;                     // the star's turn, one point per loop
  double studSpin;                     // the studs' turn, one stud per loop the other way
  std::array<Point, 6> tips, valleys;  // valley i lies between tips i and i + 1
  std::array<Vec3, 12> facets;         // the normals of the two facets of every point
  std::array<Point, 12> studs;
  std::array<std::array<Point, 4>, 2> wings;
};

Emblem MakeEmblem(double phase) {
  Emblem e;
  e.pulse = 0.5 - 0.5 * Cos(2 * kPi * phase);
  e.starSpin = phase * 2 * kPi / 6;
  e.studSpin = -phase * 2 * kPi / 12;
  auto polar = [](double r, double a) {
    return Point{kCentre.x + r * Cos(a), kCentre.y + r * Sin(a)};
  };
  for (int i = 0; i < 6; ++i) {
    e.tips[i] = polar(kStarTip, e.starSpin + i * kPi / 3);
    e.valleys[i] = polar(kStarValley, e.starSpin + (2 * i + 1) * kPi / 6);
  }
  for (int i = 0; i < 12; ++i) e.studs[i] = polar(kRingMiddle, e.studSpin + i * kPi / 6);
  // Each facet is the plane through the raised centre, a tip and the valley beside it.
  for (int i = 0; i < 12; ++i) {
    const Point t = e.tips[i / 2], v = e.valleys[i % 2 == 0 ? (i / 2 + 5) % 6 : i / 2];
    const Vec3 toTip = {t.x - kCentre.x, t.y - kCentre.y, -kStarHeight};
    const Vec3 toValley = {v.x - kCentre.x, v.y - kCentre.y, -kStarHeight};
    Vec3 n = Normalised(Cross(toTip, toValley));
    e.facets[i] = n.z < 0 ? Vec3{-n.x, -n.y, -n.z} : n;
  }
  for (int w = 0; w < 2; ++w) {
    const double side = w == 0 ? -1 : 1;
    const double tip = kCentre.x + side * 64.5, base = kCentre.x + side * 40;
    const double notch = kCentre.x + side * 53;
    e.wings[w] = {Point{base, kCentre.y - 24}, Point{tip, kCentre.y}, Point{base, kCentre.y + 24},
                  Point{notch, kCentre.y}};
  }
  return e;
}

Vec3 SphereNormal(double x, double y) {
  return {x, y, std::sqrt(std::max(0.0, 1 - x * x - y * y))};
}

Sample EmblemAt(const Emblem& e, Point p) {
  const double dx = p.x - kCentre.x, dy = p.y - kCentre.y;
  const double rho = std::sqrt(dx * dx + dy * dy);
  const bool onStar = rho<kStarTip + 1, onRing = rho> kRingInner - 1 && rho < kRingOuter + 1;
  const double theta = onStar || onRing ? Atan2(dy, dx) : 0;

  // The gem: a sphere that swells and brightens once per loop.
  const double gemRadius = 8.5 + 2.5 * e.pulse;
  if (rho < gemRadius) {
    const double glow = 0.25 + 0.35 * e.pulse;
    const double shade =
        std::clamp(glow + 0.7 * Lit(SphereNormal(dx / gemRadius, dy / gemRadius), 40), 0.0, 1.0);
    return Paint(kGem, kRose, shade * Edge(rho - gemRadius));
  }

  // The star: six points of two facets each, every facet a plane from the raised centre down
  // to a tip and a valley.
  if (onStar) {
    // The point whose ridge is nearest, and the side of the ridge: that names the facet and
    // the one edge of the star that bounds it.
    const double local = theta - e.starSpin;
    const double k = std::round(local / (kPi / 3));
    const double offset = local - k * kPi / 3;
    const int point = (static_cast<int>(k) % 6 + 6) % 6;
    const int facet = 2 * point + (offset < 0 ? 0 : 1);
    const Point t = e.tips[point], v = e.valleys[offset < 0 ? (point + 5) % 6 : point];
    // Inside when on the centre's side of the edge from the tip to the valley.
    const double across = (v.x - t.x) * (p.y - t.y) - (v.y - t.y) * (p.x - t.x);
    const double centreSide = (v.x - t.x) * (kCentre.y - t.y) - (v.y - t.y) * (kCentre.x - t.x);
    const double d = SegmentDistance(p, t, v) * (across * centreSide > 0 ? -1 : 1);
    if (d < 0) {
      // The ridge between the two facets of a point catches a thin line of light.
      const double shine = std::abs(Sin(offset)) * rho < 0.8 ? 0.25 : 0.0;
      return Paint(kFacet + facet, kGold, std::min(1.0, Lit(e.facets[facet]) + shine) * Edge(d));
    }
  }

  // The studs ride on the ring and turn against the star.
  if (onRing) {
    const int k = static_cast<int>(std::lround((theta - e.studSpin) / (kPi / 6)));
    const Point stud = e.studs[(k % 12 + 12) % 12];
    const double sx = p.x - stud.x, sy = p.y - stud.y;
    const double sd = std::sqrt(sx * sx + sy * sy) - kStudRadius;
    if (sd < 0) {
      return Paint(kStud, kGold,
                   Lit(SphereNormal(sx / kStudRadius, sy / kStudRadius), 30) * Edge(sd));
    }
    // The ring itself, rounded across its width like a torus.
    const double half = (kRingOuter - kRingInner) / 2;
    const double across = (rho - kRingMiddle) / half;  // -1 inside edge, 1 outside edge
    if (std::abs(across) < 1) {
      const double slope = across / std::sqrt(std::max(0.05, 1 - across * across));
      const Vec3 n = Normalised({slope * dx / rho, slope * dy / rho, 1.4});
      return Paint(kRing, kSteel, Lit(n) * Edge(half * (std::abs(across) - 1)));
    }
  }

  // The wings: arrowheads pointing out of the ring to the left and right, with a lit upper
  // face and a shaded lower one.
  if (rho >= kRingOuter - 2) {
    const int w = dx < 0 ? 0 : 1;
    const double d = PolygonDistance(p, e.wings[w]);
    if (d < 0) {
      const Vec3 n = Normalised({(w == 0 ? -1 : 1) * 0.15, dy < 0 ? -0.6 : 0.6, 1});
      return Paint(kWing, kSteel, Lit(n) * Edge(d));
    }
  }
  return {};
}

// The emblem's phase for each picture: the middle of the steps that show it, as a fraction of
// the loop, so the motion keeps an even pace through the pictures that are shown twice.
std::array<double, kPictures> Phases() {
  std::array<double, kPictures> first{}, last{};
  first.fill(-1);
  for (int step = 0; step < 16; ++step) {
    const int picture = kMixSpriteSequence[step];
    if (first[picture] < 0) first[picture] = step;
    last[picture] = step + 1;
  }
  std::array<double, kPictures> phase{};
  for (int k = 0; k < kPictures; ++k) phase[k] = (first[k] + last[k]) / 2 / 16;
  return phase;
}

// One picture. A pixel on the boundary between two pieces (or a piece and the clear ground)
// takes nine samples: if at least half of them are covered it gets the palette colour nearest
// to the average of the covered ones, otherwise it stays clear. Any other pixel is one piece
// throughout and takes its centre sample.
Bytes SpritePicture(const Palette& palette, double phase, std::vector<std::int16_t>& nearest) {
  const Emblem emblem = MakeEmblem(phase);
  std::vector<Sample> centre(static_cast<std::size_t>(kSpriteWidth) * kSpriteHeight);
  for (int y = 0; y < kSpriteHeight; ++y) {
    for (int x = 0; x < kSpriteWidth; ++x) {
      const Point p = {x + 0.5, y + 0.5};
      if (Hypot(p.x - kCentre.x, p.y - kCentre.y) > kReach) continue;
      centre[static_cast<std::size_t>(y) * kSpriteWidth + x] = EmblemAt(emblem, p);
    }
  }
  auto partAt = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kSpriteWidth || y >= kSpriteHeight) return static_cast<int>(kNone);
    return centre[static_cast<std::size_t>(y) * kSpriteWidth + x].part;
  };

  Picture pic(kSpriteWidth, kSpriteHeight, kClear);
  for (int y = 0; y < kSpriteHeight; ++y) {
    for (int x = 0; x < kSpriteWidth; ++x) {
      const Sample& middle = centre[static_cast<std::size_t>(y) * kSpriteWidth + x];
      bool uniform = true;
      for (int ny = -1; ny <= 1; ++ny) {
        for (int nx = -1; nx <= 1; ++nx) uniform = uniform && partAt(x + nx, y + ny) == middle.part;
      }
      Colour c = middle.colour;
      if (!uniform) {
        Colour sum;
        int covered = 0;
        for (int sy = 0; sy < 3; ++sy) {
          for (int sx = 0; sx < 3; ++sx) {
            const Sample s = EmblemAt(emblem, {x + (sx + 0.5) / 3, y + (sy + 0.5) / 3});
            if (s.part == kNone) continue;
            sum = sum + s.colour;
            ++covered;
          }
        }
        if (covered < 5) continue;
        c = sum * (1.0 / covered);
      } else if (middle.part == kNone) {
        continue;
      }
      const auto key = static_cast<std::size_t>((std::lround(c.r) * 64 + std::lround(c.g)) * 64 +
                                                std::lround(c.b));
      if (nearest[key] < 0) nearest[key] = palette.Nearest(c, 128, 254);
      pic.At(x, y) = static_cast<std::uint8_t>(nearest[key]);
    }
  }
  return pic.pixels;
}

void WriteScene2(const DataSet& set) {
  const Palette palette = MixPalette();
  set.Write("mixdd.col", palette.FileBytes());
  std::vector<std::int16_t> nearest(std::size_t{64} * 64 * 64, -1);
  const auto phases = Phases();
  for (int k = 0; k < kPictures; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "dd%04d.raw", k + 1);
    set.Write(name, SpritePicture(palette, phases[k], nearest));
  }
}

const RegisterData reg("scene2", WriteScene2);
}  // namespace
