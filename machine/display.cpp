// SPDX-License-Identifier: MIT
#include "machine/display.hpp"

#include <cstddef>
#include <string>

#include "machine/active_backend.hpp"
#include "base/lifecycle.hpp"
#include "base/program_name.hpp"

namespace {
// The visible framebuffer: scenes write it through the pool's Screen handle.
Block screenMemory{};
// The display palette as shown; written only through the palette uploads below.
Palette dac{};
// Byte position of the DAC's write pointer, 0..767; moved by SelectPaletteWrite and the uploads.
int dacWrite = 0;
// True from SetVideoMode(13h) to SetVideoMode(3): the display (window) is open.
bool graphics = false;

void CloseDisplayOnExit() { SetVideoMode(kTextMode); }

Palette MakeDefaultModePalette() {
  Palette p{};
  static const std::uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                          {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                          {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                          {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static const std::uint8_t greys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                         28, 32, 36, 40, 45, 50, 56, 63};
  // Nine hue wheels of 24 colours: three intensities by three saturations, each wheel running
  // blue, magenta, red, yellow, green, cyan through five levels between its low and high value.
  static const std::uint8_t levels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  std::size_t e = 0;
  for (const auto& c : ega) {
    for (int k = 0; k < 3; ++k) p[e * 3 + k] = c[k];
    ++e;
  }
  for (std::uint8_t g : greys) {
    p[e * 3] = p[e * 3 + 1] = p[e * 3 + 2] = g;
    ++e;
  }
  for (const auto& lv : levels) {
    const std::uint8_t lo = lv[0], hi = lv[4];
    for (int i = 0; i < 24; ++i) {
      const int seg = i / 4, step = i % 4;
      const std::uint8_t up = lv[step], down = lv[4 - step];
      std::uint8_t r = lo, g = lo, b = lo;
      switch (seg) {
        case 0:
          r = up;
          b = hi;
          break;  // blue -> magenta
        case 1:
          r = hi;
          b = down;
          break;  // magenta -> red
        case 2:
          r = hi;
          g = up;
          break;  // red -> yellow
        case 3:
          r = down;
          g = hi;
          break;  // yellow -> green
        case 4:
          g = hi;
          b = up;
          break;  // green -> cyan
        case 5:
          g = down;
          b = hi;
          break;  // cyan -> blue
      }
      p[e * 3] = r;
      p[e * 3 + 1] = g;
      p[e * 3 + 2] = b;
      ++e;
    }
  }
  // Entries 248..255 stay black.
  return p;
}
}  // namespace

Block& ScreenMemory() { return screenMemory; }

const Palette& DisplayPalette() { return dac; }

void SelectPaletteWrite(int index) { dacWrite = (index & 255) * 3; }

void SendPaletteByte(std::uint8_t value) {
  dac[dacWrite] = value & 63;
  dacWrite = (dacWrite + 1) % 768;
}

int PaletteWritePosition() { return dacWrite; }

void RestoreDisplayPalette(const Palette& palette, int writePosition) {
  dac = palette;
  dacWrite = writePosition % 768;
}

void SendPalette(const std::uint8_t* bytes, int count) {
  // One burst from entry 0, byte for byte as SendPaletteByte takes them, with the write position
  // kept in a register for the burst.
  // A burst of at most one palette never wraps and is a plain masked copy.
  if (count >= 0 && count <= 768) {
    for (int i = 0; i < count; ++i) dac[i] = bytes[i] & 63;
    dacWrite = count % 768;
    return;
  }
  int at = 0;
  for (int i = 0; i < count; ++i) {
    dac[at] = bytes[i] & 63;
    if (++at == 768) at = 0;
  }
  dacWrite = at;
}

const Palette& DefaultModePalette() {
  static const Palette p = MakeDefaultModePalette();
  return p;
}

bool InGraphicsMode() { return graphics; }

namespace {
void OpenBackend() {
  if (!ActiveBackend().open()) {
    EndProgram(ExitCode::kNoWindow, MessageStream::kErr,
               MessageLead() + "cannot open a window (" + ActiveBackend().error() +
                   "); run with --headless to play without one\n");
  }
}
}  // namespace

void ShowDisplayNow() {
  if (graphics) OpenBackend();
}

void SetVideoMode(int mode) {
  if (mode == kGraphicsMode) {
    if (!graphics) {
      OpenBackend();
      AddShutdownHook(CloseDisplayOnExit);
      graphics = true;
    }
    screenMemory.fill(0);
    SendPalette(DefaultModePalette().data());
  } else {
    if (graphics) ActiveBackend().close();
    graphics = false;
  }
}
