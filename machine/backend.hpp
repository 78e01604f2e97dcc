#pragma once
// The ways of showing the display: the build's own display (display_backend.hpp: a real window
// with SDL2, or in the browser build the web page) and headless (no window, a virtual clock,
// headless_backend.hpp). Everything above this interface behaves the same on all of them;
// active_backend.hpp holds the one in use.
#include <cstdint>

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
};

// The refresh a wait returns at: the next one to start after `now`, and never one that an
// earlier wait (which returned at `last`) already returned at.
constexpr std::uint64_t NextRefresh(std::uint64_t now, std::uint64_t last) {
  return now + 1 > last + 1 ? now + 1 : last + 1;
}

// Widens a 6-bit palette component to 8 bits.
constexpr std::uint8_t Widen6(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 63) << 2) | ((v & 63) >> 4));
}
