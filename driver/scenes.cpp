// SPDX-License-Identifier: MIT
#include "driver/scenes.hpp"

#include "scenes/scene_end.hpp"
#include "scenes/scene_fx.hpp"
#include "scenes/scene_glass.hpp"
#include "scenes/scene_mix.hpp"
#include "scenes/scene_oma.hpp"
#include "scenes/scene_oma_warp.hpp"
#include "scenes/scene_tunnel.hpp"

namespace {
// Row order fixes the scene numbers: RunScenes passes index + 1, so moving a row changes which
// scene a seek reaches.
const SceneEntry kScenes[kSceneCount] = {
    {"SceneFx", SceneFx, FxFiles},          {"SceneMix", SceneMix, MixFiles},
    {"SceneGlass", SceneGlass, GlassFiles}, {"SceneTunnel", SceneTunnel, TunnelFiles},
    {"SceneOma", SceneOma, OmaFiles},       {"SceneOmaWarp", SceneOmaWarp, OmaWarpFiles},
    {"SceneEnd", SceneEnd, EndFiles},
};
}  // namespace

// The pointer carries no length, so callers stop at kSceneCount themselves.
const SceneEntry* SceneSequence() { return kScenes; }
