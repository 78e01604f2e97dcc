#include "driver/scenes.hpp"

namespace {
const SceneEntry kScenes[kSceneCount] = {
    {"SceneFx", nullptr},
    {"SceneMix", nullptr},
    {"SceneGlass", nullptr},
    {"SceneTunnel", nullptr},
    {"SceneOma", nullptr},
    {"SceneOmaWarp", nullptr},
    {"SceneEnd", nullptr},
};
}  // namespace

const SceneEntry* SceneSequence() { return kScenes; }
