// SPDX-License-Identifier: MIT
#include "machine/machine_settings.hpp"

namespace {
// The settings the run's start-up gave; the defaults until it does (tests, fuzz harnesses).
MachineSettings settings;
}  // namespace

void SetMachineSettings(const MachineSettings& s) { settings = s; }

const MachineSettings& CurrentMachineSettings() { return settings; }
