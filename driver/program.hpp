// SPDX-License-Identifier: MIT
#pragma once
// The whole program after its entry point: the platform's start-up from the command line, then
// either the sound settings or the demo. Does not return.
[[noreturn]] void RunProgram(int argc, char** argv);
