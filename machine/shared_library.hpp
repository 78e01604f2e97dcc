// SPDX-License-Identifier: MIT
#pragma once
// A system library opened at run time by its file name, for the libraries a run loads only when
// it needs them (the window's and the music's); `what` names it in the messages.
#include <cstddef>
#include <string>

// Opens `file` (from the Debian package `package`) and finds each of the `count` functions
// `names` in it, their addresses into `found` in the same order: the library's handle, or null
// with `error` set (naming the first function missing) and the library closed again when it
// cannot be opened or lacks one.
void* LoadFunctionTable(const char* file, const char* what, const char* package,
                        const char* const* names, void** found, std::size_t count,
                        std::string& error);
