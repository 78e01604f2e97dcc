// SPDX-License-Identifier: MIT
// Scene 1's files: the grey ramp, the tileable texture of the warp band and the title picture.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "machine/display.hpp"
#include "tools/datagen/art.hpp"
#include "tools/datagen/lettering.hpp"
#include "tools/datagen/logo.hpp"

namespace {
using namespace art;

constexpr int kTile = 256;

// Veins of light in a dark, smoky ground: ridged noise whose domain is bent by two other noise
// fields, so the ridges curl like something grown. Every noise has a whole number of periods
// across the tile, so the picture wraps seamlessly in both directions.
Plane VeinTexture() {
  Plane ridge(kTile, kTile), smoke(kTile, kTile);
  const int period = 3;
  const double scale = static_cast<double>(period) / kTile;
  for (int y = 0; y < kTile; ++y) {
    for (int x = 0; x < kTile; ++x) {
      const double u = x * scale, v = y * scale;
      const double qx = Fractal(u, v, period, 3, 11);
      const double qy = Fractal(u + 1.7, v + 9.2, period, 3, 23);
      const double n = Fractal(u + 1.4 * qx, v + 1.4 * qy, period, 4, 37, 0.45);
      ridge.At(x, y) = Pow(std::clamp(1 - 2.4 * std::abs(n), 0.0, 1.0), 5);
      smoke.At(x, y) = 0.5 + 0.5 * Fractal(u + 2 * qy, v + 2 * qx, period, 2, 41);
    }
  }
  // A soft halo around the veins makes them read as light rather than as scratches.
  Plane glow = ridge;
  BoxBlur(glow, 3, 3, true);
  Plane p(kTile, kTile);
  for (std::size_t i = 0; i < p.v.size(); ++i) {
    p.v[i] = 0.8 * ridge.v[i] + 0.9 * glow.v[i] + 0.3 * smoke.v[i];
  }
  Normalise(p);
  return p;
}

Bytes Texture() {
  Bytes bytes = ToGrey(VeinTexture()).pixels;
  bytes.resize(65535);  // the scene sets the last byte of the buffer itself
  return bytes;
}

constexpr int kWidth = kScreenWidth, kHeight = kScreenHeight;

// The title: two stacked lines of bevelled chrome capitals in a dark outline, with a soft glow,
// over a dim haze, a rule and a subtitle in small letters beneath. The brightest parts come
// through the scene's subtractive cross-fade first, so the letters' highlights arrive ahead of
// the rest.

Plane TitlePicture() {
  const TextLine top = PixelText("LUMEN", kTitleLetters);
  // The second line spaced out to the first one's width.
  FontScale spaced = kTitleLetters;
  spaced.spacing += (top.coverage.width - TextWidth("DRIFT", kTitleLetters)) / 4;
  const TextLine bottom = PixelText("DRIFT", spaced);
  const int capHeight = top.coverage.height;
  const int gap = 12;
  const int blockTop = 28;
  const int topBaseline = blockTop + capHeight;
  const int bottomBaseline = topBaseline + gap + capHeight;
  const double blockMiddle = (blockTop + bottomBaseline) / 2.0;

  Plane mask(kWidth, kHeight);
  DrawText(mask, top, (kWidth - top.coverage.width) / 2, topBaseline);
  DrawText(mask, bottom, (kWidth - bottom.coverage.width) / 2, bottomBaseline);
  const LogoShade logo =
      ShadeLogo(mask, kTitleLook, {{blockTop, capHeight}, {topBaseline + gap, capHeight}});
  Plane halo = logo.letters;
  BoxBlur(halo, 5, 3, false);

  Plane p(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double u = x / 64.0, v = y / 64.0;
      const double haze = 0.5 + 0.5 * Fractal(u, v, 0, 4, 53);
      const double across = (y - blockMiddle) / 46.0;
      const double band = 1 / ((1 + across * across) * (1 + across * across));
      double ground = 0.02 + 0.10 * haze * haze + 0.09 * band;
      ground = std::min(1.0, ground + 0.5 * halo.At(x, y));
      if (logo.outline.At(x, y) > 0) ground = 0.01;
      p.At(x, y) = logo.letters.At(x, y) > 0 ? logo.level.At(x, y) : ground;
    }
  }

  // A thin rule that fades out toward its ends, and the subtitle under it.
  const int ruleY = bottomBaseline + 12;
  for (int x = 40; x < kWidth - 40; ++x) {
    const double t = 2 * (x - 40) / static_cast<double>(kWidth - 81) - 1;
    p.At(x, ruleY) = std::max(p.At(x, ruleY), 0.65 * (1 - t * t));
  }
  const FontScale small{.spacing = 2, .space = 4};
  const TextLine sub = PixelText("SEVEN SCENES OF MOVING LIGHT", small);
  Plane subtitle(kWidth, kHeight);
  DrawText(subtitle, sub, (kWidth - sub.coverage.width) / 2, ruleY + 14);
  for (std::size_t i = 0; i < p.v.size(); ++i) p.v[i] = std::max(p.v[i], 0.82 * subtitle.v[i]);
  return p;
}

void WriteScene1(const DataSet& set) {
  set.Write("grey.col", GreyPalette().FileBytes());
  set.Write("trumfx.raw", Texture());
  set.Write("Scr.raw", ToGrey(TitlePicture()).pixels);
}

const RegisterData reg("scene1", WriteScene1);
}  // namespace
