// SPDX-License-Identifier: MIT
#pragma once
// The player's bar: a band across the bottom of the picture as shown (never of the 320 x 200
// screen, so no trace, dump, capture or screenshot holds it), on a dark strip that any picture
// leaves legible: the scene's number, name and running phase, the time in the run and its
// length; a timeline with the scene starts and the phases marked; and a row of buttons with the
// player's state beside them. Over it, a tooltip for what the pointer rests on (for the
// timeline: the time, the scene and the phase there, and a small picture of that moment) and the
// panel of keys. One description for the window and the browser page alike: both draw it into
// 32-bit pixels (0x..RRGGBB) and ask it what a point of the picture lies on.
#include <cstdint>

#include "player/player.hpp"

// A small picture of a moment of the run: every fourth pixel of every fourth row of the screen,
// with its 6-bit palette.
inline constexpr int kPreviewWidth = 80, kPreviewHeight = 50;
struct Preview {
  std::uint8_t pixels[kPreviewWidth * kPreviewHeight];
  std::uint8_t palette[768];
};

struct BarView {
  int scene = 0;           // 1..7; 0 before the first scene starts
  int phase = -1;          // the phase of that scene running (0-based; -1: not known)
  std::int64_t event = 0;  // the display event shown
  RunLayout layout;        // what is known of the run's shape
  bool paused = false;
  int volume = 100;  // percent
  bool muted = false;
  int speedShift = 0;  // player.hpp's speed
  // The pointer over the picture (x < 0: not over it), and whether its button is held down.
  int pointerX = -1, pointerY = -1;
  bool pressed = false;
  // The picture of the moment under the pointer on the timeline; null where none is known.
  const Preview* preview = nullptr;
  bool helpShown = false;  // the panel of keys
};

// What the bar's buttons do: the player's keys, and full screen.
enum class BarAction { kKey, kFullScreen };
struct BarButton {
  BarAction action;
  PlayerKey key;      // for kKey
  const char* label;  // the picture, in the bar's lettering and its pieces (bar_font.hpp)
  const char* tip;    // what it does, and its key
};
inline constexpr int kBarButtonCount = 16;
// The buttons, left to right.
const BarButton& BarButtonAt(int index);

struct BarGeometry {
  int top = 0, height = 0;  // the band, across the whole picture
  int unit = 1;             // pixels per pixel of the lettering
  int textTop = 0;          // the row of lettering
  int lineLeft = 0, lineRight = 0, lineTop = 0, lineHeight = 0;  // the timeline
  int buttonTop = 0, buttonSize = 0, buttonsLeft = 0;            // the row of buttons
};

// Where the bar lies on a picture of `width` x `height` pixels.
BarGeometry BarGeometryFor(int width, int height);

// What a point (x, y) of the picture lies on: a button, the timeline (and the display event it
// stands for), or nothing of the bar.
struct BarHit {
  enum Kind { kNothing, kButton, kTimeline } kind = kNothing;
  int button = -1;
  std::int64_t event = -1;
};
BarHit HitBar(int x, int y, int width, int height, const RunLayout& layout);

// The rows at the bottom of the picture the bar covers as the view stands: the band, with the
// tooltip above it, or the whole picture while the panel of keys shows.
int BarRows(int width, int height, const BarView& view);

// Draws the bar over the picture: `height` rows of `width` pixels, `pitch` bytes apart.
void DrawBar(std::uint32_t* pixels, int width, int height, int pitch, const BarView& view);

// The same for a layer of its own over the picture (the browser page's): only the rows the bar
// covers, BarRows(width, height, view) of them, into `band`. What lies under the bar's own
// drawing there is whatever `band` held.
void DrawBarBand(std::uint32_t* band, int width, int height, int pitch, const BarView& view);

// The display event a point (x, y) of the picture asks for: a point on the timeline (or just
// above or below it) in proportion to the run's length; -1 off the timeline or while the length
// is not known.
std::int64_t TimelineEventAt(int x, int y, int width, int height, const RunLayout& layout);
