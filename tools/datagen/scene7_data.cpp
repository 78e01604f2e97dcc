// SPDX-License-Identifier: MIT
// Scene 7's files: the six closing slides, shown through scene 1's grey ramp. Five credit slides
// in white pixel lettering, outlined and shadowed, on a bright drifting haze, and a last picture
// to end on: the sun rising over a lake, and the end of the show in bevelled chrome above it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scenes/scene_end.hpp"
#include "tools/datagen/art.hpp"
#include "tools/datagen/lettering.hpp"
#include "tools/datagen/logo.hpp"

namespace {
using namespace art;

constexpr int kWidth = 320, kHeight = 200;
// The lettering of the slides beside the large names (lettering.hpp): small spaced capitals for
// the roles, and a middle size for lines of text.
constexpr FontScale kRoles{.spacing = 3, .space = 6};
constexpr FontScale kLines{.stem = 2, .gap = 1, .bar = 2, .rise = 2, .spacing = 2, .space = 6};

// ---- The credit slides ----------------------------------------------------------------------

// A light haze with one soft diagonal drift of brightness across it and darker corners; each
// slide has its own seed, so the drift never lies in the same place twice.
Plane Haze(std::uint32_t seed) {
  Plane p(kWidth, kHeight);
  const double tilt = 0.35 + 0.1 * (seed % 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double u = x / 80.0, v = y / 80.0;
      const double cloud = 0.5 + 0.5 * Fractal(u, v, 0, 4, seed);
      const double across = ((y - kHeight / 2.0) - tilt * (x - kWidth / 2.0)) / 60.0;
      const double drift = (0.6 + 0.4 * cloud) / (1 + across * across);
      const double dx = (x - kWidth / 2.0) / (kWidth / 2.0),
                   dy = (y - kHeight / 2.0) / (kHeight / 2.0);
      const double vignette = std::clamp(1.0 - 0.3 * (dx * dx + dy * dy), 0.0, 1.0);
      p.At(x, y) = vignette * (0.26 + 0.24 * cloud * cloud + 0.24 * drift);
    }
  }
  return p;
}

// Keeps the larger of the two planes at each pixel.
void Lighten(Plane& dest, const Plane& layer, double strength = 1) {
  for (std::size_t i = 0; i < dest.v.size(); ++i)
    dest.v[i] = std::max(dest.v[i], strength * layer.v[i]);
}

// One centred line of lettering drawn into `into` with its baseline at row y.
void CentredLine(Plane& into, const std::string& text, const FontScale& scale, int y,
                 double value = 1) {
  const TextLine line = PixelText(text, scale);
  DrawText(into, line, (kWidth - line.coverage.width) / 2, y, value);
}

// Letters in front of the haze: a soft shadow two pixels down and to the right, a dark outline,
// then the letters themselves at their own levels.
void Glow(Plane& slide, const Plane& letters, double halo) {
  Plane shadow(kWidth, kHeight);
  for (int y = 2; y < kHeight; ++y)
    for (int x = 2; x < kWidth; ++x) shadow.At(x, y) = letters.At(x - 2, y - 2) > 0 ? 1 : 0;
  BoxBlur(shadow, 1, 1, false);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      double& v = slide.At(x, y);
      v *= 1 - (1 - halo) * shadow.At(x, y);
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = std::clamp(x + dx, 0, kWidth - 1), ny = std::clamp(y + dy, 0, kHeight - 1);
          if (letters.At(nx, ny) > 0) edge = true;
        }
      if (edge) v = std::min(v, 0.03);
    }
  }
  Lighten(slide, letters);
}

// A fine rule that fades out toward both ends.
void Rule(Plane& slide, int y, int halfLength, double value) {
  for (int x = kWidth / 2 - halfLength; x <= kWidth / 2 + halfLength; ++x) {
    const double t = std::abs(x - kWidth / 2) / static_cast<double>(halfLength);
    slide.At(x, y) = std::max(slide.At(x, y), value * (1 - t * t));
  }
}

// A role in small spaced capitals over a rule, and under it the handles that filled it, large.
Plane CreditSlide(const std::string& role, const std::vector<std::string>& handles,
                  std::uint32_t seed) {
  Plane slide = Haze(seed);
  const int lineGap = 36;
  const int block = 30 + lineGap * static_cast<int>(handles.size());
  const int top = (kHeight - block) / 2 + 8;

  Plane role_(kWidth, kHeight);
  CentredLine(role_, role, kRoles, top, 0.9);
  Rule(slide, top + 8, 70, 0.95);

  Plane names(kWidth, kHeight);
  for (std::size_t i = 0; i < handles.size(); ++i)
    CentredLine(names, handles[i], kSlideNameLetters,
                top + 14 + lineGap * static_cast<int>(i + 1) - 8);
  Glow(slide, names, 0.3);
  Glow(slide, role_, 0.5);
  return slide;
}

// The first slide: the demo's name once more, as the credits begin.
Plane NameSlide() {
  Plane slide = Haze(701);
  Plane title(kWidth, kHeight);
  CentredLine(title, "LUMEN DRIFT", kSlideTitleLetters, 100);
  Glow(slide, title, 0.3);
  Rule(slide, 116, 110, 0.95);
  Plane sub(kWidth, kHeight);
  CentredLine(sub, "WAS MADE BY", kRoles, 138, 0.9);
  Glow(slide, sub, 0.5);
  return slide;
}

// What the show is made of, in three quiet lines.
Plane MadeWithSlide() {
  Plane slide = Haze(705);
  Plane heading(kWidth, kHeight);
  CentredLine(heading, "MADE WITH", kRoles, 58, 0.9);
  Glow(slide, heading, 0.5);
  Rule(slide, 66, 70, 0.95);
  Plane lines(kWidth, kHeight);
  const char* said[] = {"INTEGER KERNELS", "A SIX-BIT PALETTE", "SEVENTY FRAMES A SECOND"};
  for (int i = 0; i < 3; ++i) CentredLine(lines, said[i], kLines, 98 + 28 * i);
  Glow(slide, lines, 0.3);
  return slide;
}

// ---- The last picture -----------------------------------------------------------------------

constexpr int kHorizon = 142;

// Height of the far hills above the horizon at column x.
double HillHeight(int x) {
  const double u = x / 70.0;
  return 6 + 16 * (0.5 + 0.5 * Fractal(u, 0.5, 0, 3, 811)) + 5 * Sin(x / 47.0 + 1.1);
}

// The sun rising behind the hills: a bright sky around it, banks of cloud lit from below.
Plane DawnSky() {
  const double sunX = 160, sunY = kHorizon - 30, sunR = 16;
  Plane sky(kWidth, kHeight);
  for (int y = 0; y < kHorizon; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double t = y / static_cast<double>(kHorizon);
      const double dx = (x - sunX) / 120.0, dy = (y - sunY) / 70.0;
      const double near = 1 / (1 + 3 * (dx * dx + dy * dy));
      double v = 0.3 + 0.3 * t * t + 0.4 * near;
      // Clouds in long thin banks, darker above, rimmed with light below.
      const double bank = Fractal(x / 110.0, y / 14.0, 0, 4, 861);
      if (bank > 0.12) v = v * 0.7 + 0.25 * near * (bank < 0.2 ? 2.5 : 1);
      const double sx = x - sunX, sy = y - sunY;
      if (sx * sx + sy * sy < sunR * sunR) v = 1;
      sky.At(x, y) = std::clamp(v, 0.0, 1.0);
    }
  }
  for (int x = 0; x < kWidth; ++x) {
    const double top = kHorizon - HillHeight(x);
    for (int y = 0; y < kHorizon; ++y) {
      const double cover = std::clamp(y - top + 0.5, 0.0, 1.0);
      sky.At(x, y) = sky.At(x, y) * (1 - cover) + 0.08 * cover;
    }
  }
  return sky;
}

// The lake mirrors the sky, rippled and darker, with the sun's path of light across it; "THE
// END" in bevelled chrome stands in the sky, the thanks under it on the water.
Plane LastPicture() {
  Plane p = DawnSky();
  for (int y = kHorizon; y < kHeight; ++y) {
    const double depth = (y - kHorizon + 1) / static_cast<double>(kHeight - kHorizon);
    for (int x = 0; x < kWidth; ++x) {
      const double ripple = (1 + 4 * depth) * Fractal(x / 30.0, y / 3.0, 0, 2, 851) * 3;
      const int sx = std::clamp(static_cast<int>(std::floor(x + ripple + 0.5)), 0, kWidth - 1);
      const int sy = std::clamp(2 * kHorizon - 1 - y, 0, kHorizon - 1);
      // The sun's path: widest near us, broken into glints by the ripples.
      const double spread = 1 - std::abs(x - 160) / (12 + 50 * depth);
      const double glints = 0.5 + 0.5 * Fractal(x / 5.0, y / 1.5, 0, 2, 857);
      const double path = spread > 0 ? 0.55 * spread * glints * glints : 0;
      p.At(x, y) = std::min(1.0, p.At(sx, sy) * (0.75 - 0.2 * depth) + path);
    }
  }
  const TextLine words = PixelText("THE END", kEndLetters);
  Plane mask(kWidth, kHeight);
  const int baseline = 26 + words.coverage.height;
  DrawText(mask, words, (kWidth - words.coverage.width) / 2, baseline);
  const LogoShade logo = ShadeLogo(mask, kEndLook, {{26, words.coverage.height}});
  for (std::size_t i = 0; i < p.v.size(); ++i) {
    if (logo.outline.v[i] > 0) p.v[i] = 0.02;
    if (logo.letters.v[i] > 0) p.v[i] = logo.level.v[i];
  }
  Plane thanks(kWidth, kHeight);
  CentredLine(thanks, "THANK YOU FOR WATCHING", kRoles, 180, 1.0);
  Glow(p, thanks, 0.4);
  return p;
}

void WriteScene7(const DataSet& set) {
  const Plane slides[] = {
      NameSlide(),
      CreditSlide("CODE", {"TAMBERKNOT", "ORISSEL"}, 702),
      CreditSlide("MUSIC", {"QUILLOREN"}, 703),
      CreditSlide("GRAPHICS", {"MIREVANT", "KESTRAWN"}, 704),
      MadeWithSlide(),
      LastPicture(),
  };
  for (std::uint16_t n = 1; n <= kEndPictures; ++n)
    set.Write(EndPictureName(n), ToGrey(slides[n - 1]).pixels);
}

const RegisterData reg("scene7", WriteScene7);
}  // namespace
