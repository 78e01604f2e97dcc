#include "driver/sequence.hpp"
#include "platform/lifecycle.hpp"
#include "platform/options.hpp"
#include "platform/startup.hpp"
#include "services/sound_setup.hpp"

int main(int argc, char** argv) {
  StartPlatform(argc, argv);
  if (Options().soundConfig) {
    // What SoundSetup would hand on at the driver's mixing rate; nothing is opened.
    EndProgram(0, MessageStream::kOut, SoundConfigText(ChosenSoundConfig(kMixingRate)));
  }
  RunDemo();
}
