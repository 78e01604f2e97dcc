// SPDX-License-Identifier: MIT
// The player's arithmetic and its bar, as the window and the browser page use them.
#include <gtest/gtest.h>
#include <algorithm>

#include <set>
#include <vector>

#include "player/player.hpp"
#include "player/bar.hpp"
#include "player/pointer.hpp"
#include "player/bar_font.hpp"

namespace {
// Checks the player's pure functions by direct calls, with no window or running demo. The layout
// built here is the shared yardstick: seven scenes 1000 events apart and 7000 events in all, so
// the last event is 6999 and the middle of the timeline is near 3500. Seeks, bar drawing and
// pointer actions are measured against it, while partial or empty layouts stand for a run whose
// length is not known yet. Pointer handling alone keeps state between calls, so the order of its
// presses and releases matters.
RunLayout Layout() {
  RunLayout l;
  l.sceneStart = {0, 1000, 2000, 3000, 4000, 5000, 6000};
  l.events = 7000;
  return l;
}
}  // namespace

TEST(PlayerCore, SeekTargetsLandOnEventsSceneStartsAndTheEnds) {
  const RunLayout l = Layout();
  RunLayout partial;  // only what the run has passed so far
  partial.sceneStart[0] = 0;
  partial.sceneStart[1] = 1000;
  struct Case {
    PlayerKey key;
    std::int64_t shown;
    // Held by reference, so both layouts must outlive the table. The rows cover each key in
    // mid-run and at the limits: a jump is 350 events (1000 back to 650) and is clamped to 0 and
    // 6999.
    const RunLayout& layout;
    std::int64_t target;
  };
  const Case cases[] = {
      {PlayerKey::kStepForward, 10, l, 11},
      {PlayerKey::kStepBack, 10, l, 9},
      {PlayerKey::kStepBack, 0, l, 0},
      {PlayerKey::kStepForward, 6999, l, 6999},
      {PlayerKey::kBack, 100, l, 0},
      {PlayerKey::kBack, 1000, l, 650},
      {PlayerKey::kForward, 1000, l, 1350},
      {PlayerKey::kForward, 6900, l, 6999},
      {PlayerKey::kForward, 6900, partial, 7250},  // the length not known yet: no end to stop at
      {PlayerKey::kStart, 4321, l, 0},
      {PlayerKey::kPreviousScene, 2500, l, 2000},
      {PlayerKey::kPreviousScene, 2070, l, 2000},
      {PlayerKey::kPreviousScene, 2030, l, 1000},  // near a start: the scene before
      {PlayerKey::kPreviousScene, 30, l, 0},
      {PlayerKey::kNextScene, 2500, l, 3000},
      {PlayerKey::kNextScene, 3000, l, 4000},
      {PlayerKey::kNextScene, 6500, l, 6999},
      {PlayerKey::kNextScene, 1500, partial, kNextSceneUnknown},
      {PlayerKey::kPause, 10, l, kNoSeek},
      {PlayerKey::kBar, 10, l, kNoSeek},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SeekTarget(c.key, c.shown, c.layout), c.target)
        << static_cast<int>(c.key) << " from " << c.shown;
  // Scenes count from 1, and a start belongs to the scene it opens: 999 is still scene 1, 1000 is
  // scene 2. With no starts known the answer is 0.
  EXPECT_EQ(SceneAt(999, l), 1);
  EXPECT_EQ(SceneAt(1000, l), 2);
  EXPECT_EQ(SceneAt(5, RunLayout{}), 0);
}

TEST(PlayerCore, OnlyThePlayersKeysAreThePlayers) {
  for (KeyName k :
       {KeyName::kEscape, KeyName::kF11, KeyName::kF12, KeyName::kAltEnter, KeyName::kOther})
    EXPECT_EQ(PlayerKeyFor(k), PlayerKey::kNone) << static_cast<int>(k);
  EXPECT_EQ(PlayerKeyFor(KeyName::kSpace), PlayerKey::kPause);
  EXPECT_EQ(PlayerKeyFor(KeyName::kPause), PlayerKey::kPause);
  EXPECT_EQ(PlayerKeyFor(KeyName::kQ), PlayerKey::kQuit);
  // A volume step is 10 and the result is held within 0 to 100, so 95 goes up to 100, not 105, and
  // 5 goes down to 0.
  EXPECT_EQ(StepVolume(95, PlayerKey::kVolumeUp), 100);
  EXPECT_EQ(StepVolume(5, PlayerKey::kVolumeDown), 0);
  EXPECT_EQ(StepVolume(50, PlayerKey::kVolumeDown), 40);
}

TEST(PlayerCore, RunTimesOnTheSeventyHertzClock) {
  char text[32];
  // Event counts divide by exactly 70: 10025 / 70 is 143.21 seconds, shown as 2:23.21, and 4200
  // checks the carry into a full minute.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0:00.00"}, {1520, "0:21.71"}, {4200, "1:00.00"}, {10025, "2:23.21"}};
  for (const auto& [events, expected] : cases) {
    FormatRunTime(events, text, sizeof text);
    EXPECT_STREQ(text, expected);
  }
}

TEST(PlayerCore, TheBarStaysInsideThePictureAndItsTimelineMapsBothWays) {
  // The last two sizes are tiny, to show that drawing is clipped when the picture has little or no
  // room for a bar.
  for (const auto& [w, h] : {std::pair{320, 240}, {1280, 960}, {1920, 1080}, {40, 10}, {1, 1}}) {
    // A guard row above and below, and a wider pitch: nothing may be written there.
    const int pitchPixels = w + 7;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pitchPixels) * (h + 2), 0xABCDEFu);
    BarView view;
    view.scene = 3;
    view.phase = 1;
    view.event = 2500;
    view.layout = Layout();
    view.paused = true;
    // Drawing starts one row into the buffer, past the upper guard row, and the pitch is passed in
    // bytes, four to a pixel.
    DrawBar(pixels.data() + pitchPixels, w, h, pitchPixels * 4, view);
    for (int y = 0; y < h + 2; ++y)
      for (int x = 0; x < pitchPixels; ++x) {
        const bool inside = y >= 1 && y <= h && x < w;
        if (inside) continue;
        ASSERT_EQ(pixels[static_cast<std::size_t>(y) * pitchPixels + x], 0xABCDEFu)
            << w << "x" << h;
      }
    // The band alone, on a layer of its own, is the same rows as the bar over a black picture.
    const BarGeometry g = BarGeometryFor(w, h);
    // A picture can be lower than the bar's nominal height, so only the rows that fit are
    // compared.
    const int rows = std::min(h, g.height);
    std::vector<std::uint32_t> whole(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::uint32_t> band(static_cast<std::size_t>(pitchPixels) * (rows + 1), 0xABCDEFu);
    // Only the w visible pixels of each row are blackened, to match the black picture; the seven
    // columns on the right and the extra row below keep the guard value.
    for (int y = 0; y < rows; ++y) std::fill_n(band.begin() + y * pitchPixels, w, 0u);
    DrawBar(whole.data(), w, h, w * 4, view);
    DrawBarBand(band.data(), w, h, pitchPixels * 4, view);
    for (int y = 0; y <= rows; ++y)
      for (int x = 0; x < pitchPixels; ++x) {
        // Band row 0 lines up with picture row h - rows: for a band of 30 rows in a picture of
        // 240, that is row 210.
        const std::uint32_t want =
            y < rows && x < w ? whole[static_cast<std::size_t>(h - rows + y) * w + x] : 0xABCDEFu;
        ASSERT_EQ(band[static_cast<std::size_t>(y) * pitchPixels + x], want)
            << w << "x" << h << " band";
      }
    // The 40 x 10 and 1 x 1 pictures are checked for stray writes only; the geometry checks below
    // need a usable timeline.
    if (h < 100) continue;
    EXPECT_GE(g.top, h * 3 / 4) << "a band at the bottom";
    EXPECT_EQ(TimelineEventAt(g.lineLeft, g.lineTop, w, h, view.layout), 0);
    // The line's right edge is exclusive, so its last pixel is one to the left and must give the
    // last event.
    EXPECT_EQ(TimelineEventAt(g.lineRight - 1, g.lineTop, w, h, view.layout), 6999);
    EXPECT_EQ(TimelineEventAt(w / 2, g.top, w, h, view.layout), -1)
        << "the lettering is no timeline";
    const std::int64_t mid =
        TimelineEventAt((g.lineLeft + g.lineRight) / 2, g.lineTop + 1, w, h, view.layout);
    EXPECT_NEAR(static_cast<double>(mid), 3500, 7000.0 / (g.lineRight - g.lineLeft) + 1);
    EXPECT_EQ(TimelineEventAt(w / 2, g.lineTop, w, h, RunLayout{}), -1)
        << "no length known: no seek";
  }
}

TEST(PlayerCore, EveryGlyphOfTheFaceIsItsOwn) {
  std::set<std::uint64_t> seen;
  const std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz:./%-()";
  for (char c : chars) {
    // A glyph's rows are packed eight bits apiece into one number, so equal numbers mean equal
    // pictures. The 64 bits hold eight rows; with a taller face the first rows would be shifted
    // out and not compared.
    std::uint64_t rows = 0;
    for (int r = 0; r < kGlyphRows; ++r) rows = rows << 8 | GlyphRow(c, r);
    EXPECT_TRUE(seen.insert(rows).second) << "'" << c << "' looks like another glyph";
  }
  for (int r = 0; r < kGlyphRows; ++r) EXPECT_EQ(GlyphRow(' ', r), 0);
}

TEST(PlayerCore, ThePointerPressesButtonsScrubsTheTimelineAndLandsWhereItIsLetGo) {
  const int w = 640, h = 480;
  const BarGeometry g = BarGeometryFor(w, h);
  const RunLayout layout = Layout();
  const int lineY = g.lineTop + 1, mid = (g.lineLeft + g.lineRight) / 2;
  // Two pixels inside the first button's corner, so the press cannot miss by an edge.
  const int buttonX = g.buttonsLeft + 2, buttonY = g.buttonTop + 2;
  const auto event = [&](PointerKind kind, int x, int y) {
    InputEvent e;
    e.pointer = kind;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    return e;
  };
  // One state runs through the whole test, as in a live session: each release is judged by the
  // press before it, so the calls cannot be reordered.
  PointerState s;
  // A click on the timeline lands there; on a button, presses it.
  EXPECT_EQ(TakePointer(s, event(PointerKind::kDown, mid, lineY), layout, true).kind,
            PointerAction::kScrub);
  PointerAction a = TakePointer(s, event(PointerKind::kUp, mid, lineY), layout, true);
  EXPECT_EQ(a.kind, PointerAction::kScrubEnd);
  // At most 640 pixels share 7000 events, about 11 or more to a pixel, hence the tolerance of 20.
  EXPECT_NEAR(static_cast<double>(a.event), 3500, 20);
  TakePointer(s, event(PointerKind::kDown, buttonX, buttonY), layout, true);
  a = TakePointer(s, event(PointerKind::kUp, buttonX, buttonY), layout, true);
  EXPECT_EQ(a.kind, PointerAction::kButton);
  EXPECT_EQ(a.button, 0);
  // A drag: down on the line, moves along it, up at its end.
  EXPECT_EQ(TakePointer(s, event(PointerKind::kDown, g.lineLeft, lineY), layout, true).kind,
            PointerAction::kScrub);
  a = TakePointer(s, event(PointerKind::kMove, mid, lineY + 40), layout, true);
  EXPECT_EQ(a.kind, PointerAction::kScrub) << "off the line, the drag goes on along it";
  EXPECT_NEAR(static_cast<double>(a.event), 3500, 20);
  a = TakePointer(s, event(PointerKind::kUp, g.lineRight + 5, lineY), layout, true);
  EXPECT_EQ(a.kind, PointerAction::kScrubEnd);
  EXPECT_EQ(a.event, layout.events - 1) << "let go past the end: the last event";
  // A button let go elsewhere does nothing; no bar, no action.
  TakePointer(s, event(PointerKind::kDown, buttonX, buttonY), layout, true);
  // The press began on a button, so a release over the picture neither presses it nor seeks.
  EXPECT_EQ(TakePointer(s, event(PointerKind::kUp, mid, g.top - 20), layout, true).kind,
            PointerAction::kNothing);
  // The same press on the line started a scrub above; only the last argument differs.
  EXPECT_EQ(TakePointer(s, event(PointerKind::kDown, mid, lineY), layout, false).kind,
            PointerAction::kNothing);
}
