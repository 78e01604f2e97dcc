// Text for the pictures, rendered by FreeType from the installed DejaVu fonts.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "tools/datagen/art.hpp"

namespace art {

namespace {
// The library and every face opened so far, released together at exit.
struct Fonts {
  FT_Library library = nullptr;
  std::map<std::string, FT_Face> faces;

  Fonts() {
    if (FT_Init_FreeType(&library) != 0) Fail("cannot start FreeType", "");
  }
  ~Fonts() {
    for (auto& [name, face] : faces) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  [[noreturn]] static void Fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "make-data: %s %s\n", what, name.c_str());
    std::exit(1);
  }

  FT_Face Face(const std::string& name) {
    if (auto it = faces.find(name); it != faces.end()) return it->second;
    const std::string path = std::string(DEMO_FONT_DIR) + "/" + name;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) Fail("cannot open font", path);
    faces.emplace(name, face);
    return face;
  }
};

Fonts& TheFonts() {
  static Fonts fonts;
  return fonts;
}

// Code points of a UTF-8 text; a malformed byte stands for itself.
std::vector<char32_t> Decode(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra >= text.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

struct Placed {
  FT_UInt glyph;
  int pen;  // pen position of the glyph's origin, in whole pixels
};
}  // namespace

TextLine RenderText(const std::string& text, const std::string& font, int pixels, int tracking) {
  FT_Face face = TheFonts().Face(font);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
    Fonts::Fail("cannot size font", font);
  }
  const bool kerning = FT_HAS_KERNING(face);

  // Lay the glyphs out along the line in 26.6 fixed point, then find the inked extent.
  std::vector<Placed> placed;
  FT_Pos pen = 0;
  FT_UInt previous = 0;
  int left = 0, right = 0;
  for (const char32_t cp : Decode(text)) {
    const FT_UInt glyph = FT_Get_Char_Index(face, cp);
    if (kerning && previous != 0 && glyph != 0) {
      FT_Vector delta;
      FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &delta);
      pen += delta.x;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) Fonts::Fail("cannot render in", font);
    const int x = static_cast<int>((pen + 32) >> 6);
    placed.push_back({glyph, x});
    const FT_GlyphSlot slot = face->glyph;
    left = std::min(left, x + slot->bitmap_left);
    right = std::max(right, x + slot->bitmap_left + static_cast<int>(slot->bitmap.width));
    pen += slot->advance.x + static_cast<FT_Pos>(tracking) * 64;
    previous = glyph;
  }
  right = std::max(right, static_cast<int>((pen - static_cast<FT_Pos>(tracking) * 64 + 32) >> 6));

  const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  TextLine line;
  line.coverage = Plane(std::max(1, right - left), ascent + descent);
  line.baseline = ascent;
  line.inkTop = line.coverage.height;
  line.inkBottom = 0;
  for (const Placed& g : placed) {
    FT_Load_Glyph(face, g.glyph, FT_LOAD_RENDER);
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row) {
      const int y = ascent - slot->bitmap_top + static_cast<int>(row);
      if (y < 0 || y >= line.coverage.height) continue;
      for (unsigned col = 0; col < bm.width; ++col) {
        const int x = g.pen + slot->bitmap_left + static_cast<int>(col) - left;
        const double c =
            bm.buffer[static_cast<int>(row) * bm.pitch + static_cast<int>(col)] / 255.0;
        if (c <= 0) continue;
        double& dst = line.coverage.At(x, y);
        dst = std::max(dst, c);
        line.inkTop = std::min(line.inkTop, y);
        line.inkBottom = std::max(line.inkBottom, y);
      }
    }
  }
  return line;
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
