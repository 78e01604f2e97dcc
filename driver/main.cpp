#include <cstdio>

#include "driver/sequence.hpp"
#include "platform/lifecycle.hpp"
#include "platform/options.hpp"
#include "services/sound_setup.hpp"

int main(int argc, char** argv) {
  StartPlatform(argc, argv);
  if (Options().soundConfig) {
    // What SoundSetup would hand on at the driver's mixing rate; nothing is opened.
    std::fputs(SoundConfigText(ReadSoundConfig(kMixingRate)).c_str(), stdout);
    ProgramExit(0);
  }
  RunDemo();
}
