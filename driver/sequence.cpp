#include "driver/sequence.hpp"

#include "driver/scenes.hpp"
#include "platform/display.hpp"
#include "platform/lifecycle.hpp"
#include "services/music.hpp"
#include "services/sound_setup.hpp"

namespace {
const char kModuleName[] = "zelk2.S3M";
constexpr unsigned kMixingRate = 20000;
}  // namespace

void RunDemo() {
  // The pool starts empty and the sound system's tables in their initial state (static set-up).
  SetVideoMode(kGraphicsMode);
  SoundSetup(kMixingRate);  // the result does not change what follows
  MusicLoad(kModuleName);
  MusicPlay();
  int count = 0;
  const SceneEntry* scenes = SceneSequence(count);
  for (int i = 0; i < count; ++i) {
    TraceScene(i + 1, scenes[i].name);
    scenes[i].run();
  }
  MusicStop();
  MusicFree();
  SoundClose();
  SetVideoMode(kTextMode);
  ProgramExit(0);
}
