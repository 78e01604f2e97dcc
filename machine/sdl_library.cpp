#define DEMO_SDL_LIBRARY_FILLS_THE_TABLE
#include "machine/sdl_library.hpp"

#include <dlfcn.h>

SdlFunctions sdl;

namespace {
// The library once opened (every function found), null before.
void* library = nullptr;
}  // namespace

bool LoadSdl(std::string& error) {
  if (library) return true;
  void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = std::string("cannot load SDL2 (Debian package libsdl2-2.0-0): ") + (why ? why : "not found");
    return false;
  }
  SdlFunctions found;
  bool complete = true;
#define DEMO_SDL_FIND(name)                                                          \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, #name));         \
  if (!found.name) {                                                                 \
    error = "cannot load SDL2: it has no " #name;                                    \
    complete = false;                                                                \
  }
  DEMO_SDL_FUNCTIONS(DEMO_SDL_FIND)
#undef DEMO_SDL_FIND
  if (!complete) {
    dlclose(handle);
    return false;
  }
  sdl = found;
  library = handle;
  return true;
}
