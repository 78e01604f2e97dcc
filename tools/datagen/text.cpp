// SPDX-License-Identifier: MIT
// The demo's own pixel font: capitals, digits and a little punctuation drawn on a grid of five
// columns and seven rows of modules. A scale gives the modules their sizes in pixels, so the same
// letters serve as native 5 x 7 small text, as bold caption capitals and as the blocks of a logo;
// every module's edge falls on a whole pixel, and large letters may draw their diagonals as
// straight slanted strokes: modules that meet only at a corner joined into one, and the long
// diagonals of V, W, M, N, X, Y, Z, K, R and 7 as the letters' own large forms give them.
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

// The large letters' own forms where a diagonal runs farther than one module to the next:
// the modules that stay square, and the strokes drawn straight over them from module centre to
// module centre, each written "RC:RC" (row and column of the top end, then of the foot). A
// caption's blur and a logo's bevel both want a diagonal as one straight stroke as heavy as a
// stem; at the native size the letters keep the steps of their 5 x 7 modules.
struct LargeForm {
  char c;
  const char* frame[7];
  const char* strokes;
};

// clang-format off
constexpr LargeForm kLargeForms[] = {
  {'7', {"#####", ".....", ".....", ".....", ".....", ".....", "....."}, "04:62"},
  {'K', {"#....", "#....", "#....", "##...", "#....", "#....", "#...."}, "04:31 31:64"},
  {'M', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#"}, "00:42 04:42"},
  {'N', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#"}, "00:64"},
  {'R', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}, "32:64"},
  {'V', {".....", ".....", ".....", ".....", ".....", ".....", "....."}, "00:62 04:62"},
  {'W', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#"}, "22:60 22:64"},
  {'X', {".....", ".....", ".....", ".....", ".....", ".....", "....."}, "00:64 04:60"},
  {'Y', {".....", ".....", ".....", "..#..", "..#..", "..#..", "..#.."}, "00:32 04:32"},
  {'Z', {"#####", ".....", ".....", ".....", ".....", ".....", "#####"}, "04:60"},
};
// clang-format on

const LargeForm* LargeFormOf(char c) {
  const auto* f = std::find_if(std::begin(kLargeForms), std::end(kLargeForms),
                               [&](const LargeForm& form) { return form.c == c; });
  return f == std::end(kLargeForms) ? nullptr : f;
}

struct Stroke {
  int row0, col0, row1, col1;
};

std::vector<Stroke> Strokes(const LargeForm& f) {
  std::vector<Stroke> out;
  const std::string_view text(f.strokes);
  for (std::size_t i = 0; i + 5 <= text.size(); i += 6)
    out.push_back({text[i] - '0', text[i + 1] - '0', text[i + 3] - '0', text[i + 4] - '0'});
  return out;
}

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

// Inks a straight stroke from the centre of module box `a` to the centre of `b` (b below a),
// clipped to the letter's cell [left, right). It is drawn with an oval pen as wide as a stem and
// as deep as a bar, so that it weighs what the stems and bars beside it weigh, a steep stroke
// like a stem and a shallow one like a bar. An end on the letter's top or foot runs on to that
// edge, cut level with it; any other end is cut level at its centre, where the stroke meets
// another or a module carries on. In doubled coordinates, so that the centres are whole numbers
// and the test is exact.
void Band(Plane& coverage, Box a, Box b, const FontScale& s, int left, int right) {
  const long ax = a.x0 + a.x1, ay = a.y0 + a.y1, dx = b.x0 + b.x1 - ax, dy = b.y0 + b.y1 - ay;
  // The pen's half width across the line is sqrt((stem dy)^2 + (bar dx)^2) / (2 |d|) pixels,
  // a pixel centre's distance from the line |across| / (2 |d|).
  const long reach = long{s.stem} * s.stem * dy * dy + long{s.bar} * s.bar * dx * dx;
  const int top = a.y0 == 0 ? 0 : static_cast<int>(ay / 2);
  const int foot = b.y1 == coverage.height ? b.y1 : static_cast<int>((ay + dy) / 2 + 1);
  for (int y = top; y < foot; ++y)
    for (int x = left; x < right; ++x) {
      const long across = dx * (2L * y + 1 - ay) - dy * (2L * x + 1 - ax);
      if (across * across <= reach) coverage.At(x, y) = 1;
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
    const LargeForm* large = s.slanted ? LargeFormOf(text[i]) : nullptr;
    const char* const* rows = large != nullptr ? large->frame : g.rows;
    std::vector<Box> module(7 * static_cast<std::size_t>(columns));
    const auto inked = [&](int row, int col) {
      return row >= 0 && row < 7 && col >= 0 && col < columns && rows[row][col] == '#';
    };
    int y = 0;
    for (int row = 0; row < 7; ++row) {
      int x = pen;
      for (int col = 0; col < columns; ++col) {
        const Box m{x, y, x + ColumnWidth(s, col), y + RowHeight(s, row)};
        module[static_cast<std::size_t>(row) * columns + col] = m;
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
        return module[static_cast<std::size_t>(row) * columns + col];
      };
      const int right = pen + GlyphWidth(g, s);
      // Modules that meet only at a corner, with neither module beside them inked, are one
      // straight stroke from the first of the run to the last: the chamfered corners of the
      // round letters and the short diagonals.
      const auto alone = [&](int row, int col, int side) {
        return inked(row, col) && inked(row + 1, col + side) && !inked(row, col + side) &&
               !inked(row + 1, col);
      };
      for (const int side : {-1, 1})
        for (int row = 0; row + 1 < 7; ++row)
          for (int col = 0; col < columns; ++col) {
            if (!alone(row, col, side) || alone(row - 1, col - side, side)) continue;
            int r = row, c = col;
            while (r + 1 < 7 && alone(r, c, side)) ++r, c += side;
            Band(line.coverage, box(row, col), box(r, c), s, pen, right);
          }
      // The long diagonals of the large letters, drawn as they are meant to run.
      if (large != nullptr)
        for (const Stroke& k : Strokes(*large))
          Band(line.coverage, box(k.row0, k.col0), box(k.row1, k.col1), s, pen, right);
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
