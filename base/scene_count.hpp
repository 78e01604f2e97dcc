// SPDX-License-Identifier: MIT
#pragma once
// The number of scenes the demo shows; the sequence (scenes.hpp) has one entry for each, and
// --start-scene takes 1 to this.
inline constexpr int kSceneCount = 7;
