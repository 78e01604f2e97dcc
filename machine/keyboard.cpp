// SPDX-License-Identifier: MIT
#include "machine/keyboard.hpp"

namespace {
// The controller's data port: the last key byte received (0: none yet); written by KeyEvent.
std::uint8_t keyPort = 0;
}  // namespace

bool EscReleased() { return keyPort == kEscRelease; }

void KeyEvent(std::uint8_t code) { keyPort = code; }

std::uint8_t KeyPort() { return keyPort; }
