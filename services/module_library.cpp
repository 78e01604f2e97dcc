// SPDX-License-Identifier: MIT
#include "services/module_library.hpp"

#if !defined(__EMSCRIPTEN__)
#include "machine/shared_library.hpp"
#endif

namespace {
// The table once complete.
ModuleFunctions functions;
bool opened = false;
}  // namespace

const ModuleFunctions* ModuleLibrary(std::string& error) {
  if (opened) return &functions;
#if defined(__EMSCRIPTEN__)
    // The browser's build has the library linked in.
#define DEMO_MODULE_TAKE(name) functions.name = &::name;
  DEMO_MODULE_FUNCTIONS(DEMO_MODULE_TAKE)
#undef DEMO_MODULE_TAKE
  (void)error;
#else
  void* handle = OpenSharedLibrary("libopenmpt.so.0", "libopenmpt", "libopenmpt0", error);
  if (!handle) return nullptr;
  ModuleFunctions found;
  std::string missing;
#define DEMO_MODULE_FIND(name)                         \
  found.name = reinterpret_cast<decltype(found.name)>( \
      FindLibraryFunction(handle, "libopenmpt", #name, missing));
  DEMO_MODULE_FUNCTIONS(DEMO_MODULE_FIND)
#undef DEMO_MODULE_FIND
  if (!missing.empty()) {
    error = missing;
    CloseSharedLibrary(handle);
    return nullptr;
  }
  functions = found;
#endif
  opened = true;
  return &functions;
}
