// SPDX-License-Identifier: MIT
#pragma once
// The keyboard controller's data port: it keeps the last byte the keyboard sent.
#include <cstdint>

inline constexpr std::uint8_t kEscPress = 0x01;
inline constexpr std::uint8_t kEscRelease = 0x81;
inline constexpr std::uint8_t kOtherPress = 0x1C;
inline constexpr std::uint8_t kOtherRelease = 0x9C;
// F12, the screenshot key: a key event like any other.
inline constexpr std::uint8_t kF12Press = 0x58;
inline constexpr std::uint8_t kF12Release = 0xD8;

// True from the release of Esc until the next key event. A plain read of the port: the window's
// key events reach it as each frame ends (WaitRetrace, EndFrame), never during the read.
bool EscReleased();
// A key event arriving at the controller (from the window or the input script).
void KeyEvent(std::uint8_t code);
// The byte the port holds now (0: no key yet).
std::uint8_t KeyPort();
