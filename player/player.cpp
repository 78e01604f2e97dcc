// SPDX-License-Identifier: MIT
#include "player/player.hpp"

#include <algorithm>
#include <cstdio>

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
    default:
      return PlayerKey::kNone;
  }
}

int SceneAt(std::int64_t k, const RunLayout& layout) {
  int scene = 0;
  for (int s = 0; s < kSceneCount; ++s)
    if (layout.sceneStart[s] >= 0 && layout.sceneStart[s] <= k) scene = s + 1;
  return scene;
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
        for (int s = scene - 2; s >= 0; --s)
          if (layout.sceneStart[s] >= 0) return layout.sceneStart[s];
      }
      break;
    }
    case PlayerKey::kNextScene: {
      const int scene = SceneAt(shown, layout);
      if (scene >= kSceneCount) return layout.events > 0 ? layout.events - 1 : kNextSceneUnknown;
      const std::int64_t next = layout.sceneStart[scene];
      return next > shown ? next : kNextSceneUnknown;
    }
    default:
      return kNoSeek;
  }
  target = std::max<std::int64_t>(target, 0);
  if (layout.events > 0) target = std::min(target, layout.events - 1);
  return target;
}

int StepVolume(int volume, PlayerKey key) {
  if (key == PlayerKey::kVolumeUp) volume += 10;
  if (key == PlayerKey::kVolumeDown) volume -= 10;
  return std::clamp(volume, 0, 100);
}

void FormatRunTime(std::int64_t events, char* out, int size) {
  const std::int64_t centis = std::max<std::int64_t>(events, 0) * 100 / 70;
  std::snprintf(out, static_cast<std::size_t>(size), "%lld:%02lld.%02lld",
                static_cast<long long>(centis / 6000), static_cast<long long>(centis / 100 % 60),
                static_cast<long long>(centis % 100));
}
