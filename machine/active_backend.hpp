// SPDX-License-Identifier: MIT
#pragma once
// The backend in use. The run's start-up chooses it once; seeking's headless run gives way to
// the window by one explicit call when it reaches its start. Until a choice is made it is the
// headless backend.
#include "machine/backend.hpp"

const Backend& ActiveBackend();
// Puts `backend` (a program-lifetime object) in use from the next call on. Tests use it to drive
// the pacing with a clock of their own.
void UseBackend(const Backend& backend);
