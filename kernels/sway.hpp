// SPDX-License-Identifier: MIT
#pragma once
// The sway table (Shared.SwaySine): built by scene 3's set-up, read again by scene 4 for its
// flying picture.
#include "kernels/shared_state.hpp"

void BuildSwaySine();
