// SPDX-License-Identifier: MIT
#pragma once
// The platform's start: reads its options, opens the trace and installs the signal handlers.
void StartPlatform(int argc, char** argv);
