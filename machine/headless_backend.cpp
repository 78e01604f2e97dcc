// SPDX-License-Identifier: MIT
#include "machine/headless_backend.hpp"

namespace {
// The virtual refresh clock: moved on only by the waits.
std::uint64_t virtualRefresh = 0;

bool Open() { return true; }
void Close() {}
void Present(const std::uint8_t*, const std::uint8_t*) {}
std::uint64_t WaitRefresh(std::uint64_t last) {
  virtualRefresh = NextRefresh(virtualRefresh, last);
  return virtualRefresh;
}
// Does not move the clock: in EndFrame with unpacedFree set, this still equals lastPresented after
// a wait, so no frame is presented there.
std::uint64_t CurrentRefresh() { return virtualRefresh; }
void Pump() {}
const char* Error() { return ""; }
void Resync() {}
void Idle() {}
void ShowOverlay(const Overlay*) {}
bool NextInput(InputEvent&) { return false; }
void SaveShown() {}

// Filled by position, so the order must match Backend's members; Close, Pump, Resync, Idle and
// SaveShown share one signature, and swapping them would still compile.
const Backend headless{Open,  Close,  Present, WaitRefresh, CurrentRefresh, Pump,
                       Error, Resync, Idle,    ShowOverlay, NextInput,      SaveShown};
}  // namespace

const Backend& HeadlessBackend() { return headless; }
