// SPDX-License-Identifier: MIT
#include "player/player.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>

// Turns viewer keys into player commands, and commands plus a run layout into display events,
// volumes, speeds and text. It keeps no state: callers pass in the event shown and store the
// result. A key is first mapped to a command, with kNone leaving it to the demo; a seek command
// then goes through SeekTarget, which finds the current scene with SceneAt. Layout entries may be
// -1 for not known yet, so the lookups skip them and a seek can answer kNextSceneUnknown.
PlayerKey PlayerKeyFor(KeyName key) {
  switch (key) {
    case KeyName::kSpace:
    case KeyName::kPause:
      return PlayerKey::kPause;
    case KeyName::kPeriod:
      return PlayerKey::kStepForward;
    case KeyName::kComma:
      return PlayerKey::kStepBack;
    case KeyName::kLeft:
      return PlayerKey::kBack;
    case KeyName::kRight:
      return PlayerKey::kForward;
    case KeyName::kPageUp:
      return PlayerKey::kPreviousScene;
    case KeyName::kPageDown:
      return PlayerKey::kNextScene;
    case KeyName::kHome:
      return PlayerKey::kStart;
    case KeyName::kQ:
      return PlayerKey::kQuit;
    case KeyName::kUp:
      return PlayerKey::kVolumeUp;
    case KeyName::kDown:
      return PlayerKey::kVolumeDown;
    case KeyName::kM:
      return PlayerKey::kMute;
    case KeyName::kTab:
      return PlayerKey::kBar;
    case KeyName::kLeftBracket:
      return PlayerKey::kSlower;
    case KeyName::kRightBracket:
      return PlayerKey::kFaster;
    case KeyName::kQuestion:
      return PlayerKey::kHelp;
    default:
      return PlayerKey::kNone;
  }
}

// The highest-numbered known start at or before `k` wins. If scene 2's start is unknown, its
// events count as scene 1.
int SceneAt(std::int64_t k, const RunLayout& layout) {
  int scene = 0;
  for (int s = 0; s < kSceneCount; ++s)
    if (layout.sceneStart[s] >= 0 && layout.sceneStart[s] <= k) scene = s + 1;
  return scene;
}

// Scene 0, which SceneAt gives before the first known start, yields -1 here instead of indexing
// before the array.
int PhaseAt(std::int64_t k, int scene, const RunLayout& layout) {
  if (scene < 1 || scene > kSceneCount) return -1;
  int phase = -1;
  const auto& starts = layout.phaseStart[static_cast<std::size_t>(scene - 1)];
  for (int p = 0; p < kSceneTitles[scene - 1].phaseCount; ++p)
    if (starts[static_cast<std::size_t>(p)] >= 0 && starts[static_cast<std::size_t>(p)] <= k)
      phase = p;
  return phase;
}

std::int64_t SeekTarget(PlayerKey key, std::int64_t shown, const RunLayout& layout) {
  std::int64_t target = kNoSeek;
  switch (key) {
    case PlayerKey::kStepForward:
      target = shown + 1;
      break;
    case PlayerKey::kStepBack:
      target = shown - 1;
      break;
    case PlayerKey::kBack:
      target = shown - kSeekStepEvents;
      break;
    case PlayerKey::kForward:
      target = shown + kSeekStepEvents;
      break;
    case PlayerKey::kStart:
      target = 0;
      break;
    case PlayerKey::kPreviousScene: {
      const int scene = SceneAt(shown, layout);
      if (scene == 0) return 0;
      target = layout.sceneStart[scene - 1];
      // Near a scene's start the key goes on to the scene before, as a chapter key does.
      if (shown - target < kSceneRestartEvents && scene > 1) {
        // With scene 3 starting at 1000, event 1050 goes to scene 2's start, but 1070 only
        // restarts scene 3. If no earlier start is known, the target stays this scene's start.
        for (int s = scene - 2; s >= 0; --s)
          if (layout.sceneStart[s] >= 0) return layout.sceneStart[s];
      }
      break;
    }
    case PlayerKey::kNextScene: {
      const int scene = SceneAt(shown, layout);
      if (scene >= kSceneCount) return layout.events > 0 ? layout.events - 1 : kNextSceneUnknown;
      // Scene numbers count from 1, so index `scene` is already the next scene. An unknown start
      // of -1 fails the test below.
      const std::int64_t next = layout.sceneStart[scene];
      // Returned directly, since the clamp below would turn kNextSceneUnknown into event 0.
      return next > shown ? next : kNextSceneUnknown;
    }
    default:
      return kNoSeek;
  }
  target = std::max<std::int64_t>(target, 0);
  if (layout.events > 0) target = std::min(target, layout.events - 1);
  return target;
}

// Any other key only clamps, which StartPlayer uses to bring a configured volume into range.
int StepVolume(int volume, PlayerKey key) {
  if (key == PlayerKey::kVolumeUp) volume += 10;
  if (key == PlayerKey::kVolumeDown) volume -= 10;
  return std::clamp(volume, 0, 100);
}

int StepSpeed(int shift, PlayerKey key) {
  if (key == PlayerKey::kSlower) --shift;
  if (key == PlayerKey::kFaster) ++shift;
  return std::clamp(shift, kSlowestSpeedShift, kFastestSpeedShift);
}

namespace {
struct SpeedName {
  int shift;
  const char *fraction, *decimal, *text;
};
constexpr SpeedName kSpeedNames[] = {{-3, "1/8", "0.125", "1/8x"},
                                     {-2, "1/4", "0.25", "1/4x"},
                                     {-1, "1/2", "0.5", "1/2x"},
                                     {0, "1", "1.0", "1x"},
                                     {1, "2", "2.0", "2x"}};
}  // namespace

const char* SpeedText(int shift) {
  for (const SpeedName& s : kSpeedNames)
    if (s.shift == shift) return s.text;
  return "1x";
}

// Matches whole strings only, so "1/8x" fails; on failure `shift` is left untouched. `text` must
// not be null.
bool ParseSpeed(const char* text, int& shift) {
  const std::string_view t = text;
  for (const SpeedName& s : kSpeedNames) {
    if (t == s.fraction || t == s.decimal) {
      shift = s.shift;
      return true;
    }
  }
  return false;
}

void FormatRunTime(std::int64_t events, char* out, int size) {
  // Multiplying before dividing keeps the hundredths: 6000 events give 8571, printed as "1:25.71".
  // Minutes run on past 59.
  const std::int64_t centis = std::max<std::int64_t>(events, 0) * 100 / 70;
  std::snprintf(out, static_cast<std::size_t>(size), "%lld:%02lld.%02lld",
                static_cast<long long>(centis / 6000), static_cast<long long>(centis / 100 % 60),
                static_cast<long long>(centis % 100));
}
