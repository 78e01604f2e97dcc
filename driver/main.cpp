// SPDX-License-Identifier: MIT
// The build tree's program, build/demo: everything comes from the command line, data files from
// the current directory unless --data names another.
#include "base/program_name.hpp"
#include "driver/program.hpp"
#include "services/data_files.hpp"

int main(int argc, char** argv) {
  SetProgramName("demo");
  // A data file that is not found names the set the build generates, so that a user who runs
  // the program from elsewhere learns the way to it.
  SetOwnDataSet(DEMO_GENERATED_DATA_DIR, false);
  RunProgram(argc, argv);
}
