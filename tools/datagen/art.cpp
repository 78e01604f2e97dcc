// SPDX-License-Identifier: MIT
// Colours, palettes, pictures, planes and shapes for the generated data set.
#include "tools/datagen/art.hpp"

#include <algorithm>
#include <cmath>

namespace art {

// Does the drawing arithmetic of the data set in doubles and rounds late. Colours stay real-valued
// until Palette::Set stores them as whole components, so Get and Nearest see the rounded values.
// Gradient and Curve share one interpolation template, and Ramp passes gradient samples on to Set.
// Planes are blurred and normalised in place before ToGrey turns them into bytes. The distance
// functions yield lengths that Coverage turns into edge weights. Nothing here keeps state between
// calls.
Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Colour operator*(Colour a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Colour Mix(Colour a, Colour b, double t) { return a * (1 - t) + b * t; }

namespace {
// Needs at least one point, in ascending order of `at`. Two points may share a position to make a
// hard step: t equal to it gives the first one's value, and the zero-width segment between them is
// never divided by.
template <typename Point, typename Value>
Value Piecewise(const std::vector<Point>& points, double t, Value Point::*value) {
  if (t <= points.front().at) return points.front().*value;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (t <= points[i].at) {
      const double k = (t - points[i - 1].at) / (points[i].at - points[i - 1].at);
      return points[i - 1].*value * (1 - k) + points[i].*value * k;
    }
  }
  return points.back().*value;
}
}  // namespace

Colour Gradient(const std::vector<Stop>& stops, double t) {
  return Piecewise(stops, t, &Stop::colour);
}

double Curve(const std::vector<Knot>& knots, double t) { return Piecewise(knots, t, &Knot::value); }

namespace {
std::uint8_t SixBit(double c) {
  // Clamps while the value is still a long, since narrowing first would turn 256 into 0.
  return static_cast<std::uint8_t>(std::clamp(std::lround(c), 0L, 63L));
}
}  // namespace

void Palette::Set(int index, Colour c) { entries[index] = {SixBit(c.r), SixBit(c.g), SixBit(c.b)}; }

Colour Palette::Get(int index) const {
  const auto& e = entries[index];
  return {static_cast<double>(e[0]), static_cast<double>(e[1]), static_cast<double>(e[2])};
}

void Palette::Ramp(int first, int count, const std::vector<Stop>& stops) {
  for (int i = 0; i < count; ++i) {
    // Dividing by count - 1 puts the last entry exactly on t = 1; a single entry takes t = 0.
    Set(first + i, Gradient(stops, count > 1 ? static_cast<double>(i) / (count - 1) : 0));
  }
}

std::uint8_t Palette::Nearest(Colour c, int first, int last) const {
  int best = first;
  double bestDistance = 1e300;
  for (int i = first; i <= last; ++i) {
    const Colour e = Get(i);
    const double d =
        (e.r - c.r) * (e.r - c.r) + (e.g - c.g) * (e.g - c.g) + (e.b - c.b) * (e.b - c.b);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

Bytes Palette::FileBytes() const {
  Bytes out;
  out.reserve(768);
  for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}

Palette GreyPalette() {
  Palette p;
  for (int k = 0; k < 256; ++k) {
    const double g = 63.0 * k / 255.0;
    p.Set(k, {g, g, g});
  }
  return p;
}

Plane::Plane(int w, int h, double fill)
    : width(w), height(h), v(static_cast<std::size_t>(w) * h, fill) {}

double Plane::Wrapped(int x, int y) const {
  // The remainder keeps the sign of x, hence the correction below: at width 8, x = -1 stays -1 and
  // becomes 7.
  x %= width;
  y %= height;
  return At(x < 0 ? x + width : x, y < 0 ? y + height : y);
}

namespace {
// One running-sum pass along every line of `count` samples spaced `step` apart.
void BlurLines(std::vector<double>& v, int lines, int lineStride, int count, int step, int radius,
               bool wrap) {
  // The line is copied because results overwrite the plane while later windows still need the
  // original samples.
  std::vector<double> line(count);
  const double norm = 1.0 / (2 * radius + 1);
  for (int l = 0; l < lines; ++l) {
    double* base = v.data() + static_cast<std::size_t>(l) * lineStride;
    for (int i = 0; i < count; ++i) line[i] = base[static_cast<std::size_t>(i) * step];
    auto sample = [&](int i) {
      if (wrap) return line[((i % count) + count) % count];
      return line[std::clamp(i, 0, count - 1)];
    };
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += sample(i);
    for (int i = 0; i < count; ++i) {
      base[static_cast<std::size_t>(i) * step] = sum * norm;
      // Slides the window from i to i + 1, so the cost per sample doesn't grow with the radius. At
      // radius 1 and i = 4, sample 6 enters and sample 3 leaves.
      sum += sample(i + radius + 1) - sample(i - radius);
    }
  }
}
}  // namespace

void BoxBlur(Plane& p, int radius, int passes, bool wrap) {
  if (radius <= 0) return;
  for (int pass = 0; pass < passes; ++pass) {
    BlurLines(p.v, p.height, p.width, p.width, 1, radius, wrap);
    // Columns: lines start one sample apart and step by a whole row. Following the row pass, this
    // averages over a square.
    BlurLines(p.v, p.width, 1, p.height, p.width, radius, wrap);
  }
}

void Normalise(Plane& p, double lo, double hi) {
  const auto [mn, mx] = std::minmax_element(p.v.begin(), p.v.end());
  // Copied out first, as mn and mx point into the samples the loop rewrites. The plane must not be
  // empty; a flat one becomes lo throughout.
  const double a = *mn, range = *mx - *mn;
  for (double& x : p.v) x = range > 0 ? lo + (x - a) / range * (hi - lo) : lo;
}

Picture::Picture(int w, int h, std::uint8_t fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

Picture ToGrey(const Plane& p) {
  Picture out(p.width, p.height);
  for (std::size_t i = 0; i < p.v.size(); ++i) {
    out.pixels[i] = static_cast<std::uint8_t>(std::clamp(std::lround(p.v[i] * 255), 0L, 255L));
  }
  return out;
}

double CircleDistance(Point p, Point c, double radius) {
  return std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y)) - radius;
}

double SegmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // Position of p's projection along the segment, held to its ends; a segment of zero length
  // counts as the point a.
  const double t =
      len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

double PolygonDistance(Point p, std::span<const Point> corners) {
  double d = 1e300;
  bool inside = false;
  // j trails i and starts at the last corner, so the closing edge is included.
  for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const Point a = corners[j], b = corners[i];
    d = std::min(d, SegmentDistance(p, a, b));
    // Even-odd crossing test along a ray to the right of p.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
      inside = !inside;
    }
  }
  return inside ? -d : d;
}

double Coverage(double d) { return std::clamp(0.5 - d, 0.0, 1.0); }

Point Rotate(Point p, Point c, double angle) {
  const double s = Sin(angle), co = Cos(angle);
  const double x = p.x - c.x, y = p.y - c.y;
  return {c.x + x * co - y * s, c.y + x * s + y * co};
}

Vec3 Normalised(Vec3 v) {
  // v must have a length above zero, as it is the divisor.
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / n, v.y / n, v.z / n};
}

double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace art
