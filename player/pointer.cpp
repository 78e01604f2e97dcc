// SPDX-License-Identifier: MIT
#include "player/pointer.hpp"

namespace {
// A press on a button is only recorded, for Up to compare; one on the timeline already returns a
// scrub.
PointerAction Down(PointerState& s, const RunLayout& layout) {
  s.down = true;
  const BarHit hit = HitBar(s.x, s.y, s.width, s.height, layout);
  if (hit.kind == BarHit::kButton) s.pressedButton = hit.button;
  if (hit.kind != BarHit::kTimeline) return {};
  s.scrubbing = true;
  return {PointerAction::kScrub, -1, hit.event};
}

PointerAction Up(PointerState& s, const RunLayout& layout) {
  PointerAction action;
  const BarHit hit = HitBar(s.x, s.y, s.width, s.height, layout);
  if (s.scrubbing) {
    // Let go off the line: it lands where the line was last under the pointer, at its nearer end.
    std::int64_t at = hit.kind == BarHit::kTimeline ? hit.event : -1;
    if (at < 0 && layout.events > 0) {
      const BarGeometry g = BarGeometryFor(s.width, s.height);
      // With a line from 100 to 300, x = 90 gives event 0 and x = 310 the last event.
      at = s.x < (g.lineLeft + g.lineRight) / 2 ? 0 : layout.events - 1;
      // Within the line's span only x counts: lineTop stands in for the pointer's y, so a release
      // above or below still finds its event.
      if (s.x >= g.lineLeft && s.x < g.lineRight)
        at = TimelineEventAt(s.x, g.lineTop, s.width, s.height, layout);
    }
    if (at >= 0) action = {PointerAction::kScrubEnd, -1, at};
  } else if (s.pressedButton >= 0 && hit.kind == BarHit::kButton && hit.button == s.pressedButton) {
    action = {PointerAction::kButton, hit.button, -1};
  }
  s.down = false;
  s.scrubbing = false;
  s.pressedButton = -1;
  return action;
}
}  // namespace

PointerAction TakePointer(PointerState& s, const InputEvent& e, const RunLayout& layout,
                          bool barShown) {
  if (e.pointer == PointerKind::kLeave) {
    // The held state stays, so a scrub goes on when the pointer comes back.
    s.x = s.y = -1;
    return {};
  }
  s.x = e.x;
  s.y = e.y;
  s.width = e.width;
  s.height = e.height;
  // A hidden bar drops the press under way, so a later release does nothing even if the bar is
  // back.
  if (!barShown) {
    s.down = s.scrubbing = false;
    s.pressedButton = -1;
    return {};
  }
  switch (e.pointer) {
    case PointerKind::kDown:
      return Down(s, layout);
    case PointerKind::kUp:
      return s.down ? Up(s, layout) : PointerAction{};
    case PointerKind::kMove:
      if (s.scrubbing) {
        // As in Up, y is ignored, so a drag may stray off the line vertically.
        const std::int64_t at = TimelineEventAt(e.x, BarGeometryFor(e.width, e.height).lineTop,
                                                e.width, e.height, layout);
        if (at >= 0) return {PointerAction::kScrub, -1, at};
      }
      return {};
    default:
      return {};
  }
}
