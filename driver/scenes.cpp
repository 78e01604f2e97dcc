#include "driver/scenes.hpp"

#include "scenes/scene_fx.hpp"
#include "scenes/scene_mix.hpp"

namespace {
const SceneEntry kScenes[kSceneCount] = {
    {"SceneFx", SceneFx},
    {"SceneMix", SceneMix},
    {"SceneGlass", nullptr},
    {"SceneTunnel", nullptr},
    {"SceneOma", nullptr},
    {"SceneOmaWarp", nullptr},
    {"SceneEnd", nullptr},
};
}  // namespace

const SceneEntry* SceneSequence() { return kScenes; }
