// Scene 1's files: the grey ramp, the tileable texture of the warp band and the title picture.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "machine/display.hpp"
#include "tools/datagen/art.hpp"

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
      ridge.At(x, y) = std::pow(std::clamp(1 - 2.4 * std::abs(n), 0.0, 1.0), 5);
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

// The largest em size at which `text` is no wider than `width` pixels. Widths grow almost in
// proportion to the size, so the search starts from the proportional guess.
int FitSize(const std::string& text, const std::string& font, int width) {
  const int probe = 100;
  auto widthAt = [&](int size) { return RenderText(text, font, size).coverage.width; };
  int size = std::max(8, probe * width / widthAt(probe));
  while (size > 8 && widthAt(size) > width) --size;
  while (widthAt(size + 1) <= width) ++size;
  return size;
}

// Tracking that makes `text` as wide as `width` pixels at the given size.
int TrackTo(const std::string& text, const std::string& font, int size, int width) {
  const int natural = RenderText(text, font, size).coverage.width;
  const int gaps = static_cast<int>(text.size()) - 1;
  return gaps > 0 ? std::max(0, (width - natural) / gaps) : 0;
}

// The title in two stacked lines of bevelled, chrome-like capitals with a soft halo, over a
// dim haze, with a rule and a subtitle line beneath. The brightest parts come through the
// scene's subtractive cross-fade first, so the letters' highlights arrive ahead of the rest.
Plane TitlePicture() {
  const std::string bold = "DejaVuSans-Bold.ttf";
  const int size = FitSize("LUMEN", bold, 264);
  const TextLine top = RenderText("LUMEN", bold, size);
  const TextLine bottom =
      RenderText("DRIFT", bold, size, TrackTo("DRIFT", bold, size, top.coverage.width));
  const int capHeight = top.inkBottom - top.inkTop + 1;
  const int gap = 12;
  const int blockTop = 30;
  const int topBaseline = blockTop + (top.baseline - top.inkTop);
  const int bottomBaseline = topBaseline + gap + capHeight;
  const double blockMiddle = (topBaseline + bottomBaseline - capHeight) / 2.0;

  Plane letters(kWidth, kHeight);
  DrawText(letters, top, (kWidth - top.coverage.width) / 2, topBaseline);
  DrawText(letters, bottom, (kWidth - bottom.coverage.width) / 2, bottomBaseline);

  // Relief: the slope of the blurred letter shapes, lit from the upper left.
  Plane relief = letters;
  BoxBlur(relief, 1, 2, false);
  Plane halo = letters;
  BoxBlur(halo, 5, 3, false);

  // Chrome: bright at the top of each line, a dark band below its middle, light again below.
  const std::vector<Knot> chrome = {
      {0.0, 1.0}, {0.45, 0.86}, {0.58, 0.5}, {0.75, 0.72}, {1.0, 0.88}};
  auto lineShade = [&](int y) {
    const int base = y <= topBaseline + 4 ? topBaseline : bottomBaseline;
    const double t = (y - (base - capHeight)) / static_cast<double>(capHeight);
    return Curve(chrome, t);
  };

  Plane p(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double u = x / 64.0, v = y / 64.0;
      const double haze = 0.5 + 0.5 * Fractal(u, v, 0, 4, 53);
      const double band = std::exp(-std::pow((y - blockMiddle) / 46.0, 2));
      double ground = 0.02 + 0.10 * haze * haze + 0.09 * band;

      const int left = std::max(x - 1, 0), right = std::min(x + 1, kWidth - 1);
      const int up = std::max(y - 1, 0), down = std::min(y + 1, kHeight - 1);
      const double gx = relief.At(right, y) - relief.At(left, y);
      const double gy = relief.At(x, down) - relief.At(x, up);
      const double light = std::clamp(-(gx + gy) * 0.9, -0.5, 0.5);  // facing the upper left
      const double face = std::clamp(lineShade(y) + light, 0.0, 1.0);

      ground = std::min(1.0, ground + 0.55 * halo.At(x, y));
      const double c = letters.At(x, y);
      p.At(x, y) = ground * (1 - c) + face * c;
    }
  }

  // A thin rule that fades out toward its ends, and the subtitle under it.
  const int ruleY = bottomBaseline + 14;
  for (int x = 40; x < kWidth - 40; ++x) {
    const double t = (x - 40) / static_cast<double>(kWidth - 81);
    const double k = std::sin(t * 3.14159265358979323846);
    p.At(x, ruleY) = std::max(p.At(x, ruleY), 0.65 * k);
  }
  const TextLine sub = RenderText("SEVEN SCENES OF MOVING LIGHT", "DejaVuSans.ttf", 10, 2);
  Plane subtitle(kWidth, kHeight);
  DrawText(subtitle, sub, (kWidth - sub.coverage.width) / 2, ruleY + 16);
  for (std::size_t i = 0; i < p.v.size(); ++i) p.v[i] = std::max(p.v[i], 0.78 * subtitle.v[i]);
  return p;
}

void WriteScene1(const DataSet& set) {
  set.Write("grey.col", GreyPalette().FileBytes());
  set.Write("trumfx.raw", Texture());
  set.Write("Scr.raw", ToGrey(TitlePicture()).pixels);
}

const RegisterData reg("scene1", WriteScene1);
}  // namespace
