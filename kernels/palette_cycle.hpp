// SPDX-License-Identifier: MIT
#pragma once
// Palette cycling: 32 colours of the working palette (entries 128..159) rotated by a table that
// holds them twice over. Scene 5 builds the table from the palette it loads and starts the step
// counter; scene 6 loads no palette and carries on rotating from where scene 5 stopped.
// The table and the step counter are Shared.CycleTable and Shared.CycleStep.
#include <cstdint>

#include "kernels/shared_state.hpp"

// Reads display entries 128..159 into CycleTable entries 0..31 and repeats them at 32..63.
void BuildCycleTable();
// Copies the 32 table entries from entry v AND 31 into PaletteBuffer entries 128..159; the
// display changes only with the next palette write.
void CyclePalette(std::uint16_t v);
// The rotation for a step: 64 + 64 sin(step / divisor), rounded (scene 5 swings with divisor
// 48, scene 6 twice as fast with 24).
std::uint16_t CycleOffset(std::uint16_t step, int divisor);
