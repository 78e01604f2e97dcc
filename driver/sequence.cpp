#include "driver/sequence.hpp"

#include "driver/scenes.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "control/lifecycle.hpp"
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

void RunDemo() {
  // The pool starts empty and the sound system's tables in their initial state (static set-up).
  SetVideoMode(kGraphicsMode);
  SoundSetup(kMixingRate);  // the result does not change what follows
  MusicLoad(kModuleName);
  MusicPlay();
  const SceneEntry* scenes = SceneSequence();
  for (int i = 0; i < kSceneCount; ++i)
    if (scenes[i].run) RunScene(i + 1, scenes[i]);
  MusicStop();
  MusicFree();
  SoundClose();
  SetVideoMode(kTextMode);
  EndProgram(ExitCode::kSuccess);
}
