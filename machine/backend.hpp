#pragma once
// The two ways of showing the display: a real window (SDL2) and headless (no window, a virtual
// clock). Everything above this interface behaves the same on both.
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

const Backend& HeadlessBackend();
const Backend& WindowBackend();
// The backend the options chose, unless one was put in place with SetBackend.
const Backend& ActiveBackend();
// Puts `backend` in place of the options' choice (null: back to the options' choice). Tests use
// it to drive the pacing with a clock of their own.
void SetBackend(const Backend* backend);

// Widens a 6-bit palette component to 8 bits.
constexpr std::uint8_t Widen6(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 63) << 2) | ((v & 63) >> 4));
}
