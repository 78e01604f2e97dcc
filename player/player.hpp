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
  kBar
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
};

// The scene (1..7) that display event `k` belongs to by the known starts; 0 when none is known
// to start at or before it.
int SceneAt(std::int64_t k, const RunLayout& layout);

// The display event a seek key asks for, with `shown` the event on screen now: never below 0,
// and past the end (when the length is known) the last event. -1 for a key that is no seek, and
// for Page Down when the next scene's start is not known yet (kNextSceneUnknown instead).
inline constexpr std::int64_t kNoSeek = -1;
inline constexpr std::int64_t kNextSceneUnknown = -2;
std::int64_t SeekTarget(PlayerKey key, std::int64_t shown, const RunLayout& layout);

// Volume in percent, moved by kVolumeUp and kVolumeDown in steps of 10 between 0 and 100.
int StepVolume(int volume, PlayerKey key);

// "M:SS.CC" for a number of display events on the 70 Hz clock (1520 gives "0:21.71").
void FormatRunTime(std::int64_t events, char* out, int size);
