// SPDX-License-Identifier: MIT
#pragma once
// A display for the tests: its refresh clock moves only when a wait moves it or the test does,
// and it counts what the pacing asks of it and records the display event each frame it is
// given belongs to.
#include <cstdint>
#include <vector>

#include "machine/backend.hpp"
#include "machine/display_events.hpp"

struct FakeDisplay {
  static inline std::uint64_t now = 0;
  static inline int presents = 0, waits = 0;
  static inline std::vector<std::int64_t> shown;  // the event of each frame presented
  static bool Open() { return true; }
  static void Close() {}
  static void Present(const std::uint8_t*, const std::uint8_t*) {
    ++presents;
    shown.push_back(DisplayEventCount() - 1);
  }
  static std::uint64_t WaitRefresh(std::uint64_t last) {
    ++waits;
    now = NextRefresh(now, last);
    return now;
  }
  static std::uint64_t Current() { return now; }
  static void Pump() {}
  static const char* Error() { return ""; }
  static void Nothing() {}
  static void ShowOverlay(const Overlay*) {}
  static bool NextInput(InputEvent&) { return false; }
  static inline const Backend backend{Open,  Close,   Present, WaitRefresh, Current,   Pump,
                                      Error, Nothing, Nothing, ShowOverlay, NextInput, Nothing};
};
