// SPDX-License-Identifier: MIT
#pragma once
// The trace (--trace FILE): one line per display event with the CRC-32 of the visible screen and
// of the display palette, a line at the start of every scene, and the exit line.
#include <cstdint>

// Opens the file and registers the trace as a consumer of the display events, and its shut-down
// hook, which ends it with its "exit C" line and renames it into place. False (errno set) when
// it cannot be opened; a later failed write ends the run as an output failure.
bool OpenTrace(const char* path);
void TraceLine(const char* line);
void CloseTrace(int exitCode);
