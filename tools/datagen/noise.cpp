// SPDX-License-Identifier: MIT
// Deterministic lattice noise: integer hashing only, so the values depend on nothing but the
// coordinates, the period and the seed.
#include <cmath>

#include "tools/datagen/art.hpp"

namespace art {

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h = (h ^ (h >> 12)) * 0x297A2D39u;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  return h ^ (h >> 16);
}

namespace {
struct Cell {
  std::int32_t x0, y0, x1, y1;  // the four lattice corners, already wrapped
  double fx, fy;                // position inside the cell, 0 to 1
};

std::int32_t WrapLattice(std::int64_t i, int period) {
  if (period <= 0) return static_cast<std::int32_t>(i);
  const std::int64_t m = i % period;
  return static_cast<std::int32_t>(m < 0 ? m + period : m);
}

Cell Locate(double x, double y, int period) {
  const double ix = std::floor(x), iy = std::floor(y);
  const auto cx = static_cast<std::int64_t>(ix), cy = static_cast<std::int64_t>(iy);
  return {WrapLattice(cx, period),
          WrapLattice(cy, period),
          WrapLattice(cx + 1, period),
          WrapLattice(cy + 1, period),
          x - ix,
          y - iy};
}

// The quintic ease whose first and second derivatives vanish at the lattice points, so the
// noise has no visible creases along the cell edges.
double Ease(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

double Unit(std::uint32_t h) { return (h >> 8) * (1.0 / 16777216.0); }

// Sixteen evenly spread unit slopes, one of which each lattice point takes.
struct Directions {
  Point d[16];
  Directions() {
    for (int i = 0; i < 16; ++i) {
      const double a = (i + 0.5) * (2 * 3.14159265358979323846 / 16);
      d[i] = {Cos(a), Sin(a)};
    }
  }
};
const Directions kDirections;

// The slope of a lattice point times the offset from it.
double Slope(std::uint32_t h, double dx, double dy) {
  const Point& g = kDirections.d[h >> 28];
  return g.x * dx + g.y * dy;
}
}  // namespace

double ValueNoise(double x, double y, int period, std::uint32_t seed) {
  const Cell c = Locate(x, y, period);
  const double sx = Ease(c.fx), sy = Ease(c.fy);
  const double top = Lerp(Unit(Hash(c.x0, c.y0, seed)), Unit(Hash(c.x1, c.y0, seed)), sx);
  const double bottom = Lerp(Unit(Hash(c.x0, c.y1, seed)), Unit(Hash(c.x1, c.y1, seed)), sx);
  return Lerp(top, bottom, sy);
}

double GradientNoise(double x, double y, int period, std::uint32_t seed) {
  const Cell c = Locate(x, y, period);
  const double sx = Ease(c.fx), sy = Ease(c.fy);
  const double n00 = Slope(Hash(c.x0, c.y0, seed), c.fx, c.fy);
  const double n10 = Slope(Hash(c.x1, c.y0, seed), c.fx - 1, c.fy);
  const double n01 = Slope(Hash(c.x0, c.y1, seed), c.fx, c.fy - 1);
  const double n11 = Slope(Hash(c.x1, c.y1, seed), c.fx - 1, c.fy - 1);
  // The largest possible magnitude of two-dimensional gradient noise is sqrt(1/2).
  return Lerp(Lerp(n00, n10, sx), Lerp(n01, n11, sx), sy) * 1.41421356237309504880;
}

double Fractal(double x, double y, int period, int octaves, std::uint32_t seed, double gain) {
  double sum = 0, amplitude = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * GradientNoise(x, y, period, seed + 101u * o);
    total += amplitude;
    amplitude *= gain;
    x *= 2;
    y *= 2;
    period *= 2;
  }
  return sum / total;
}

}  // namespace art
