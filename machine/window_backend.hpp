#pragma once
// The real window (SDL2): the screen shown through the palette at 4:3 with crisp pixels, paced by
// a 70 Hz clock locked to wall time.
#include "machine/backend.hpp"

const Backend& WindowBackend();
