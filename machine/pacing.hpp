// SPDX-License-Identifier: MIT
#pragma once
// Frame pacing: the wait for the next 70 Hz refresh and the end of an unpaced frame.
#include <cstdint>

inline constexpr int kRefreshRate = 70;

// Returns at the start of the next refresh; two calls never return within the same refresh.
void WaitRetrace();
// Called at the end of every frame of a phase that does not wait for the retrace, right before
// the phase's end test.
void EndFrame();
// True when the picture a phase is about to draw can be left undrawn: nothing looks at the next
// `events` display events (the run is computed up to a later start), no key comes after them,
// and Esc is not released, so the phase goes on. The caller passes the events up to the next
// frame that draws over everything this one draws, and asks only when such a frame follows.
bool FrameUnseen(int events);
// Refreshes passed on the display clock so far (virtual in headless mode).
std::uint64_t RefreshCount();

// The speed the display shows its events at, 2 to the power of `shift` times real time (the
// player's slow motion, -3 to 1): the real-time displays' refresh clocks take it at their next
// resync. A virtual clock (headless) has no speed.
void SetDisplaySpeed(int shift);
int DisplaySpeedShift();
// The real seconds of display events before event `k` at the display's speed, whole: a number
// that grows by one each real second of events shown (k / 70 at speed 1).
std::int64_t DisplaySecondOf(std::int64_t k);
