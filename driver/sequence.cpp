// SPDX-License-Identifier: MIT
#include "driver/sequence.hpp"

#include <exception>

#include "player/play.hpp"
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
// The pool as a scene holds it: a scene that returns has given back everything it took (the test
// builds check it); one that a seek unwinds part-way through gives back what it held, the last
// taken first, as the unwinding passes it.
class ScenePool {
 public:
  ScenePool(int number, const char* name) : held_(PoolCount()) { PoolSceneStarts(number, name); }
  ~ScenePool() {
    if (std::uncaught_exceptions() > unwinding_) GiveBackSegsAbove(held_);
    PoolSceneEnds();
  }
  ScenePool(const ScenePool&) = delete;
  ScenePool& operator=(const ScenePool&) = delete;

 private:
  int held_;
  int unwinding_ = std::uncaught_exceptions();
};
}  // namespace

void RunScene(int number, const SceneEntry& scene) {
  MarkSceneStart(number, scene.name);
  const ScenePool pool(number, scene.name);
  scene.run();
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
      // A start past the run's end is the fault it is before a viewer could hold the end.
      EndIfStartNotReached();
      PlayerAtRunEnd();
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
