// SPDX-License-Identifier: MIT
// The build tree's program, build/demo: everything comes from the command line, data files from
// the current directory unless --data names another.
#include "driver/program.hpp"

int main(int argc, char** argv) { RunProgram(argc, argv); }
