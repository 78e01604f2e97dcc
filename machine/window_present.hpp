// SPDX-License-Identifier: MIT
#pragma once
// The real window's picture: the screen through the palette at the largest whole scale, with
// crisp pixels, and the player's overlay over it. Three ways, chosen by what the window has: a
// renderer's streaming texture; without one, the window's own surface, sending only the rows
// that change; or, on an X server that shares memory with the program, those rows put by the
// program itself without waiting on the server (x11_picture).
#include <cstdint>

#include "machine/backend.hpp"

// Shows the 320 x 200 indexed screen through the 6-bit palette; nothing when the window shows
// that already.
void PresentInWindow(const std::uint8_t* screen, const std::uint8_t* palette);
// What the player draws over the picture from the next present on; null hides it.
void ShowOverlayInWindow(const Overlay* overlay);
// Hands the frame on screen (in a free-running phase it may be older than the screen) to the
// registered frame saver.
void SaveShownFrame();
// Lets go of what presenting made for the window (before the window itself goes).
void DropPresenting();
