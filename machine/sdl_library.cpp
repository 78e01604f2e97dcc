// SPDX-License-Identifier: MIT
#define DEMO_SDL_LIBRARY_FILLS_THE_TABLE
#include "machine/sdl_library.hpp"

#include "machine/shared_library.hpp"

SdlFunctions sdl;

namespace {
// The library once opened (every function found), null before.
void* library = nullptr;
}  // namespace

bool LoadSdl(std::string& error) {
  if (library) return true;
  void* handle = OpenSharedLibrary("libSDL2-2.0.so.0", "SDL2", "libsdl2-2.0-0", error);
  if (!handle) return false;
  SdlFunctions found;
  std::string missing;
#define DEMO_SDL_FIND(name) \
  found.name =              \
      reinterpret_cast<decltype(found.name)>(FindLibraryFunction(handle, "SDL2", #name, missing));
  DEMO_SDL_FUNCTIONS(DEMO_SDL_FIND)
#undef DEMO_SDL_FIND
  if (!missing.empty()) {
    error = missing;
    CloseSharedLibrary(handle);
    return false;
  }
  sdl = found;
  library = handle;
  return true;
}
