/*
 * Keeps only the last key code received, so EscReleased stays true until another code replaces it.
 */
#include "platform/keyboard.hpp"

#include "platform/backend.hpp"
#include "platform/lifecycle.hpp"

namespace {
std::uint8_t keyPort = 0;  // nothing received yet
}

bool EscReleased() {
  ActiveBackend().pump();
  CheckQuitRequest();
  return keyPort == kEscRelease;
}

void KeyEvent(std::uint8_t code) { keyPort = code; }
