// SPDX-License-Identifier: MIT
#include "machine/machine_state.hpp"

#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"

void SaveMachineState(MachineState& s) {
  s.events = DisplayEventCount();
  s.screen = ScreenMemory();
  s.dac = DisplayPalette();
  s.dacWrite = PaletteWritePosition();
  s.keyPort = KeyPort();
}

void RestoreMachineState(const MachineState& s) {
  ScreenMemory() = s.screen;
  RestoreDisplayPalette(s.dac, s.dacWrite);
  // KeyEvent only stores the byte, so a saved 0 restores "no key yet" and a saved 0x81 makes
  // EscReleased true again.
  KeyEvent(s.keyPort);
  SetDisplayEventCount(s.events);
}
