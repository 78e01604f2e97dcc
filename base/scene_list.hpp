// SPDX-License-Identifier: MIT
#pragma once
// The scenes as a viewer knows them: how many there are, the name each goes by, and the phases
// each runs through, in order. The sequence (driver/scenes.cpp) has one entry for each scene,
// --start-scene takes 1 to kSceneCount, and each scene marks the start of each of its phases
// (MarkPhaseStart, by its index in this list) for the player's bar and timeline.
inline constexpr int kSceneCount = 7;
inline constexpr int kMaxPhases = 7;

struct SceneTitle {
  const char* name;                // as the README names the scene
  int phaseCount;                  // 1 to kMaxPhases
  const char* phases[kMaxPhases];  // in the order the scene runs them
};

inline constexpr SceneTitle kSceneTitles[kSceneCount] = {
    {"The band and the title", 4, {"warped band", "rising strip", "cross-fade", "blur-out"}},
    {"Two lights", 1, {"two lights"}},
    {"Rippled glass",
     6,
     {"caption 1", "caption 2", "caption 3", "caption 4", "caption 5", "caption 6"}},
    {"The tunnel", 3, {"captions", "fade-out", "closing caption"}},
    {"The morph",
     7,
     {"fade-in", "morph 1", "morph 2", "morph 3", "morph 4", "morph 5", "white fade"}},
    {"The warp from white", 2, {"from white", "warp"}},
    {"The end", 6, {"slide 1", "slide 2", "slide 3", "slide 4", "slide 5", "slide 6"}},
};
