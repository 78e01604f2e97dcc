// SPDX-License-Identifier: MIT
#pragma once
// The browser's 70 Hz refresh clock. A page can only show a picture at an animation frame, so
// each animation frame releases every refresh that has come due since the one before it: on a
// 60 Hz display some animation frames release two refreshes, and the run still counts 70 a
// second. Between releases the run's own time is the released refresh's time plus the work done
// since, so a frame whose work overruns a refresh period waits for the following refresh, as in
// the window. Times are milliseconds on the page's clock. Plain arithmetic, no browser calls.
#include <cstdint>

struct WebClock {
  double start = 0;        // time of refresh 0
  double frameTime = 0;    // the animation frame being handled
  double frameFloor = 0;   // refreshes after this time are due at frameTime, on time
  double resumedAt = 0;    // the run's time when the last wait returned
  double resumedReal = 0;  // the page's clock then
  int speedShift = 0;      // 2 to the power of this times real time: -3 (1/8) to 1 (2)
};

// The longest gap between two animation frames whose refreshes still count as on time: beyond
// it (a hidden tab, a stalled page) the missed refreshes are gone, as in a window that stalled.
inline constexpr double kLongestFrameGapMs = 50;

// Starts the clock at `now` as refresh `refresh` (a run computed up to a later start goes on
// from there, and so does a change of speed).
void StartWebClock(WebClock& clock, double now, std::uint64_t refresh);
// An animation frame at time `t`.
void AnimationFrame(WebClock& clock, double t);
// The start time of refresh `n`.
double RefreshTimeMs(const WebClock& clock, std::uint64_t n);
// The refresh the run is in at the page's time `now`.
std::uint64_t CurrentWebRefresh(const WebClock& clock, double now);
// The refresh a wait called at `now` returns at, given the one the last wait returned at.
std::uint64_t WebWaitTarget(const WebClock& clock, double now, std::uint64_t last);
// True when refresh `n` is due at the animation frame being handled.
bool RefreshDue(const WebClock& clock, std::uint64_t n);
// A wait returns at refresh `n` at the page's time `now`.
void ResumeAt(WebClock& clock, std::uint64_t n, double now);
