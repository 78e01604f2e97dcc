// SPDX-License-Identifier: MIT
#pragma once
#include <string>

// Ends the program: music stopped, display back to text, "UseMem Error: " + message, exit 1.
[[noreturn]] void FatalError(const std::string& message);
