// SPDX-License-Identifier: MIT
#pragma once
// The ways of showing the display: the build's own display (display_backend.hpp: a real window
// with SDL2, or in the browser build the web page) and headless (no window, a virtual clock,
// headless_backend.hpp). Everything above this interface behaves the same on all of them;
// active_backend.hpp holds the one in use.
#include <cstdint>

#include "base/keys.hpp"

// What the pointer did over the picture: moved, its (left) button went down or up, or it left.
enum class PointerKind : std::uint8_t { kNone, kMove, kDown, kUp, kLeave };

// A key, or what the pointer did over the picture (the window's or the page's), queued for the
// player, which takes it at a display event.
struct InputEvent {
  KeyName key = KeyName::kOther;
  bool down = false;
  bool repeat = false;                       // held down: the keyboard's own repeat
  std::uint8_t port = 0;                     // the byte the demo's keyboard port receives for it
  PointerKind pointer = PointerKind::kNone;  // or the pointer at (x, y)
  int x = 0, y = 0, width = 0, height = 0;   // of a picture `width` x `height` as shown
};

// What the player draws over the picture as shown (its bar): never part of the 320 x 200 screen,
// so nothing the run writes holds it. The display calls it whenever it draws the picture anew.
struct Overlay {
  // The rows it covers at the bottom of a picture of `width` x `height` pixels.
  int (*rows)(int width, int height);
  // Draws rows `first` to `height` - 1 of a `width` x `height` picture of 0x..RRGGBB pixels:
  // `pixels` is row `first`, and rows lie `pitch` bytes apart. Under it lies the picture (the
  // window), or black (a layer of its own, the browser page's).
  void (*draw)(std::uint32_t* pixels, int first, int width, int height, int pitch);
};

struct Backend {
  // Opens the display; false when it cannot (the caller reports it).
  bool (*open)();
  void (*close)();
  // Shows the 320 x 200 indexed screen through the 6-bit palette. Never blocks on the monitor.
  void (*present)(const std::uint8_t* screen, const std::uint8_t* palette);
  // Waits for the refresh after `last` (and after now) and returns its number.
  std::uint64_t (*waitRefresh)(std::uint64_t last);
  // The refresh the clock is in now.
  std::uint64_t (*currentRefresh)();
  // Handles pending window events (keys, close).
  void (*pump)();
  // Why the display could not be opened.
  const char* (*error)();
  // The refresh clock goes on from now: the next refresh one period away (after a pause or a
  // seek, which the clock must not count).
  void (*resync)();
  // While paused: about one refresh's sleep, then the window's events.
  void (*idle)();
  // What the player draws over the picture as shown, from the next present on (and anew each
  // time this is called: what it draws has changed); null hides it.
  void (*showOverlay)(const Overlay* overlay);
  // The oldest key or pointer event not yet taken; false when there is none.
  bool (*nextInput)(InputEvent& event);
  // Hands the frame on screen to the registered frame saver (F12: a screenshot).
  void (*saveShown)();
  // Begins opening the display while the run is still computed without being shown (up to a
  // later start), where that can go on beside it; `open` then completes it. Null where opening
  // has nothing to begin early.
  void (*prepare)() = nullptr;
  // A key of the display's reached the demo's keyboard port after display event `event` (the
  // browser page tells its tests). Null where nobody is told.
  void (*keyToDemo)(std::int64_t event, std::uint8_t code) = nullptr;
  // Full screen on or off (the player's button; F11 and Alt+Enter do it in the display itself).
  // Null where the display has none.
  void (*toggleFullScreen)() = nullptr;
};

// Where the frame F12 saves goes: the screenshots output registers itself at start-up; null
// (nothing registered): the frame is not saved.
using FrameSaver = void (*)(const std::uint8_t* screen, const std::uint8_t* palette);
void SetFrameSaver(FrameSaver saver);
FrameSaver RegisteredFrameSaver();

// The refresh a wait returns at: the next one to start after `now`, and never one that an
// earlier wait (which returned at `last`) already returned at.
constexpr std::uint64_t NextRefresh(std::uint64_t now, std::uint64_t last) {
  return now + 1 > last + 1 ? now + 1 : last + 1;
}

// Widens a 6-bit palette component to 8 bits.
constexpr std::uint8_t Widen6(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 63) << 2) | ((v & 63) >> 4));
}
