// SPDX-License-Identifier: MIT
// Scene 4's files: the tunnel palette, the panelled tunnel texture, the flying crystal, the
// translucency table and the seven captions.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "scenes/scene_tunnel.hpp"
#include "tools/datagen/art.hpp"
#include "tools/datagen/captions.hpp"

namespace {
using namespace art;

// ---- The palette ----------------------------------------------------------------------------
// Four ramps of 64 from black to a highlight: two metals for the tunnel's panels, gold for the
// crystal's ring and ice for the crystal itself. Colour 255 (transparent in the picture) is the
// top of the ice ramp.

constexpr int kSteel = 0, kCopper = 64, kGold = 128, kIce = 192, kRampSize = 64;

const std::vector<Stop> kSteelRamp = {{0.0, {0, 0, 1}},
                                      {0.3, {5, 9, 18}},
                                      {0.6, {15, 26, 40}},
                                      {0.85, {36, 47, 58}},
                                      {1.0, {60, 63, 63}}};
const std::vector<Stop> kCopperRamp = {{0.0, {1, 0, 0}},
                                       {0.3, {18, 6, 3}},
                                       {0.6, {42, 20, 8}},
                                       {0.85, {58, 42, 22}},
                                       {1.0, {63, 62, 52}}};
const std::vector<Stop> kGoldRamp = {
    {0.0, {3, 2, 0}}, {0.4, {30, 18, 3}}, {0.75, {54, 41, 12}}, {1.0, {63, 62, 46}}};
const std::vector<Stop> kIceRamp = {
    {0.0, {0, 2, 6}}, {0.35, {6, 18, 34}}, {0.7, {22, 44, 60}}, {1.0, {63, 63, 63}}};

Palette TunnelPalette() {
  Palette p;
  p.Ramp(kSteel, kRampSize, kSteelRamp);
  p.Ramp(kCopper, kRampSize, kCopperRamp);
  p.Ramp(kGold, kRampSize, kGoldRamp);
  p.Ramp(kIce, kRampSize, kIceRamp);
  return p;
}

// Colour `first` + shade 0..1 on a ramp of 64.
std::uint8_t OnRamp(int first, double shade) {
  return static_cast<std::uint8_t>(first + std::lround(std::clamp(shade, 0.0, 1.0) * 63));
}

// ---- The tunnel texture ---------------------------------------------------------------------
// Columns are angles around the tunnel and rows are depths along it, so the texture is lined
// with panels: 16 around and 8 along, in a checker of steel and copper, so that both the turn
// and the flight show. Each ring of panels begins with a dark groove carrying a lamp per panel;
// the lamps stream past as the viewer flies on. Every feature repeats a whole number of times
// across the tile, so it wraps seamlessly both ways.

constexpr int kTile = 256;
constexpr int kPanelWidth = kTile / 16, kPanelHeight = kTile / 8;
constexpr int kGrooveRows = 4;

double TunnelShade(int u, int v, double grime, bool& copper) {
  const int pu = u / kPanelWidth, pv = v / kPanelHeight;
  const int x = u % kPanelWidth, y = v % kPanelHeight;
  copper = (pu + pv) % 2 == 1;

  if (y < kGrooveRows) {
    // The groove: dark, with an amber lamp in the middle of every panel's width.
    const double cx = (kPanelWidth - 1) / 2.0, cy = (kGrooveRows - 1) / 2.0;
    const double d = Hypot((x - cx) / 3.2, (y - cy) / 1.6);
    const double lamp = std::clamp(1.15 - d, 0.0, 1.0);
    copper = lamp > 0.05 || copper;
    return lamp > 0.05 ? 0.45 + 0.55 * lamp : 0.06 + 0.04 * grime;
  }

  // The plate: a gentle bevel lit from the lamps' side, darker toward its far end.
  const int top = kGrooveRows, bottom = kPanelHeight - 1;
  const double fromTop = y - top, fromBottom = bottom - y;
  const double fromLeft = x, fromRight = kPanelWidth - 1 - x;
  double shade = 0.52 - 0.18 * (y - top) / static_cast<double>(bottom - top);
  if (fromTop < 2) shade += 0.28;
  if (fromBottom < 2) shade -= 0.3;
  if (fromLeft < 1.5) shade += 0.14;
  if (fromRight < 1.5) shade -= 0.22;
  shade += 0.12 * grime;

  // Rivets near the four corners, shaded as small domes.
  for (const double ry : {top + 3.5, bottom - 3.5}) {
    for (const double rx : {3.0, kPanelWidth - 4.0}) {
      const double dx = (x - rx) / 1.8, dy = (y - ry) / 1.8;
      const double r2 = dx * dx + dy * dy;
      if (r2 < 1) shade = 0.35 + 0.55 * std::sqrt(1 - r2) - 0.3 * (dx + dy);
    }
  }
  // A rib down the middle of every plate, catching the light along one side.
  const double mid = (kPanelWidth - 1) / 2.0;
  if (std::abs(x - mid) < 0.6) shade += 0.16;
  if (std::abs(x - mid - 1) < 0.6) shade -= 0.12;
  return shade;
}

Bytes TunnelTexture() {
  Bytes out(static_cast<std::size_t>(kTile) * kTile);
  const int period = 8;
  const double scale = static_cast<double>(period) / kTile;
  for (int v = 0; v < kTile; ++v) {
    for (int u = 0; u < kTile; ++u) {
      const double grime = Fractal(u * scale, v * scale, period, 4, 404);
      bool copper = false;
      const double shade = TunnelShade(u, v, grime, copper);
      out[static_cast<std::size_t>(v) * kTile + u] = OnRamp(copper ? kCopper : kSteel, shade);
    }
  }
  out.resize(65535);  // the scene sets the last texel itself
  return out;
}

// ---- The flying picture ---------------------------------------------------------------------
// A cut crystal seen from above, an octagonal table inside eight sloping crown facets, in a
// tilted golden ring that passes behind it at the top and in front of it at the bottom.

constexpr int kSpriteW = kTunnelSpriteWidth, kSpriteH = kTunnelSpriteHeight;
constexpr std::uint8_t kClear = kTunnelSpriteKey;
constexpr double kCx = kSpriteW / 2.0, kCy = kSpriteH / 2.0;
constexpr double kTableRadius = 13, kGirdleRadius = 30, kCrownHeight = 11;
constexpr double kRingA = 51, kRingB = 15, kRingTilt = -0.22, kRingHalfWidth = 2.4;

const Vec3 kLight = Normalised({-0.5, -0.7, 0.8});
const Vec3 kHalfway = Normalised({kLight.x, kLight.y, kLight.z + 1});

double Lit(Vec3 n, double shininess) {
  const double diffuse = std::max(0.0, Dot(n, kLight));
  const double highlight = Pow(std::max(0.0, Dot(n, kHalfway)), shininess);
  return std::clamp(0.1 + 0.6 * diffuse + 0.55 * highlight, 0.0, 1.0);
}

// The radius of a regular octagon (corners at `radius`, one corner pointing right) in the
// direction theta: the distance to its edge.
double OctagonReach(double radius, double theta) {
  const double sector = kPi / 4;
  const double local = theta - sector * std::floor(theta / sector) - sector / 2;
  return radius * Cos(sector / 2) / Cos(local);
}

struct Sample {
  int ramp = -1;  // -1: nothing there
  double shade = 0;
};

// The ring as a tilted ellipse: how far (in pixels) p lies from its centre line, and whether
// it is on the front half.
Sample RingAt(double x, double y, bool& front) {
  const double c = Cos(kRingTilt), s = Sin(kRingTilt);
  const double lx = c * (x - kCx) + s * (y - kCy);
  const double ly = -s * (x - kCx) + c * (y - kCy);
  const double t = Atan2(ly / kRingB, lx / kRingA);
  // Distance to the ellipse along its normal, approximated by the scaled radial distance.
  const double radial = Hypot(lx / kRingA, ly / kRingB);
  const double gradient =
      Hypot(lx / (kRingA * kRingA), ly / (kRingB * kRingB)) / std::max(radial, 1e-9);
  const double d = (radial - 1) / gradient;
  front = Sin(t) > 0;  // the lower half, nearer the viewer
  if (std::abs(d) > kRingHalfWidth) return {};
  // A round band: its normal turns across its width.
  const double across = d / kRingHalfWidth;
  const Vec3 n = Normalised(
      {across * Cos(t), across * Sin(t) * 0.6, std::sqrt(std::max(0.0, 1 - across * across))});
  return {kGold, Lit(n, 18) * (front ? 1.0 : 0.7)};
}

Sample CrystalAt(double x, double y) {
  const double dx = x - kCx, dy = y - kCy;
  const double rho = Hypot(dx, dy);
  const double theta = Atan2(dy, dx) + 2 * kPi;
  const double girdle = OctagonReach(kGirdleRadius, theta);
  if (rho > girdle) return {};
  const double table = OctagonReach(kTableRadius, theta);
  const double edge = std::min(girdle - rho, std::abs(rho - table));
  const double outline = 0.55 + 0.45 * std::clamp(edge / 1.3, 0.0, 1.0);
  if (rho <= table) {
    // The table: flat, with a soft inner glow so the crystal reads as lit from within.
    const double glow = 0.25 * (1 - rho / table);
    return {kIce, std::clamp(Lit({0, 0, 1}, 30) + glow, 0.0, 1.0) * outline};
  }
  // Crown facet k faces out through the middle of its sector.
  const int k = static_cast<int>(std::floor(theta / (kPi / 4))) % 8;
  const double phi = (k + 0.5) * kPi / 4;
  const double slope = kCrownHeight / ((kGirdleRadius - kTableRadius) * Cos(kPi / 8));
  const Vec3 n = Normalised({Cos(phi) * slope, Sin(phi) * slope, 1});
  // Alternate facets split along their middle into two halves of slightly different tilt.
  const double half = Sin(theta - phi) > 0 ? 0.08 : -0.08;
  const Vec3 m = Normalised({n.x - half * Sin(phi), n.y + half * Cos(phi), n.z});
  return {kIce, Lit(m, 22) * outline};
}

Sample PictureAt(double x, double y) {
  bool front = false;
  const Sample ring = RingAt(x, y, front);
  if (ring.ramp >= 0 && front) return ring;
  const Sample crystal = CrystalAt(x, y);
  if (crystal.ramp >= 0) return crystal;
  return ring;
}

Bytes CrystalPicture() {
  Bytes out(static_cast<std::size_t>(kSpriteW) * kSpriteH, kClear);
  constexpr int kSub = 4;  // 4 x 4 samples a pixel
  for (int py = 0; py < kSpriteH; ++py) {
    for (int px = 0; px < kSpriteW; ++px) {
      std::array<int, 2> hits{};  // gold, ice
      std::array<double, 2> shade{};
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const Sample s = PictureAt(px + (sx + 0.5) / kSub, py + (sy + 0.5) / kSub);
          if (s.ramp < 0) continue;
          const int which = s.ramp == kGold ? 0 : 1;
          ++hits[which];
          shade[which] += s.shade;
        }
      }
      const int total = hits[0] + hits[1];
      if (2 * total < kSub * kSub) continue;  // mostly empty: transparent
      const int which = hits[1] >= hits[0] ? 1 : 0;
      // Colour 255 is the key, so the ice ramp stops one short of its top.
      const std::uint8_t c = OnRamp(which == 0 ? kGold : kIce, shade[which] / hits[which]);
      out[static_cast<std::size_t>(py) * kSpriteW + px] = std::min<std::uint8_t>(c, 254);
    }
  }
  // A dark rim one pixel wide, in the shadow of the material beside it, so the picture stands
  // out from the busy walls behind it.
  Bytes rimmed = out;
  for (int py = 0; py < kSpriteH; ++py) {
    for (int px = 0; px < kSpriteW; ++px) {
      if (out[static_cast<std::size_t>(py) * kSpriteW + px] != kClear) continue;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int x = px + dx, y = py + dy;
        if (x < 0 || y < 0 || x >= kSpriteW || y >= kSpriteH) continue;
        const std::uint8_t n = out[static_cast<std::size_t>(y) * kSpriteW + x];
        if (n == kClear) continue;
        rimmed[static_cast<std::size_t>(py) * kSpriteW + px] =
            static_cast<std::uint8_t>(n >= kIce ? kIce + 2 : kGold + 2);
        break;
      }
    }
  }
  return rimmed;
}

// ---- Captions -------------------------------------------------------------------------------

// Short words, so that the zoom keeps a good part of them in view while the blur grows.
const std::array<const char*, 6> kCaptionTexts = {"GO GO!", "FASTER", "CATCH!",
                                                  "WOW!",   "DIVE!",  "READY?"};
const char* const kClosingText = "MORE!";

void WriteScene4(const DataSet& set) {
  const Palette palette = TunnelPalette();
  set.Write("tun128.col", palette.FileBytes());
  set.Write("tun128.RAW", TunnelTexture());
  set.Write("tunryx.RAW", CrystalPicture());
  set.Write("transtun.tab", TranslucencyTable(palette));
  for (int s = 0; s < 6; ++s)
    set.Write("saying2" + std::to_string(s + 1) + ".raw", CaptionPicture(kCaptionTexts[s]));
  set.Write("saying27.raw", CaptionPicture(kClosingText));
}

const RegisterData reg("scene4", WriteScene4);
}  // namespace
