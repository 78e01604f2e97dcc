// SPDX-License-Identifier: MIT
#pragma once
// The screenshot key (F12): the frame on screen as an indexed PNG with its palette, saved as
// screenshot-NNNN.png under the next free number in the current directory; the name is printed
// on standard output. A file that cannot be written ends the run (exit code 5).
#include <cstdint>

void SaveScreenshot(const std::uint8_t* screen, const std::uint8_t* palette6);
// Registers SaveScreenshot as the display's frame saver, for F12 in the window and the page.
void StartScreenshots();
