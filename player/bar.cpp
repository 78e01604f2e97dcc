// SPDX-License-Identifier: MIT
#include "player/bar.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "player/bar_font.hpp"

namespace {
constexpr std::uint32_t kText = 0xFFFFFF;
constexpr std::uint32_t kTrack = 0x505050;
constexpr std::uint32_t kPlayed = 0x4FB0E8;
constexpr std::uint32_t kMark = 0xFFFFFF;
// The band's height, the lettering's top and the timeline's, in units of the lettering's pixel.
constexpr int kBandUnits = 20, kTextTop = 3, kLineTop = 13, kLineUnits = 3;

// Rows `first` to `height` - 1 of a picture, with clipping: nothing is ever written outside them.
struct Canvas {
  std::uint32_t* pixels;  // row `first`
  int width, height, pitch;
  int first = 0;
  std::uint32_t* Row(int y) const {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) +
                                            static_cast<std::ptrdiff_t>(y - first) * pitch);
  }
  void Fill(int x0, int y0, int w, int h, std::uint32_t colour) const {
    const int x1 = std::min(width, x0 + w), y1 = std::min(height, y0 + h);
    for (int y = std::max(first, y0); y < y1; ++y) {
      std::uint32_t* row = Row(y);
      for (int x = std::max(0, x0); x < x1; ++x) row[x] = colour;
    }
  }
  // Halves every channel: the picture stays visible under the lettering.
  void Darken(int y0, int h) const {
    const int y1 = std::min(height, y0 + h);
    for (int y = std::max(first, y0); y < y1; ++y) {
      std::uint32_t* row = Row(y);
      for (int x = 0; x < width; ++x) row[x] = (row[x] >> 1) & 0x7F7F7Fu;
    }
  }
};

void DrawText(const Canvas& c, int x, int y, int unit, const std::string& text) {
  for (char ch : text) {
    for (int row = 0; row < kGlyphRows; ++row) {
      const std::uint8_t bits = GlyphRow(ch, row);
      for (int col = 0; col < kGlyphColumns; ++col)
        if (bits & (1u << (kGlyphColumns - 1 - col)))
          c.Fill(x + col * unit, y + row * unit, unit, unit, kText);
    }
    x += (kGlyphColumns + 1) * unit;
  }
}

std::string BarText(const BarView& v) {
  char shown[32], length[32];
  FormatRunTime(v.event, shown, sizeof shown);
  if (v.layout.events > 0) {
    FormatRunTime(v.layout.events, length, sizeof length);
  } else {
    std::snprintf(length, sizeof length, "-:--.--");
  }
  std::string text;
  if (v.scene > 0) text = std::to_string(v.scene) + " " + v.sceneName + "   ";
  text += "event " + std::to_string(v.event) + "   " + shown + " / " + length;
  if (v.paused) text += "   paused";
  text += v.muted ? "   muted" : "   volume " + std::to_string(v.volume) + "%";
  return text;
}

// The x of event `k` on the timeline.
int LineX(const BarGeometry& g, std::int64_t k, std::int64_t events) {
  const int span = std::max(1, g.lineRight - g.lineLeft - 1);
  if (events <= 1) return g.lineLeft;
  const std::int64_t at = std::clamp<std::int64_t>(k, 0, events - 1);
  return g.lineLeft + static_cast<int>(at * span / (events - 1));
}
}  // namespace

BarGeometry BarGeometryFor(int width, int height) {
  BarGeometry g;
  g.unit = std::max(1, height / 300);
  g.height = kBandUnits * g.unit;
  g.top = height - g.height;
  g.lineLeft = 4 * g.unit;
  g.lineRight = std::max(g.lineLeft + 1, width - 4 * g.unit);
  g.lineTop = g.top + kLineTop * g.unit;
  g.lineHeight = kLineUnits * g.unit;
  return g;
}

namespace {
void Draw(const Canvas& c, const BarGeometry& g, const BarView& view) {
  c.Darken(g.top, g.height);
  DrawText(c, g.lineLeft, g.top + kTextTop * g.unit, g.unit, BarText(view));
  const int lineWidth = g.lineRight - g.lineLeft;
  c.Fill(g.lineLeft, g.lineTop, lineWidth, g.lineHeight, kTrack);
  const std::int64_t events = view.layout.events;
  if (events > 0) {
    const int played = LineX(g, view.event, events) - g.lineLeft + 1;
    c.Fill(g.lineLeft, g.lineTop, played, g.lineHeight, kPlayed);
  }
  // The scene starts as ticks through the line, the first at its left end.
  if (events > 0) {
    for (std::int64_t start : view.layout.sceneStart)
      if (start >= 0)
        c.Fill(LineX(g, start, events), g.lineTop - g.unit, g.unit, g.lineHeight + 2 * g.unit,
               kMark);
  }
}
}  // namespace

void DrawBar(std::uint32_t* pixels, int width, int height, int pitch, const BarView& view) {
  if (!pixels || width <= 0 || height <= 0) return;
  Draw(Canvas{pixels, width, height, pitch}, BarGeometryFor(width, height), view);
}

void DrawBarBand(std::uint32_t* band, int width, int height, int pitch, const BarView& view) {
  if (!band || width <= 0 || height <= 0) return;
  const BarGeometry g = BarGeometryFor(width, height);
  Draw(Canvas{band, width, height, pitch, std::max(0, g.top)}, g, view);
}

std::int64_t TimelineEventAt(int x, int y, int width, int height, const RunLayout& layout) {
  const BarGeometry g = BarGeometryFor(width, height);
  const std::int64_t events = layout.events;
  if (events <= 0) return -1;
  // A little above and below the line counts too: it is thin.
  if (y < g.lineTop - 3 * g.unit || y >= g.lineTop + g.lineHeight + 3 * g.unit) return -1;
  if (x < g.lineLeft || x >= g.lineRight) return -1;
  const int span = std::max(1, g.lineRight - g.lineLeft - 1);
  return std::min<std::int64_t>(
      events - 1, (static_cast<std::int64_t>(x - g.lineLeft) * (events - 1) + span / 2) / span);
}
