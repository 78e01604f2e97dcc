// SPDX-License-Identifier: MIT
#pragma once
// The player's arithmetic, shared by the window and the browser page: what a viewer's key does
// (pause, a display event at a time, seeks, the volume, the bar) and where a seek lands, over the
// run's display events and scene starts. Plain functions of their arguments: the backends map
// their own keys onto KeyName and keep the state.
#include <array>
#include <cstdint>

#include "base/keys.hpp"
#include "base/scene_list.hpp"

// What a key asks of the player; kNone: the key belongs to the demo.
enum class PlayerKey {
  kNone,
  kPause,
  kStepForward,
  kStepBack,
  kBack,
  kForward,
  kPreviousScene,
  kNextScene,
  kStart,
  kQuit,
  kVolumeUp,
  kVolumeDown,
  kMute,
  kBar,
  kSlower,
  kFaster,
  kHelp
};

// The player's key for a backend's key. Esc, F11, F12 and Alt+Enter (and every other key) are
// not the player's: they reach the demo's keyboard port.
PlayerKey PlayerKeyFor(KeyName key);

// Display events a seek of Left or Right moves: 5 s on the 70 Hz clock.
inline constexpr std::int64_t kSeekStepEvents = 5 * 70;
// Within this many events of a scene's start, Page Up goes to the scene before.
inline constexpr std::int64_t kSceneRestartEvents = 70;

// The run's shape as far as it is known: each scene's first display event (-1: not known) and
// the number of display events in the run (-1: not known).
struct RunLayout {
  std::array<std::int64_t, kSceneCount> sceneStart{-1, -1, -1, -1, -1, -1, -1};
  std::int64_t events = -1;
  // The first display event of each phase of each scene (base/scene_list.hpp); -1: not known.
  std::array<std::array<std::int64_t, kMaxPhases>, kSceneCount> phaseStart;
  RunLayout() {
    for (auto& phases : phaseStart) phases.fill(-1);
  }
};

// The scene (1..7) that display event `k` belongs to by the known starts; 0 when none is known
// to start at or before it.
int SceneAt(std::int64_t k, const RunLayout& layout);

// The phase (0-based) of scene `scene` that display event `k` belongs to by the known phase
// starts; -1 when none is known to start at or before it.
int PhaseAt(std::int64_t k, int scene, const RunLayout& layout);

// The display event a seek key asks for, with `shown` the event on screen now: never below 0,
// and past the end (when the length is known) the last event. -1 for a key that is no seek, and
// for Page Down when the next scene's start is not known yet (kNextSceneUnknown instead).
inline constexpr std::int64_t kNoSeek = -1;
inline constexpr std::int64_t kNextSceneUnknown = -2;
std::int64_t SeekTarget(PlayerKey key, std::int64_t shown, const RunLayout& layout);

// Volume in percent, moved by kVolumeUp and kVolumeDown in steps of 10 between 0 and 100.
int StepVolume(int volume, PlayerKey key);

// The speed of the run against real time is 2 to the power of a shift, from 1/8 (shift -3) to 2
// (shift 1): each display event is held 1 / (70 x speed) s, and the music plays at the same
// tempo with its pitch kept.
inline constexpr int kSlowestSpeedShift = -3, kFastestSpeedShift = 1;
// The shift kSlower and kFaster move to, a step at a time, within the range.
int StepSpeed(int shift, PlayerKey key);
// "1/8x", "1/4x", "1/2x", "1x" or "2x".
const char* SpeedText(int shift);
// The shift a --speed value names ("1/8" ... "2", or 0.125 ... 2 as decimals); false for any
// other.
bool ParseSpeed(const char* text, int& shift);

// "M:SS.CC" for a number of display events on the 70 Hz clock (1520 gives "0:21.71").
void FormatRunTime(std::int64_t events, char* out, int size);
