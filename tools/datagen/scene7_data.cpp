// Scene 7's files: the six closing slides, shown through scene 1's grey ramp. Five credit slides
// in light lettering on a dark, drifting haze, and a last picture to rest the eyes on: a night
// lake under curtains of light, with the end of the show written on the water.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scenes/scene_end.hpp"
#include "tools/datagen/art.hpp"

namespace {
using namespace art;

constexpr int kWidth = 320, kHeight = 200;
// The lettering of the slides: large bold names, small spaced capitals for the roles, and a
// middle size for lines of text.
constexpr FontScale kNames{.stem = 3, .gap = 2, .bar = 3, .rise = 2, .spacing = 3, .space = 8};
constexpr FontScale kRoles{.spacing = 3, .space = 6};
constexpr FontScale kLines{.stem = 2, .gap = 1, .bar = 2, .rise = 2, .spacing = 2, .space = 6};
constexpr FontScale kTitle{.stem = 4, .gap = 3, .bar = 4, .rise = 3, .spacing = 4, .space = 10};

// ---- The credit slides ----------------------------------------------------------------------

// A dark haze with one soft diagonal drift of light across it and darker corners; each slide
// has its own seed, so the drift never lies in the same place twice.
Plane Haze(std::uint32_t seed) {
  Plane p(kWidth, kHeight);
  const double tilt = 0.35 + 0.1 * (seed % 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double u = x / 80.0, v = y / 80.0;
      const double cloud = 0.5 + 0.5 * Fractal(u, v, 0, 4, seed);
      const double across = (y - kHeight / 2.0) - tilt * (x - kWidth / 2.0);
      const double drift = std::exp(-std::pow(across / 38.0, 2)) * (0.6 + 0.4 * cloud);
      const double dx = (x - kWidth / 2.0) / (kWidth / 2.0), dy = (y - kHeight / 2.0) / (kHeight / 2.0);
      const double vignette = std::clamp(1.0 - 0.35 * (dx * dx + dy * dy), 0.0, 1.0);
      p.At(x, y) = vignette * (0.015 + 0.07 * cloud * cloud + 0.09 * drift);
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

// Bright letters lift a soft halo off the haze around them.
void Glow(Plane& slide, const Plane& letters, double halo) {
  Plane blur = letters;
  BoxBlur(blur, 4, 3, false);
  for (std::size_t i = 0; i < slide.v.size(); ++i)
    slide.v[i] = std::min(1.0, slide.v[i] + halo * blur.v[i]);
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
  CentredLine(role_, role, kRoles, top, 0.62);
  Rule(slide, top + 8, 70, 0.45);

  Plane names(kWidth, kHeight);
  for (std::size_t i = 0; i < handles.size(); ++i)
    CentredLine(names, handles[i], kNames, top + 14 + lineGap * static_cast<int>(i + 1) - 8);
  Glow(slide, names, 0.45);
  Lighten(slide, role_);
  return slide;
}

// The first slide: the demo's name once more, as the credits begin.
Plane NameSlide() {
  Plane slide = Haze(701);
  Plane title(kWidth, kHeight);
  CentredLine(title, "LUMEN DRIFT", kTitle, 100);
  Glow(slide, title, 0.5);
  Rule(slide, 116, 110, 0.5);
  Plane sub(kWidth, kHeight);
  CentredLine(sub, "WAS MADE BY", kRoles, 138, 0.65);
  Lighten(slide, sub);
  return slide;
}

// What the show is made of, in three quiet lines.
Plane MadeWithSlide() {
  Plane slide = Haze(705);
  Plane heading(kWidth, kHeight);
  CentredLine(heading, "MADE WITH", kRoles, 58, 0.62);
  Lighten(slide, heading);
  Rule(slide, 66, 70, 0.45);
  Plane lines(kWidth, kHeight);
  const char* said[] = {"INTEGER KERNELS", "A SIX-BIT PALETTE", "SEVENTY FRAMES A SECOND"};
  for (int i = 0; i < 3; ++i) CentredLine(lines, said[i], kLines, 98 + 28 * i);
  Glow(slide, lines, 0.35);
  return slide;
}

// ---- The last picture -----------------------------------------------------------------------

constexpr int kHorizon = 142;

// Height of the far hills above the horizon at column x.
double HillHeight(int x) {
  const double u = x / 70.0;
  return 6 + 16 * (0.5 + 0.5 * Fractal(u, 0.5, 0, 3, 811)) + 5 * std::sin(x / 47.0 + 1.1);
}

// Curtains of light: a bright lower hem that wanders across the sky, with rays fading upward
// from it, broken into streaks.
double Curtain(int x, int y, double hemBase, double sway, double phase, double reach,
               std::uint32_t seed) {
  const double hem = hemBase + sway * std::sin(x / 53.0 + phase) +
                     9 * Fractal(x / 90.0, phase, 0, 2, seed);
  const double streaks = 0.55 + 0.45 * ValueNoise(x / 3.2, phase * 7, 0, seed + 1) *
                                    (0.6 + 0.4 * ValueNoise(x / 11.0, phase, 0, seed + 2));
  const double d = y - hem;
  // The hem itself burns brightest; the rays above it fade slowly, the sky below it at once.
  const double rise = d <= 0 ? 0.5 * std::exp(d / reach) + 0.5 * std::exp(-std::pow(d / 5.0, 2))
                             : std::exp(-std::pow(d / 2.5, 2));
  return rise * streaks;
}

// The sky above the horizon, hills included, before any reflection.
Plane NightSky() {
  Plane sky(kWidth, kHeight);
  for (int y = 0; y < kHorizon; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double t = y / static_cast<double>(kHorizon);
      double v = 0.025 + 0.13 * t * t * t;  // the glow of the horizon
      const std::uint32_t h = Hash(x, y, 907);
      if ((h & 1023) < 3) v += (0.25 + 0.5 * ((h >> 10) & 255) / 255.0) * (1 - t);  // stars
      v += 1.1 * Curtain(x, y, 92, 14, 0.7, 42, 821);
      v += 0.3 * Curtain(x, y, 50, 10, 2.9, 22, 831);
      sky.At(x, y) = std::min(v, 1.0);
    }
  }
  BoxBlur(sky, 1, 1, false);  // softens the streaks to something like light
  for (int x = 0; x < kWidth; ++x) {
    const double top = kHorizon - HillHeight(x);
    for (int y = 0; y < kHorizon; ++y) {
      const double cover = std::clamp(y - top + 0.5, 0.0, 1.0);
      sky.At(x, y) = sky.At(x, y) * (1 - cover) + 0.012 * cover;
    }
  }
  return sky;
}

// The lake mirrors the sky, rippled and darker, the rings of the ripples growing toward us.
Plane LastPicture() {
  Plane p = NightSky();
  for (int y = kHorizon; y < kHeight; ++y) {
    const double depth = (y - kHorizon + 1) / static_cast<double>(kHeight - kHorizon);
    for (int x = 0; x < kWidth; ++x) {
      const double ripple = (1 + 4 * depth) * std::sin(y * 1.7 + 3 * Fractal(x / 40.0, y / 6.0, 0, 2, 851));
      const int sx = std::clamp(static_cast<int>(std::lround(x + ripple)), 0, kWidth - 1);
      const int sy = std::clamp(2 * kHorizon - 1 - y, 0, kHorizon - 1);
      const double glint = 0.5 + 0.5 * std::sin(x / 9.0 + y * 2.3);
      p.At(x, y) = p.At(sx, sy) * (0.62 - 0.2 * depth) * (0.85 + 0.15 * glint);
    }
  }
  Plane words(kWidth, kHeight);
  CentredLine(words, "THE END", kNames, 161, 0.85);
  Plane sub(kWidth, kHeight);
  CentredLine(sub, "THANK YOU FOR WATCHING", kRoles, 178, 0.6);
  Glow(p, words, 0.3);
  Lighten(p, sub);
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
  for (std::uint16_t n = 1; n <= kEndPictures; ++n) set.Write(EndPictureName(n), ToGrey(slides[n - 1]).pixels);
}

const RegisterData reg("scene7", WriteScene7);
}  // namespace
