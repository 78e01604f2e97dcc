// SPDX-License-Identifier: MIT
#pragma once
// A system library opened at run time by its file name, for the libraries a run loads only when
// it needs them (the window's and the music's); `what` names it in the messages.
#include <string>

// Opens `file` (from the Debian package `package`); null with `error` set when it cannot be.
void* OpenSharedLibrary(const char* file, const char* what, const char* package,
                        std::string& error);
// The function `name` of `library`; null when it lacks it, with `error` set if it was empty (so
// that the message names the first one missing).
void* FindLibraryFunction(void* library, const char* what, const char* name, std::string& error);
// Closes a library whose table could not be completed.
void CloseSharedLibrary(void* library);
