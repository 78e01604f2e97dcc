// SPDX-License-Identifier: MIT
#pragma once
// A text output (the trace, the timing file): lines gather in memory and go to the file a few
// KiB at a time and at the close, so the file costs the run no system call per line. A failed
// write ends the run as an output failure (or, on the way out, turns a success into one); what
// was written is kept under the temporary name.
#include <cstddef>
#include <string>

#include "outputs/output_file.hpp"

struct BufferedOutput {
  const char* what;  // how the failure line names it: "the trace"
  OutputFile file;
  std::string pending;  // text not yet handed to the file
};

// Opens the file; false (errno set) when it cannot be created.
bool OpenBuffered(BufferedOutput& out, const std::string& path);
bool BufferedOpen(const BufferedOutput& out);
// Adds text; nothing while the output is not open.
void AddText(BufferedOutput& out, const char* text, std::size_t length);
inline void AddText(BufferedOutput& out, const std::string& text) {
  AddText(out, text.data(), text.size());
}
// Hands the gathered text to the file, then renames it into place. Nothing when it is not open.
void CommitBuffered(BufferedOutput& out);
