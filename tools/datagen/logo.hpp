// SPDX-License-Identifier: MIT
#pragma once
// Logo lettering: pixel-font capitals turned into bevelled, chrome-like blocks with an outline,
// the way a demo's title is drawn. Each appearance of a logo chooses its own look.
#include <vector>

#include "tools/datagen/art.hpp"

namespace art {

struct LogoLook {
  int bevel = 3;           // width of the bevelled rim, pixels
  int outline = 1;         // width of the dark outline around the letters, pixels
  std::vector<Knot> face;  // the flat face's level from the top of a line to its foot
  double rimLight = 0.5;   // how much the rim's slope toward the light adds or takes
};

// The shading of the letters of `mask` (coverage above 0.5), as levels 0 to 1, together with
// where the letters and their outline lie. `lineTop` and `lineHeight` give the rows of each
// pixel's line of text, for the face's gradient.
struct LogoShade {
  Plane level;    // the letters' level; 0 on the outline and outside
  Plane letters;  // 1 on the letters
  Plane outline;  // 1 on the outline ring around them
};
LogoShade ShadeLogo(const Plane& mask, const LogoLook& look,
                    const std::vector<std::pair<int, int>>& lines);

}  // namespace art
