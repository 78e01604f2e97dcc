// SPDX-License-Identifier: MIT
// The stand-in data's pixel font at every large size the data set letters with: each glyph
// drawn as the letter it stands for, its strokes whole and no ink astray; and the bevelled
// chrome of the two titles, whose faces hold their gradient and whose rims carry no stray
// pixels of another shade.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tools/datagen/art.hpp"
#include "tools/datagen/lettering.hpp"
#include "tools/datagen/logo.hpp"

namespace {
// What each glyph is meant to look like, drawn as strokes through the centres of the font's
// five columns and seven rows of modules: polylines of "column,row" points, "|" between them.
// The round letters turn their corners in one diagonal step; V runs from the top corners to a
// point at the foot, W's middle meets the stems' feet from the third row, M's from the top.
struct Shape {
  char c;
  std::string_view strokes;
};
constexpr Shape kShapes[] = {
    {'A', "0,6 0,1 1,0 3,0 4,1 4,6 | 0,3 4,3"},
    {'B', "0,0 0,6 | 0,0 3,0 4,1 4,2 3,3 0,3 | 3,3 4,4 4,5 3,6 0,6"},
    {'C', "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5"},
    {'D', "0,0 0,6 | 0,0 3,0 4,1 4,5 3,6 0,6"},
    {'E', "4,0 0,0 0,6 4,6 | 0,3 3,3"},
    {'F', "4,0 0,0 0,6 | 0,3 3,3"},
    {'G', "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3 2,3"},
    {'H', "0,0 0,6 | 4,0 4,6 | 0,3 4,3"},
    {'I', "0,0 0,6"},
    {'J', "4,0 4,5 3,6 1,6 0,5 0,4"},
    {'K', "0,0 0,6 | 4,0 1,3 4,6"},
    {'L', "0,0 0,6 4,6"},
    {'M', "0,6 0,0 2,4 4,0 4,6"},
    {'N', "0,6 0,0 4,6 4,0"},
    {'O', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
    {'P', "0,6 0,0 3,0 4,1 4,2 3,3 0,3"},
    {'Q', "1,0 3,0 4,1 4,4 3,5 2,6 1,6 0,5 0,1 1,0 | 2,4 4,6"},
    {'R', "0,6 0,0 3,0 4,1 4,2 3,3 0,3 | 2,3 4,6"},
    {'S', "4,0 1,0 0,1 0,2 1,3 3,3 4,4 4,5 3,6 0,6"},
    {'T', "0,0 4,0 | 2,0 2,6"},
    {'U', "0,0 0,5 1,6 3,6 4,5 4,0"},
    {'V', "0,0 2,6 4,0"},
    {'W', "0,0 0,6 2,2 4,6 4,0"},
    {'X', "0,0 4,6 | 4,0 0,6"},
    {'Y', "0,0 2,3 4,0 | 2,3 2,6"},
    {'Z', "0,0 4,0 0,6 4,6"},
    {'0', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0 | 1,4 3,2"},
    {'1', "1,1 2,0 2,6 | 1,6 3,6"},
    {'2', "0,1 1,0 3,0 4,1 4,2 3,3 2,3 1,4 0,5 0,6 4,6"},
    {'3', "0,0 3,0 4,1 4,2 3,3 1,3 | 3,3 4,4 4,5 3,6 0,6"},
    {'4', "0,0 0,3 4,3 | 4,0 4,6"},
    {'5', "4,0 0,0 0,3 3,3 4,4 4,5 3,6 0,6"},
    {'6', "3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,4 3,3 0,3"},
    {'7', "0,0 4,0 2,6"},
    {'8', "1,0 3,0 4,1 4,2 3,3 1,3 0,2 0,1 1,0 | 1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3"},
    {'9', "4,3 1,3 0,2 0,1 1,0 3,0 4,1 4,5 3,6 1,6"},
    {'.', "0,6 0,6"},
    {',', "0,5 0,6"},
    {'!', "0,0 0,4 | 0,6 0,6"},
    {'\'', "0,0 0,1"},
    {':', "0,2 0,2 | 0,5 0,5"},
    {'-', "0,3 2,3"},
    {'?', "0,1 1,0 3,0 4,1 4,2 3,3 2,3 2,4 | 2,6 2,6"},
    {'&', "1,0 2,0 3,1 2,2 1,3 2,4 3,5 4,6 | 1,0 0,1 0,2 1,3 0,4 0,5 1,6 2,6 3,5 4,4"},
};

struct Size {
  const char* name;
  art::FontScale scale;
};
std::vector<Size> LargeSizes() {
  std::vector<Size> sizes = {{"title", art::kTitleLetters},
                             {"end", art::kEndLetters},
                             {"logo", art::kLogoLetters},
                             {"slide title", art::kSlideTitleLetters},
                             {"slide names", art::kSlideNameLetters}};
  for (const art::FontScale& s : art::kCaptionLetters) sizes.push_back({"caption", s});
  return sizes;
}

struct P {
  double x, y;
};

// The pixel position of the centre of module column c (or row r) at a size: even columns are
// stems, odd ones gaps; rows 0, 3 and 6 are bars, the others rises.
double ColumnCentre(const art::FontScale& s, int c) {
  double x = 0;
  for (int k = 0; k < c; ++k) x += k % 2 == 0 ? s.stem : s.gap;
  return x + (c % 2 == 0 ? s.stem : s.gap) / 2.0;
}
double RowCentre(const art::FontScale& s, int r) {
  double y = 0;
  for (int k = 0; k < r; ++k) y += k % 3 == 0 ? s.bar : s.rise;
  return y + (r % 3 == 0 ? s.bar : s.rise) / 2.0;
}

// The shape's polylines in pixels.
std::vector<std::vector<P>> Strokes(std::string_view text, const art::FontScale& s) {
  std::vector<std::vector<P>> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|') {
      lines.emplace_back();
    } else if (text[i] >= '0' && text[i] <= '9' && i + 2 < text.size() && text[i + 1] == ',') {
      lines.back().push_back({ColumnCentre(s, text[i] - '0'), RowCentre(s, text[i + 2] - '0')});
      i += 2;
    }
  }
  return lines;
}

double SegmentDistance(P p, P a, P b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

art::FontScale Blocks(art::FontScale s) {
  s.slanted = false;
  return s;
}
}  // namespace

// Every stroke of a letter's shape is inked from end to end (so a diagonal is never cut short
// or broken into blocks that miss its line), and every inked pixel lies within a stroke's half
// width, a corner's reach, of the shape (so no letter takes on another's form: a V drawn as a U
// has ink down its sides far from the V's two slants).
TEST(PixelFont, EveryLargeGlyphIsDrawnAsItsLetter) {
  for (const Size& size : LargeSizes()) {
    const art::FontScale& s = size.scale;
    const double reach = std::hypot(std::max(s.stem, s.gap) / 2.0, std::max(s.bar, s.rise) / 2.0) +
                         std::max(s.stem, s.bar) / 4.0;
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(std::string(size.name) + " size (stem " + std::to_string(s.stem) + "), '" +
                   shape.c + "'");
      const art::Plane ink = art::PixelText(std::string(1, shape.c), s).coverage;
      const auto strokes = Strokes(shape.strokes, s);
      int missing = 0, astray = 0;
      for (const auto& line : strokes) {
        ASSERT_FALSE(line.empty());
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
          const P a = line[k], b = line[k + 1];
          const int steps = 1 + static_cast<int>(4 * std::hypot(b.x - a.x, b.y - a.y));
          for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const int x = static_cast<int>(a.x + t * (b.x - a.x)),
                      y = static_cast<int>(a.y + t * (b.y - a.y));
            if (x >= ink.width || y >= ink.height || ink.At(x, y) < 0.5) ++missing;
          }
        }
      }
      for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
          if (ink.At(x, y) < 0.5) continue;
          double nearest = 1e9;
          for (const auto& line : strokes)
            for (std::size_t k = 0; k + 1 < line.size(); ++k)
              nearest =
                  std::min(nearest, SegmentDistance({x + 0.5, y + 0.5}, line[k], line[k + 1]));
          if (nearest > reach) ++astray;
        }
      EXPECT_EQ(missing, 0) << "points of the strokes left blank";
      EXPECT_EQ(astray, 0) << "pixels inked away from the strokes";
    }
  }
}

// At the native size the letters keep their 5 x 7 modules: slanted strokes are for large sizes.
TEST(PixelFont, NativeLettersAreTheirModules) {
  const art::TextLine v = art::PixelText("V", art::kSmallText);
  ASSERT_EQ(v.coverage.width, 5);
  ASSERT_EQ(v.coverage.height, 7);
  const char* rows[] = {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."};
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(v.coverage.At(x, y) > 0.5, rows[y][x] == '#') << x << y;
  // A large size without slants draws the same modules scaled, and as wide as with them.
  for (const Shape& shape : kShapes) {
    const std::string c(1, shape.c);
    EXPECT_EQ(art::PixelText(c, Blocks(art::kTitleLetters)).coverage.width,
              art::PixelText(c, art::kTitleLetters).coverage.width)
        << c;
  }
}

// The two chrome titles' letters, one glyph at a time: where a pixel lies farther inside than
// the bevel is wide, it is the face and shows exactly the face's level for its row; and no
// pixel stands apart from its surroundings, a speck or a streak of another shade, as a bevel
// lit by the steps of a slanted edge would give: what its rim's light adds to its row's face
// level is, for at least two of its neighbours in the letter, within a quarter of the range of
// the levels of what theirs adds.
TEST(ChromeLetters, FacesHoldTheirGradientAndRimsCarryNoSpecks) {
  const struct {
    const char* name;
    art::FontScale scale;
    const art::LogoLook& look;
  } titles[] = {{"title", art::kTitleLetters, art::kTitleLook},
                {"end", art::kEndLetters, art::kEndLook}};
  for (const auto& title : titles) {
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(std::string(title.name) + " '" + shape.c + "'");
      const art::TextLine line = art::PixelText(std::string(1, shape.c), title.scale);
      constexpr int kMargin = 6;
      const int w = line.coverage.width + 2 * kMargin, h = line.coverage.height + 2 * kMargin;
      art::Plane mask(w, h);
      art::DrawText(mask, line, kMargin, kMargin + line.baseline);
      const art::LogoShade chrome =
          art::ShadeLogo(mask, title.look, {{kMargin, line.coverage.height}});
      const art::Plane depth = art::InnerDepth(mask, title.look.bevel);
      const auto face = [&](int y) {
        return art::Curve(title.look.face,
                          (y - kMargin) / static_cast<double>(line.coverage.height - 1));
      };
      const auto light = [&](int x, int y) { return chrome.level.At(x, y) - face(y); };
      int faces = 0, wrongFace = 0, specks = 0;
      for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
          if (chrome.letters.At(x, y) <= 0) continue;
          if (depth.At(x, y) >= title.look.bevel) {
            ++faces;
            if (chrome.level.At(x, y) != face(y)) ++wrongFace;
          }
          int alike = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              if ((dx != 0 || dy != 0) && chrome.letters.At(x + dx, y + dy) > 0 &&
                  std::abs(light(x + dx, y + dy) - light(x, y)) <= 0.25)
                ++alike;
          if (alike < 2) ++specks;
        }
      EXPECT_GT(faces, 0);
      EXPECT_EQ(wrongFace, 0) << "face pixels off their row's level";
      EXPECT_EQ(specks, 0) << "pixels unlike their neighbours";
    }
  }
}
