// SPDX-License-Identifier: MIT
#pragma once
// Drawing helpers for the generated data set: 6-bit palettes and colour ramps, 8-bit pictures,
// real-valued planes to compose them in, deterministic noise that can tile, signed-distance
// shapes, and text in the demo's own pixel font. Everything is a plain function of
// its arguments: no clocks, no random devices, so the set comes out the same on every run.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/datagen/dataset.hpp"
#include "tools/datagen/portable_math.hpp"

namespace art {

// ---- Colours and palettes -------------------------------------------------------------------

// A colour on the display's 6-bit scale (0 to 63 per component), kept real-valued while shading.
struct Colour {
  double r = 0, g = 0, b = 0;
};
Colour operator+(Colour a, Colour b);
Colour operator*(Colour a, double k);
Colour Mix(Colour a, Colour b, double t);

// A point on a colour gradient; `at` runs from 0 to 1 along it.
struct Stop {
  double at;
  Colour colour;
};
// Piecewise-linear colour at t, clamped to the first and last stops.
Colour Gradient(const std::vector<Stop>& stops, double t);

// A point on a curve of levels, for shading profiles.
struct Knot {
  double at, value;
};
// Piecewise-linear level at t, clamped to the first and last knots.
double Curve(const std::vector<Knot>& knots, double t);

struct Palette {
  std::array<std::array<std::uint8_t, 3>, 256> entries{};

  // Rounds each component to the nearest integer and clamps it to 0..63.
  void Set(int index, Colour c);
  Colour Get(int index) const;
  // Entries first to first + count - 1 take the gradient sampled evenly from 0 to 1.
  void Ramp(int first, int count, const std::vector<Stop>& stops);
  // The entry of first..last closest to c (squared distance; the lowest index on a tie).
  std::uint8_t Nearest(Colour c, int first, int last) const;
  // The 768-byte palette file.
  Bytes FileBytes() const;
};

// Entry k is grey at round(63 k / 255): black at 0, full white at 255.
Palette GreyPalette();

// ---- Pictures and planes --------------------------------------------------------------------

// A real-valued image: grey levels, coverage or heights, row-major.
struct Plane {
  int width = 0, height = 0;
  std::vector<double> v;

  Plane() = default;
  Plane(int w, int h, double fill = 0);
  double& At(int x, int y) { return v[static_cast<std::size_t>(y) * width + x]; }
  double At(int x, int y) const { return v[static_cast<std::size_t>(y) * width + x]; }
  // Coordinates wrap around both edges.
  double Wrapped(int x, int y) const;
};

// Box blur of the given radius, `passes` times over (three passes look Gaussian). With `wrap`
// the plane is treated as a tile; otherwise the edges are extended.
void BoxBlur(Plane& p, int radius, int passes, bool wrap);
// Linearly maps the plane's smallest value to lo and its largest to hi.
void Normalise(Plane& p, double lo = 0, double hi = 1);

// An 8-bit picture of palette indices or grey levels, row-major.
struct Picture {
  int width = 0, height = 0;
  Bytes pixels;

  Picture(int w, int h, std::uint8_t fill = 0);
  std::uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Rounds value x 255 of every sample to a byte, clamped: 0 to 1 becomes grey levels 0 to 255.
Picture ToGrey(const Plane& p);

// ---- Noise ----------------------------------------------------------------------------------
// Lattice noise over coordinates measured in lattice cells. A period above 0 makes the lattice
// repeat every `period` cells in both directions, so a picture that spans whole periods tiles;
// a period of 0 never repeats.

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed);
// Smoothly interpolated random values at the lattice points: 0 to 1.
double ValueNoise(double x, double y, int period, std::uint32_t seed);
// Gradient noise: random slopes at the lattice points, about -1 to 1, 0 at every lattice point.
double GradientNoise(double x, double y, int period, std::uint32_t seed);
// Octaves of gradient noise, each at twice the frequency (and period) and `gain` times the
// amplitude of the one before; about -1 to 1.
double Fractal(double x, double y, int period, int octaves, std::uint32_t seed, double gain = 0.5);

// ---- Shapes ---------------------------------------------------------------------------------
// Signed distances: negative inside the shape, positive outside, in pixels.

struct Point {
  double x, y;
};
double CircleDistance(Point p, Point centre, double radius);
double SegmentDistance(Point p, Point a, Point b);  // unsigned distance to a line segment
double PolygonDistance(Point p, std::span<const Point> corners);
// Coverage of a pixel whose centre lies at signed distance d from an edge: 1 well inside, 0 well
// outside, a linear ramp one pixel wide across the edge.
double Coverage(double d);
// p turned by `angle` radians about `centre`.
Point Rotate(Point p, Point centre, double angle);

// ---- Vectors, for shading surfaces -----------------------------------------------------------

struct Vec3 {
  double x, y, z;
};
Vec3 Normalised(Vec3 v);
double Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);

// ---- Text -----------------------------------------------------------------------------------
// The demo's own pixel font: capitals, digits and . , ! ' : - ? & on a grid of 5 x 7 modules.

// The sizes of the modules in pixels: the even columns carry the stems and rows 0, 3 and 6 the
// bars, so either can be made heavier than the rest.
struct FontScale {
  int stem = 1, gap = 1;  // widths of the even and the odd module columns
  int bar = 1, rise = 1;  // heights of module rows 0, 3 and 6, and of the others
  int spacing = 1;        // between letters
  int space = 3;          // the width of a blank
  // Diagonals drawn as straight slanted strokes (modules that meet only at a corner joined into
  // one, and the long diagonals of V, W, M, N, ... as their large forms run), for letters large
  // enough that the steps between modules would show.
  bool slanted = false;
};
inline constexpr FontScale kSmallText{};  // the native 5 x 7 letters

// A line of text as coverage (0 or 1). The plane is exactly as wide as the line and as high as
// the letters; `baseline` is the row below the letters and `inkTop`/`inkBottom` bound the rows
// the letters cover.
struct TextLine {
  Plane coverage;
  int baseline = 0;
  int inkTop = 0, inkBottom = 0;
};
// A letter the font lacks ends the generator with a message.
TextLine PixelText(const std::string& text, const FontScale& scale);
int TextWidth(const std::string& text, const FontScale& scale);
int TextHeight(const FontScale& scale);
// Lays `line` into `dest` with its left edge at column x and its baseline at row y, keeping the
// larger of the two values at each pixel (coverage times `value`).
void DrawText(Plane& dest, const TextLine& line, int x, int y, double value = 1);
// The distance of every inked pixel of `mask` (above 0.5) to the nearest blank one, in pixels,
// by whole-number chamfer steps, capped at `cap`; 0 outside. The profile of a bevel. With
// `borderBlank` the plane's border counts as blank too (letters cut off there get their rim);
// without it only blank pixels do (a ring around letters never runs along the border).
Plane InnerDepth(const Plane& mask, int cap, bool borderBlank = true);

}  // namespace art
