// SPDX-License-Identifier: MIT
#pragma once
// The sway table: built by scene 3's set-up, read again by scene 4 for its flying picture.
#include <array>
#include <cstdint>

// SwaySine[i] = 127.5 + 127.5 sin(i pi / 128), halves to even: 0..255, entries 0 and 128 are 128.
// Written only by BuildSwaySine (scene 3); scene 4 reads it without building it again.
extern std::array<std::uint8_t, 256> SwaySine;

void BuildSwaySine();
