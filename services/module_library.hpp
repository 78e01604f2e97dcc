// SPDX-License-Identifier: MIT
#pragma once
// The tracker-module library (libopenmpt), opened when the first module is loaded: a run that
// plays no music (headless without a sound card) never loads it, nor the codec libraries it
// brings. The module player calls it through the table below.
#include <libopenmpt/libopenmpt.h>

#include <string>

// clang-format off
#define DEMO_MODULE_FUNCTIONS(X) \
  X(openmpt_module_create_from_memory2) \
  X(openmpt_module_destroy) \
  X(openmpt_module_set_repeat_count) \
  X(openmpt_module_ctl_set_integer) \
  X(openmpt_module_ctl_set_floatingpoint) \
  X(openmpt_module_set_position_seconds) \
  X(openmpt_module_read_mono) \
  X(openmpt_module_read_interleaved_stereo) \
  X(openmpt_log_func_silent) \
  X(openmpt_error_func_ignore)
// clang-format on

struct ModuleFunctions {
#define DEMO_MODULE_MEMBER(name) decltype(&::name) name = nullptr;
  DEMO_MODULE_FUNCTIONS(DEMO_MODULE_MEMBER)
#undef DEMO_MODULE_MEMBER
};

// The library's functions, opened on first use; null with `error` set (a description for the
// sound error line) when the library cannot be opened or lacks a function.
const ModuleFunctions* ModuleLibrary(std::string& error);
