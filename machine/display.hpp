// SPDX-License-Identifier: MIT
#pragma once
// The 320 x 200 indexed display: the framebuffer `Screen`, the 6-bit display palette (the DAC)
// and the switch between the graphics mode and the text mode.
#include <array>
#include <cstdint>

#include "machine/block.hpp"

// `Screen` is a buffer handle like any pool buffer's; Screen + k names the screen 16 x k bytes on.
inline constexpr std::uint16_t Screen = 0xA000;
// The screen's geometry, the one definition that scenes, kernels and tools use.
inline constexpr int kScreenWidth = 320;              // bytes in a row
inline constexpr int kScreenHeight = 200;             // rows
inline constexpr std::uint16_t kScreenBytes = 64000;  // offsets 64000..65535 exist, never shown
inline constexpr std::uint16_t kScreenUnits = kScreenBytes / 4;  // CopySeg counts 4-byte units

inline constexpr int kGraphicsMode = 0x13;
inline constexpr int kTextMode = 3;

using Palette = std::array<std::uint8_t, 768>;

// The visible framebuffer's memory (a whole 64 KiB block).
Block& ScreenMemory();

// The display palette as the DAC holds it: 256 x R, G, B, 6 bits each.
const Palette& DisplayPalette();
// One palette upload from entry 0: the DAC keeps the low 6 bits of every byte.
void SendPalette(const std::uint8_t* bytes, int count = 768);
// Writes one palette byte at the DAC's write position and advances it (GreyRamp streams this way).
void SelectPaletteWrite(int index);
void SendPaletteByte(std::uint8_t value);
// The DAC's write position (a byte, 0..767), and the palette and position put back as they were
// (a seek returns the display to a scene's start).
int PaletteWritePosition();
void RestoreDisplayPalette(const Palette& palette, int writePosition);

// 13h: opens the display, clears the screen, loads the default 256-colour palette.
// 3: the text mode: the display is closed.
void SetVideoMode(int mode);
bool InGraphicsMode();
// Opens the display the run is shown on now, if graphics mode is on: the window of a run that
// was computed up to its start (an opened one is left as it is).
void ShowDisplayNow();

// The standard default palette of the 256-colour mode.
const Palette& DefaultModePalette();
