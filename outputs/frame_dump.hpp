// SPDX-License-Identifier: MIT
#pragma once
// The frame dumps (--dump-frames DIR): every display event of the chosen range, from the run's
// start on, as DIR/NNNNNN.png.
#include <cstdint>
#include <string>

// Registers the dumps of events `first` to `last` (-1: to the end) into `directory` as a consumer
// of the display events.
void StartFrameDumps(const std::string& directory, std::int64_t first, std::int64_t last);
