// SPDX-License-Identifier: MIT
#pragma once
// The frame dumps (--dump-frames DIR): every display event of the chosen range, from the start
// on, as DIR/NNNNNN.png.

// Registers the dumps as a consumer of the display events when the options ask for them.
void StartFrameDumps();
