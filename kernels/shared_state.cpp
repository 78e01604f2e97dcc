// SPDX-License-Identifier: MIT
#include "kernels/shared_state.hpp"

// The scenes' shared state; written by the scenes and their kernels, and put back as a whole by
// a seek to a scene's start.
SharedState Shared;
