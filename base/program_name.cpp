// SPDX-License-Identifier: MIT
#include "base/program_name.hpp"

namespace {
// Set by the entry point (SetProgramName); the build tree's name until then (tests, harnesses).
std::string programName = "demo";
}  // namespace

void SetProgramName(const char* name) { programName = name; }

const std::string& ProgramName() { return programName; }

std::string MessageLead() { return programName + ": "; }
