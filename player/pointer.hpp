// SPDX-License-Identifier: MIT
#pragma once
// The pointer on the bar: a button acts when it is let go over the button it went down on; the
// timeline scrubs while the button is held on it (every move a seek to the event under the
// pointer) and lands where it is let go. Plain arithmetic of the events and the bar's layout,
// the same in the window and the page.
#include <cstdint>

#include "machine/backend.hpp"
#include "player/bar.hpp"

struct PointerState {
  int x = -1, y = -1;  // over the picture as last seen; x < 0: not over it
  int width = 0, height = 0;
  bool down = false;       // the button is held
  int pressedButton = -1;  // the bar's button it went down on
  bool scrubbing = false;  // it went down on the timeline
};

// What the player is to do for a pointer event.
struct PointerAction {
  enum Kind {
    kNothing,   // only the pointer's place changed
    kButton,    // a button of the bar was let go over: `button` acts
    kScrub,     // scrubbing: show `event`
    kScrubEnd,  // let go on the timeline: land on `event`
  } kind = kNothing;
  int button = -1;
  std::int64_t event = -1;
};

// Takes one pointer event; `barShown` says whether the bar is there to be pointed at.
PointerAction TakePointer(PointerState& state, const InputEvent& e, const RunLayout& layout,
                          bool barShown);
