// SPDX-License-Identifier: MIT
#include "services/module_library.hpp"

#if !defined(__EMSCRIPTEN__)
#include <iterator>

#include "machine/shared_library.hpp"
#endif

namespace {
// The table once complete.
ModuleFunctions functions;
bool opened = false;

#if !defined(__EMSCRIPTEN__)
// The table's functions by name, in the table's order.
constexpr const char* kNames[] = {
#define DEMO_MODULE_NAME(name) #name,
    DEMO_MODULE_FUNCTIONS(DEMO_MODULE_NAME)
#undef DEMO_MODULE_NAME
};
#endif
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
  void* found[std::size(kNames)];
  if (!LoadFunctionTable("libopenmpt.so.0", "libopenmpt", "libopenmpt0", kNames, found,
                         std::size(kNames), error))
    return nullptr;
  std::size_t i = 0;
#define DEMO_MODULE_TAKE(name) \
  functions.name = reinterpret_cast<decltype(functions.name)>(found[i++]);
  DEMO_MODULE_FUNCTIONS(DEMO_MODULE_TAKE)
#undef DEMO_MODULE_TAKE
#endif
  opened = true;
  return &functions;
}
