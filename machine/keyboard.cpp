#include "machine/keyboard.hpp"

#include "machine/backend.hpp"
#include "control/lifecycle.hpp"

namespace {
// The controller's data port: the last key byte received (0: none yet); written by KeyEvent.
std::uint8_t keyPort = 0;
}

bool EscReleased() {
  ActiveBackend().pump();
  CheckQuitRequest();
  return keyPort == kEscRelease;
}

void KeyEvent(std::uint8_t code) { keyPort = code; }
