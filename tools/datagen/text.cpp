// SPDX-License-Identifier: MIT
// The demo's own pixel font: capitals, digits and a little punctuation drawn on a grid of five
// columns and seven rows of modules. A scale gives the modules their sizes in pixels, so the same
// letters serve as native 5 x 7 small text, as bold caption capitals and as the blocks of a logo;
// every module's edge falls on a whole pixel, and large letters may join the modules that meet
// only at a corner into slanted strokes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tools/datagen/art.hpp"

namespace art {

namespace {
struct Glyph {
  char c;
  const char* rows[7];  // '#' inked, anything else blank; every row as wide as the glyph
};

// clang-format off
constexpr Glyph kGlyphs[] = {
  {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
  {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
  {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
  {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
  {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
  {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
  {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
  {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
  {'I', {"#", "#", "#", "#", "#", "#", "#"}},
  {'J', {"....#", "....#", "....#", "....#", "#...#", "#...#", ".###."}},
  {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
  {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
  {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
  {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
  {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
  {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
  {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
  {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
  {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
  {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
  {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
  {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
  {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
  {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
  {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
  {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
  {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
  {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
  {'2', {".###.", "#...#", "....#", "..##.", ".#...", "#....", "#####"}},
  {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
  {'4', {"#...#", "#...#", "#...#", "#####", "....#", "....#", "....#"}},
  {'5', {"#####", "#....", "#....", "####.", "....#", "....#", "####."}},
  {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
  {'7', {"#####", "....#", "...#.", "..#..", "..#..", "..#..", "..#.."}},
  {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
  {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
  {'.', {".", ".", ".", ".", ".", ".", "#"}},
  {',', {".", ".", ".", ".", ".", "#", "#"}},
  {'!', {"#", "#", "#", "#", "#", ".", "#"}},
  {'\'', {"#", "#", ".", ".", ".", ".", "."}},
  {':', {".", ".", "#", ".", ".", "#", "."}},
  {'-', {"...", "...", "...", "###", "...", "...", "..."}},
  {'?', {".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."}},
  {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
};
// clang-format on

[[noreturn]] void Fail(char c) {
  std::fprintf(stderr, "make-data: the pixel font has no letter '%c'\n", c);
  std::exit(1);
}

const Glyph& GlyphOf(char c) {
  const auto* g = std::find_if(std::begin(kGlyphs), std::end(kGlyphs),
                               [&](const Glyph& glyph) { return glyph.c == c; });
  if (g == std::end(kGlyphs)) Fail(c);
  return *g;
}

int Columns(const Glyph& g) { return static_cast<int>(std::string_view(g.rows[0]).size()); }

// Pixel sizes of one module column and row.
int ColumnWidth(const FontScale& s, int column) { return column % 2 == 0 ? s.stem : s.gap; }
int RowHeight(const FontScale& s, int row) { return row % 3 == 0 ? s.bar : s.rise; }

int GlyphWidth(const Glyph& g, const FontScale& s) {
  int w = 0;
  for (int c = 0; c < Columns(g); ++c) w += ColumnWidth(s, c);
  return w;
}

// A module's pixels: [x0, x1) x [y0, y1).
struct Box {
  int x0, y0, x1, y1;
};

// Inks every pixel whose centre lies in the convex hull of modules that follow one another
// corner to corner, which fills the notches between them into one slanted band. In doubled
// coordinates, so that the pixel centres and the corners are all whole numbers and the test is
// exact.
void JoinCorners(Plane& coverage, const std::vector<Box>& boxes) {
  struct P {
    long x, y;
  };
  std::vector<P> corner;
  int x0 = boxes[0].x0, x1 = boxes[0].x1, y0 = boxes[0].y0, y1 = boxes[0].y1;
  for (const Box& r : boxes) {
    for (const P p : {P{r.x0, r.y0}, P{r.x1, r.y0}, P{r.x0, r.y1}, P{r.x1, r.y1}})
      corner.push_back({2 * p.x, 2 * p.y});
    x0 = std::min(x0, r.x0);
    x1 = std::max(x1, r.x1);
    y0 = std::min(y0, r.y0);
    y1 = std::max(y1, r.y1);
  }
  std::sort(corner.begin(), corner.end(),
            [](P p, P q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
  const auto cross = [](P o, P p, P q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  };
  // The hull, anticlockwise in these coordinates (y down), by the monotone chain.
  std::vector<P> hull;
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t start = hull.size();
    for (const P p : corner) {
      while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0)
        hull.pop_back();
      hull.push_back(p);
    }
    hull.pop_back();
    std::reverse(corner.begin(), corner.end());
  }
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const P c{2L * x + 1, 2L * y + 1};
      bool inside = true;
      for (std::size_t i = 0; i < hull.size() && inside; ++i)
        inside = cross(hull[i], hull[(i + 1) % hull.size()], c) >= 0;
      if (inside) coverage.At(x, y) = 1;
    }
}
}  // namespace

int TextHeight(const FontScale& s) { return 3 * s.bar + 4 * s.rise; }

int TextWidth(const std::string& text, const FontScale& s) {
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0) width += s.spacing;
    width += text[i] == ' ' ? s.space : GlyphWidth(GlyphOf(text[i]), s);
  }
  return width;
}

TextLine PixelText(const std::string& text, const FontScale& s) {
  TextLine line;
  line.coverage = Plane(std::max(1, TextWidth(text, s)), TextHeight(s));
  line.baseline = TextHeight(s);
  line.inkTop = 0;
  line.inkBottom = TextHeight(s) - 1;
  int pen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0) pen += s.spacing;
    if (text[i] == ' ') {
      pen += s.space;
      continue;
    }
    const Glyph& g = GlyphOf(text[i]);
    const int columns = Columns(g);
    std::vector<Box> module(7 * static_cast<std::size_t>(columns));
    const auto inked = [&](int row, int col) {
      return row >= 0 && row < 7 && col >= 0 && col < columns && g.rows[row][col] == '#';
    };
    int y = 0;
    for (int row = 0; row < 7; ++row) {
      int x = pen;
      for (int col = 0; col < columns; ++col) {
        const Box m{x, y, x + ColumnWidth(s, col), y + RowHeight(s, row)};
        module[static_cast<std::size_t>(row * columns + col)] = m;
        if (inked(row, col)) {
          for (int py = m.y0; py < m.y1; ++py)
            for (int px = m.x0; px < m.x1; ++px) line.coverage.At(px, py) = 1;
        }
        x = m.x1;
      }
      y += RowHeight(s, row);
    }
    if (s.slanted) {
      const auto box = [&](int row, int col) {
        return module[static_cast<std::size_t>(row * columns + col)];
      };
      // How the module at (row, col) meets the one below it on `side`: not at all, at a corner
      // with one of the two modules beside them inked, or at a corner alone. A corner whose two
      // modules beside are both inked is filled already.
      enum Meeting { kApart, kBeside, kAlone };
      const auto meeting = [&](int row, int col, int side) {
        if (!inked(row, col) || !inked(row + 1, col + side)) return kApart;
        const int beside = inked(row, col + side) + inked(row + 1, col);
        return beside == 2 ? kApart : beside == 1 ? kBeside : kAlone;
      };
      for (const int side : {-1, 1})
        for (int row = 0; row + 1 < 7; ++row)
          for (int col = 0; col < columns; ++col) {
            const Meeting m = meeting(row, col, side);
            const Meeting before = meeting(row - 1, col - side, side),
                          after = meeting(row + 1, col + side, side);
            // A diagonal stroke meets a stem or a bar where it ends: the notch there is filled
            // too. An inner corner with no stroke stays square.
            if (m == kBeside && (before == kAlone || after == kAlone))
              JoinCorners(line.coverage, {box(row, col), box(row + 1, col + side)});
            // A run of modules meeting corner to corner alone is one stroke, joined as a whole
            // from its first module, so that its edges stay straight.
            if (m != kAlone || before == kAlone) continue;
            std::vector<Box> stroke{box(row, col)};
            for (int r = row, c = col; r + 1 < 7 && meeting(r, c, side) == kAlone; ++r, c += side)
              stroke.push_back(box(r + 1, c + side));
            JoinCorners(line.coverage, stroke);
          }
    }
    pen += GlyphWidth(g, s);
  }
  return line;
}

Plane InnerDepth(const Plane& mask, int cap, bool borderBlank) {
  // Two passes of the 3-4 chamfer distance to the nearest blank pixel (or the border, when it
  // counts as blank), in integers, then thirds of a pixel turned into pixels and capped.
  const int w = mask.width, h = mask.height;
  std::vector<int> d(static_cast<std::size_t>(w) * h);
  const auto at = [&](int x, int y) -> int& { return d[static_cast<std::size_t>(y) * w + x]; };
  const int far = 3 * (cap + 1);
  const int edge = borderBlank ? 3 : far, corner = borderBlank ? 4 : far;
  const auto inked = [&](int x, int y) { return mask.At(x, y) > 0.5; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int v = inked(x, y) ? far : 0;
      if (v > 0) {
        v = std::min(v, x > 0 ? at(x - 1, y) + 3 : edge);
        v = std::min(v, y > 0 ? at(x, y - 1) + 3 : edge);
        v = std::min(v, x > 0 && y > 0 ? at(x - 1, y - 1) + 4 : corner);
        v = std::min(v, x + 1 < w && y > 0 ? at(x + 1, y - 1) + 4 : corner);
      }
      at(x, y) = v;
    }
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      int v = at(x, y);
      if (v == 0) continue;
      v = std::min(v, x + 1 < w ? at(x + 1, y) + 3 : edge);
      v = std::min(v, y + 1 < h ? at(x, y + 1) + 3 : edge);
      v = std::min(v, x + 1 < w && y + 1 < h ? at(x + 1, y + 1) + 4 : corner);
      v = std::min(v, x > 0 && y + 1 < h ? at(x - 1, y + 1) + 4 : corner);
      at(x, y) = v;
    }
  Plane depth(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) depth.At(x, y) = std::min(at(x, y), 3 * cap) / 3.0;
  return depth;
}

void DrawText(Plane& dest, const TextLine& line, int x, int y, double value) {
  const Plane& c = line.coverage;
  for (int row = 0; row < c.height; ++row) {
    const int dy = y - line.baseline + row;
    if (dy < 0 || dy >= dest.height) continue;
    for (int col = 0; col < c.width; ++col) {
      const int dx = x + col;
      if (dx < 0 || dx >= dest.width) continue;
      double& d = dest.At(dx, dy);
      d = std::max(d, c.At(col, row) * value);
    }
  }
}

}  // namespace art
