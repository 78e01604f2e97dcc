// SPDX-License-Identifier: MIT
#include "driver/sequence.hpp"

#include "player/seek.hpp"
#include "player/run_state.hpp"
#include "driver/scenes.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "base/lifecycle.hpp"
#include "services/music.hpp"
#include "services/segment_pool.hpp"
#include "services/sound_setup.hpp"

namespace {
const char kModuleName[] = "zelk2.S3M";
}  // namespace

void RunScene(int number, const SceneEntry& scene) {
  MarkSceneStart(number, scene.name);
  PoolSceneStarts(number, scene.name);
  scene.run();
  PoolSceneEnds();
}

namespace {
// The scenes in order, from the first. The player's seeks come back here: the state kept at a
// scene's start is put back and the scenes run on from that one.
void RunScenes() {
  const SceneEntry* scenes = SceneSequence();
  int first = 0;
  for (;;) {
    try {
      for (int i = first; i < kSceneCount; ++i) {
        if (!scenes[i].run) continue;
        KeepSceneStart(i + 1);
        RunScene(i + 1, scenes[i]);
      }
      return;
    } catch (const SeekToScene& seek) {
      if (!RestoreSceneStart(seek.scene)) throw;
      first = seek.scene - 1;
    }
  }
}
}  // namespace

void RunDemo() {
  // The pool starts empty and the sound system's tables in their initial state (static set-up).
  SetVideoMode(kGraphicsMode);
  SoundSetup(kMixingRate);  // the result does not change what follows
  MusicLoad(kModuleName);
  MusicPlay();
  RunScenes();
  MusicStop();
  MusicFree();
  SoundClose();
  SetVideoMode(kTextMode);
  EndProgram(ExitCode::kSuccess);
}
