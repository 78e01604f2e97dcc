// SPDX-License-Identifier: MIT
#define DEMO_SDL_LIBRARY_FILLS_THE_TABLE
#include "machine/sdl_library.hpp"

#include <iterator>

#include "machine/shared_library.hpp"

SdlFunctions sdl;

namespace {
// The library once opened (every function found), null before.
void* library = nullptr;

// The table's functions by name, in the table's order.
constexpr const char* kNames[] = {
#define DEMO_SDL_NAME(name) #name,
    DEMO_SDL_FUNCTIONS(DEMO_SDL_NAME)
#undef DEMO_SDL_NAME
};
}  // namespace

bool LoadSdl(std::string& error) {
  if (library) return true;
  void* found[std::size(kNames)];
  library = LoadFunctionTable("libSDL2-2.0.so.0", "SDL2", "libsdl2-2.0-0", kNames, found,
                              std::size(kNames), error);
  if (!library) return false;
  std::size_t i = 0;
#define DEMO_SDL_TAKE(name) sdl.name = reinterpret_cast<decltype(sdl.name)>(found[i++]);
  DEMO_SDL_FUNCTIONS(DEMO_SDL_TAKE)
#undef DEMO_SDL_TAKE
  return true;
}
