// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

// Keys as every display names them: the window and the browser page map their own key codes onto
// these, and the player and the keyboard port tell them apart by these names. Everything not
// listed is kOther.
enum class KeyName {
  kOther,
  kEscape,
  kSpace,
  kPause,
  kPeriod,
  kComma,
  kLeft,
  kRight,
  kPageUp,
  kPageDown,
  kHome,
  kQ,
  kUp,
  kDown,
  kM,
  kTab,
  kF11,
  kF12,
  kAltEnter,
  kLeftBracket,
  kRightBracket,
  kQuestion  // the ? key (or F1)
};

// A key event for the demo's keyboard port, given in advance (the input script, a run again on
// the same input).
struct ScriptedKey {
  std::int64_t afterEvent;  // the key takes effect right after this display event is recorded
  std::uint8_t code;        // the byte the port receives
};
