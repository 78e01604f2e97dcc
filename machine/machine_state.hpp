// SPDX-License-Identifier: MIT
#pragma once
// The machine's own state that a scene starts from: display memory, the display palette and its
// write position, the keyboard port, and the display events counted so far. Kept with the
// scenes' shared state at each scene start, and put back by a seek.
#include <cstdint>
#include <type_traits>

#include "machine/block.hpp"
#include "machine/display.hpp"

struct MachineState {
  std::int64_t events = 0;
  Block screen{};
  Palette dac{};
  int dacWrite = 0;
  std::uint8_t keyPort = 0;
};
static_assert(std::is_trivially_copyable_v<MachineState>);

void SaveMachineState(MachineState& into);
void RestoreMachineState(const MachineState& state);
