#pragma once
// The fixed sequence of scenes, in the order the demo shows them.

struct SceneEntry {
  const char* name;
  void (*run)();  // null while the scene is not part of the program yet
};

inline constexpr int kSceneCount = 7;

// The seven scenes in order; scene N is entry N - 1.
const SceneEntry* SceneSequence();
