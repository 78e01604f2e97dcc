// SPDX-License-Identifier: MIT
// A build that computes the run ahead in a forked copy of its process (control/scene_states), or
// not at all: no other instance.
#include "player/run_copy.hpp"

bool StartRunCopy(const std::string&) { return false; }
void PollRunCopy(RunLayout&) {}
