// SPDX-License-Identifier: MIT
#include "player/run_state.hpp"

#include <type_traits>

#include "kernels/shared_state.hpp"
#include "machine/machine_state.hpp"
#include "player/scene_states.hpp"

namespace {
// A scene's start: the machine's state and the scenes' shared state, each one plain copy. (The
// pool is empty between scenes.)
struct SceneStart {
  MachineState machine;
  SharedState shared;
};
// Kept in memory a look-ahead copy of the process shares: byte for byte, nothing to follow.
static_assert(std::is_trivially_copyable_v<SceneStart>);
}  // namespace

void KeepSceneStart(int scene) {
  // Kept in headless runs too: the page's look-ahead is one, and hands its states to the page.
  static SceneStart s;  // 64 KiB and more: not on the stack
  PrepareSceneStates(sizeof s);
  SaveMachineState(s.machine);
  s.shared = Shared;
  KeepSceneState(scene, s.machine.events, &s);
}

bool RestoreSceneStart(int scene) {
  const auto* kept = static_cast<const SceneStart*>(KeptSceneState(scene, nullptr));
  if (!kept) return false;
  RestoreMachineState(kept->machine);
  Shared = kept->shared;
  return true;
}
