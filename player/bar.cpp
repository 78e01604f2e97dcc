// SPDX-License-Identifier: MIT
#include "player/bar.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "base/scene_list.hpp"
#include "player/key_table.hpp"
#include "player/bar_font.hpp"

namespace {
// The colours: white lettering on a dark strip (18:1), the timeline's track, the part played, the
// scene starts and the phases, a button under the pointer and one held down, and the tooltip's
// and the panel's ground.
constexpr std::uint32_t kText = 0xFFFFFF;
constexpr std::uint32_t kDim = 0xA8B4C0;
constexpr std::uint32_t kStrip = 0x10161C;
constexpr std::uint32_t kEdgeLine = 0x2C3844;
constexpr std::uint32_t kTrack = 0x46505A;
constexpr std::uint32_t kPlayed = 0x4FB0E8;
constexpr std::uint32_t kSceneMark = 0xFFFFFF;
constexpr std::uint32_t kPhaseMark = 0x8FA0B0;
constexpr std::uint32_t kHover = 0x34404C;
constexpr std::uint32_t kPressed = 0x2A6F98;
constexpr std::uint32_t kTipGround = 0x1C242C;

// The band in units of the lettering's pixel: two rows of lettering, the timeline and the
// buttons, top to bottom.
constexpr int kTextTop = 2, kLineTop = 12, kLineUnits = 3, kButtonTop = 18, kButtonUnits = 9,
              kBandUnits = 29;
// A glyph and its space.
constexpr int kAdvance = kGlyphColumns + 1;

// Each arrow is a one-character string ending in 0, so it can be joined to the strings below with
// a plain +.
constexpr char kLeft[] = {kIconLeft, 0}, kRight[] = {kIconRight, 0};
// The label strings must stay above kButtons: objects in one file are constructed in order, and
// the table keeps their c_str() pointers. They are const and live as long as the program, so those
// pointers stay valid.
const std::string kStartLabel = std::string(1, kIconEdge) + kLeft + kLeft;
const std::string kSceneBackLabel = std::string(1, kIconEdge) + kLeft;
const std::string kBackLabel = std::string(kLeft) + kLeft;
const std::string kStepBackLabel(1, kIconStepLeft);
const std::string kPauseLabel(1, kIconPause);
const std::string kStepOnLabel(1, kIconStepRight);
const std::string kOnLabel = std::string(kRight) + kRight;
const std::string kSceneOnLabel = std::string(kRight) + kIconEdge;
const std::string kNoteLabel(1, kIconNote);
const std::string kFullLabel(1, kIconFullScreen);
const std::string kMenuLabel(1, kIconMenu);

// The order here is the order on screen, left to right. A button's index in this table is what
// HitBar reports and what ButtonLeft uses to sum the widths before it.
const BarButton kButtons[kBarButtonCount] = {
    {BarAction::kKey, PlayerKey::kStart, kStartLabel.c_str(), "The start (Home)"},
    {BarAction::kKey, PlayerKey::kPreviousScene, kSceneBackLabel.c_str(),
     "This scene's start, or the one before (Page Up)"},
    {BarAction::kKey, PlayerKey::kBack, kBackLabel.c_str(), "5 s back (Left)"},
    {BarAction::kKey, PlayerKey::kStepBack, kStepBackLabel.c_str(),
     "One display event back, paused (,)"},
    {BarAction::kKey, PlayerKey::kPause, kPauseLabel.c_str(), "Pause and go on (Space)"},
    {BarAction::kKey, PlayerKey::kStepForward, kStepOnLabel.c_str(),
     "One display event on, paused (.)"},
    {BarAction::kKey, PlayerKey::kForward, kOnLabel.c_str(), "5 s forward (Right)"},
    {BarAction::kKey, PlayerKey::kNextScene, kSceneOnLabel.c_str(), "The next scene (Page Down)"},
    {BarAction::kKey, PlayerKey::kSlower, "[", "Slower ([)"},
    {BarAction::kKey, PlayerKey::kFaster, "]", "Faster (])"},
    {BarAction::kKey, PlayerKey::kVolumeDown, "-", "Quieter (Down)"},
    {BarAction::kKey, PlayerKey::kMute, kNoteLabel.c_str(), "Sound off and on (M)"},
    {BarAction::kKey, PlayerKey::kVolumeUp, "+", "Louder (Up)"},
    {BarAction::kKey, PlayerKey::kHelp, "?", "The keys (?)"},
    {BarAction::kFullScreen, PlayerKey::kNone, kFullLabel.c_str(), "Full screen (F11)"},
    {BarAction::kKey, PlayerKey::kBar, kMenuLabel.c_str(), "Hide the bar (Tab)"},
};

// Rows `first` to `height` - 1 of a picture, with clipping: nothing is ever written outside them.
struct Canvas {
  std::uint32_t* pixels;  // row `first`
  // The size is that of the whole picture even when `pixels` holds only its lower rows, so the
  // drawing code uses the same coordinates for both. The pitch is in bytes, not pixels.
  int width, height, pitch;
  int first = 0;
  // Takes a row of the whole picture, which must lie in `first` to `height` - 1; there is no check
  // here, as Fill and Dim clip before they call it.
  std::uint32_t* Row(int y) const {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) +
                                            static_cast<std::ptrdiff_t>(y - first) * pitch);
  }
  // Covers x0 up to but not including x0 + w, and likewise downwards. A zero or negative size
  // leaves the loops empty, so callers need not check for boxes that shrink to nothing.
  void Fill(int x0, int y0, int w, int h, std::uint32_t colour) const {
    const int x1 = std::min(width, x0 + w), y1 = std::min(height, y0 + h);
    for (int y = std::max(first, y0); y < y1; ++y) {
      std::uint32_t* row = Row(y);
      for (int x = std::max(0, x0); x < x1; ++x) row[x] = colour;
    }
  }
  // A quarter of every channel: the picture shows faintly under the panel of keys.
  void Dim(int y0, int h) const {
    const int y1 = std::min(height, y0 + h);
    for (int y = std::max(first, y0); y < y1; ++y) {
      std::uint32_t* row = Row(y);
      // The shift moves the low two bits of each channel into its neighbour, and the mask removes
      // them: 0xFF8040 becomes 0x3FE010, then 0x3F2010. The pixel is read back, so dimming the
      // same pixels twice darkens them twice.
      for (int x = 0; x < width; ++x) row[x] = (row[x] >> 2) & 0x3F3F3Fu;
    }
  }
};

// One byte is one glyph, and the space after the last glyph is counted too; centring a label has
// to allow for that extra unit.
int TextWidth(const std::string& text, int unit) {
  return static_cast<int>(text.size()) * kAdvance * unit;
}

// x and y are the top left corner. Only the set bits are painted, so the ground must be filled
// first. Text that runs off the picture is clipped by Fill.
void DrawText(const Canvas& c, int x, int y, int unit, const std::string& text,
              std::uint32_t colour = kText) {
  for (char ch : text) {
    for (int row = 0; row < kGlyphRows; ++row) {
      // The highest of the kGlyphColumns bits is the leftmost column.
      const std::uint8_t bits = GlyphRow(ch, row);
      for (int col = 0; col < kGlyphColumns; ++col)
        if (bits & (1u << (kGlyphColumns - 1 - col)))
          c.Fill(x + col * unit, y + row * unit, unit, unit, colour);
    }
    x += kAdvance * unit;
  }
}

std::string TimeText(std::int64_t events) {
  char text[32];
  FormatRunTime(events, text, sizeof text);
  return text;
}

// "3 Rippled glass - caption 2", as far as the run's shape is known.
std::string SceneText(int scene, int phase) {
  // Scenes count from 1 while the table counts from 0. Any other number gives an empty text, which
  // TipFor takes as no second line.
  if (scene < 1 || scene > kSceneCount) return {};
  const SceneTitle& t = kSceneTitles[scene - 1];
  std::string text = std::to_string(scene) + " " + t.name;
  if (phase >= 0 && phase < t.phaseCount) text += " - " + std::string(t.phases[phase]);
  return text;
}

// Paused at normal speed with volume 80 this gives "paused  vol 80%"; when muted, the word
// replaces the volume.
std::string StatusText(const BarView& v) {
  std::string text = v.paused ? "paused  " : "";
  if (v.speedShift != 0) text += std::string(SpeedText(v.speedShift)) + "  ";
  text += v.muted ? "muted" : "vol " + std::to_string(v.volume) + "%";
  return text;
}

// The x of event `k` on the timeline.
int LineX(const BarGeometry& g, std::int64_t k, std::int64_t events) {
  // The last event falls on the last pixel inside the line, hence the - 1. With the line from 16
  // to 1264 the span is 1247, and event 500 of 1001 lands at 16 + 500 * 1247 / 1000 = 639.
  const int span = std::max(1, g.lineRight - g.lineLeft - 1);
  // With a single event the division below would be by zero.
  if (events <= 1) return g.lineLeft;
  // An event beyond the known layout is held at the line's end instead of being drawn past it.
  const std::int64_t at = std::clamp<std::int64_t>(k, 0, events - 1);
  return g.lineLeft + static_cast<int>(at * span / (events - 1));
}

// A button's width in units: its picture with a margin either side.
int ButtonUnits(int i) {
  // The three units join the blank one after the last glyph, which leaves two units clear on each
  // side once Draw has centred the label.
  return static_cast<int>(std::string(BarButtonAt(i).label).size()) * kAdvance + 3;
}
// Buttons stand one unit apart. An index of kBarButtonCount is valid too and gives the place after
// the last button, where the status may begin.
int ButtonLeft(const BarGeometry& g, int i) {
  int x = g.buttonsLeft;
  for (int j = 0; j < i; ++j) x += (ButtonUnits(j) + 1) * g.unit;
  return x;
}
int ButtonWidth(const BarGeometry& g, int i) { return ButtonUnits(i) * g.unit; }

// The tooltip for what the pointer rests on: its lines, and whether the picture of that moment
// goes with them.
struct Tip {
  std::string lines[2];
  // Lines in use; 0 means there is no tooltip, and TipBoxFor then returns an empty box.
  int count = 0;
  int anchorX = 0;  // where it points
  bool preview = false;
};

Tip TipFor(const BarView& v, int width, int height) {
  Tip tip;
  // A negative pointerX means there is no pointer to answer to.
  if (v.pointerX < 0) return tip;
  const BarHit hit = HitBar(v.pointerX, v.pointerY, width, height, v.layout);
  const BarGeometry g = BarGeometryFor(width, height);
  if (hit.kind == BarHit::kButton) {
    tip.lines[tip.count++] = BarButtonAt(hit.button).tip;
    tip.anchorX = ButtonLeft(g, hit.button) + ButtonWidth(g, hit.button) / 2;
  } else if (hit.kind == BarHit::kTimeline) {
    const int scene = SceneAt(hit.event, v.layout);
    tip.lines[tip.count++] = TimeText(hit.event) + "  event " + std::to_string(hit.event);
    const std::string where = SceneText(scene, PhaseAt(hit.event, scene, v.layout));
    if (!where.empty()) tip.lines[tip.count++] = where;
    tip.anchorX = v.pointerX;
    // Set only when there is a picture, so DrawTip can use v.preview without checking it again.
    tip.preview = v.preview != nullptr;
  }
  return tip;
}

// The tooltip's box: its size, and where it lies above the band.
struct TipBox {
  int x = 0, y = 0, w = 0, h = 0;
};

// BarRows and DrawTip both get the box from here, so the rows counted for a band always match the
// tooltip drawn in it. A width of 0 means no tooltip.
TipBox TipBoxFor(const Tip& tip, const BarGeometry& g, int width) {
  TipBox b;
  if (tip.count == 0) return b;
  const int u = g.unit;
  int textWidth = 0;
  for (int i = 0; i < tip.count; ++i) textWidth = std::max(textWidth, TextWidth(tip.lines[i], u));
  const int previewWidth = tip.preview ? kPreviewWidth * u : 0;
  // One unit of edge and one of margin on each side make the four.
  b.w = std::max(textWidth, previewWidth) + 4 * u;
  b.h = (tip.preview ? kPreviewHeight * u + 2 * u : 0) + tip.count * (kGlyphRows + 3) * u + 3 * u;
  // Centred on the anchor but pushed back inside the picture. The inner max keeps the clamp's
  // upper bound from going below 0 when the box is wider than the picture; it then starts at the
  // left edge.
  b.x = std::clamp(tip.anchorX - b.w / 2, 0, std::max(0, width - b.w));
  // One unit above the band. On a low picture this can be negative: the canvas clips the box and
  // BarRows limits its count.
  b.y = g.top - b.h - u;
  return b;
}

void DrawPreview(const Canvas& c, int x, int y, int unit, const Preview& p) {
  for (int py = 0; py < kPreviewHeight; ++py)
    for (int px = 0; px < kPreviewWidth; ++px) {
      // Each pixel is a palette index, and each palette entry takes three bytes: red, green, blue.
      const std::size_t i = p.pixels[py * kPreviewWidth + px] * std::size_t{3};
      // Six bits become eight by repeating the top two at the bottom, so the range is filled: 0
      // stays 0, 32 becomes 130 and 63 becomes 255.
      const auto widen = [](std::uint8_t v) {
        return static_cast<std::uint32_t>(((v & 63) << 2) | ((v & 63) >> 4));
      };
      const std::uint32_t colour =
          widen(p.palette[i]) << 16 | widen(p.palette[i + 1]) << 8 | widen(p.palette[i + 2]);
      c.Fill(x + px * unit, y + py * unit, unit, unit, colour);
    }
}

void DrawTip(const Canvas& c, const BarView& v, const BarGeometry& g) {
  const Tip tip = TipFor(v, c.width, c.height);
  const TipBox b = TipBoxFor(tip, g, c.width);
  if (b.w == 0) return;
  const int u = g.unit;
  // The edge is what remains of this larger box after the ground is filled one unit further in.
  c.Fill(b.x, b.y, b.w, b.h, kEdgeLine);
  c.Fill(b.x + u, b.y + u, b.w - 2 * u, b.h - 2 * u, kTipGround);
  int y = b.y + 2 * u;
  if (tip.preview) {
    DrawPreview(c, b.x + (b.w - kPreviewWidth * u) / 2, y, u, *v.preview);
    y += kPreviewHeight * u + 2 * u;
  }
  for (int i = 0; i < tip.count; ++i, y += (kGlyphRows + 3) * u)
    DrawText(c, b.x + 2 * u, y, u, tip.lines[i]);
}

// The panel of keys: the same table that --help and the manual page print.
void DrawHelp(const Canvas& c, const BarGeometry& g) {
  const int u = g.unit;
  // The dimming has to come before the panel, which would otherwise be darkened with the picture.
  c.Dim(0, c.height);
  int keysWidth = 0, lines = 0;
  for (const KeyHelp& k : kKeyHelp) {
    keysWidth = std::max(keysWidth, TextWidth(k.keys, u));
    ++lines;
  }
  const int lineHeight = (kGlyphRows + 3) * u;
  const int w = std::min(c.width, c.width * 9 / 10);
  // The two extra lines are for the heading and the spacing. The panel never reaches into the
  // band; when it is cut short, the loop below stops early.
  const int h = std::min(g.top, (lines + 2) * lineHeight + 2 * u);
  const int x0 = (c.width - w) / 2, y0 = std::max(0, (g.top - h) / 2);
  c.Fill(x0, y0, w, h, kEdgeLine);
  c.Fill(x0 + u, y0 + u, w - 2 * u, h - 2 * u, kTipGround);
  DrawText(c, x0 + 3 * u, y0 + 2 * u, u, "Keys (? closes)", kDim);
  int y = y0 + 2 * u + lineHeight + u;
  const int textX = x0 + 3 * u + keysWidth + 4 * u;
  // Whole characters that fit between the text column and the right edge, at least 1 so that the
  // shortening below works with a positive number.
  const int room = std::max(1, (x0 + w - 2 * u - textX) / (kAdvance * u));
  for (const KeyHelp& k : kKeyHelp) {
    // A line that would not fit whole is left out, along with those after it.
    if (y + lineHeight > y0 + h) break;
    DrawText(c, x0 + 3 * u, y, u, k.keys);
    std::string text = k.text;
    // With room for 20, a longer text keeps 18 characters and gets the two dots.
    if (static_cast<int>(text.size()) > room) text = text.substr(0, std::max(0, room - 2)) + "..";
    DrawText(c, textX, y, u, text, kDim);
    y += lineHeight;
  }
}

// Later parts cover earlier ones, so the order matters: the panel and its dimming first, then the
// strip with its contents, and the tooltip last, over everything.
void Draw(const Canvas& c, const BarGeometry& g, const BarView& view) {
  const int u = g.unit;
  if (view.helpShown) DrawHelp(c, g);
  c.Fill(0, g.top, c.width, g.height, kStrip);
  c.Fill(0, g.top, c.width, u, kEdgeLine);
  // The lettering: where the run is on the left, its time on the right.
  // (Built by appending: g++ 12 warns of a copy that cannot overlap in "#" + string.)
  std::string time = "#";
  time += std::to_string(view.event);
  time += "  " + TimeText(view.event) + " / ";
  // The total stays a row of dashes until the number of events is known.
  time += view.layout.events > 0 ? TimeText(view.layout.events) : "-:--.--";
  const int timeX = c.width - g.lineLeft - TextWidth(time, u);
  DrawText(c, timeX, g.top + kTextTop * u, u, time);
  std::string where = SceneText(view.scene, view.phase);
  // Leaves two glyphs' width free before the time. The scene's text gives way when the picture is
  // narrow, cut without dots; the time is always drawn in full.
  const int room = std::max(0, (timeX - g.lineLeft - 2 * kAdvance * u) / (kAdvance * u));
  if (static_cast<int>(where.size()) > room) where.resize(static_cast<std::size_t>(room));
  DrawText(c, g.lineLeft, g.top + kTextTop * u, u, where);
  // The timeline: the part played, the scene starts through it, the phases inside it.
  const int lineWidth = g.lineRight - g.lineLeft;
  c.Fill(g.lineLeft, g.lineTop, lineWidth, g.lineHeight, kTrack);
  const std::int64_t events = view.layout.events;
  if (events > 0) {
    // The + 1 includes the column of the current event: event 0 shows one column, and the last
    // event fills the line exactly.
    const int played = LineX(g, view.event, events) - g.lineLeft + 1;
    c.Fill(g.lineLeft, g.lineTop, played, g.lineHeight, kPlayed);
    for (int s = 0; s < kSceneCount; ++s)
      for (int p = 1; p < kSceneTitles[s].phaseCount; ++p) {
        // The inner loop starts at phase 1, since phase 0 has no mark of its own. A negative start
        // is not drawn.
        const std::int64_t start =
            view.layout.phaseStart[static_cast<std::size_t>(s)][static_cast<std::size_t>(p)];
        if (start >= 0) c.Fill(LineX(g, start, events), g.lineTop, u, g.lineHeight, kPhaseMark);
      }
    // Drawn after the phases and one unit taller at both ends, so a scene's mark stays visible
    // where the two coincide.
    for (std::int64_t start : view.layout.sceneStart)
      if (start >= 0)
        c.Fill(LineX(g, start, events), g.lineTop - u, u, g.lineHeight + 2 * u, kSceneMark);
  }
  // The buttons, the one under the pointer lit, and the player's state beside them.
  const BarHit hit = view.pointerX >= 0
                         ? HitBar(view.pointerX, view.pointerY, c.width, c.height, view.layout)
                         : BarHit{};
  for (int i = 0; i < kBarButtonCount; ++i) {
    const int x = ButtonLeft(g, i), w = ButtonWidth(g, i);
    if (hit.kind == BarHit::kButton && hit.button == i)
      c.Fill(x, g.buttonTop, w, g.buttonSize, view.pressed ? kPressed : kHover);
    std::string label = BarButtonAt(i).label;
    // While paused the button shows the arrow for going on. It is one glyph like the pause
    // picture, so the width from ButtonUnits still fits.
    if (BarButtonAt(i).key == PlayerKey::kPause && view.paused) label = std::string(kRight);
    // The added unit makes up for the blank after the last glyph, so the visible part is centred.
    const int labelX = x + (w - TextWidth(label, u) + u) / 2;
    DrawText(c, labelX, g.buttonTop + (g.buttonSize - kGlyphRows * u) / 2, u, label);
  }
  const int statusX = ButtonLeft(g, kBarButtonCount) + 2 * u;
  const std::string status = StatusText(view);
  // Set against the right margin, but never over the buttons: on a narrow picture it starts after
  // them and is clipped at the right edge.
  DrawText(c, std::max(statusX, c.width - g.lineLeft - TextWidth(status, u)),
           g.buttonTop + (g.buttonSize - kGlyphRows * u) / 2, u, status, kDim);
  DrawTip(c, view, g);
}
}  // namespace

// An index out of range gives the first or the last button, never a read outside the table.
const BarButton& BarButtonAt(int index) {
  return kButtons[std::clamp(index, 0, kBarButtonCount - 1)];
}

// Everything follows from the picture's size alone, so drawing and hit tests agree without sharing
// state. At 1280 x 960 the unit is 4: the band starts at row 844, the timeline at 892 and the
// buttons at 916.
BarGeometry BarGeometryFor(int width, int height) {
  BarGeometry g;
  // Whole pixels only, and at least 1, so a picture under 240 rows still gets lettering.
  g.unit = std::max(1, height / 240);
  g.height = kBandUnits * g.unit;
  g.top = height - g.height;
  g.textTop = g.top + kTextTop * g.unit;
  g.lineLeft = 4 * g.unit;
  // Keeps the line at least one pixel wide on a very narrow picture.
  g.lineRight = std::max(g.lineLeft + 1, width - 4 * g.unit);
  g.lineTop = g.top + kLineTop * g.unit;
  g.lineHeight = kLineUnits * g.unit;
  g.buttonTop = g.top + kButtonTop * g.unit;
  g.buttonSize = kButtonUnits * g.unit;
  g.buttonsLeft = g.lineLeft;
  return g;
}

// Looks at the buttons first, then the timeline. The timeline's catching zone ends on the row
// where the buttons begin, so the two never compete. A point in the gap between two buttons hits
// nothing.
BarHit HitBar(int x, int y, int width, int height, const RunLayout& layout) {
  BarHit hit;
  const BarGeometry g = BarGeometryFor(width, height);
  if (y >= g.buttonTop && y < g.buttonTop + g.buttonSize) {
    for (int i = 0; i < kBarButtonCount; ++i)
      if (x >= ButtonLeft(g, i) && x < ButtonLeft(g, i) + ButtonWidth(g, i)) {
        hit.kind = BarHit::kButton;
        hit.button = i;
        return hit;
      }
  }
  const std::int64_t event = TimelineEventAt(x, y, width, height, layout);
  if (event >= 0) {
    hit.kind = BarHit::kTimeline;
    hit.event = event;
  }
  return hit;
}

// How many rows, counted from the bottom, the bar touches for this view: the band alone, the band
// and the tooltip above it, or the whole picture while the panel of keys is shown.
int BarRows(int width, int height, const BarView& view) {
  const BarGeometry g = BarGeometryFor(width, height);
  if (view.helpShown) return height;
  const TipBox tip = TipBoxFor(TipFor(view, width, height), g, width);
  return std::clamp(height - std::min(g.top, tip.w > 0 ? tip.y : g.top), 0, height);
}

// `pixels` is row 0 of the whole picture and `pitch` the bytes from one row to the next.
void DrawBar(std::uint32_t* pixels, int width, int height, int pitch, const BarView& view) {
  if (!pixels || width <= 0 || height <= 0) return;
  Draw(Canvas{pixels, width, height, pitch}, BarGeometryFor(width, height), view);
}

// `band` must have room for as many rows as BarRows gives for the same view. Its first row is row
// height - rows of the picture: at 960 rows with no tooltip, 116 rows starting at 844. With the
// panel shown it must already hold the picture, since dimming reads it.
void DrawBarBand(std::uint32_t* band, int width, int height, int pitch, const BarView& view) {
  if (!band || width <= 0 || height <= 0) return;
  const int rows = BarRows(width, height, view);
  Draw(Canvas{band, width, height, pitch, height - rows}, BarGeometryFor(width, height), view);
}

// The reverse of LineX, rounded to the nearest event; -1 when the point is off the line or the
// run's length is unknown.
std::int64_t TimelineEventAt(int x, int y, int width, int height, const RunLayout& layout) {
  const BarGeometry g = BarGeometryFor(width, height);
  const std::int64_t events = layout.events;
  if (events <= 0) return -1;
  // A little above and below the line counts too: it is thin.
  if (y < g.lineTop - 3 * g.unit || y >= g.lineTop + g.lineHeight + 3 * g.unit) return -1;
  if (x < g.lineLeft || x >= g.lineRight) return -1;
  // Must stay the same span as in LineX, or a click would land beside the mark it aims at. With
  // span 1247 and 1001 events, x 639 gives (623 * 1000 + 623) / 1247 = 500, the event LineX draws
  // there.
  const int span = std::max(1, g.lineRight - g.lineLeft - 1);
  return std::min<std::int64_t>(
      events - 1, (static_cast<std::int64_t>(x - g.lineLeft) * (events - 1) + span / 2) / span);
}
