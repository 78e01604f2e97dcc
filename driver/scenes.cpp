#include "driver/scenes.hpp"

namespace {
const SceneEntry kScenes[] = {
    {nullptr, nullptr},  // placeholder until the first scene exists
};
}  // namespace

const SceneEntry* SceneSequence(int& count) {
  count = 0;
  return kScenes;
}
