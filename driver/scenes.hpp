// SPDX-License-Identifier: MIT
#pragma once
// The fixed sequence of scenes, in the order the demo shows them.
#include <span>

#include "base/scene_list.hpp"
#include "services/data_file_list.hpp"

struct SceneEntry {
  const char* name;
  void (*run)();  // null while the scene is not part of the program yet
  // The files it reads, in the order it reads them (the list it loads from); null: none.
  std::span<const DataFileRead> (*files)() = nullptr;
};

// The seven scenes in order; scene N is entry N - 1.
const SceneEntry* SceneSequence();
