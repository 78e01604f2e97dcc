// SPDX-License-Identifier: MIT
#pragma once
// The run computed ahead by another instance of the program, for a build whose process cannot
// copy itself (the browser page: the program again, headless, in a worker of the page's). It
// runs from the start under the viewer's keys so far and tells the run's shape: the scene starts
// and the number of display events, for the player's bar and seeks.
#include <string>

#include "player/player.hpp"

// Starts one, ending one that still runs; `inputScript` is the viewer's keys in the --input
// option's form (empty: none). False where the build has no such copy.
bool StartRunCopy(const std::string& inputScript);
// Takes what the copy found into `layout` once it has ended, and keeps the states it kept at the
// scene starts that the run has no state of (control/scene_states); nothing until then.
void PollRunCopy(RunLayout& layout);
