// SPDX-License-Identifier: MIT
#include "driver/program.hpp"

#include "driver/data_check.hpp"
#include "driver/sequence.hpp"
#include "base/lifecycle.hpp"
#include "control/options.hpp"
#include "control/startup.hpp"
#include "services/data_files.hpp"
#include "services/sound_setup.hpp"

void RunProgram(int argc, char** argv) {
  StartPlatform(argc, argv);
  if (Options().soundConfig) {
    // What SoundSetup would hand on at the driver's mixing rate; nothing is opened.
    EndProgram(ExitCode::kSuccess, MessageStream::kOut,
               SoundConfigText(ChosenSoundConfig(kMixingRate)));
  }
  if (Options().checkData)
    CheckDataDirectoryAndEnd(Options().checkDataDir.empty() ? Options().dataDir
                                                            : Options().checkDataDir);
  CheckDataDirectory();
  RunDemo();
}
