#include "driver/scenes.hpp"

#include "scenes/scene_fx.hpp"

namespace {
const SceneEntry kScenes[kSceneCount] = {
    {"SceneFx", SceneFx},
    {"SceneMix", nullptr},
    {"SceneGlass", nullptr},
    {"SceneTunnel", nullptr},
    {"SceneOma", nullptr},
    {"SceneOmaWarp", nullptr},
    {"SceneEnd", nullptr},
};
}  // namespace

const SceneEntry* SceneSequence() { return kScenes; }
