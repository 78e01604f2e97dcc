// SPDX-License-Identifier: MIT
#include "machine/shared_library.hpp"

#include <dlfcn.h>

void* OpenSharedLibrary(const char* file, const char* what, const char* package,
                        std::string& error) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = std::string("cannot load ") + what + " (Debian package " + package +
            "): " + (why ? why : "not found");
  }
  return handle;
}

void* FindLibraryFunction(void* library, const char* what, const char* name, std::string& error) {
  void* found = dlsym(library, name);
  if (!found && error.empty()) error = std::string("cannot load ") + what + ": it has no " + name;
  return found;
}

void CloseSharedLibrary(void* library) { dlclose(library); }
