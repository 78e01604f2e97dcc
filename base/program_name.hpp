// SPDX-License-Identifier: MIT
#pragma once
// The name the program speaks as in its messages: "demo" in the build tree, "lumen-drift" when
// installed. Each entry point tells it before anything else; every message line starts with it.
#include <string>

void SetProgramName(const char* name);
const std::string& ProgramName();
// "NAME: ", the start of a message line.
std::string MessageLead();
