#include "services/module_library.hpp"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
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
  void* handle = dlopen("libopenmpt.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = std::string("cannot load libopenmpt (Debian package libopenmpt0): ") + (why ? why : "not found");
    return nullptr;
  }
  ModuleFunctions found;
  bool complete = true;
#define DEMO_MODULE_FIND(name)                                                  \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, #name));    \
  if (!found.name && complete) {                                                \
    error = "cannot load libopenmpt: it has no " #name;                         \
    complete = false;                                                           \
  }
  DEMO_MODULE_FUNCTIONS(DEMO_MODULE_FIND)
#undef DEMO_MODULE_FIND
  if (!complete) {
    dlclose(handle);
    return nullptr;
  }
  functions = found;
#endif
  opened = true;
  return &functions;
}
