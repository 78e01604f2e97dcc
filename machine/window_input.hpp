// SPDX-License-Identifier: MIT
#pragma once
// The real window's input: its keys (by name, and as the byte the demo's keyboard port receives)
// and left clicks on the picture, queued for the player, which takes them at the display events;
// F11 and Alt+Enter also toggle full screen at once, and closing the window asks the program to
// end.
#include "machine/backend.hpp"

// Handles the window's pending events.
void PumpWindowEvents();
// The oldest key or click not yet taken; false when there is none.
bool NextWindowInput(InputEvent& event);
