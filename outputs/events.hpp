#pragma once
// Display events: every retrace wait ('R') and the end of every unpaced frame ('U') is one
// event. Each captures the visible screen and the display palette for the trace and the frame
// dumps; scripted key events take effect right after the event they follow.
#include <cstdint>

// Records the next event, then applies the keys scripted after it. Returns its index.
std::int64_t RecordDisplayEvent(char kind);
// Events recorded so far.
std::int64_t DisplayEventCount();

// The trace file (opened at start, when asked for). Opening it registers the
// shut-down hook that closes it with its "exit C" line and renames it into place. False (errno
// set) when it cannot be opened; a later failed write ends the run as an output failure.
bool OpenTrace(const char* path);
void TraceLine(const char* line);
// Marks the start of scene `number` in the trace.
void TraceScene(int number, const char* name);
void CloseTrace(int exitCode);
