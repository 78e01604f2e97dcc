// SPDX-License-Identifier: MIT
#pragma once
// The mixing rate the driver asks the sound system for.
inline constexpr unsigned kMixingRate = 20000;
// The music module, loaded at start-up whenever a sound card is described.
inline constexpr char kModuleName[] = "zelk2.S3M";

struct SceneEntry;

// Start-up, the scene sequence and shut-down. Does not return: ends with exit code 0.
[[noreturn]] void RunDemo();
// Runs scene `number` of the sequence: its start is marked, and in the test and sanitizer builds
// the pool checks that it gives its buffers back in order and returns holding none.
void RunScene(int number, const SceneEntry& scene);
