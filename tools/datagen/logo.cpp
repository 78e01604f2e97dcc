// SPDX-License-Identifier: MIT
// Bevelled chrome lettering. The rim is the band within the bevel's width of a letter's edge;
// it slopes down toward the edge, facing the way the letter's softened outline falls off, and,
// lit from the upper left, brightens the rims that face the light and darkens the others. The
// softened outline gives a slanted stroke's rim one slope along its whole length where the
// pixel steps of its edge would give every step its own. The face takes a gradient from the
// top of its line to its foot, like a polished surface mirroring sky and ground. Only
// additions, multiplications, divisions and square roots go into a level.
#include "tools/datagen/logo.hpp"

#include <algorithm>
#include <cmath>

namespace art {

LogoShade ShadeLogo(const Plane& mask, const LogoLook& look,
                    const std::vector<std::pair<int, int>>& lines) {
  const int w = mask.width, h = mask.height;
  LogoShade out{Plane(w, h), Plane(w, h), Plane(w, h)};
  const Plane depth = InnerDepth(mask, look.bevel);
  Plane soft(w, h);
  for (std::size_t i = 0; i < mask.v.size(); ++i) soft.v[i] = mask.v[i] > 0.5 ? 1 : 0;
  BoxBlur(soft, 2, 2, false);

  // The outline: blank pixels within `outline` steps of a letter.
  Plane inverse(w, h);
  for (std::size_t i = 0; i < mask.v.size(); ++i) inverse.v[i] = mask.v[i] > 0.5 ? 0 : 1;
  const Plane away = InnerDepth(inverse, look.outline + 1, false);

  // The light, from the upper left and in front.
  const double lx = -0.55, ly = -0.6, lz = 0.58;
  const double flat = lz / std::sqrt(lx * lx + ly * ly + lz * lz);
  for (int y = 0; y < h; ++y) {
    double t = 0.5;
    for (const auto& [top, height] : lines) {
      if (y >= top && y < top + height) t = (y - top) / static_cast<double>(height - 1);
    }
    const double face = Curve(look.face, t);
    for (int x = 0; x < w; ++x) {
      if (mask.At(x, y) <= 0.5) {
        if (away.At(x, y) > 0 && away.At(x, y) <= look.outline) out.outline.At(x, y) = 1;
        continue;
      }
      out.letters.At(x, y) = 1;
      // Across the rim the surface falls by one unit a pixel toward the edge.
      double nx = 0, ny = 0;
      if (depth.At(x, y) < look.bevel) {
        const auto at = [&](int px, int py) {
          return soft.At(std::clamp(px, 0, w - 1), std::clamp(py, 0, h - 1));
        };
        const double gx = at(x + 1, y) - at(x - 1, y), gy = at(x, y + 1) - at(x, y - 1);
        const double g = std::sqrt(gx * gx + gy * gy);
        if (g > 0) {
          nx = -gx / g;
          ny = -gy / g;
        }
      }
      const double nz = 1;
      const double lit = (nx * lx + ny * ly + nz * lz) /
                         std::sqrt((nx * nx + ny * ny + nz * nz) * (lx * lx + ly * ly + lz * lz));
      out.level.At(x, y) = std::clamp(face + look.rimLight * (lit - flat) / (1 - flat), 0.0, 1.0);
    }
  }
  return out;
}

}  // namespace art
