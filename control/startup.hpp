// SPDX-License-Identifier: MIT
#pragma once
// The platform's start: reads its options, opens the trace and installs the signal handlers;
// for a data check (--check-data), which only reads and prints, no more than the options.
void StartPlatform(int argc, char** argv);
