// SPDX-License-Identifier: MIT
#pragma once
// The whole of what a scene starts from: the pool is empty between scenes, so that is the
// machine's state (display memory, the display palette, the keyboard port, the display event
// count) and the scenes' shared state (kernels/shared_state.hpp), one plain copy each. Kept at
// every scene start and put back by a seek, which then computes on from there.

// Keeps the state at the start of scene `scene` (1..7).
void KeepSceneStart(int scene);
// Puts back the state kept at the start of scene `scene`; false when none is kept.
bool RestoreSceneStart(int scene);
