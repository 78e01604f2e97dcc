// SPDX-License-Identifier: MIT
#include "machine/shared_library.hpp"

#include <dlfcn.h>

void* LoadFunctionTable(const char* file, const char* what, const char* package,
                        const char* const* names, void** found, std::size_t count,
                        std::string& error) {
  // RTLD_NOW binds the library's own undefined functions here, so an unresolved one fails the
  // load, not a later call.
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = std::string("cannot load ") + what + " (Debian package " + package +
            "): " + (why ? why : "not found");
    return nullptr;
  }
  for (std::size_t i = 0; i < count; ++i) {
    found[i] = dlsym(handle, names[i]);
    if (!found[i]) {
      error = std::string("cannot load ") + what + ": it has no " + names[i];
      // Addresses already stored in `found` may dangle after this, so null means none are usable.
      dlclose(handle);
      return nullptr;
    }
  }
  // The handle stays open: the addresses in `found` hold only while it does.
  return handle;
}
