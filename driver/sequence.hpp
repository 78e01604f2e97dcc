#pragma once
// The mixing rate the driver asks the sound system for.
inline constexpr unsigned kMixingRate = 20000;

// Start-up, the scene sequence and shut-down. Does not return: ends with exit code 0.
[[noreturn]] void RunDemo();
