// SPDX-License-Identifier: MIT
#pragma once
// The build's display, chosen at build time: the real window (SDL2, window_backend.cpp), the
// screen shown through the palette at 4:3 with crisp pixels and paced by a 70 Hz clock locked to
// wall time; or in the browser build the web page (web_backend.cpp), paced on the page's clock.
#include "machine/backend.hpp"

const Backend& DisplayBackend();
