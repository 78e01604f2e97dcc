// SPDX-License-Identifier: MIT
// Bevelled chrome lettering. The rim is the letters' inner distance field: its slope, lit from
// the upper left, brightens the rims that face the light and darkens the others; the face takes
// a gradient from the top of its line to its foot, like a polished surface mirroring sky and
// ground. Only additions, multiplications, divisions and square roots go into a level.
#include "tools/datagen/logo.hpp"

#include <algorithm>
#include <cmath>

namespace art {

LogoShade ShadeLogo(const Plane& mask, const LogoLook& look,
                    const std::vector<std::pair<int, int>>& lines) {
  const int w = mask.width, h = mask.height;
  LogoShade out{Plane(w, h), Plane(w, h), Plane(w, h)};
  const Plane depth = InnerDepth(mask, look.bevel);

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
      const auto d = [&](int px, int py) {
        return px < 0 || py < 0 || px >= w || py >= h ? 0.0 : depth.At(px, py);
      };
      const double gx = (d(x + 1, y) - d(x - 1, y)) / 2, gy = (d(x, y + 1) - d(x, y - 1)) / 2;
      // The surface rises by one unit per pixel across the rim.
      const double nx = -gx, ny = -gy, nz = 1;
      const double lit = (nx * lx + ny * ly + nz * lz) /
                         std::sqrt((nx * nx + ny * ny + nz * nz) * (lx * lx + ly * ly + lz * lz));
      out.level.At(x, y) = std::clamp(face + look.rimLight * (lit - flat) / (1 - flat), 0.0, 1.0);
    }
  }
  return out;
}

}  // namespace art
