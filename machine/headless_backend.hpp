// SPDX-License-Identifier: MIT
#pragma once
// No window, no waiting: the refresh clock is a counter that each wait moves on by one.
#include "machine/backend.hpp"

const Backend& HeadlessBackend();
