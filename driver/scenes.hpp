#pragma once
// The fixed sequence of scenes, in the order the demo shows them.

struct SceneEntry {
  const char* name;
  void (*run)();
};

// The scenes built so far, in order; the count is written to `count`.
const SceneEntry* SceneSequence(int& count);
