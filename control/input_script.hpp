// SPDX-License-Identifier: MIT
#pragma once
// The input script (--input): key events that take effect right after the display event they
// follow, as if typed at that moment; F12 among them also takes a screenshot of that event.

// Registers the script as a consumer of the display events. A key changes only the keyboard
// port, which no consumer reads, so its place among them changes nothing they write.
void StartInputScript();
