// SPDX-License-Identifier: MIT
#pragma once
// The fixed sequence of scenes, in the order the demo shows them.
#include "base/scene_list.hpp"

struct SceneEntry {
  const char* name;
  void (*run)();  // null while the scene is not part of the program yet
};

// The seven scenes in order; scene N is entry N - 1.
const SceneEntry* SceneSequence();
