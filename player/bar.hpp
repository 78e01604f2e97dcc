// SPDX-License-Identifier: MIT
#pragma once
// The player's bar: a band across the bottom of the picture as shown (never of the 320 x 200
// screen, so no trace, dump, capture or screenshot holds it) with the scene's number and name,
// the display event, the time in the run and its length, and a timeline with the scene starts
// marked. Drawn into 32-bit pixels (0x..RRGGBB) by the window and the browser page alike.
#include <cstdint>

#include "player/player.hpp"

struct BarView {
  int scene = 0;               // 1..7; 0 before the first scene starts
  const char* sceneName = "";  // its procedure name, as in the trace
  std::int64_t event = 0;      // the display event shown
  RunLayout layout;            // what is known of the run's shape
  bool paused = false;
  int volume = 100;  // percent
  bool muted = false;
};

struct BarGeometry {
  int top = 0, height = 0;  // the band, across the whole picture
  int unit = 1;             // pixels per pixel of the lettering
  int lineLeft = 0, lineRight = 0, lineTop = 0, lineHeight = 0;  // the timeline
};

// Where the bar lies on a picture of `width` x `height` pixels.
BarGeometry BarGeometryFor(int width, int height);

// Draws the bar over the picture: `height` rows of `width` pixels, `pitch` bytes apart.
void DrawBar(std::uint32_t* pixels, int width, int height, int pitch, const BarView& view);

// The same for a layer of its own over the picture (the browser page's): only the band's rows,
// BarGeometryFor(width, height).height of them (fewer when the picture is lower), into `band`.
// What lies under the lettering there is whatever `band` held.
void DrawBarBand(std::uint32_t* band, int width, int height, int pitch, const BarView& view);

// The display event a click at (x, y) of the picture asks for: a point on the timeline (or just
// above or below it) in proportion to the run's length; -1 off the timeline or while the length
// is not known.
std::int64_t TimelineEventAt(int x, int y, int width, int height, const RunLayout& layout);
