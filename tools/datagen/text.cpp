// The demo's own pixel font: capitals, digits and a little punctuation drawn on a grid of five
// columns and seven rows of modules. A scale gives the modules their sizes in pixels, so the same
// letters serve as native 5 x 7 small text, as bold caption capitals and as the blocks of a logo;
// every edge falls on a whole pixel.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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
    int y = 0;
    for (int row = 0; row < 7; ++row) {
      int x = pen;
      for (int col = 0; col < Columns(g); ++col) {
        if (g.rows[row][col] == '#') {
          for (int dy = 0; dy < RowHeight(s, row); ++dy)
            for (int dx = 0; dx < ColumnWidth(s, col); ++dx) line.coverage.At(x + dx, y + dy) = 1;
        }
        x += ColumnWidth(s, col);
      }
      y += RowHeight(s, row);
    }
    pen += GlyphWidth(g, s);
  }
  return line;
}

Plane InnerDepth(const Plane& mask, int cap) {
  // Two passes of the 3-4 chamfer distance to the nearest blank pixel (or the border), in
  // integers, then thirds of a pixel turned into pixels and capped.
  const int w = mask.width, h = mask.height;
  std::vector<int> d(static_cast<std::size_t>(w) * h);
  const auto at = [&](int x, int y) -> int& { return d[static_cast<std::size_t>(y) * w + x]; };
  const int far = 3 * (cap + 1);
  const auto inked = [&](int x, int y) { return mask.At(x, y) > 0.5; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int v = inked(x, y) ? far : 0;
      if (v > 0) {
        v = std::min(v, x > 0 ? at(x - 1, y) + 3 : 3);
        v = std::min(v, y > 0 ? at(x, y - 1) + 3 : 3);
        v = std::min(v, x > 0 && y > 0 ? at(x - 1, y - 1) + 4 : 4);
        v = std::min(v, x + 1 < w && y > 0 ? at(x + 1, y - 1) + 4 : 4);
      }
      at(x, y) = v;
    }
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      int v = at(x, y);
      if (v == 0) continue;
      v = std::min(v, x + 1 < w ? at(x + 1, y) + 3 : 3);
      v = std::min(v, y + 1 < h ? at(x, y + 1) + 3 : 3);
      v = std::min(v, x + 1 < w && y + 1 < h ? at(x + 1, y + 1) + 4 : 4);
      v = std::min(v, x > 0 && y + 1 < h ? at(x - 1, y + 1) + 4 : 4);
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
